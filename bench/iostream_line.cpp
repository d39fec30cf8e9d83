// What the game's start-up is held against: a C++ program that prints one
// line with iostreams and ends.

#include <iostream>

int main() {
  std::cout << "Vitajte v hre FENOROVA kocka" << std::endl;
  return 0;
}

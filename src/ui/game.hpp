#pragma once
// The program-wide state: both cubes, the counts of the last scramble, the
// last key read by any screen, and the devices that the screens use.

#include "cube/cube_state.hpp"
#include "cube/new_game.hpp"

namespace kocka {

class Console;
class FileSystem;
class RandomSource;

struct Game {
  Game(Console& console_, RandomSource& random_, FileSystem& files_)
      : console(console_), random(random_), files(files_) {}

  CubeState& Cube(int size) { return size == 2 ? cube2 : cube3; }
  const CubeState& Cube(int size) const { return size == 2 ? cube2 : cube3; }

  Console& console;
  RandomSource& random;
  FileSystem& files;
  CubeState cube2{2};
  CubeState cube3{3};
  ScrambleCounts scrambleCounts;
  char lastKey = 0;
};

}  // namespace kocka

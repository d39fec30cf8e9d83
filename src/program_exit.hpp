#pragma once
// Thrown to end the program from deep inside a screen; main catches it, puts
// the report on standard output, restores the terminal and exits with status.

#include <string>

namespace kocka {

struct ProgramExit {
  int status;
  std::string report;  // written to standard output after the terminal is restored
};

inline constexpr int kBreakStatus = 255;

}  // namespace kocka

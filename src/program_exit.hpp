#pragma once
// Thrown to end the program from deep inside a screen. The program's run on
// the terminal (term/program_run) catches it, restores the terminal, then
// puts the report on standard output and ends with the status; the save
// catches it on its way only to clean up, and throws it on.

#include <string>

namespace kocka {

struct ProgramExit {
  int status;
  std::string report;  // written to standard output after the terminal is restored
};

inline constexpr int kBreakStatus = 255;

}  // namespace kocka

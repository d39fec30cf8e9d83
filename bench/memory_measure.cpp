// The peak memory of a whole game on a pseudo-terminal (whole_game.hpp), step
// by step: what each step adds, and what stays.
//
//   memory_measure [game]   the built game unless given

#include <cstdio>

#include "whole_game.hpp"

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : kocka::pty::GameBinary();
  const auto peaks = kocka::bench::WholeGamePeaks(program);
  if (!peaks) {
    std::fprintf(stderr, "the game did not keep to the script\n");
    return 1;
  }
  const auto steps = kocka::bench::WholeGameSteps();
  std::printf("| %-14s | %-16s |\n|----------------|------------------|\n", "after", "peak memory");
  for (std::size_t step = 0; step < steps.size(); ++step) {
    std::printf("| %-14s | %12ld KiB |\n", steps[step].what, (*peaks)[step]);
  }
  return 0;
}

// What each change of screen costs on the wire against the fewest bytes that
// could draw it: a walk through every screen (main menu, controls, size
// prompt, both games, the hint, the congratulation, the save question, the
// save and load dialogs), a row per frame.
//
//   screen_changes_measure

#include <algorithm>
#include <cstdio>

#include "screen_tour.hpp"

int main() {
  const auto frames = kocka::bench::TourFrames();
  std::printf("| %-3s | %-16s | %5s | %14s | %6s | %17s |\n", "key", "shows", "bytes",
              "fewest (erase)", "ratio", "fewest (no erase)");
  std::printf("|-----|------------------|-------|----------------|--------|-------------------|\n");
  double worst = 0;
  std::size_t bytes = 0;
  std::size_t fewest = 0;
  int key = 0;
  for (const auto& frame : frames) {
    const double ratio = static_cast<double>(frame.bytes) / static_cast<double>(frame.fewest);
    std::printf("| %3d | %-16s | %5zu | %14zu | %6.3f | %17zu |\n", ++key, frame.screen.c_str(),
                frame.bytes, frame.fewest, ratio, frame.fewestWithout);
    if (!frame.play) {
      worst = std::max(worst, ratio);
      bytes += frame.bytes;
      fewest += frame.fewest;
    }
  }
  std::printf("changes of screen: %zu bytes, fewest %zu (%.3fx), worst change %.3fx\n", bytes,
              fewest, static_cast<double>(bytes) / static_cast<double>(fewest), worst);
  return 0;
}

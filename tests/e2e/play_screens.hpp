#pragma once
// The screens of a game whose texts depend on the game: the hint with the
// presses that undo the scramble, and the congratulation with the count.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "e2e/pty_names.hpp"
#include "support/expected_screens.hpp"

namespace kocka::e2e {

struct HintStep {
  char key;
  int presses;
};

// The steps that the hint screen of a cube size lists, top to bottom;
// nothing unless exactly that screen is drawn in full, bright white on black.
std::optional<std::vector<HintStep>> ReadHint(const EmulatedScreen& screen, int size);

// The text lines of the congratulation screen for a move count.
class CongratulationScreen {
 public:
  CongratulationScreen(int moves, bool remark);
  CongratulationScreen(const CongratulationScreen&) = delete;
  CongratulationScreen& operator=(const CongratulationScreen&) = delete;

  std::span<const TextLine> lines() const { return lines_; }

 private:
  std::string countLine_;
  std::vector<TextLine> lines_;  // countLine_ among them
};

}  // namespace kocka::e2e

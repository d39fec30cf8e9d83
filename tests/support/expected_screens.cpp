/*
 * Builds the screens that depend on the game by appending fixed lines and composed ones to a
 * single list. A line only views its characters, so composed strings are kept beside the list for
 * as long as the screen lives.
 */
#include "support/expected_screens.hpp"

#include <string>
#include <utility>

namespace kocka::expected {

namespace {

std::string HintStepText(int number, const HintStep& step) {
  return std::to_string(number) + std::string(kHintStepPress) + std::to_string(step.presses) +
         std::string(kHintStepTimes) + step.key;
}

}  // namespace

void ComposedScreen::Add(std::span<const TextLine> lines) {
  lines_.insert(lines_.end(), lines.begin(), lines.end());
}

void ComposedScreen::Add(int column, int row, std::string text) {
  texts_.push_back(std::move(text));
  // The view must come from the stored string: text itself is gone once Add returns.
  lines_.push_back({column, row, texts_.back()});
}

HintScreen::HintScreen(std::span<const HintStep> steps) {
  Add(kHintHeader);
  int row = kHintFirstStepRow;
  for (const HintStep& step : steps) {
    Add(1, row, HintStepText(row - kHintFirstStepRow + 1, step));
    ++row;
  }
  // Two steps fill rows 3 and 4 and leave row at 5, so the footer lands on row 6.
  Add(1, row + 1, std::string(kHintFooter));  // after an empty row
}

CongratulationScreen::CongratulationScreen(int moves, bool remark) {
  Add(kCongratulationFrame);
  Add(kCongratulationCountStart.column, kCongratulationCountStart.row,
      std::string(kCongratulationCountStart.text) + std::to_string(moves) +
          std::string(kCongratulationCountEnd));
  if (remark) {
    Add(kCongratulationRemark);
  }
}

}  // namespace kocka::expected

#include "support/expected_screens.hpp"

#include <utility>

namespace kocka::expected {

void ComposedScreen::Add(std::span<const TextLine> lines) {
  lines_.insert(lines_.end(), lines.begin(), lines.end());
}

void ComposedScreen::Add(int column, int row, std::string text) {
  texts_.push_back(std::move(text));
  lines_.push_back({column, row, texts_.back()});
}

std::string HintStepText(int number, const HintStep& step) {
  return std::to_string(number) + std::string(kHintStepPress) + std::to_string(step.presses) +
         std::string(kHintStepTimes) + step.key;
}

HintScreen::HintScreen(std::span<const HintStep> steps) {
  Add(kHintHeader);
  const int count = static_cast<int>(steps.size());
  for (int number = 1; number <= count; ++number) {
    Add(1, kHintFirstStepRow + number - 1, HintStepText(number, steps[number - 1]));
  }
  Add(1, kHintFirstStepRow + count + 1, std::string(kHintFooter));  // after an empty row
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

/*
 * Reads the hint in two passes: each row is matched against its expected step number and key to
 * get the press count, then the screen is compared with one rebuilt from those counts.
 */
#include "e2e/play_screens.hpp"

#include <cctype>
#include <string>
#include <string_view>

#include "e2e/screen_matchers.hpp"

namespace kocka::e2e {

namespace {

// The presses in a row that reads as the line of a step with that number
// and key, whatever the count.
std::optional<int> StepPresses(const std::string& row, int number, char key) {
  const std::string before = std::to_string(number) + std::string(expected::kHintStepPress);
  const std::string after = std::string(expected::kHintStepTimes) + key;
  if (row.compare(0, before.size(), before) != 0) {
    return std::nullopt;
  }
  std::size_t at = before.size();
  int presses = 0;
  const std::size_t digits = at;
  while (at < row.size() && std::isdigit(static_cast<unsigned char>(row[at])) != 0) {
    // The digits 1 and 2 give 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12.
    presses = presses * 10 + (row[at++] - '0');
  }
  // At least one digit is required; text after the key is not looked at here.
  if (at == digits || row.compare(at, after.size(), after) != 0) {
    return std::nullopt;
  }
  return presses;
}

}  // namespace

std::optional<std::vector<HintStep>> ReadHint(const EmulatedScreen& screen, int size) {
  const std::string_view keys = expected::HintKeys(size);
  std::vector<HintStep> steps;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    // Step numbers start at 1, so step 1 is read from kHintFirstStepRow itself.
    const std::optional<int> presses =
        StepPresses(screen.Row(expected::kHintFirstStepRow + number - 1), number, keys[i]);
    if (!presses) {
      return std::nullopt;
    }
    steps.push_back({keys[i], *presses});
  }
  // The expected lines depend on the counts, so they can be built only once every step has been
  // read.
  const HintScreen hint(steps);
  if (!Showing(screen, hint.lines())) {
    return std::nullopt;
  }
  return steps;
}

}  // namespace kocka::e2e

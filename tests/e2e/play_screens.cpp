#include "e2e/play_screens.hpp"

#include <cctype>
#include <string_view>

#include "e2e/screen_matchers.hpp"

namespace kocka::e2e {

namespace {

constexpr std::string_view kHintHeader1 =
    "Ak ste prave spustili novu hru a nepohli ste kockou, naslednou postupnostou";
constexpr std::string_view kHintHeader2 = "poskladate kocku.";
constexpr std::string_view kHintFooter = "Pre pokracovanie stlacte Enter";
constexpr int kFirstStepRow = 3;

// The keys that undo a scramble, in the order the hint lists them.
std::string_view UndoKeys(int size) {
  return size == 2 ? "srwe" : "xtsrwe";
}

// "3. Stlacte  2-krat klavesu r": the count, when the row reads so for its
// number and key.
std::optional<int> StepPresses(const std::string& row, int number, char key) {
  const std::string before = std::to_string(number) + ". Stlacte  ";
  const std::string after = std::string("-krat klavesu ") + key;
  if (row.compare(0, before.size(), before) != 0) {
    return std::nullopt;
  }
  std::size_t at = before.size();
  int presses = 0;
  const std::size_t digits = at;
  while (at < row.size() && std::isdigit(static_cast<unsigned char>(row[at])) != 0) {
    presses = presses * 10 + (row[at++] - '0');
  }
  if (at == digits || row.compare(at, after.size(), after) != 0 ||
      row.find_first_not_of(' ', at + after.size()) != std::string::npos) {
    return std::nullopt;
  }
  return presses;
}

}  // namespace

std::optional<std::vector<HintStep>> ReadHint(const EmulatedScreen& screen, int size) {
  const std::string_view keys = UndoKeys(size);
  std::vector<HintStep> steps;
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int row = kFirstStepRow + static_cast<int>(i);
    rows.push_back(screen.Row(row));
    const std::optional<int> presses = StepPresses(rows.back(), static_cast<int>(i) + 1, keys[i]);
    if (!presses) {
      return std::nullopt;
    }
    steps.push_back({keys[i], *presses});
  }
  std::vector<TextLine> lines{{1, 1, kHintHeader1}, {1, 2, kHintHeader2}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    lines.push_back({1, kFirstStepRow + static_cast<int>(i), rows[i]});
  }
  // An empty row between the steps and the footer.
  lines.push_back({1, kFirstStepRow + static_cast<int>(rows.size()) + 1, kHintFooter});
  if (!Showing(screen, lines)) {
    return std::nullopt;
  }
  return steps;
}

CongratulationScreen::CongratulationScreen(int moves, bool remark)
    : countLine_("Gratulujem.Poskladali ste fenorovu kocku na " + std::to_string(moves) +
                 " tahov.") {
  lines_.assign(kCongratulationFrame.begin(), kCongratulationFrame.end());
  lines_.push_back({12, 11, countLine_});
  if (remark) {
    lines_.insert(lines_.end(), kCongratulationRemark.begin(), kCongratulationRemark.end());
  }
}

}  // namespace kocka::e2e

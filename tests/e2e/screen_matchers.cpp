#include "e2e/screen_matchers.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace kocka::e2e {

namespace {

// What is wrong with a cell that should hold ch in bright white on black;
// empty when nothing is. A blank shows no foreground, so only its background counts.
std::string CellFault(const CellView& cell, char ch) {
  std::ostringstream fault;
  const bool black_background = !cell.bg.isDefault && cell.bg.index == kAnsiBlack;
  const bool bright_white = !cell.fg.isDefault && cell.fg.index == kAnsiBrightWhite;
  if (cell.text != std::string(1, ch)) {
    fault << "shows " << cell << ", not '" << ch << "'";
  } else if (!black_background || (ch != ' ' && (!bright_white || cell.blink))) {
    fault << "shows " << cell << ", not bright white on black";
  }
  return fault.str();
}

::testing::AssertionResult Check(const EmulatedScreen& screen,
                                 const std::vector<std::string>& expected_rows, int first_row,
                                 int first_column) {
  constexpr int kFaultsShown = 8;
  std::ostringstream faults;
  int count = 0;
  for (std::size_t r = 0; r < expected_rows.size(); ++r) {
    const int row = first_row + static_cast<int>(r);
    const std::string& expected = expected_rows[r];
    for (std::size_t c = 0; c < expected.size(); ++c) {
      const int column = first_column + static_cast<int>(c);
      const std::string fault = CellFault(screen.Cell(column, row), expected[c]);
      if (!fault.empty() && count++ < kFaultsShown) {
        faults << "  (" << column << ", " << row << ") " << fault << '\n';
      }
    }
  }
  if (count == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << count << " cells differ:\n"
                                       << faults.str() << "the screen:\n"
                                       << screen.Text();
}

std::vector<std::string> Layout(const EmulatedScreen& screen, std::span<const TextLine> lines) {
  std::vector<std::string> rows(static_cast<std::size_t>(screen.rows()),
                                std::string(static_cast<std::size_t>(screen.columns()), ' '));
  for (const TextLine& line : lines) {
    rows[static_cast<std::size_t>(line.row - 1)].replace(static_cast<std::size_t>(line.column - 1),
                                                         line.text.size(), line.text);
  }
  return rows;
}

}  // namespace

::testing::AssertionResult ShowsLine(const EmulatedScreen& screen, const TextLine& line) {
  return Check(screen, {std::string(line.text)}, line.row, line.column);
}

::testing::AssertionResult ShowsOnly(const EmulatedScreen& screen,
                                     std::span<const TextLine> lines) {
  return Check(screen, Layout(screen, lines), 1, 1);
}

bool Showing(const EmulatedScreen& screen, std::span<const TextLine> lines) {
  return static_cast<bool>(ShowsOnly(screen, lines));
}

}  // namespace kocka::e2e

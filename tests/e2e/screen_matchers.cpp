/*
 * Compares the emulated screen, cell by cell, with a grid of expected cells. ShowsOnly lays its
 * texts over a full screen of blanks, so a stray character anywhere is a difference, while
 * ShowsLine covers just the cells of one text. Both end in Check, which collects the faults
 * CellFault finds into one assertion message. Screen positions count from 1, grid indexes from 0.
 */
#include "e2e/screen_matchers.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace kocka::e2e {

namespace {

// What a cell should show: a character, bright white on a background.
struct ExpectedCell {
  char ch = ' ';
  int background = kAnsiBlack;
};

using ExpectedRow = std::vector<ExpectedCell>;

// What is wrong with a cell that should hold the expected character in
// bright white on its background; empty when nothing is. A blank shows no
// foreground, so only its background counts.
std::string CellFault(const CellView& cell, const ExpectedCell& expected) {
  std::ostringstream fault;
  const bool right_background = !cell.bg.isDefault && cell.bg.index == expected.background;
  const bool bright_white = !cell.fg.isDefault && cell.fg.index == kAnsiBrightWhite;
  // The character is judged first, so a cell wrong in both text and colour reports only its text.
  // Blinking counts as a fault only on a visible character.
  if (cell.text != std::string(1, expected.ch)) {
    fault << "shows " << cell << ", not '" << expected.ch << "'";
  } else if (!right_background || (expected.ch != ' ' && (!bright_white || cell.blink))) {
    fault << "shows " << cell << ", not bright white on index " << expected.background;
  }
  return fault.str();
}

::testing::AssertionResult Check(const EmulatedScreen& screen,
                                 const std::vector<ExpectedRow>& expected_rows, int first_row,
                                 int first_column) {
  constexpr int kFaultsShown = 8;
  std::ostringstream faults;
  int count = 0;
  for (std::size_t r = 0; r < expected_rows.size(); ++r) {
    const int row = first_row + static_cast<int>(r);
    const ExpectedRow& expected = expected_rows[r];
    for (std::size_t c = 0; c < expected.size(); ++c) {
      const int column = first_column + static_cast<int>(c);
      const std::string fault = CellFault(screen.Cell(column, row), expected[c]);
      // The counter moves only on a fault and keeps running past the limit: with 20 wrong cells
      // the message lists 8 and still says 20 differ.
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

// Writes text into the grid from a 1-based position and cuts it at the right edge: on 80 columns,
// five characters at column 78 fill indexes 77 to 79 and the last two are dropped. The row is not
// bounded here, so it must lie within the grid.
void Place(std::vector<ExpectedRow>& rows, int column, int row, std::string_view text,
           int background) {
  ExpectedRow& cells = rows[static_cast<std::size_t>(row - 1)];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(column - 1) + i;
    if (at < cells.size()) {
      cells[at] = {text[i], background};
    }
  }
}

std::vector<ExpectedRow> Layout(const EmulatedScreen& screen, std::span<const TextLine> lines,
                                std::span<const ColouredText> coloured) {
  // Cells no text touches keep the ExpectedCell defaults and so demand a blank on black.
  std::vector<ExpectedRow> rows(static_cast<std::size_t>(screen.rows()),
                                ExpectedRow(static_cast<std::size_t>(screen.columns())));
  for (const TextLine& line : lines) {
    Place(rows, line.column, line.row, line.text, kAnsiBlack);
  }
  for (const ColouredText& text : coloured) {
    Place(rows, text.column, text.row, text.text, text.background);
  }
  return rows;
}

}  // namespace

::testing::AssertionResult ShowsLine(const EmulatedScreen& screen, const TextLine& line) {
  // A one-row grid that Check shifts to the line's own place, so cells around the text are not
  // looked at. An empty text has nothing to compare and succeeds.
  std::vector<ExpectedRow> row(1);
  for (const char ch : line.text) {
    row[0].push_back({ch, kAnsiBlack});
  }
  return Check(screen, row, line.row, line.column);
}

::testing::AssertionResult ShowsOnly(const EmulatedScreen& screen,
                                     std::span<const TextLine> lines) {
  return ShowsOnly(screen, lines, {});
}

::testing::AssertionResult ShowsOnly(const EmulatedScreen& screen, std::span<const TextLine> lines,
                                     std::span<const ColouredText> coloured) {
  return Check(screen, Layout(screen, lines, coloured), 1, 1);
}

bool Showing(const EmulatedScreen& screen, std::span<const TextLine> lines) {
  return static_cast<bool>(ShowsOnly(screen, lines));
}

}  // namespace kocka::e2e

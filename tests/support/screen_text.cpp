/*
 * Turns screen cells, counted from column 1 and row 1, into strings that tests can compare.
 * RowText, ScreenText and Shows all read through TextAt. Picture writes expected lines to a blank
 * Screen and reads it with ScreenText, so expected and actual text are trimmed alike.
 */
#include "support/screen_text.hpp"

namespace kocka::testing {

std::string TextAt(const Screen& screen, int column, int row, int length) {
  std::string text;
  // Reading stops at the right edge, so the result can be shorter than length: column 79 with
  // length 5 on 80 columns gives two characters.
  for (int c = column; c < column + length && c <= screen.columns; ++c) {
    text += static_cast<char>(screen.at(c, row).ch);
  }
  return text;
}

std::string RowText(const Screen& screen, int row) {
  return TextAt(screen, 1, row, screen.columns);
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= screen.rows; ++row) {
    std::string line = RowText(screen, row);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

std::string Picture(int columns, int rows, std::span<const expected::TextLine> lines) {
  Screen blank(columns, rows);
  for (const expected::TextLine& line : lines) {
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      // There is no clipping here as in TextAt, so a line must fit the given size. Where lines
      // overlap, the later one wins.
      blank.at(line.column + static_cast<int>(i), line.row).ch =
          static_cast<unsigned char>(line.text[i]);
    }
  }
  return ScreenText(blank);
}

::testing::AssertionResult AllWhiteOnBlack(const Screen& screen) {
  for (int row = 1; row <= screen.rows; ++row) {
    for (int column = 1; column <= screen.columns; ++column) {
      const Cell& cell = screen.at(column, row);
      if (cell.fg != 15 || cell.bg != 0 || cell.blink) {
        return ::testing::AssertionFailure()
               << "cell (" << column << "," << row << ") has fg " << int{cell.fg} << " bg "
               << int{cell.bg} << (cell.blink ? " blinking" : "");
      }
    }
  }
  return ::testing::AssertionSuccess();
}

bool Shows(const Screen& screen, const expected::TextLine& line) {
  // A text that would run past the right edge is read back shorter, so it compares unequal.
  return TextAt(screen, line.column, line.row, static_cast<int>(line.text.size())) == line.text;
}

bool IsNet(const Screen& screen) {
  return Shows(screen, expected::kFrontLabel);
}

bool IsHint(const Screen& screen) {
  return Shows(screen, expected::kHintHeader.front());
}

bool IsCongratulation(const Screen& screen) {
  return Shows(screen, expected::kCongratulationCountStart);
}

bool HasCongratulationRemark(const Screen& screen) {
  return Shows(screen, expected::kCongratulationRemark.front());
}

}  // namespace kocka::testing

#include "support/screen_text.hpp"

namespace kocka::testing {

std::string TextAt(const Screen& screen, int column, int row, int length) {
  std::string text;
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
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace kocka::testing

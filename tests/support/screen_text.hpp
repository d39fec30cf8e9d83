#pragma once
// Reading a console's screen back in tests.

#include <gtest/gtest.h>

#include <string>

#include "ui/screen.hpp"

namespace kocka::testing {

// The characters of one row, trailing blanks included.
std::string RowText(const Screen& screen, int row);
// The characters of columns [column, column + length) of a row.
std::string TextAt(const Screen& screen, int column, int row, int length);
// The whole screen as rows joined by newlines, trailing blanks cut.
std::string ScreenText(const Screen& screen);

}  // namespace kocka::testing

#include <span>
#include <vector>

namespace kocka::testing {

struct Placed {
  int column;
  int row;
  std::string text;
};

// The screen text that these texts make on an otherwise blank screen.
std::string Picture(int columns, int rows, std::span<const Placed> texts);
// Whether every cell is bright white on black, not blinking; names the first that is not.
::testing::AssertionResult AllWhiteOnBlack(const Screen& screen);

}  // namespace kocka::testing

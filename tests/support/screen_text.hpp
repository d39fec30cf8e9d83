#pragma once
// Reading a console's screen back in tests.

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

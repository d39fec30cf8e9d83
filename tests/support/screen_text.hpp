#pragma once
// Reading a console's screen back in tests.

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "console/screen.hpp"
#include "support/expected_screens.hpp"

namespace kocka::testing {

// The characters of one row, trailing blanks included.
std::string RowText(const Screen& screen, int row);
// The characters of columns [column, column + length) of a row.
std::string TextAt(const Screen& screen, int column, int row, int length);
// The whole screen as rows joined by newlines, trailing blanks cut.
std::string ScreenText(const Screen& screen);
// The screen text that these lines make on an otherwise blank screen.
std::string Picture(int columns, int rows, std::span<const expected::TextLine> lines);
// Whether every cell is bright white on black, not blinking; names the first that is not.
::testing::AssertionResult AllWhiteOnBlack(const Screen& screen);

// Whether the screen holds the line's text at its place.
bool Shows(const Screen& screen, const expected::TextLine& line);
// Which screen a frame is, by a text that only that screen shows.
bool IsNet(const Screen& screen);
bool IsHint(const Screen& screen);
bool IsCongratulation(const Screen& screen);
bool HasCongratulationRemark(const Screen& screen);

}  // namespace kocka::testing

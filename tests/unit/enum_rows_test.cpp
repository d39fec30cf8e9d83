// The check that a table looked up by an enumeration holds one row for each
// enumerator, in order: what it finds wrong with a table.

#include "enum_rows.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace kocka {
namespace {

enum class Colour : std::uint8_t { Red, Green, Blue, Count };

struct ColourRow {
  Colour colour;
};

TEST(OneRowPerEnumerator, TakesOnlyOneRowForEachEnumeratorInOrder) {
  struct Case {
    std::string what;
    bool holds;
    bool whole;  // all three rows, else the first two
    std::array<Colour, 3> rows;
  };
  const std::array cases{
      Case{"one row each, in order", true, true, {Colour::Red, Colour::Green, Colour::Blue}},
      Case{"the last row missing", false, false, {Colour::Red, Colour::Green, Colour::Blue}},
      Case{"the first row out of place", false, true, {Colour::Green, Colour::Green, Colour::Blue}},
      Case{"two rows swapped", false, true, {Colour::Red, Colour::Blue, Colour::Green}},
      Case{"the last row out of place", false, true, {Colour::Red, Colour::Green, Colour::Green}},
  };
  for (const Case& test : cases) {
    const std::array<ColourRow, 3> three{{{test.rows[0]}, {test.rows[1]}, {test.rows[2]}}};
    const std::array<ColourRow, 2> two{{{test.rows[0]}, {test.rows[1]}}};
    const bool holds = test.whole ? OneRowPerEnumerator(three, &ColourRow::colour)
                                  : OneRowPerEnumerator(two, &ColourRow::colour);
    EXPECT_EQ(holds, test.holds) << test.what;
  }
}

}  // namespace
}  // namespace kocka

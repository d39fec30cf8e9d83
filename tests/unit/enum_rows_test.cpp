// The check that a table looked up by an enumeration holds one row for each
// enumerator, in order: which row it finds at fault in a table. (A table at
// fault fails the build, naming the table and that row's enumerator.)

#include "enum_rows.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kocka {
namespace {

enum class Colour : std::uint8_t { Red, Green, Blue, Count };

struct ColourRow {
  Colour colour;
};

constexpr auto kInOrder =
    std::to_array<ColourRow>({{Colour::Red}, {Colour::Green}, {Colour::Blue}});
static_assert(OneRowPerEnumerator<kInOrder, &ColourRow::colour>());

template <std::size_t N>
std::size_t FirstAtFault(const std::vector<Colour>& colours) {
  std::array<ColourRow, N> rows{};
  for (std::size_t i = 0; i < N; ++i) {
    rows[i].colour = colours[i];
  }
  return FirstRowOutOfPlace(rows, &ColourRow::colour);
}

TEST(OneRowPerEnumerator, FindsTheFirstRowNotInItsPlace) {
  struct Case {
    std::string what;
    std::vector<Colour> rows;
    std::size_t atFault;  // 3 (Count): every enumerator's row in its place
  };
  const std::array cases{
      Case{"one row each, in order", {Colour::Red, Colour::Green, Colour::Blue}, 3},
      Case{"the last row missing", {Colour::Red, Colour::Green}, 2},
      Case{"the first row out of place", {Colour::Green, Colour::Green, Colour::Blue}, 0},
      Case{"two rows swapped", {Colour::Red, Colour::Blue, Colour::Green}, 1},
      Case{"the last row out of place", {Colour::Red, Colour::Green, Colour::Green}, 2},
      Case{"a row too many", {Colour::Red, Colour::Green, Colour::Blue, Colour::Blue}, 3},
  };
  for (const Case& test : cases) {
    const std::size_t at_fault = test.rows.size() == 2   ? FirstAtFault<2>(test.rows)
                                 : test.rows.size() == 3 ? FirstAtFault<3>(test.rows)
                                                         : FirstAtFault<4>(test.rows);
    EXPECT_EQ(at_fault, test.atFault) << test.what;
  }
}

}  // namespace
}  // namespace kocka

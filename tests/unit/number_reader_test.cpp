// Where one read of a value leaves the next read to start: what the reading
// rules consume and what they leave unread.

#include "save/number_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kocka {
namespace {

using namespace std::string_view_literals;

TEST(ScanNumberLine, ConsumesTheLineAndLeavesWhatFollows) {
  struct Case {
    std::string_view bytes;
    std::size_t from;
    std::optional<std::int16_t> value;
    std::size_t next;
  };
  const std::array cases{
      Case{"5\r\n6", 0, 5, 3},     // CR LF both belong to the line
      Case{"5\r6", 0, 5, 2},       // a CR alone ends it too
      Case{"5\n6\r\n7", 0, 5, 5},  // LF alone does not
      Case{"5\r\r\n", 0, 5, 2},    // only an LF right behind the CR is taken
      Case{" \t\r\n42 x\r\n", 0, 42, 10},
      Case{"\x1A 5\r\n", 0, 0, 0},   // byte 26 stays unread
      Case{"5 7\x1A\r\n", 0, 5, 3},  // and ends the rest of the line too
      Case{"", 0, 0, 0},             // the end of the file gives 0
      Case{"  ", 0, 0, 2},
      Case{"1\r\n2\r\n", 3, 2, 6},
      Case{"1\r\n", 9, 0, 3},  // a start past the end is the end
      Case{"12,\r\n", 0, std::nullopt, 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.bytes);
    const std::span<const unsigned char> data(
        reinterpret_cast<const unsigned char*>(test.bytes.data()), test.bytes.size());
    const ScannedLine line = ScanNumberLine(data, test.from);
    EXPECT_EQ(line.value, test.value);
    EXPECT_EQ(line.next, test.next);
  }
}

}  // namespace
}  // namespace kocka

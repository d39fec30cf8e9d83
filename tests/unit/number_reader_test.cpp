// The reader of a position file's values: what one read consumes and what it
// leaves for the next, read the way the position files read, in blocks.

#include "save/number_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kocka {
namespace {

using namespace std::string_literals;

struct Read {
  std::optional<std::int16_t> value;  // nothing: the text is not a number
  std::size_t next;                   // where the following read starts

  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
  if (read.value) {
    out << *read.value;
  } else {
    out << "not a number";
  }
  return out << ", next at " << read.next;
}

// Reads values one after another as a position file is read: a scanner for
// each value, offered the bytes one at a time out of blocks of `block` bytes;
// a byte it leaves unread goes to the next scanner, and once the blocks run
// out the file ends. Stops after a text that is not a number, as a load does.
std::vector<Read> ReadValues(std::string_view bytes, std::size_t block, std::size_t count) {
  std::vector<Read> reads;
  std::size_t next = 0;    // the first unread byte
  std::size_t filled = 0;  // how many bytes the blocks so far brought in
  while (reads.size() < count && (reads.empty() || reads.back().value)) {
    NumberLineScanner scanner;
    while (!scanner.finished()) {
      if (next < filled) {
        if (scanner.Offer(static_cast<unsigned char>(bytes[next]))) {
          ++next;
        }
      } else if (filled == bytes.size()) {
        scanner.EndOfFile();
      } else {
        filled = std::min(bytes.size(), filled + block);
      }
    }
    reads.push_back({scanner.value(), next});
  }
  return reads;
}

TEST(NumberLineScanner, ConsumesTheLineAndLeavesWhatFollows) {
  struct Case {
    std::string_view what;
    std::string bytes;
    std::vector<Read> reads;  // one after another
  };
  const std::vector<Case> cases{
      // clang-format off
      {"CR LF both belong to the line", "5\r\n6", {{5, 3}, {6, 4}, {0, 4}}},
      {"a CR alone ends it too", "5\r6", {{5, 2}, {6, 3}}},
      {"LF alone does not", "5\n6\r\n7", {{5, 5}, {7, 6}}},
      {"only an LF right behind the CR is taken", "5\r\r\n7", {{5, 2}, {7, 5}}},
      {"a line end at the end of the file", "5\r", {{5, 2}, {0, 2}}},
      {"blanks and blank lines before a value", " \t\r\n42 x\r\n", {{42, 10}, {0, 10}}},
      {"control bytes and NUL are blanks", "\0\x01\x1F 5\r\n"s, {{5, 7}}},
      {"DEL is no blank: a value it starts is no number", "\x7F" "5\r\n", {{std::nullopt, 2}}},
      {"nor is a byte above it", "\x80" "5\r\n", {{std::nullopt, 2}}},
      {"DEL behind a value makes it no number", "5\x7F\r\n", {{std::nullopt, 2}}},
      {"a second value on the line is skipped", "5 7\r\n8", {{5, 5}, {8, 6}}},
      {"a value that the file's end ends", "$FF", {{255, 3}, {0, 3}}},
      {"byte 26 stays unread for every read", "\x1A 5\r\n", {{0, 0}, {0, 0}}},
      {"byte 26 ends the rest of the line too", "5 7\x1A\r\n", {{5, 3}, {0, 3}}},
      {"byte 26 right behind a value", "12\x1A\r\n3", {{12, 2}, {0, 2}}},
      {"the end of the file gives 0", "", {{0, 0}, {0, 0}}},
      {"blanks and then the end give 0", "  ", {{0, 2}}},
      {"a token ends after 32 bytes", std::string(31, '0') + "12\r\n5", {{1, 35}, {5, 36}}},
      {"the rest of a long token is skipped", std::string(32, '0') + "x\r\n5", {{0, 35}, {5, 36}}},
      {"a text that is not a number stops the reads", "1\r\n12,\r\n5\r\n",
       {{1, 3}, {std::nullopt, 6}}},
      {"so does one of 32 bytes", std::string(31, '0') + "x1\r\n5", {{std::nullopt, 32}}},
      // clang-format on
  };
  for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{512}}) {
    for (const Case& test : cases) {
      EXPECT_EQ(ReadValues(test.bytes, block, test.reads.size()), test.reads)
          << test.what << ", blocks of " << block;
    }
  }
}

}  // namespace
}  // namespace kocka

/*
 * Replays the renderer's bytes into a Screen, so that a test can look at the resulting picture.
 * Feed splits the stream into control characters, CSI sequences and printable characters; Print
 * and Control act on them, and Control hands erases to Erase and colours to Sgr. They share the
 * cursor, counted from 1, the pen that gives new cells their colours, and a flag for a character
 * just written into the last column. Input outside this subset fails the running test.
 */
#include "support/mini_terminal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "support/expected_screens.hpp"

namespace kocka::testing {

namespace {

// ANSI colour index back to the CGA number.
constexpr std::array<std::uint8_t, 8> kAnsiToCga = [] {
  // Inverts kCgaToAnsi: where that maps colour c to index a, entry a becomes c. Each index from 0
  // to 7 has to occur there once, or an entry here would keep its initial 0.
  std::array<std::uint8_t, 8> cga{};
  for (std::size_t colour = 0; colour < cga.size(); ++colour) {
    cga[static_cast<std::size_t>(expected::kCgaToAnsi[colour])] = static_cast<std::uint8_t>(colour);
  }
  return cga;
}();

// The list is never empty: no parameters give {0}, "12;5" gives {12, 5} and "5;" gives {5, 0}.
// Feed lets only digits and semicolons through to here.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers{0};
  for (char ch : parameters) {
    if (ch == ';') {
      numbers.push_back(0);
    } else {
      numbers.back() = numbers.back() * 10 + (ch - '0');
    }
  }
  return numbers;
}

}  // namespace

MiniTerminal::MiniTerminal(int columns, int rows) : screen_(columns, rows) {}

void MiniTerminal::Feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch == 0x1b) {
      ASSERT_LT(i + 1, bytes.size());
      ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
      std::size_t end = i + 2;
      while (end < bytes.size() &&
             (std::isdigit(static_cast<unsigned char>(bytes[end])) != 0 || bytes[end] == ';')) {
        ++end;
      }
      ASSERT_LT(end, bytes.size());
      // For ESC [ 12;5 H with i = 0, end is 6 and the parameters are the 6 - 0 - 2 = 4 characters
      // from index 2.
      Control(bytes[end], bytes.substr(i + 2, end - i - 2));
      i = end;
    } else if (ch == '\r') {
      screen_.cursorColumn = 1;
      wrapPending_ = false;
    } else if (ch == '\n') {
      ASSERT_LT(screen_.cursorRow, screen_.rows) << "a line feed would scroll";
      ++screen_.cursorRow;
      wrapPending_ = false;
    } else if (ch == '\b') {
      screen_.cursorColumn = std::max(1, screen_.cursorColumn - 1);
      wrapPending_ = false;
    } else if (ch >= 0xC2 && ch <= 0xC3) {
      ASSERT_LT(i + 1, bytes.size());
      // Joins a two-byte UTF-8 character into its code, 0x80 to 0xFF: C3 A9 gives 0xC0 | 0x29 =
      // 0xE9.
      Print(static_cast<unsigned char>(((ch & 0x03) << 6) | (bytes[++i] & 0x3F)));
    } else {
      ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << "byte " << int{ch};
      Print(ch);
    }
  }
}

void MiniTerminal::Print(unsigned char ch) {
  ASSERT_FALSE(wrapPending_) << "a character after the last column would wrap";
  Cell cell = pen_;
  cell.ch = ch;
  screen_.at(screen_.cursorColumn, screen_.cursorRow) = cell;
  // The cursor stays in the last column instead of leaving the row; the flag makes a character
  // printed right after it fail the test.
  if (screen_.cursorColumn == screen_.columns) {
    wrapPending_ = true;
  } else {
    ++screen_.cursorColumn;
  }
}

void MiniTerminal::Control(char final_byte, std::string_view parameters) {
  const std::vector<int> numbers = Numbers(parameters);
  // A missing or zero count means 1, so CSI A and CSI 0 A both move one row. J and K test
  // numbers[0] itself, where 0 and 1 differ.
  const int n = std::max(1, numbers[0]);
  if (final_byte == 'K' || final_byte == 'X') {
    // Terminals disagree on what an erase right after the last column does.
    ASSERT_FALSE(wrapPending_) << "an erase after writing into the last column";
  }
  wrapPending_ = false;
  switch (final_byte) {
    case 'H':
      screen_.cursorRow = std::clamp(n, 1, screen_.rows);
      screen_.cursorColumn =
          std::clamp(numbers.size() > 1 ? std::max(1, numbers[1]) : 1, 1, screen_.columns);
      return;
    case 'A':
      screen_.cursorRow = std::max(1, screen_.cursorRow - n);
      return;
    case 'B':
      screen_.cursorRow = std::min(screen_.rows, screen_.cursorRow + n);
      return;
    case 'C':
      screen_.cursorColumn = std::min(screen_.columns, screen_.cursorColumn + n);
      return;
    case 'D':
      screen_.cursorColumn = std::max(1, screen_.cursorColumn - n);
      return;
    case 'J':
      ASSERT_EQ(numbers[0], 2);
      for (Cell& cell : screen_.cells) {
        cell = pen_;
        cell.ch = ' ';
      }
      return;
    case 'K':
      ASSERT_EQ(numbers[0], 0) << "only the rest of the row is erased";
      // With 80 columns and the cursor in column 78 this erases 3 cells: 78, 79 and 80.
      Erase(screen_.columns - screen_.cursorColumn + 1);
      return;
    case 'X':
      Erase(n);
      return;
    case 'm':
      Sgr(parameters);
      return;
    default:
      FAIL() << "unexpected sequence ending in " << final_byte;
  }
}

// As xterm and libvterm erase: blanks in the pen's colours, nothing else of
// it kept, the cursor where it was, and nothing beyond the row's end.
void MiniTerminal::Erase(int cells) {
  const int end = std::min(screen_.columns, screen_.cursorColumn + cells - 1);
  for (int column = screen_.cursorColumn; column <= end; ++column) {
    screen_.at(column, screen_.cursorRow) = Cell{' ', pen_.fg, pen_.bg, false};
  }
}

void MiniTerminal::Sgr(std::string_view parameters) {
  for (int code : Numbers(parameters)) {
    // A bare CSI m arrives as the single code 0, so it resets the pen too.
    if (code == 0) {
      pen_ = Cell{};
    } else if (code == 5 || code == 25) {
      pen_.blink = code == 5;
    } else if (code >= 30 && code <= 37) {
      pen_.fg = kAnsiToCga[static_cast<std::size_t>(code - 30)];
    } else if (code >= 90 && code <= 97) {
      pen_.fg = static_cast<std::uint8_t>(8 + kAnsiToCga[static_cast<std::size_t>(code - 90)]);
    } else if (code >= 40 && code <= 47) {
      pen_.bg = kAnsiToCga[static_cast<std::size_t>(code - 40)];
    } else {
      FAIL() << "unexpected colour code " << code;
    }
  }
}

}  // namespace kocka::testing

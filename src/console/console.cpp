/*
 * Keeps a text screen in memory and hands it to the device only before a key is awaited or when a
 * break ends the program. Text, characters and numbers all end in Put, which stores a cell in the
 * pen's colours, widens the used part and advances the cursor, wrapping and scrolling at the
 * edges. Clearing, writing and scrolling together keep each cell beyond the used part equal to
 * screen_.clear. Writes, line ends and key reads first check for a pending break, which leaves by
 * a ProgramExit exception.
 */
#include "console/console.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "console/key_codes.hpp"
#include "program_exit.hpp"

namespace kocka {

Console::Console(int columns, int rows, ConsoleDevice& device)
    : device_(device),
      screen_(std::clamp(columns, 1, kMaxColumns), std::clamp(rows, 1, kMaxRows)) {}

Cell Console::Blank() const {
  Cell blank = pen_;
  blank.ch = ' ';
  return blank;
}

void Console::CheckBreak() {
  if (device_.BreakPending()) {
    Break();
  }
}

// Writes through Put and NextRow, because WriteChar and LineEnd would check the still pending
// break and come back here.
void Console::Break() {
  Put('^');
  Put('C');
  NextRow();
  device_.Show(screen_);
  throw ProgramExit{kBreakStatus, {}};
}

void Console::ClearScreen() {
  // Only the used part differs from the clear blank; a blank of other
  // colours fills the whole screen.
  const Cell blank = Blank();
  if (blank == screen_.clear) {
    const auto width = static_cast<std::size_t>(screen_.columns);
    const auto used = static_cast<std::ptrdiff_t>(screen_.usedColumns);
    for (std::size_t row = 0; row < static_cast<std::size_t>(screen_.usedRows); ++row) {
      const auto start = screen_.cells.begin() + static_cast<std::ptrdiff_t>(row * width);
      std::fill(start, start + used, blank);
    }
  } else {
    std::fill(screen_.cells.begin(), screen_.cells.end(), blank);
    // Must follow the fill: with the used part reset to nothing below, the whole screen has to
    // equal this blank.
    screen_.clear = blank;
  }
  screen_.usedColumns = 0;
  screen_.usedRows = 0;
  screen_.cursorColumn = 1;
  screen_.cursorRow = 1;
}

// A position off the screen is ignored as a whole, so neither coordinate changes.
void Console::GoTo(int column, int row) {
  if (column >= 1 && column <= screen_.columns && row >= 1 && row <= screen_.rows) {
    screen_.cursorColumn = column;
    screen_.cursorRow = row;
  }
}

void Console::SetTextColour(int colour) {
  // Colour 30 gives foreground 14 with blink, as 30 % 16 is 14 and 30 is at least 16.
  const int code = colour & 0xFF;
  pen_.fg = static_cast<std::uint8_t>(code % 16);
  pen_.blink = code >= 16;
}

void Console::SetBackgroundColour(int colour) {
  pen_.bg = static_cast<std::uint8_t>(colour & 7);
}

void Console::Put(unsigned char ch) {
  Cell cell = pen_;
  cell.ch = ch;
  screen_.at(screen_.cursorColumn, screen_.cursorRow) = cell;
  screen_.Use(screen_.cursorColumn, screen_.cursorRow);
  // The wrap comes at once, so a character in the bottom right cell already scrolls the screen.
  if (++screen_.cursorColumn > screen_.columns) {
    screen_.cursorColumn = 1;
    NextRow();
  }
}

void Console::NextRow() {
  screen_.cursorColumn = 1;
  if (screen_.cursorRow == screen_.rows) {
    Scroll();
  } else {
    ++screen_.cursorRow;
  }
}

void Console::Scroll() {
  const auto width = static_cast<std::ptrdiff_t>(screen_.columns);
  std::move(screen_.cells.begin() + width, screen_.cells.end(), screen_.cells.begin());
  // The new bottom row takes the pen's current colours, which may differ from screen_.clear.
  std::fill(screen_.cells.end() - width, screen_.cells.end(), Blank());
  screen_.Use(screen_.columns, screen_.rows);  // every row moved
  ++scrolls_;
}

void Console::WriteText(std::string_view text) {
  CheckBreak();
  for (char ch : text) {
    Put(static_cast<unsigned char>(ch));
  }
}

void Console::WriteChar(char ch) {
  CheckBreak();
  Put(static_cast<unsigned char>(ch));
}

void Console::WriteNumber(long value, int width) {
  // The sign counts towards the width: -42 in width 5 gets two spaces, and a longer number is
  // written uncut.
  const std::string digits = std::to_string(value);
  const auto padding = static_cast<std::size_t>(std::max(width, 0));
  WriteText(std::string(padding > digits.size() ? padding - digits.size() : 0, ' ') + digits);
}

void Console::LineEnd() {
  CheckBreak();
  NextRow();
}

char Console::ReadKey() {
  CheckBreak();
  device_.Show(screen_);
  const std::optional<unsigned char> key = device_.ReadKey();
  if (!key) {
    Break();
  }
  return static_cast<char>(*key);
}

std::string Console::ReadLine() {
  // Where each echoed character went, so that erasing finds it again even
  // after the echo scrolled the screen.
  struct Echo {
    int column;
    int row;
    long scrolls;
  };
  std::string text;
  std::vector<Echo> echoes;
  const auto erase_last = [&] {
    const Echo echo = echoes.back();
    echoes.pop_back();
    text.pop_back();
    // An echo on row 50 followed by one scroll is now on row 49; rows scrolled off the top are
    // held at 1.
    const int row = std::max(1, echo.row - static_cast<int>(scrolls_ - echo.scrolls));
    screen_.at(echo.column, row) = Blank();
    screen_.Use(echo.column, row);
    screen_.cursorColumn = echo.column;
    screen_.cursorRow = row;
  };

  while (true) {
    const auto key = static_cast<unsigned char>(ReadKey());
    if (key == kEnter) {
      LineEnd();
      return text;
    }
    if (key == kNoCharacter) {
      // Left unread, scan code 72 would be taken as the letter H.
      ReadKey();  // the scan code of a key without a character
    } else if (key == kBackspace) {
      if (!text.empty()) {
        erase_last();
      }
    } else if (key == kEscape) {
      while (!text.empty()) {
        erase_last();
      }
    } else if (key >= ' ' && key != kCtrlBackspace && text.size() < kLineLimit) {
      // Recorded before the echo, which moves the cursor and may scroll.
      echoes.push_back({screen_.cursorColumn, screen_.cursorRow, scrolls_});
      text.push_back(static_cast<char>(key));
      WriteChar(static_cast<char>(key));
    }
  }
}

}  // namespace kocka

#pragma once
// A screen's fixed texts as a table: each line is GoTo, WriteText, LineEnd.

#include <span>
#include <string_view>

#include "console/console.hpp"

namespace kocka {

struct TextLine {
  int column;
  int row;
  std::string_view text;
};

// The dashed lines below and above row 11, around the main menu's title and
// the congratulation's count.
inline constexpr TextLine kDashesBelow{25, 12, " - - - - - - - - - - - - - -"};
inline constexpr TextLine kDashesAbove{25, 10, "- - - - - - - - - - - - - - "};

inline void DrawLine(Console& console, const TextLine& line) {
  console.GoTo(line.column, line.row);
  console.WriteText(line.text);
  console.LineEnd();
}

inline void DrawLines(Console& console, std::span<const TextLine> lines) {
  for (const TextLine& line : lines) {
    DrawLine(console, line);
  }
}

// A screen of fixed texts on a clear screen.
inline void DrawScreen(Console& console, std::span<const TextLine> lines) {
  console.ClearScreen();
  DrawLines(console, lines);
}

// The same, then the key the player answers it with.
inline char AskOnScreen(Console& console, std::span<const TextLine> lines) {
  DrawScreen(console, lines);
  return console.ReadKey();
}

}  // namespace kocka

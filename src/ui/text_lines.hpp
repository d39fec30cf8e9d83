#pragma once
// A screen's fixed texts as a table: each line is GoTo, WriteText, LineEnd.

#include <span>
#include <string_view>

#include "ui/console.hpp"

namespace kocka {

struct TextLine {
  int column;
  int row;
  std::string_view text;
};

inline void DrawLines(Console& console, std::span<const TextLine> lines) {
  for (const TextLine& line : lines) {
    console.GoTo(line.column, line.row);
    console.WriteText(line.text);
    console.LineEnd();
  }
}

}  // namespace kocka

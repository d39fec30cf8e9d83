#pragma once
// The text screen as the console holds it: a grid of character cells in the
// IBM PC text palette, and the cursor.

#include <cstdint>
#include <vector>

namespace kocka {

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t fg = 7;  // 0..15
  std::uint8_t bg = 0;  // 0..7
  bool blink = false;

  bool operator==(const Cell&) const = default;
};

struct Screen {
  Screen(int columns_, int rows_)
      : columns(columns_),
        rows(rows_),
        cells(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

  // (column, row) from (1, 1); the caller keeps them on the screen.
  Cell& at(int column, int row) { return cells[Index(column, row)]; }
  const Cell& at(int column, int row) const { return cells[Index(column, row)]; }

  int columns;
  int rows;
  std::vector<Cell> cells;
  int cursorColumn = 1;
  int cursorRow = 1;

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column - 1);
  }
};

}  // namespace kocka

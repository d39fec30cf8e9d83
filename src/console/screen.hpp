#pragma once
// The text screen as the console holds it: a grid of character cells in the
// IBM PC text palette, the cursor, and the part of it that was written to,
// beyond which every cell is one blank.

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

  // Widens the used part to take in the cell; whoever writes through at()
  // beyond the used part says so here.
  void Use(int column, int row) {
    usedColumns = column > usedColumns ? column : usedColumns;
    usedRows = row > usedRows ? row : usedRows;
  }

  int columns;
  int rows;
  std::vector<Cell> cells;
  int cursorColumn = 1;
  int cursorRow = 1;
  // Every cell beyond the first usedColumns columns or the first usedRows
  // rows is `clear`, so that the work on a screen follows what was drawn on
  // it rather than its size. A screen made here counts as used in full.
  int usedColumns = columns;
  int usedRows = rows;
  Cell clear;

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column - 1);
  }
};

}  // namespace kocka

#pragma once
// Works out the bytes that bring a terminal from what it shows to a new
// screen: after the first frame only the cells that look different, with the
// shortest cursor moves, only the colour attributes that change, and old text
// erased (the rest of a row, a run of cells) where that is shorter than
// writing blanks over it.

#include <optional>
#include <string>

#include "console/screen.hpp"

namespace kocka {

class ScreenRenderer {
 public:
  // Appends to out what makes the terminal show the screen, cursor included.
  void Render(const Screen& next, std::string& out);
  // Appends to out the last frame painted anew in full, for a terminal whose
  // contents are unknown (resumed, resized); nothing before the first frame.
  void Repaint(std::string& out);
  // Cells outside the terminal's window are not sent. The next frame is
  // painted in full.
  void SetWindow(int columns, int rows);

 private:
  struct Pen {
    std::uint8_t fg;
    std::uint8_t bg;
    bool blink;
  };
  // The colours the first frame clears with, and so a window's cells that
  // no frame has reached show.
  static constexpr Pen kClearPen{15, 0, false};

  void PaintBlank(const Screen& next, std::string& out);
  void RenderRow(const Screen& next, int row, std::string& out);
  // The changed cells of the row's columns [from, to].
  void RenderCells(const Screen& next, int row, int from, int to, std::string& out);
  // A blank of the background that old text gives way to, when erasing the
  // rest of the row in it may be shorter; nothing when not.
  std::optional<Cell> GoneTextBlank(const Screen& next, int row) const;
  // Whether an erase to the window's edge in the background leaves every
  // cell it reaches as next wants it, once the row's cells are written.
  bool CanEraseToTheEdge(const Screen& next, std::uint8_t background) const;
  // Sends a run of blanks from the cell at column, one that changed, with
  // the cursor there already (placed) or not: written, or erased when that is
  // shorter. The column after the cells it covers; the cursor is there
  // unless they were erased or reach the last column.
  int RenderBlanks(const Screen& next, int row, int column, bool placed, std::string& out);
  // Writes the run's changed blanks [column, last]; the column after.
  int WriteBlanks(const Screen& next, int row, int column, int last, std::string& out);
  void EmitCell(const Cell& cell, int column, std::string& out);
  // Whether the compared part of the row is in the last frame as in next,
  // cell for cell: a row that costs nothing, found at the cost of a compare.
  bool SameRow(const Screen& next, int row) const;
  bool Changed(const Screen& next, int column, int row) const;
  void SetPen(const Cell& cell, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  // The shortest bytes that move the cursor from where it is.
  std::string Move(int from_column, int from_row, int column, int row) const;
  // Bytes that writing next's cells [from, to) would cost with the pen, or a
  // large number when one of them needs another pen.
  std::size_t RewriteCost(const Screen& next, int row, int from, int to,
                          const std::optional<Pen>& pen) const;
  // Bytes that writing the changed blanks of [from, to] and what lies
  // between them costs, once the pen has their background.
  std::size_t BlanksCost(const Screen& next, int row, int from, int to) const;

  // The last frame: what the terminal shows, and beyond its window what it
  // would show, for a repaint once the window grows.
  std::optional<Screen> shown_;
  bool paintInFull_ = true;
  // What the terminal writes with and where, kept aside while a row is
  // tried two ways.
  struct Drawing {
    std::optional<Pen> pen;
    int cursorColumn = 0;  // 0: not known (after writing into the last column)
    int cursorRow = 0;
  };
  Drawing drawing_;
  // While a row is tried with its rest erased: from which column, in which
  // background; 0 when not.
  int erasedFrom_ = 0;
  std::uint8_t erasedBackground_ = 0;
  int windowColumns_ = 0;  // 0: as large as the screen
  int windowRows_ = 0;
  int visibleColumns_ = 0;
  int visibleRows_ = 0;
  // The part of the window that can differ between the last frame and the
  // next: beyond it both are their clear blanks, which look the same.
  int comparedColumns_ = 0;
  int comparedRows_ = 0;
};

// Whether two cells look the same: a blank shows only its background.
bool LooksSame(const Cell& a, const Cell& b);

}  // namespace kocka

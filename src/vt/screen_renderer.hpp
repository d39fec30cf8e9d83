#pragma once
// Works out the bytes that bring a terminal from what it shows to a new
// screen: after the first frame only the cells that look different, with the
// shortest cursor moves and only the colour attributes that change.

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

  void PaintBlank(const Screen& next, std::string& out);
  void RenderRow(const Screen& next, int row, std::string& out);
  void EmitCell(const Cell& cell, int column, std::string& out);
  // Whether the window's part of the row is in the last frame as in next,
  // cell for cell: a row that costs nothing, found at the cost of a compare.
  bool SameRow(const Screen& next, int row) const;
  void SetPen(const Cell& cell, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  // Bytes that writing next's cells [from, to) would cost at the current pen,
  // or a large number when one of them needs another pen.
  std::size_t RewriteCost(const Screen& next, int row, int from, int to) const;

  // The last frame: what the terminal shows, and beyond its window what it
  // would show, for a repaint once the window grows.
  std::optional<Screen> shown_;
  bool paintInFull_ = true;
  std::optional<Pen> pen_;
  int cursorColumn_ = 0;  // 0: not known (after writing into the last column)
  int cursorRow_ = 0;
  int windowColumns_ = 0;  // 0: as large as the screen
  int windowRows_ = 0;
  int visibleColumns_ = 0;
  int visibleRows_ = 0;
};

// Whether two cells look the same: a blank shows only its background.
bool LooksSame(const Cell& a, const Cell& b);

}  // namespace kocka

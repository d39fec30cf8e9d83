#include "vt/screen_renderer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>

namespace kocka {

namespace {

constexpr std::size_t kTooDear = std::numeric_limits<std::size_t>::max() / 4;

// CGA 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey.
constexpr std::array<int, 8> kCgaToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

bool IsBlank(unsigned char ch) {
  return ch == ' ';
}

std::size_t Digits(int value) {
  return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

void AppendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

// Bytes that a character cell costs on the wire: Latin-1 letters go as UTF-8.
std::size_t GlyphBytes(unsigned char ch) {
  return ch >= 0xA0 ? 2 : 1;
}

void AppendGlyph(std::string& out, unsigned char ch) {
  if (ch >= 0xA0) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch >= 0x20 && ch < 0x7F) {
    out += static_cast<char>(ch);
  } else {
    out += '?';
  }
}

// The CSI sequence ESC [ n <final>, with n left out when it is 1.
std::string Csi(int n, char final_byte) {
  std::string sequence = "\x1b[";
  if (n != 1) {
    AppendNumber(sequence, n);
  }
  sequence += final_byte;
  return sequence;
}

std::string Shortest(std::initializer_list<std::string> choices) {
  return *std::min_element(
      choices.begin(), choices.end(),
      [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
}

// The ANSI SGR colour of a CGA colour number 0..7.
int AnsiColour(int cga) {
  return kCgaToAnsi[static_cast<std::size_t>(cga & 7)];
}

}  // namespace

bool LooksSame(const Cell& a, const Cell& b) {
  if (a.ch != b.ch || a.bg != b.bg) {
    return false;
  }
  return IsBlank(a.ch) || (a.fg == b.fg && a.blink == b.blink);
}

void ScreenRenderer::SetWindow(int columns, int rows) {
  windowColumns_ = columns;
  windowRows_ = rows;
  paintInFull_ = true;
}

void ScreenRenderer::Render(const Screen& next, std::string& out) {
  visibleColumns_ = windowColumns_ > 0 ? std::min(windowColumns_, next.columns) : next.columns;
  visibleRows_ = windowRows_ > 0 ? std::min(windowRows_, next.rows) : next.rows;
  if (paintInFull_ || !shown_ || shown_->columns != next.columns || shown_->rows != next.rows) {
    PaintBlank(next, out);
  }
  for (int row = 1; row <= visibleRows_; ++row) {
    if (!SameRow(next, row)) {
      RenderRow(next, row, out);
    }
  }
  MoveTo(std::min(next.cursorColumn, visibleColumns_), std::min(next.cursorRow, visibleRows_), out);
  // The window now shows cells that look as next's do, and beyond it the
  // frame is kept as it is: the last frame is next, cell for cell.
  std::copy(next.cells.begin(), next.cells.end(), shown_->cells.begin());
  shown_->cursorColumn = next.cursorColumn;
  shown_->cursorRow = next.cursorRow;
}

bool ScreenRenderer::SameRow(const Screen& next, int row) const {
  // Cells equal exactly when their bytes are: one compare of memory per row.
  static_assert(std::has_unique_object_representations_v<Cell>);
  const std::size_t start =
      static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(next.columns);
  return std::memcmp(next.cells.data() + start, shown_->cells.data() + start,
                     static_cast<std::size_t>(visibleColumns_) * sizeof(Cell)) == 0;
}

void ScreenRenderer::Repaint(std::string& out) {
  if (!shown_) {
    return;
  }
  const Screen last = std::move(*shown_);
  paintInFull_ = true;
  Render(last, out);
}

void ScreenRenderer::PaintBlank(const Screen& next, std::string& out) {
  // Every colour explicit, black background included, then one clear: the
  // cleared cells take the background, and only what differs is sent after.
  constexpr Cell kCleared{' ', 15, 0, false};
  pen_.reset();
  SetPen(kCleared, out);
  out += "\x1b[H\x1b[2J";
  cursorColumn_ = 1;
  cursorRow_ = 1;
  paintInFull_ = false;
  shown_.emplace(next.columns, next.rows);
  std::fill(shown_->cells.begin(), shown_->cells.end(), kCleared);
}

void ScreenRenderer::RenderRow(const Screen& next, int row, std::string& out) {
  int column = 1;
  while (column <= visibleColumns_) {
    if (LooksSame(shown_->at(column, row), next.at(column, row))) {
      ++column;
      continue;
    }
    MoveTo(column, row, out);
    while (column <= visibleColumns_) {
      if (!LooksSame(shown_->at(column, row), next.at(column, row))) {
        EmitCell(next.at(column, row), column, out);
        ++column;
        continue;
      }
      // An unchanged gap: write it again when that is cheaper than a move.
      int gap_end = column;
      while (gap_end <= visibleColumns_ &&
             LooksSame(shown_->at(gap_end, row), next.at(gap_end, row))) {
        ++gap_end;
      }
      if (gap_end > visibleColumns_) {
        return;
      }
      const std::size_t move_cost = 3 + Digits(gap_end - column);
      if (RewriteCost(next, row, column, gap_end) > move_cost) {
        break;
      }
      for (; column < gap_end; ++column) {
        EmitCell(next.at(column, row), column, out);
      }
    }
  }
}

std::size_t ScreenRenderer::RewriteCost(const Screen& next, int row, int from, int to) const {
  std::size_t cost = 0;
  for (int column = from; column < to; ++column) {
    const Cell& cell = next.at(column, row);
    const bool pen_fits = pen_ && pen_->bg == cell.bg &&
                          (IsBlank(cell.ch) || (pen_->fg == cell.fg && pen_->blink == cell.blink));
    if (!pen_fits) {
      return kTooDear;
    }
    cost += GlyphBytes(cell.ch);
  }
  return cost;
}

void ScreenRenderer::EmitCell(const Cell& cell, int column, std::string& out) {
  SetPen(cell, out);
  AppendGlyph(out, cell.ch);
  // Writing into the last column leaves the terminal's cursor in a state of
  // its own; the next move is then an absolute one.
  cursorColumn_ = column == visibleColumns_ ? 0 : column + 1;
}

void ScreenRenderer::SetPen(const Cell& cell, std::string& out) {
  const bool blank = IsBlank(cell.ch);
  std::string codes;
  const auto add = [&codes](int code) {
    if (!codes.empty()) {
      codes += ';';
    }
    AppendNumber(codes, code);
  };
  Pen pen = pen_.value_or(Pen{255, 255, false});
  if (!pen_) {
    add(0);
    pen.blink = false;
  }
  if ((!blank || !pen_) && pen.fg != cell.fg) {
    add((cell.fg < 8 ? 30 : 90) + AnsiColour(cell.fg));
    pen.fg = cell.fg;
  }
  if (pen.bg != cell.bg) {
    add(40 + AnsiColour(cell.bg));
    pen.bg = cell.bg;
  }
  if (!blank && pen.blink != cell.blink) {
    add(cell.blink ? 5 : 25);
    pen.blink = cell.blink;
  }
  if (!codes.empty()) {
    out += "\x1b[";
    out += codes;
    out += 'm';
  }
  pen_ = pen;
}

void ScreenRenderer::MoveTo(int column, int row, std::string& out) {
  if (cursorColumn_ == column && cursorRow_ == row) {
    return;
  }
  // The absolute move always works; with a known cursor a relative one may be shorter.
  std::string best = "\x1b[";
  if (row != 1 || column != 1) {
    AppendNumber(best, row);
    if (column != 1) {
      best += ';';
      AppendNumber(best, column);
    }
  }
  best += 'H';

  if (cursorColumn_ != 0) {
    std::string vertical;
    if (row > cursorRow_) {
      const int down = row - cursorRow_;
      vertical = down <= 3 ? std::string(static_cast<std::size_t>(down), '\n') : Csi(down, 'B');
    } else if (row < cursorRow_) {
      vertical = Csi(cursorRow_ - row, 'A');
    }
    const int from = cursorColumn_;
    std::string via_return(1, '\r');
    if (column != 1) {
      via_return += Csi(column - 1, 'C');
    }
    std::string horizontal;
    if (column > from) {
      horizontal = Shortest({Csi(column - from, 'C'), via_return});
    } else if (column < from) {
      const int back = from - column;
      horizontal =
          Shortest({back <= 3 ? std::string(static_cast<std::size_t>(back), '\b') : Csi(back, 'D'),
                    Csi(back, 'D'), via_return});
    }
    if (vertical.size() + horizontal.size() < best.size()) {
      best = vertical + horizontal;
    }
  }
  out += best;
  cursorColumn_ = column;
  cursorRow_ = row;
}

}  // namespace kocka

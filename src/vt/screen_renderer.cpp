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
  // Beyond the part either frame used both are blanks; when those look the
  // same, nothing there needs a look.
  const bool clears_alike = LooksSame(shown_->clear, next.clear);
  const int used_columns = std::max(shown_->usedColumns, next.usedColumns);
  const int used_rows = std::max(shown_->usedRows, next.usedRows);
  comparedColumns_ = clears_alike ? std::min(visibleColumns_, used_columns) : visibleColumns_;
  comparedRows_ = clears_alike ? std::min(visibleRows_, used_rows) : visibleRows_;
  for (int row = 1; row <= comparedRows_; ++row) {
    if (!SameRow(next, row)) {
      RenderRow(next, row, out);
    }
  }
  MoveTo(std::min(next.cursorColumn, visibleColumns_), std::min(next.cursorRow, visibleRows_), out);
  // The window now shows cells that look as next's do, and beyond it the
  // frame is kept as it is: the last frame is next, cell for cell.
  if (shown_->clear == next.clear) {
    const auto width = static_cast<std::ptrdiff_t>(next.columns);
    for (std::ptrdiff_t row = 0; row < used_rows; ++row) {
      const auto from = next.cells.begin() + row * width;
      std::copy(from, from + used_columns, shown_->cells.begin() + row * width);
    }
  } else {
    std::copy(next.cells.begin(), next.cells.end(), shown_->cells.begin());
  }
  shown_->usedColumns = next.usedColumns;
  shown_->usedRows = next.usedRows;
  shown_->clear = next.clear;
  shown_->cursorColumn = next.cursorColumn;
  shown_->cursorRow = next.cursorRow;
}

bool ScreenRenderer::SameRow(const Screen& next, int row) const {
  // Cells equal exactly when their bytes are: one compare of memory per row.
  static_assert(std::has_unique_object_representations_v<Cell>);
  const std::size_t start =
      static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(next.columns);
  return std::memcmp(next.cells.data() + start, shown_->cells.data() + start,
                     static_cast<std::size_t>(comparedColumns_) * sizeof(Cell)) == 0;
}

bool ScreenRenderer::Changed(const Screen& next, int column, int row) const {
  const Cell& wanted = next.at(column, row);
  if (erasedFrom_ != 0 && column >= erasedFrom_) {
    return !IsBlank(wanted.ch) || wanted.bg != erasedBackground_;
  }
  return !LooksSame(shown_->at(column, row), wanted);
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
  const Cell clear{' ', kClearPen.fg, kClearPen.bg, kClearPen.blink};
  drawing_.pen.reset();
  SetPen(clear, out);
  out += "\x1b[H\x1b[2J";
  drawing_.cursorColumn = 1;
  drawing_.cursorRow = 1;
  paintInFull_ = false;
  shown_.emplace(next.columns, next.rows);
  std::fill(shown_->cells.begin(), shown_->cells.end(), clear);
  shown_->usedColumns = 0;
  shown_->usedRows = 0;
  shown_->clear = clear;
}

void ScreenRenderer::RenderRow(const Screen& next, int row, std::string& out) {
  // The row as the cells go; and, where old text gives way to blanks, with
  // the rest of the row erased in their background first, from the first
  // changed cell or from the first changed blank of it, and only what
  // differs from the erased row sent after. The shortest is sent.
  const std::optional<Cell> blank = GoneTextBlank(next, row);
  if (!blank) {
    RenderCells(next, row, 1, comparedColumns_, out);
    return;
  }
  const Drawing before = drawing_;
  std::string best;
  RenderCells(next, row, 1, comparedColumns_, best);
  Drawing after_best = drawing_;
  int first_changed = 1;
  while (!Changed(next, first_changed, row)) {
    ++first_changed;
  }
  int first_blank = first_changed;
  while (!LooksSame(next.at(first_blank, row), *blank) || !Changed(next, first_blank, row)) {
    ++first_blank;
  }
  for (const int erase_at : {first_changed, first_blank}) {
    drawing_ = before;
    std::string erased;
    RenderCells(next, row, 1, erase_at - 1, erased);
    // From the blank before it that the cursor reaches cheapest, and back
    // from there to a cell to be written.
    const bool written_next = !LooksSame(next.at(erase_at, row), *blank);
    const auto start_cost = [&](int column) {
      return Move(drawing_.cursorColumn, drawing_.cursorRow, column, row).size() +
             (written_next ? Move(column, row, erase_at, row).size() : 0);
    };
    int start = erase_at;
    std::size_t cheapest = start_cost(start);
    for (int earlier = erase_at - 1;
         earlier >= 1 && LooksSame(next.at(earlier, row), *blank) && !Changed(next, earlier, row);
         --earlier) {
      if (const std::size_t cost = start_cost(earlier); cost < cheapest) {
        cheapest = cost;
        start = earlier;
      }
    }
    MoveTo(start, row, erased);
    SetPen(*blank, erased);
    erased += "\x1b[K";
    erasedFrom_ = start;
    erasedBackground_ = blank->bg;
    RenderCells(next, row, erase_at, comparedColumns_, erased);
    erasedFrom_ = 0;
    if (erased.size() < best.size()) {
      best = std::move(erased);
      after_best = drawing_;
    }
    if (first_blank == first_changed) {
      break;
    }
  }
  drawing_ = after_best;
  out += best;
}

std::optional<Cell> ScreenRenderer::GoneTextBlank(const Screen& next, int row) const {
  // Of the last old text that gives way to a blank: the background the rest
  // of a row has.
  for (int column = comparedColumns_; column >= 1; --column) {
    const Cell& wanted = next.at(column, row);
    if (IsBlank(wanted.ch) && !IsBlank(shown_->at(column, row).ch) && Changed(next, column, row)) {
      if (!CanEraseToTheEdge(next, wanted.bg)) {
        return std::nullopt;
      }
      return wanted;
    }
  }
  return std::nullopt;
}

bool ScreenRenderer::CanEraseToTheEdge(const Screen& next, std::uint8_t background) const {
  // The erase reaches the window's edge: the cells beyond the compared part
  // must look as erased, and beyond the screen the terminal keeps the
  // background of its clear.
  const bool beyond_compared = comparedColumns_ == visibleColumns_ ||
                               (IsBlank(next.clear.ch) && next.clear.bg == background);
  return beyond_compared &&
         (windowColumns_ == 0 || windowColumns_ <= next.columns || background == kClearPen.bg);
}

void ScreenRenderer::RenderCells(const Screen& next, int row, int from, int to, std::string& out) {
  int column = from;
  while (column <= to) {
    if (!Changed(next, column, row)) {
      ++column;
      continue;
    }
    if (IsBlank(next.at(column, row).ch)) {
      column = RenderBlanks(next, row, column, false, out);
      if (drawing_.cursorColumn != column) {
        continue;  // erased, or written to the last column: the next cell needs a move
      }
    } else {
      MoveTo(column, row, out);
    }
    while (column <= to) {
      if (Changed(next, column, row)) {
        if (IsBlank(next.at(column, row).ch)) {
          column = RenderBlanks(next, row, column, true, out);
          if (drawing_.cursorColumn != column) {
            break;
          }
          continue;
        }
        EmitCell(next.at(column, row), column, out);
        ++column;
        continue;
      }
      // An unchanged gap: write it again when that is cheaper than a move.
      int gap_end = column;
      while (gap_end <= to && !Changed(next, gap_end, row)) {
        ++gap_end;
      }
      if (gap_end > to) {
        return;
      }
      const std::size_t move_cost = 3 + Digits(gap_end - column);
      if (RewriteCost(next, row, column, gap_end, drawing_.pen) > move_cost) {
        break;
      }
      for (; column < gap_end; ++column) {
        EmitCell(next.at(column, row), column, out);
      }
    }
  }
}

int ScreenRenderer::RenderBlanks(const Screen& next, int row, int column, bool placed,
                                 std::string& out) {
  const std::uint8_t background = next.at(column, row).bg;
  const auto blank_here = [&](const Cell& cell) {
    return IsBlank(cell.ch) && cell.bg == background;
  };
  // The run of blanks of this background, and the last of them that changed.
  int run_end = column;
  int last = column;
  while (run_end <= comparedColumns_ && blank_here(next.at(run_end, row))) {
    if (Changed(next, run_end, row)) {
      last = run_end;
    }
    ++run_end;
  }
  const bool to_the_edge = run_end > comparedColumns_ && CanEraseToTheEdge(next, background);
  std::size_t write_cost = BlanksCost(next, row, column, last);
  // No erase is shorter than three blanks, and none leaves the cursor
  // further on; the short runs of play are written at once.
  const bool short_run = write_cost <= 3 && (placed || !to_the_edge);
  int changed = run_end;  // the next cell to change after the run
  while (!short_run && changed <= comparedColumns_ && !Changed(next, changed, row)) {
    ++changed;
  }
  if (short_run) {
    return WriteBlanks(next, row, column, last, out);
  }
  if (!placed) {
    write_cost += Move(drawing_.cursorColumn, drawing_.cursorRow, column, row).size();
  }
  if (!to_the_edge && changed <= comparedColumns_) {
    Pen pen = *drawing_.pen;
    pen.bg = background;
    write_cost += std::min(Move(last + 1, row, changed, row).size(),
                           RewriteCost(next, row, last + 1, changed, pen));
  }
  // The erase may begin at any blank of the background before the cell, as
  // it leaves those as they are to be: where the cursor gets cheapest.
  const auto erase_cost = [&](int start) {
    std::size_t cost = to_the_edge ? 3 : Csi(last - start + 1, 'X').size();
    if (!placed) {
      cost += Move(drawing_.cursorColumn, drawing_.cursorRow, start, row).size();
    }
    if (!to_the_edge && changed <= comparedColumns_) {
      cost += Move(start, row, changed, row).size();
    }
    return cost;
  };
  int start = column;
  std::size_t best = erase_cost(column);
  for (int earlier = column - 1; !placed && earlier >= 1 && blank_here(next.at(earlier, row));
       --earlier) {
    if (const std::size_t cost = erase_cost(earlier); cost < best) {
      best = cost;
      start = earlier;
    }
  }
  if (best < write_cost) {
    MoveTo(start, row, out);
    SetPen(next.at(column, row), out);
    out += to_the_edge ? std::string("\x1b[K") : Csi(last - start + 1, 'X');
    return last + 1;
  }
  return WriteBlanks(next, row, column, last, out);
}

int ScreenRenderer::WriteBlanks(const Screen& next, int row, int column, int last,
                                std::string& out) {
  MoveTo(column, row, out);
  // The unchanged blanks between the changed ones written again where that
  // is cheaper than a move.
  while (column <= last) {
    if (Changed(next, column, row)) {
      EmitCell(next.at(column, row), column, out);
      ++column;
      continue;
    }
    int gap_end = column;
    while (!Changed(next, gap_end, row)) {
      ++gap_end;
    }
    if (static_cast<std::size_t>(gap_end - column) > 3 + Digits(gap_end - column)) {
      MoveTo(gap_end, row, out);
      column = gap_end;
      continue;
    }
    for (; column < gap_end; ++column) {
      EmitCell(next.at(column, row), column, out);
    }
  }
  return column;
}

std::size_t ScreenRenderer::BlanksCost(const Screen& next, int row, int from, int to) const {
  std::size_t cost = 0;
  int column = from;
  while (column <= to) {
    if (Changed(next, column, row)) {
      ++cost;
      ++column;
      continue;
    }
    int gap_end = column;
    while (!Changed(next, gap_end, row)) {
      ++gap_end;
    }
    const auto gap = static_cast<std::size_t>(gap_end - column);
    cost += std::min(gap, 3 + Digits(gap_end - column));
    column = gap_end;
  }
  return cost;
}

std::size_t ScreenRenderer::RewriteCost(const Screen& next, int row, int from, int to,
                                        const std::optional<Pen>& pen) const {
  std::size_t cost = 0;
  for (int column = from; column < to; ++column) {
    const Cell& cell = next.at(column, row);
    const bool pen_fits = pen && pen->bg == cell.bg &&
                          (IsBlank(cell.ch) || (pen->fg == cell.fg && pen->blink == cell.blink));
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
  drawing_.cursorColumn = column == visibleColumns_ ? 0 : column + 1;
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
  Pen pen = drawing_.pen.value_or(Pen{255, 255, false});
  if (!drawing_.pen) {
    add(0);
    pen.blink = false;
  }
  if ((!blank || !drawing_.pen) && pen.fg != cell.fg) {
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
  drawing_.pen = pen;
}

void ScreenRenderer::MoveTo(int column, int row, std::string& out) {
  out += Move(drawing_.cursorColumn, drawing_.cursorRow, column, row);
  drawing_.cursorColumn = column;
  drawing_.cursorRow = row;
}

std::string ScreenRenderer::Move(int from_column, int from_row, int column, int row) const {
  if (from_column == column && from_row == row) {
    return {};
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

  if (from_column != 0) {
    std::string vertical;
    if (row > from_row) {
      const int down = row - from_row;
      vertical = down <= 3 ? std::string(static_cast<std::size_t>(down), '\n') : Csi(down, 'B');
    } else if (row < from_row) {
      vertical = Csi(from_row - row, 'A');
    }
    std::string via_return(1, '\r');
    if (column != 1) {
      via_return += Csi(column - 1, 'C');
    }
    std::string horizontal;
    if (column > from_column) {
      horizontal = Shortest({Csi(column - from_column, 'C'), via_return});
    } else if (column < from_column) {
      const int back = from_column - column;
      horizontal =
          Shortest({back <= 3 ? std::string(static_cast<std::size_t>(back), '\b') : Csi(back, 'D'),
                    Csi(back, 'D'), via_return});
    }
    if (vertical.size() + horizontal.size() < best.size()) {
      best = vertical + horizontal;
    }
  }
  return best;
}

}  // namespace kocka

#pragma once
// The fewest bytes that bring a terminal from one frame to the next, against
// which the renderer's bytes are measured. The bytes are those the renderer
// may send: characters (Latin-1 as UTF-8), colours (SGR 30-37, 90-97,
// 40-47, 5, 25 and the reset 0), the cursor moves CUP, CUU, CUD, CUF, CUB,
// CR, LF and BS, an absolute move after writing into the last column, and,
// when asked, the erase of the rest of a row (CSI K) and of a run of cells
// (CSI n X), which fill with the current background. Rows are changed from
// the top down, each from left to right; within those rules the figure is
// exact (a shortest path over the cursor's column, the colours and the
// background a row was erased with).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "console/screen.hpp"

namespace kocka::bench {

// The colours a terminal writes with, in CGA numbers; -1 when unknown.
struct TerminalPen {
  int fg = -1;
  int bg = -1;
  bool blink = false;

  bool operator==(const TerminalPen&) const = default;
};

// The pen after the SGR sequences among the bytes.
inline TerminalPen PenAfter(TerminalPen pen, std::string_view bytes) {
  constexpr std::array<int, 8> kAnsiToCga{0, 4, 2, 6, 1, 5, 3, 7};
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) {
      ++end;
    }
    if (end == bytes.size() || bytes[end] != 'm') {
      continue;
    }
    int code = 0;
    for (std::size_t i = at + 2; i <= end; ++i) {
      if (i < end && bytes[i] != ';') {
        code = code * 10 + (bytes[i] - '0');
        continue;
      }
      if (code == 0) {
        pen = TerminalPen{};
      } else if (code == 5 || code == 25) {
        pen.blink = code == 5;
      } else if (code >= 30 && code <= 37) {
        pen.fg = kAnsiToCga[static_cast<std::size_t>(code - 30)];
      } else if (code >= 90 && code <= 97) {
        pen.fg = 8 + kAnsiToCga[static_cast<std::size_t>(code - 90)];
      } else if (code >= 40 && code <= 47) {
        pen.bg = kAnsiToCga[static_cast<std::size_t>(code - 40)];
      }
      code = 0;
    }
  }
  return pen;
}

class FrameOptimum {
 public:
  // The terminal shows `shown` (as far as a player sees it) in a window of
  // columns x rows, the cursor at (column, row), 0 when it is not known.
  FrameOptimum(const Screen& shown, const Screen& next, int columns, int rows, bool erases)
      : shown_(shown), next_(next), columns_(columns), rows_(rows), erases_(erases) {}

  std::size_t Bytes(int cursor_column, int cursor_row, TerminalPen pen) {
    CollectPens(pen);
    // The states after the last row changed: where the cursor is, by pen.
    std::vector<std::size_t> end(Slots(), kNever);
    end[Slot(cursor_column, PenIndex(pen))] = 0;
    int end_row = cursor_row;
    for (int row = 1; row <= rows_; ++row) {
      if (FirstWrong(row, 1, kNoZone) > columns_) {
        continue;
      }
      end = ChangeRow(row, end, end_row);
      end_row = row;
    }
    const int to_column = std::min(next_.cursorColumn, columns_);
    const int to_row = std::min(next_.cursorRow, rows_);
    std::size_t best = kNever;
    for (int column = 0; column <= columns_; ++column) {
      for (std::size_t pen_index = 0; pen_index < pens_.size(); ++pen_index) {
        const std::size_t cost = end[Slot(column, pen_index)];
        if (cost != kNever) {
          best = std::min(best, cost + Move(column, end_row, to_column, to_row));
        }
      }
    }
    return best;
  }

 private:
  static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max() / 4;
  static constexpr int kNoZone = -1;

  static std::size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
  static std::size_t Csi(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }

  static std::size_t Move(int from_column, int from_row, int column, int row) {
    if (from_column == column && from_row == row) {
      return 0;
    }
    std::size_t best =
        row == 1 && column == 1 ? 3 : 3 + Digits(row) + (column == 1 ? 0 : 1 + Digits(column));
    if (from_column == 0) {
      return best;
    }
    std::size_t vertical = 0;
    if (row > from_row) {
      vertical =
          std::min<std::size_t>(static_cast<std::size_t>(row - from_row), Csi(row - from_row));
    } else if (row < from_row) {
      vertical = Csi(from_row - row);
    }
    const std::size_t via_return = 1 + (column == 1 ? 0 : Csi(column - 1));
    std::size_t horizontal = 0;
    if (column > from_column) {
      horizontal = std::min(Csi(column - from_column), via_return);
    } else if (column < from_column) {
      const int back = from_column - column;
      horizontal = std::min({static_cast<std::size_t>(back), Csi(back), via_return});
    }
    return std::min(best, vertical + horizontal);
  }

  static std::size_t Sgr(const TerminalPen& from, const TerminalPen& to) {
    if (from == to) {
      return 0;
    }
    std::size_t length = 0;
    int parts = 0;
    const auto add = [&](std::size_t code_length) {
      length += code_length;
      ++parts;
    };
    if (from.fg != to.fg) {
      add(2);
    }
    if (from.bg != to.bg) {
      add(2);
    }
    if (from.blink != to.blink) {
      add(to.blink ? 1 : 2);
    }
    const std::size_t each = 3 + length + static_cast<std::size_t>(parts - 1);
    const std::size_t reset = 3 + 7 + (to.blink ? 2 : 0);  // 0;fg;bg[;5]
    return std::min(each, reset);
  }

  static bool Blank(const Cell& cell) { return cell.ch == ' '; }
  static bool Alike(const Cell& a, const Cell& b) {
    return a.ch == b.ch && a.bg == b.bg && (Blank(a) || (a.fg == b.fg && a.blink == b.blink));
  }
  static std::size_t Glyph(const Cell& cell) { return cell.ch >= 0xA0 ? 2 : 1; }

  // Whether the cell shows what next wants once the row was erased from
  // before it with the zone's background (or not erased).
  bool Right(int column, int row, int zone) const {
    const Cell& wanted = next_.at(column, row);
    if (zone == kNoZone) {
      return Alike(shown_.at(column, row), wanted);
    }
    return Blank(wanted) && wanted.bg == zone;
  }
  int FirstWrong(int row, int from, int zone) const {
    int column = from;
    while (column <= columns_ && Right(column, row, zone)) {
      ++column;
    }
    return column;
  }

  void CollectPens(TerminalPen start) {
    std::vector<int> fgs{start.fg};
    std::vector<int> bgs{start.bg};
    std::vector<bool> blinks{start.blink};
    const auto add = [](auto& list, auto value) {
      if (std::find(list.begin(), list.end(), value) == list.end()) {
        list.push_back(value);
      }
    };
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= columns_; ++column) {
        const Cell& cell = next_.at(column, row);
        add(bgs, int{cell.bg});
        if (!Blank(cell)) {
          add(fgs, int{cell.fg});
          add(blinks, cell.blink);
        }
      }
    }
    pens_.clear();
    for (int fg : fgs) {
      for (int bg : bgs) {
        for (bool blink : blinks) {
          pens_.push_back({fg, bg, blink});
        }
      }
    }
    zones_.clear();
    for (int bg : bgs) {
      if (bg >= 0) {
        zones_.push_back(bg);
      }
    }
  }
  std::size_t PenIndex(const TerminalPen& pen) const {
    return static_cast<std::size_t>(std::find(pens_.begin(), pens_.end(), pen) - pens_.begin());
  }
  bool Fits(const TerminalPen& pen, const Cell& cell) const {
    return pen.bg == cell.bg && (Blank(cell) || (pen.fg == cell.fg && pen.blink == cell.blink));
  }

  std::size_t Slots() const { return static_cast<std::size_t>(columns_ + 1) * pens_.size(); }
  // A row's end: the cursor's column (0 when not known) and the pen.
  std::size_t Slot(int column, std::size_t pen) const {
    return static_cast<std::size_t>(column) * pens_.size() + pen;
  }

  std::vector<std::size_t> ChangeRow(int row, const std::vector<std::size_t>& before,
                                     int before_row) {
    const std::size_t pens = pens_.size();
    const std::size_t zones = zones_.size() + 1;  // zone 0: not erased
    const auto zone_of = [&](std::size_t z) { return z == 0 ? kNoZone : zones_[z - 1]; };
    const auto state = [&](int column, std::size_t pen, std::size_t z) {
      return (static_cast<std::size_t>(column) * pens + pen) * zones + z;
    };
    std::vector<std::size_t> cost(static_cast<std::size_t>(columns_ + 2) * pens * zones, kNever);
    std::vector<std::size_t> end(Slots(), kNever);
    const auto lower = [](std::size_t& slot, std::size_t value) { slot = std::min(slot, value); };

    const int first_wrong = FirstWrong(row, 1, kNoZone);
    for (int from = 0; from <= columns_; ++from) {
      for (std::size_t pen = 0; pen < pens; ++pen) {
        const std::size_t was = before[Slot(from, pen)];
        if (was == kNever) {
          continue;
        }
        for (int column = 1; column <= first_wrong; ++column) {
          lower(cost[state(column, pen, 0)], was + Move(from, before_row, column, row));
        }
      }
    }
    for (int column = 1; column <= columns_; ++column) {
      // An erase of the rest of the row, in any pen, first.
      if (erases_) {
        for (std::size_t pen = 0; pen < pens; ++pen) {
          std::size_t best = kNever;
          for (std::size_t z = 0; z < zones; ++z) {
            best = std::min(best, cost[state(column, pen, z)]);
          }
          if (best == kNever) {
            continue;
          }
          for (std::size_t to = 0; to < pens; ++to) {
            if (pens_[to].bg < 0) {
              continue;
            }
            const std::size_t z = ZoneSlot(pens_[to].bg);
            lower(cost[state(column, to, z)], best + Sgr(pens_[pen], pens_[to]) + 3);
          }
        }
      }
      for (std::size_t pen = 0; pen < pens; ++pen) {
        for (std::size_t z = 0; z < zones; ++z) {
          const std::size_t here = cost[state(column, pen, z)];
          if (here == kNever) {
            continue;
          }
          const int zone = zone_of(z);
          const Cell& wanted = next_.at(column, row);
          const int wrong = FirstWrong(row, column, zone);
          if (wrong > columns_) {
            lower(end[Slot(column, pen)], here);
            continue;
          }
          if (wrong > column) {
            lower(cost[state(wrong, pen, z)], here + Move(column, row, wrong, row));
          }
          // Write the cell, in any pen that shows it.
          for (std::size_t to = 0; to < pens; ++to) {
            if (!Fits(pens_[to], wanted)) {
              continue;
            }
            const std::size_t written = here + Sgr(pens_[pen], pens_[to]) + Glyph(wanted);
            if (column == columns_) {
              lower(end[Slot(0, to)], written);
            } else {
              lower(cost[state(column + 1, to, z)], written);
            }
          }
          // Erase a run of blanks of the cell's background from here.
          if (!erases_ || !Blank(wanted) || Right(column, row, zone)) {
            continue;
          }
          for (std::size_t to = 0; to < pens; ++to) {
            if (pens_[to].bg != wanted.bg) {
              continue;
            }
            const std::size_t pen_cost = here + Sgr(pens_[pen], pens_[to]);
            for (int stop = column; stop <= columns_; ++stop) {
              const Cell& cell = next_.at(stop, row);
              if (!Blank(cell) || cell.bg != wanted.bg) {
                break;
              }
              if (Right(stop, row, zone) && stop != column) {
                continue;  // erasing up to a cell already right gains nothing
              }
              const std::size_t erased = pen_cost + Csi(stop - column + 1);
              const int next_wrong = FirstWrong(row, stop + 1, zone);
              if (next_wrong > columns_) {
                lower(end[Slot(column, to)], erased);
              } else {
                lower(cost[state(next_wrong, to, z)], erased + Move(column, row, next_wrong, row));
              }
            }
          }
        }
      }
    }
    return end;
  }

  std::size_t ZoneSlot(int bg) const {
    return static_cast<std::size_t>(std::find(zones_.begin(), zones_.end(), bg) - zones_.begin()) +
           1;
  }

  const Screen& shown_;
  const Screen& next_;
  int columns_;
  int rows_;
  bool erases_;
  std::vector<TerminalPen> pens_;
  std::vector<int> zones_;
};

}  // namespace kocka::bench

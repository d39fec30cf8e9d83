/*
 * Wraps a libvterm terminal: Feed parses the program's bytes into it, and the reading methods ask
 * it for its present state, so nothing read is kept here. Row and both Text methods are built on
 * Cell, which makes the step from positions counted from 1 to libvterm's, counted from 0, and
 * turns an empty cell into a blank.
 */
#include "pty/emulated_screen.hpp"

#include <vterm.h>

#include <cstdint>
#include <utility>

namespace kocka::pty {

namespace {

// The leading byte tells the length and each further byte carries six bits: U+2588 takes the
// three-byte branch and gives E2 96 88.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

VTermColor ToVTerm(const Rgb& rgb) {
  VTermColor colour;
  vterm_color_rgb(&colour, rgb.red, rgb.green, rgb.blue);
  return colour;
}

// The caller says whether the colour is a default, since foreground and background have separate
// flags for it. The index has to be read before the conversion, which overwrites colour in place:
// palette entry 4 gives index 4 and rgb(0,0,170), while a direct colour keeps index -1.
Colour FromVTerm(const VTermScreen* screen, VTermColor colour, bool is_default) {
  Colour result;
  result.isDefault = is_default;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    result.index = colour.indexed.idx;
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  result.rgb = {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  return result;
}

void SendReply(const char* bytes, std::size_t length, void* user) {
  const auto& reply = *static_cast<const std::function<void(std::string_view)>*>(user);
  // An empty function means that the terminal's answers are dropped.
  if (reply) {
    reply(std::string_view(bytes, length));
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
  // A std::uint8_t would be printed as a character, so each part is widened to int.
  return out << "rgb(" << int{rgb.red} << ',' << int{rgb.green} << ',' << int{rgb.blue} << ')';
}

std::ostream& operator<<(std::ostream& out, const Colour& colour) {
  if (colour.isDefault) {
    out << "default ";
  }
  if (colour.index >= 0) {
    out << "index " << colour.index << ' ';
  }
  return out << colour.rgb;
}

std::ostream& operator<<(std::ostream& out, const CellView& cell) {
  out << '"' << cell.text << "\" fg " << cell.fg << " bg " << cell.bg;
  if (cell.blink) {
    out << " blink";
  }
  if (cell.bold) {
    out << " bold";
  }
  if (cell.reverse) {
    out << " reverse";
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const Position& position) {
  return out << '(' << position.column << ", " << position.row << ')';
}

void EmulatedScreen::Deleter::operator()(VTerm* vt) const {
  vterm_free(vt);
}

EmulatedScreen::EmulatedScreen(int columns, int rows, std::function<void(std::string_view)> reply)
    : columns_(columns), rows_(rows), reply_(std::move(reply)), vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_.get(), 1);
  // libvterm keeps this pointer to reply_. It stays valid because the class cannot be copied or
  // moved, and because vt_, declared after reply_, is destroyed first.
  vterm_output_set_callback(vt_.get(), SendReply, &reply_);
  VTermState* state = vterm_obtain_state(vt_.get());
  const VTermColor fg = ToVTerm(kDefaultForeground);
  const VTermColor bg = ToVTerm(kDefaultBackground);
  vterm_state_set_default_colors(state, &fg, &bg);
  for (int index = 0; index < static_cast<int>(kPalette.size()); ++index) {
    const VTermColor colour = ToVTerm(kPalette[static_cast<std::size_t>(index)]);
    vterm_state_set_palette_color(state, index, &colour);
  }
  VTermScreen* screen = vterm_obtain_screen(vt_.get());
  // The reset comes after the colours are set, so that the pen and the cleared cells start out
  // with these defaults.
  vterm_screen_reset(screen, 1);
}

EmulatedScreen::~EmulatedScreen() = default;

void EmulatedScreen::Feed(std::string_view bytes) {
  // libvterm keeps its parser state between calls, so an escape sequence or a UTF-8 character may
  // be split over two of them. Answers to queries go to reply_ during this call.
  vterm_input_write(vt_.get(), bytes.data(), bytes.size());
  vterm_screen_flush_damage(vterm_obtain_screen(vt_.get()));
}

CellView EmulatedScreen::Cell(int column, int row) const {
  const VTermScreen* screen = vterm_obtain_screen(vt_.get());
  VTermScreenCell cell{};
  // VTermPos takes the row first: column 1, row 11 becomes {10, 0}.
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  CellView view;
  // A cell holds a base character and any combining ones, ended by 0 unless the array is full; a 0
  // in first place leaves the text empty.
  for (std::uint32_t ch : cell.chars) {
    if (ch == 0) {
      break;
    }
    AppendUtf8(view.text, ch);
  }
  if (view.text.empty()) {
    view.text.push_back(' ');
  }
  view.fg = FromVTerm(screen, cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  view.bg = FromVTerm(screen, cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  view.blink = cell.attrs.blink != 0;
  view.bold = cell.attrs.bold != 0;
  view.reverse = cell.attrs.reverse != 0;
  return view;
}

std::vector<CellView> EmulatedScreen::Cells() const {
  std::vector<CellView> cells;
  cells.reserve(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
  // Cells go row by row, so (column, row) is at (row - 1) * columns_ + column - 1: on 80 columns,
  // the first cell of row 2 has index 80.
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      cells.push_back(Cell(column, row));
    }
  }
  return cells;
}

std::string EmulatedScreen::Text(int column, int row, int length) const {
  std::string text;
  // The length counts cells, not bytes, and the text stops at the right edge: 10 cells from column
  // 75 of 80 give only 6.
  for (int c = column; c < column + length && c <= columns_; ++c) {
    text += Cell(c, row).text;
  }
  return text;
}

std::string EmulatedScreen::Row(int row) const {
  return Text(1, row, columns_);
}

std::string EmulatedScreen::Text() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    std::string line = Row(row);
    // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

Position EmulatedScreen::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &position);
  // Back to counting from 1: libvterm's column 0, row 49 is (1, 50).
  return {position.col + 1, position.row + 1};
}

bool EmulatedScreen::PenIsDefault() const {
  const VTermState* state = vterm_obtain_state(vt_.get());
  const auto flag = [state](VTermAttr attr) {
    VTermValue value{};
    vterm_state_get_penattr(state, attr, &value);
    return value.boolean != 0;
  };
  VTermValue fg{};
  VTermValue bg{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  // The colours are judged by libvterm's default flags and not by their RGB values, so a palette
  // colour the program chose does not pass, whatever it looks like.
  return VTERM_COLOR_IS_DEFAULT_FG(&fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&bg.color) &&
         !flag(VTERM_ATTR_BOLD) && !flag(VTERM_ATTR_BLINK) && !flag(VTERM_ATTR_REVERSE);
}

}  // namespace kocka::pty

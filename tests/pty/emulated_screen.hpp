#pragma once
// A terminal emulator (libvterm) that shows what the program wrote: cells
// with their text and colours, the cursor and the current pen.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;

namespace kocka::pty {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  bool operator==(const Rgb&) const = default;
};

// The emulator's 16 ANSI colours, one distinct RGB each (the VGA text
// palette), and default colours that are none of them, so that "black" set
// by the program is never mistaken for the terminal's own background.
inline constexpr std::array<Rgb, 16> kPalette{{
    {0, 0, 0},
    {170, 0, 0},
    {0, 170, 0},
    {170, 85, 0},
    {0, 0, 170},
    {170, 0, 170},
    {0, 170, 170},
    {170, 170, 170},
    {85, 85, 85},
    {255, 85, 85},
    {85, 255, 85},
    {255, 255, 85},
    {85, 85, 255},
    {255, 85, 255},
    {85, 255, 255},
    {255, 255, 255},
}};
inline constexpr Rgb kDefaultForeground{201, 202, 203};
inline constexpr Rgb kDefaultBackground{11, 12, 13};

// ANSI palette indexes as SGR 30..37 / 90..97 and 40..47 select them.
inline constexpr int kAnsiBlack = 0;
inline constexpr int kAnsiBrightWhite = 15;

struct Colour {
  bool isDefault = false;  // the terminal's default, not set by the program
  int index = -1;          // the palette index, or -1 for a direct RGB colour
  Rgb rgb;                 // always filled in, from the palette when indexed

  bool operator==(const Colour&) const = default;
};

struct CellView {
  std::string text;  // UTF-8, a blank for an empty cell
  Colour fg;
  Colour bg;
  bool blink = false;
  bool bold = false;
  bool reverse = false;

  bool operator==(const CellView&) const = default;
};

struct Position {
  int column = 0;  // from 1
  int row = 0;     // from 1

  bool operator==(const Position&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& rgb);
std::ostream& operator<<(std::ostream& out, const Colour& colour);
std::ostream& operator<<(std::ostream& out, const CellView& cell);
std::ostream& operator<<(std::ostream& out, const Position& position);

class EmulatedScreen {
 public:
  // Answers the terminal sends back (to status queries) go to reply.
  EmulatedScreen(int columns, int rows, std::function<void(std::string_view)> reply);
  ~EmulatedScreen();
  EmulatedScreen(const EmulatedScreen&) = delete;
  EmulatedScreen& operator=(const EmulatedScreen&) = delete;

  void Feed(std::string_view bytes);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Positions are (column, row) from (1, 1).
  CellView Cell(int column, int row) const;
  std::vector<CellView> Cells() const;
  std::string Text(int column, int row, int length) const;
  std::string Row(int row) const;
  // Every row, trailing blanks cut, each ended by a newline.
  std::string Text() const;
  Position Cursor() const;
  // Whether text written now would come out in the terminal's own colours,
  // with no attribute left set.
  bool PenIsDefault() const;

 private:
  struct Deleter {
    void operator()(VTerm* vt) const;
  };

  int columns_;
  int rows_;
  std::function<void(std::string_view)> reply_;
  std::unique_ptr<VTerm, Deleter> vt_;
};

}  // namespace kocka::pty

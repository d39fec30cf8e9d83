// Plays a short scripted 3x3 game through the real screens and writes the
// console's screen as an SVG picture: kocka-screenshot OUTPUT.svg [FIRST-ROW LAST-ROW]

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/console.hpp"
#include "save/file_system.hpp"
#include "support/scripted_device.hpp"
#include "support/scripted_random.hpp"
#include "ui/game.hpp"
#include "ui/menus.hpp"

namespace kocka {
namespace {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;

// The IBM PC text palette.
constexpr std::array<const char*, 16> kPalette{
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

std::string Escaped(unsigned char ch) {
  switch (ch) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    default:
      return std::string(1, static_cast<char>(ch >= 0x20 && ch < 0x7F ? ch : '?'));
  }
}

void WriteSvg(std::ostream& out, const Screen& screen, int first_row, int last_row) {
  const int rows = last_row - first_row + 1;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << screen.columns * kCellWidth
      << "\" height=\"" << rows * kCellHeight << "\" font-family=\"DejaVu Sans Mono, monospace\""
      << " font-size=\"16\" xml:space=\"preserve\">\n";
  out << "<rect width=\"100%\" height=\"100%\" fill=\"" << kPalette[0] << "\"/>\n";
  for (int row = first_row; row <= last_row; ++row) {
    const int y = (row - first_row) * kCellHeight;
    // Runs of one background, then runs of one foreground.
    for (int column = 1; column <= screen.columns;) {
      const int bg = screen.at(column, row).bg;
      int end = column;
      while (end <= screen.columns && screen.at(end, row).bg == bg) {
        ++end;
      }
      if (bg != 0) {
        out << "<rect x=\"" << (column - 1) * kCellWidth << "\" y=\"" << y << "\" width=\""
            << (end - column) * kCellWidth << "\" height=\"" << kCellHeight << "\" fill=\""
            << kPalette[static_cast<std::size_t>(bg)] << "\"/>\n";
      }
      column = end;
    }
    for (int column = 1; column <= screen.columns; ++column) {
      const Cell& cell = screen.at(column, row);
      if (cell.ch == ' ') {
        continue;
      }
      out << "<text x=\"" << (column - 1) * kCellWidth + 1 << "\" y=\"" << y + 15 << "\" fill=\""
          << kPalette[cell.fg] << "\">" << Escaped(cell.ch) << "</text>\n";
    }
  }
  out << "</svg>\n";
}

}  // namespace
}  // namespace kocka

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::cerr << "usage: kocka-screenshot OUTPUT.svg [FIRST-ROW LAST-ROW]\n";
    return 2;
  }
  const int first_row = argc == 4 ? std::stoi(argv[2]) : 1;
  const int last_row = argc == 4 ? std::stoi(argv[3]) : 50;
  // A new 3x3 game, a few turns, and the picture taken at the next key; then
  // ESC leaves the game, ESC declines the save and ESC at the menu quits.
  const std::string keys = "n3ycv";
  kocka::testing::ScriptedDevice device(keys + "\x1b\x1b\x1b");
  std::optional<kocka::Screen> picture;
  device.Watch([&](const kocka::Screen& screen, std::size_t keys_read) {
    if (keys_read == keys.size()) {
      picture = screen;
    }
  });
  kocka::Console console(80, 50, device);
  kocka::testing::ScriptedRandom draws =
      kocka::testing::ScriptedRandom::Repeating({1, 0, 2, 1, 0, 1});
  kocka::PosixFileSystem files;  // nothing is saved
  kocka::Game game(console, draws, files);
  try {
    kocka::RunProgram(game);
  } catch (const std::runtime_error& failure) {
    std::cerr << "kocka-screenshot: " << failure.what() << "\n";
    return 1;
  }
  if (!picture) {
    std::cerr << "kocka-screenshot: the session ended before the picture\n";
    return 1;
  }
  std::ofstream out(argv[1]);
  kocka::WriteSvg(out, *picture, first_row, last_row);
  return out ? 0 : 1;
}

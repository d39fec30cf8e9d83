// The terminal game's screens for the browser tests: runs the built game on
// the pty harness in a directory, types what it is told and prints each
// screen that follows, so that a test compares the page's screens with the
// terminal's, cell for cell, for the same bytes.
//
//   kocka_terminal_screens <directory>
//
// One command a line on standard input, one answer a line on standard output:
//   start <hex>           the game (again) in the directory, then its screen
//   keys <hex> <hex>      the bytes typed, then the screen
//   end                   the exit status once the game has ended, and its last screen
// A screen is given once its text is the text given last on the line (in
// hex: rows without their trailing blanks, each ended by a newline), or as
// it is when that does not come within the patience.
// A screen is a line of JSON: {"cursor":[column,row],"cells":[[text,fg,bg,blink],...]}
// row by row, a colour as its palette index or -1 for the terminal's own.

#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "pty/pty_session.hpp"

namespace {

using kocka::pty::Colour;
using kocka::pty::Milliseconds;
using kocka::pty::PtySession;

// What a frame written in one write still brings after its last text.
constexpr Milliseconds kSettle{30};

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  return bytes;
}

void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20) {
      static constexpr char kDigits[] = "0123456789abcdef";
      out += "\\u00";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

int ColourIndex(const Colour& colour) {
  return colour.isDefault ? -1 : colour.index;
}

std::string ScreenJson(const kocka::pty::EmulatedScreen& screen) {
  std::string out = "{\"cursor\":[";
  const kocka::pty::Position cursor = screen.Cursor();
  // Appended piece by piece: GCC 12 at -O3 takes "," + std::string for an
  // overlapping copy (-Wrestrict), falsely.
  out += std::to_string(cursor.column);
  out += ',';
  out += std::to_string(cursor.row);
  out += "],\"cells\":[";
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      const kocka::pty::CellView cell = screen.Cell(column, row);
      out += row == 1 && column == 1 ? "[" : ",[";
      AppendJsonString(out, cell.text);
      out += ',';
      out += std::to_string(ColourIndex(cell.fg));
      out += ',';
      out += std::to_string(ColourIndex(cell.bg));
      out += cell.blink ? ",true]" : ",false]";
    }
  }
  return out + "]}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kocka_terminal_screens <directory>\n";
    return 2;
  }
  const std::string directory = argv[1];
  std::optional<PtySession> session;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "start") {
      std::string text;
      words >> text;
      const std::string expected = FromHex(text);
      session.reset();
      session.emplace(kocka::pty::SessionOptions{.workingDirectory = directory});
      session->WaitUntil([&] { return session->screen().Text() == expected; });
      session->WaitQuiet(kSettle);
      std::cout << ScreenJson(session->screen()) << std::endl;
    } else if (command == "keys" && session) {
      std::string keys;
      std::string text;
      words >> keys >> text;
      const std::string expected = FromHex(text);
      session->Type(FromHex(keys));
      session->WaitUntil([&] { return session->screen().Text() == expected; });
      session->WaitQuiet(kSettle);
      std::cout << ScreenJson(session->screen()) << std::endl;
    } else if (command == "end" && session) {
      const std::optional<kocka::pty::ExitStatus> status = session->WaitForExit();
      // The exit status, the signal that ended it as its negative, or null.
      const std::string said = !status          ? "null"
                               : status->signal ? std::to_string(-status->signal)
                                                : std::to_string(status->code);
      std::cout << "{\"status\":" << said << ",\"screen\":" << ScreenJson(session->screen()) << "}"
                << std::endl;
    } else {
      std::cout << "{\"error\":\"unknown command\"}" << std::endl;
    }
  }
  return 0;
}

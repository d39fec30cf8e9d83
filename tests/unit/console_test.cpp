#include "console/console.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "program_exit.hpp"
#include "support/case_name.hpp"
#include "support/program_exit_capture.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_device.hpp"

namespace kocka {
namespace {

using testing::ExitOf;
using testing::RowText;
using testing::ScriptedDevice;
using testing::TextAt;

class ConsoleTest : public ::testing::Test {
 protected:
  ScriptedDevice device_;
  Console console_{80, 50, device_};

  const Screen& screen() const { return console_.screen(); }
  void ExpectCursor(int column, int row) const {
    EXPECT_EQ(screen().cursorColumn, column);
    EXPECT_EQ(screen().cursorRow, row);
  }
};

TEST_F(ConsoleTest, GoToOutsideTheScreenIsIgnored) {
  struct Case {
    int column;
    int row;
  };
  constexpr std::array kOutside{Case{0, 5}, Case{20, 51}, Case{81, 1},
                                Case{5, 0}, Case{-1, 3},  Case{0, 0}};
  for (const Case& c : kOutside) {
    console_.GoTo(7, 9);
    console_.GoTo(c.column, c.row);
    ExpectCursor(7, 9);
  }
  console_.GoTo(80, 50);
  ExpectCursor(80, 50);
  console_.GoTo(0, 5);
  console_.WriteText("x");                 // lands where the cursor stood
  EXPECT_EQ(screen().at(80, 49).ch, 'x');  // and scrolled, being the last cell
}

TEST_F(ConsoleTest, GoToEveryCornerOfTheScreenGoesThere) {
  struct Case {
    int column;
    int row;
  };
  constexpr std::array kCorners{Case{1, 1}, Case{80, 1}, Case{1, 50}, Case{80, 50}};
  for (const Case& c : kCorners) {
    console_.GoTo(7, 9);
    console_.GoTo(c.column, c.row);
    ExpectCursor(c.column, c.row);
  }
}

TEST_F(ConsoleTest, WritingIntoTheLastColumnWraps) {
  console_.GoTo(79, 10);
  console_.WriteText("abc");
  EXPECT_EQ(TextAt(screen(), 79, 10, 2), "ab");
  EXPECT_EQ(screen().at(1, 11).ch, 'c');
  ExpectCursor(2, 11);
}

TEST_F(ConsoleTest, WritingTheLastCellScrollsTheScreen) {
  console_.SetBackgroundColour(4);
  console_.GoTo(1, 1);
  console_.WriteText("top");
  console_.GoTo(80, 50);
  console_.WriteChar('z');
  EXPECT_EQ(screen().at(80, 49).ch, 'z');
  EXPECT_EQ(TextAt(screen(), 1, 1, 3), "   ");  // "top" scrolled off
  ExpectCursor(1, 50);
  EXPECT_EQ(screen().at(1, 50).bg, 4);  // the new row in the current colours
}

TEST_F(ConsoleTest, LineEndScrollsOnlyOnTheLastRow) {
  console_.GoTo(10, 49);
  console_.LineEnd();
  ExpectCursor(1, 50);
  console_.GoTo(5, 50);
  console_.WriteText("last");
  console_.SetTextColour(2);
  console_.SetBackgroundColour(3);
  console_.LineEnd();
  ExpectCursor(1, 50);
  EXPECT_EQ(TextAt(screen(), 5, 49, 4), "last");
  for (int column = 1; column <= 80; ++column) {
    const Cell& cell = screen().at(column, 50);
    EXPECT_EQ(cell.ch, ' ');
    EXPECT_EQ(cell.bg, 3);
    EXPECT_EQ(cell.fg, 2);
  }
}

TEST_F(ConsoleTest, WriteNumberAlignsRightAndNeverCuts) {
  struct Case {
    long value;
    int width;
    std::string_view text;
  };
  constexpr std::array kCases{
      Case{-5, 3, " -5"},    Case{1234, 3, "1234"}, Case{7, 0, "7"},           Case{0, 3, "  0"},
      Case{-100, 3, "-100"}, Case{12, 1, "12"},     Case{-32768, 0, "-32768"}, Case{5, 6, "     5"},
  };
  for (const Case& c : kCases) {
    console_.ClearScreen();
    console_.WriteNumber(c.value, c.width);
    EXPECT_EQ(TextAt(screen(), 1, 1, static_cast<int>(c.text.size()) + 1),
              std::string(c.text) + " ")
        << c.value << " in " << c.width;
    ExpectCursor(static_cast<int>(c.text.size()) + 1, 1);
  }
}

TEST_F(ConsoleTest, ColoursFollowThePcPalette) {
  struct Case {
    int textColour;
    int background;
    int fg;
    bool blink;
    int bg;
  };
  constexpr std::array kCases{
      Case{15, 0, 15, false, 0}, Case{31, 1, 15, true, 1}, Case{16, 9, 0, true, 1},
      Case{7, -1, 7, false, 7},  Case{4, 12, 4, false, 4}, Case{255, 8, 15, true, 0},
  };
  for (const Case& c : kCases) {
    console_.SetTextColour(c.textColour);
    console_.SetBackgroundColour(c.background);
    console_.ClearScreen();
    console_.WriteChar('#');
    const Cell& cell = screen().at(1, 1);
    EXPECT_EQ(cell.fg, c.fg) << c.textColour;
    EXPECT_EQ(cell.blink, c.blink) << c.textColour;
    EXPECT_EQ(cell.bg, c.bg) << c.background;
    EXPECT_EQ(screen().at(40, 30).bg, c.bg);  // the clear used the same colours
  }
  console_.SetTextColour(2);
  console_.SetBackgroundColour(5);
  console_.SetTextColour(3);  // the background stays
  console_.WriteChar('b');
  EXPECT_EQ(screen().at(2, 1).bg, 5);
}

TEST_F(ConsoleTest, ClearScreenHomesTheCursor) {
  console_.GoTo(40, 40);
  console_.WriteText("gone");
  console_.ClearScreen();
  ExpectCursor(1, 1);
  EXPECT_EQ(TextAt(screen(), 40, 40, 4), "    ");
}

TEST_F(ConsoleTest, ReadKeyShowsTheScreenAndDeliversTwoCodeKeysAsTwo) {
  device_.AddKeys(std::string("q\0H", 3));
  EXPECT_EQ(console_.ReadKey(), 'q');
  EXPECT_EQ(console_.ReadKey(), '\0');
  EXPECT_EQ(console_.ReadKey(), 'H');
  EXPECT_EQ(device_.shows(), 3U);
}

struct LineCase {
  std::string_view name;
  std::string keys;
  std::string_view returned;
  std::string_view echoed;  // row 5 from column 3 afterwards
};

void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadLineTest : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, EditsAndEchoes) {
  const LineCase& c = GetParam();
  device_.AddKeys(c.keys);
  console_.GoTo(3, 5);
  EXPECT_EQ(console_.ReadLine(), c.returned);
  std::string row = RowText(screen(), 5).substr(2);
  row.erase(row.find_last_not_of(' ') + 1);
  EXPECT_EQ(row, c.echoed);
  ExpectCursor(1, 6);  // Enter echoes as a line end
}

INSTANTIATE_TEST_SUITE_P(
    Console, ReadLineTest,
    ::testing::Values(LineCase{"Plain", "abc\r", "abc", "abc"}, LineCase{"Empty", "\r", "", ""},
                      LineCase{"BackspaceRemovesTheLast", "abd\bc\r", "abc", "abc"},
                      LineCase{"BackspaceOnEmptyDoesNothing", "\b\ba\r", "a", "a"},
                      LineCase{"EscErasesAll", "hello\x1bok\r", "ok", "ok"},
                      LineCase{"KeysWithoutCharacterIgnored", std::string("a\0Kb\r", 5), "ab",
                               "ab"},
                      LineCase{"ControlCharactersIgnored", "a\tb\x03\r", "ab", "ab"},
                      LineCase{"SpacesKept", "a b \r", "a b ", "a b"}),
    testing::CaseName{});

// A line read where the screen ends: at the most 126 characters, and the
// echo erased and written again across a wrap and a scroll.
struct EdgeText {
  int column;
  int row;
  std::string text;
};
struct EdgeLineCase {
  std::string_view name;
  std::string keys;
  int column;  // where the line starts
  int row;
  std::string returned;
  std::vector<EdgeText> texts;  // on the screen afterwards
};

void PrintTo(const EdgeLineCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadLineAtTheEdgeTest : public ConsoleTest,
                              public ::testing::WithParamInterface<EdgeLineCase> {};

TEST_P(ReadLineAtTheEdgeTest, EditsAndEchoes) {
  const EdgeLineCase& c = GetParam();
  device_.AddKeys(c.keys);
  console_.GoTo(c.column, c.row);
  EXPECT_EQ(console_.ReadLine(), c.returned);
  for (const EdgeText& shown : c.texts) {
    EXPECT_EQ(TextAt(screen(), shown.column, shown.row, static_cast<int>(shown.text.size())),
              shown.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Console, ReadLineAtTheEdgeTest,
    ::testing::Values(
        // 80 + 45 echoed, one erased.
        EdgeLineCase{"TakesAtMost126Characters",
                     std::string(130, 'x') + "\b\r",
                     1,
                     1,
                     std::string(125, 'x'),
                     {{1, 2, std::string(45, 'x') + " "}}},
        // "ab" went to row 50 which then scrolled up to 49; "cd" to the new row 50.
        EdgeLineCase{"ErasesAcrossAWrapAndAScroll",
                     "abcd\x1b\r",
                     79,
                     50,
                     "",
                     {{79, 49, "  "}, {1, 50, "  "}}},
        // Erased back across the wrap, the next character goes where the erased one was.
        EdgeLineCase{"EchoesAfterAnEraseAcrossAWrapWhereTheErasedOneWas",
                     "abc\b\bx\r",
                     79,
                     10,
                     "ax",
                     {{79, 10, "ax"}, {1, 11, " "}}}),
    testing::CaseName{});

TEST_F(ConsoleTest, BreakShowsCaretCAndEndsWith255) {
  device_.AddKeys("ab");
  device_.BreakAfter(1);
  console_.GoTo(10, 20);
  EXPECT_EQ(console_.ReadKey(), 'a');
  const std::optional<ProgramExit> exit = ExitOf([&] { console_.WriteText("never"); });
  ASSERT_TRUE(exit) << "the write went on after the break";
  EXPECT_EQ(exit->status, 255);
  EXPECT_EQ(TextAt(screen(), 10, 20, 5), "^C   ");
  ExpectCursor(1, 21);
}

// Ctrl-Break pressed once the line input has read a key, before its echo:
// the echo is the next write, so "^C" stands alone where the key would have
// gone, and an earlier key's echo stays before it.
TEST_F(ConsoleTest, BreakAfterAKeyOfTheLineInputShowsCaretCInPlaceOfItsEcho) {
  struct Case {
    std::size_t keysBeforeBreak;
    std::string_view row;  // row 5 from column 3 afterwards
  };
  constexpr std::array kCases{Case{1, "^C"}, Case{2, "a^C"}};
  for (const Case& c : kCases) {
    ScriptedDevice keys("abc\r");
    keys.BreakAfter(c.keysBeforeBreak);
    Console line_console(80, 50, keys);
    line_console.GoTo(3, 5);
    const std::optional<ProgramExit> exit = ExitOf([&] { line_console.ReadLine(); });
    ASSERT_TRUE(exit) << "the line input went on after the break";
    EXPECT_EQ(exit->status, 255);
    EXPECT_EQ(TextAt(line_console.screen(), 3, 5, 4), (std::string(c.row) + "    ").substr(0, 4))
        << c.keysBeforeBreak;
    EXPECT_EQ(line_console.screen().cursorColumn, 1);
    EXPECT_EQ(line_console.screen().cursorRow, 6);
  }
}

// Every operation that writes looks for a break first: "^C" stands where it
// would have written, and nothing of it is done.
TEST_F(ConsoleTest, BreakBeforeEachWriteShowsCaretCWhereItWouldHaveWritten) {
  struct Case {
    std::string_view name;
    void (*write)(Console& console);
  };
  constexpr std::array kCases{
      Case{"WriteText", [](Console& c) { c.WriteText("never"); }},
      Case{"WriteChar", [](Console& c) { c.WriteChar('n'); }},
      Case{"WriteNumber", [](Console& c) { c.WriteNumber(12345, 6); }},
      Case{"LineEnd", [](Console& c) { c.LineEnd(); }},
  };
  for (const Case& c : kCases) {
    ScriptedDevice keys;
    keys.BreakAfter(0);
    Console broken(80, 50, keys);
    broken.GoTo(10, 20);
    const std::optional<ProgramExit> exit = ExitOf([&] { c.write(broken); });
    ASSERT_TRUE(exit) << c.name << " went on after the break";
    EXPECT_EQ(exit->status, 255) << c.name;
    EXPECT_EQ(TextAt(broken.screen(), 10, 20, 6), "^C    ") << c.name;
    EXPECT_EQ(RowText(broken.screen(), 21).find_first_not_of(' '), std::string::npos) << c.name;
  }
}

// A device with keys already read from the terminal, which it hands out
// whether or not a break is pending, as the Terminal does with the rest of
// what one read brought.
class TypedAheadDevice final : public ConsoleDevice {
 public:
  void Show(const Screen& /*screen*/) override {}
  std::optional<unsigned char> ReadKey() override {
    ++keysRead;
    return static_cast<unsigned char>('j');
  }
  bool BreakPending() const override { return true; }

  int keysRead = 0;
};

// A break comes before keys typed ahead of it: the key wait ends at once.
TEST(ConsoleBreak, ComesBeforeKeysAlreadyTyped) {
  TypedAheadDevice device;
  Console console(80, 50, device);
  const std::optional<ProgramExit> exit = ExitOf([&] { console.ReadKey(); });
  ASSERT_TRUE(exit) << "a key typed ahead was taken after the break";
  EXPECT_EQ(exit->status, 255);
  EXPECT_EQ(device.keysRead, 0);
  EXPECT_EQ(TextAt(console.screen(), 1, 1, 2), "^C");
}

TEST_F(ConsoleTest, BreakDuringAKeyWait) {
  device_.BreakAfter(0);
  EXPECT_THROW(console_.ReadKey(), ProgramExit);
  EXPECT_EQ(TextAt(screen(), 1, 1, 2), "^C");
}

// The console is as large as the terminal says, up to a few hundred columns
// and rows; beyond that it keeps its bound, whatever size it is given.
struct ConsoleSize {
  int columns;
  int rows;
  int keptColumns;
  int keptRows;
};

TEST(ConsoleBound, KeepsTheSizeGivenUpToItsBound) {
  constexpr std::array kSizes{
      ConsoleSize{80, 50, 80, 50},         ConsoleSize{300, 200, 300, 200},
      ConsoleSize{512, 512, 512, 512},     ConsoleSize{513, 80, 512, 80},
      ConsoleSize{80, 513, 80, 512},       ConsoleSize{10000, 10000, 512, 512},
      ConsoleSize{65535, 65535, 512, 512}, ConsoleSize{0, 0, 1, 1},
      ConsoleSize{-5, 20, 1, 20},
  };
  for (const ConsoleSize& size : kSizes) {
    ScriptedDevice device;
    const Console console(size.columns, size.rows, device);
    EXPECT_EQ(console.screen().columns, size.keptColumns) << size.columns << "x" << size.rows;
    EXPECT_EQ(console.screen().rows, size.keptRows) << size.columns << "x" << size.rows;
    EXPECT_EQ(console.screen().cells.size(),
              static_cast<std::size_t>(size.keptColumns) * static_cast<std::size_t>(size.keptRows));
  }
}

// On the bound, the last column still wraps and the last row still scrolls.
TEST(ConsoleBound, WrapsAndScrollsAtItsBound) {
  ScriptedDevice device;
  Console console(65535, 65535, device);
  console.GoTo(512, 512);
  console.WriteText("ab");
  EXPECT_EQ(console.screen().at(512, 511).ch, 'a');
  EXPECT_EQ(console.screen().at(1, 512).ch, 'b');
  EXPECT_EQ(console.screen().cursorColumn, 2);
  EXPECT_EQ(console.screen().cursorRow, 512);
}

}  // namespace
}  // namespace kocka

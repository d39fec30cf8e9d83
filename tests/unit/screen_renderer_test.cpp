#include "vt/screen_renderer.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "support/mini_terminal.hpp"
#include "support/scripted_game.hpp"
#include "ui/play_loop.hpp"

namespace kocka {
namespace {

using testing::MiniTerminal;

// What a player sees of a cell: its character and background, and the
// colour and blink of a character that is not a blank. Told here, not by
// the renderer's own LooksSame, so that a fault there shows.
bool SeenAlike(const Cell& a, const Cell& b) {
  if (a.ch != b.ch || a.bg != b.bg) {
    return false;
  }
  return a.ch == ' ' || (a.fg == b.fg && a.blink == b.blink);
}

::testing::AssertionResult Shows(const MiniTerminal& terminal, const Screen& model, int columns,
                                 int rows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& shown = terminal.screen().at(column, row);
      const Cell& wanted = model.at(column, row);
      if (!SeenAlike(shown, wanted)) {
        return ::testing::AssertionFailure()
               << "cell (" << column << "," << row << ") shows '" << shown.ch << "' fg "
               << int{shown.fg} << " bg " << int{shown.bg} << ", wanted '" << wanted.ch << "' fg "
               << int{wanted.fg} << " bg " << int{wanted.bg};
      }
    }
  }
  const int cursor_column = std::min(model.cursorColumn, columns);
  const int cursor_row = std::min(model.cursorRow, rows);
  if (terminal.screen().cursorColumn != cursor_column ||
      terminal.screen().cursorRow != cursor_row) {
    return ::testing::AssertionFailure()
           << "cursor at (" << terminal.screen().cursorColumn << "," << terminal.screen().cursorRow
           << "), wanted (" << cursor_column << "," << cursor_row << ")";
  }
  return ::testing::AssertionSuccess();
}

// Screens that change the way the game's screens do: blocks of text and
// coloured cells appear and go, blanks come in several colours.
void Mutate(Screen& screen, std::mt19937& engine) {
  std::uniform_int_distribution<int> column(1, screen.columns);
  std::uniform_int_distribution<int> row(1, screen.rows);
  std::uniform_int_distribution<int> colour(0, 15);
  std::uniform_int_distribution<int> length(1, 12);
  std::uniform_int_distribution<int> kind(0, 9);
  constexpr std::string_view kGlyphs = "  0123456789-abcxyz\xe1\xe9";
  std::uniform_int_distribution<std::size_t> glyph(0, kGlyphs.size() - 1);
  const int changes = std::uniform_int_distribution<int>(0, 20)(engine);
  for (int change = 0; change < changes; ++change) {
    const int r = row(engine);
    const int c = column(engine);
    const Cell pen{' ', static_cast<std::uint8_t>(colour(engine)),
                   static_cast<std::uint8_t>(colour(engine) & 7), kind(engine) == 0};
    const int n = length(engine);
    for (int i = 0; i < n && c + i <= screen.columns; ++i) {
      Cell cell = pen;
      cell.ch = static_cast<unsigned char>(kGlyphs[glyph(engine)]);
      screen.at(c + i, r) = cell;
    }
  }
  screen.cursorColumn = column(engine);
  screen.cursorRow = row(engine);
}

TEST(ScreenRenderer, TerminalShowsEveryFrameExactly) {
  struct Window {
    int columns;
    int rows;
  };
  for (const Window window : {Window{80, 50}, Window{40, 20}, Window{100, 60}}) {
    std::mt19937 engine(7);
    ScreenRenderer renderer;
    renderer.SetWindow(window.columns, window.rows);
    const int columns = std::min(window.columns, 80);
    const int rows = std::min(window.rows, 50);
    MiniTerminal terminal(columns, rows);
    Screen model(80, 50);
    for (int frame = 0; frame < 300; ++frame) {
      Mutate(model, engine);
      std::string bytes;
      renderer.Render(model, bytes);
      terminal.Feed(bytes);
      ASSERT_TRUE(Shows(terminal, model, columns, rows))
          << "frame " << frame << " in a window of " << window.columns << "x" << window.rows;
    }
  }
}

// The first frame starts from a cleared terminal with the cursor at its top
// left corner: many first frames, each of a renderer of its own.
TEST(ScreenRenderer, TerminalShowsEveryFirstFrameExactly) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    std::mt19937 engine(seed);
    ScreenRenderer renderer;
    MiniTerminal terminal(80, 50);
    Screen model(80, 50);
    Mutate(model, engine);
    std::string bytes;
    renderer.Render(model, bytes);
    terminal.Feed(bytes);
    ASSERT_TRUE(Shows(terminal, model, 80, 50)) << "seed " << seed;
  }
}

TEST(ScreenRenderer, FirstFrameClearsWithExplicitColours) {
  ScreenRenderer renderer;
  Screen model(80, 50);
  model.at(1, 1) = Cell{'A', 15, 0, false};
  std::string bytes;
  renderer.Render(model, bytes);
  EXPECT_EQ(bytes.rfind("\x1b[0;97;40m\x1b[H\x1b[2J", 0), 0U) << bytes;
  EXPECT_NE(bytes.find('A'), std::string::npos);
}

// The clear leaves the cursor at (1, 1) in the colours it cleared with, so
// a first cell there needs no move, and only the colours that differ.
struct FirstCell {
  const char* what;
  Cell cell;  // at (1, 1), the cursor left after it at (2, 1)
  std::string afterTheClear;
};

TEST(ScreenRenderer, FirstCellAfterTheClearNeedsNoMove) {
  const std::vector<FirstCell> cases{
      {"in the colours of the clear", {'A', 15, 0, false}, "A"},
      {"in a colour of its own", {'A', 2, 0, false}, "\x1b[32mA"},
      {"on a background of its own", {'A', 15, 1, false}, "\x1b[44mA"},
  };
  const std::string clear = "\x1b[0;97;40m\x1b[H\x1b[2J";
  for (const FirstCell& first : cases) {
    ScreenRenderer renderer;
    Screen model(80, 50);
    model.at(1, 1) = first.cell;
    model.cursorColumn = 2;
    std::string bytes;
    renderer.Render(model, bytes);
    EXPECT_EQ(bytes, clear + first.afterTheClear) << first.what;
  }
}

// What a cell's character goes out as, at the edges of what is drawn as
// itself: printable ASCII as it is, Latin-1 from 0xA0 as UTF-8, and the
// control bytes, DEL and C1, which a terminal would act on, as '?'. On a
// background of its own, so that a blank is drawn too.
struct Glyph {
  unsigned char ch;
  std::string sent;
};

TEST(ScreenRenderer, DrawsACharacterAsItselfOnlyWhereTheTerminalShowsIt) {
  const std::vector<Glyph> cases{
      {0x1F, "?"},        {0x20, " "},        {0x21, "!"},        {0x7E, "~"},
      {0x7F, "?"},        {0x80, "?"},        {0x9F, "?"},        {0xA0, "\xc2\xa0"},
      {0xBF, "\xc2\xbf"}, {0xC0, "\xc3\x80"}, {0xFF, "\xc3\xbf"},
  };
  const std::string clear = "\x1b[0;97;40m\x1b[H\x1b[2J";
  for (const Glyph& glyph : cases) {
    ScreenRenderer renderer;
    Screen model(80, 50);
    model.at(1, 1) = Cell{glyph.ch, 15, 1, false};
    model.cursorColumn = 2;
    std::string bytes;
    renderer.Render(model, bytes);
    EXPECT_EQ(bytes, clear + "\x1b[44m" + glyph.sent) << "character " << int{glyph.ch};
  }
}

TEST(ScreenRenderer, SendsOnlyWhatChanged) {
  ScreenRenderer renderer;
  Screen model(80, 50);
  model.cursorColumn = 1;
  model.cursorRow = 20;
  std::string bytes;
  renderer.Render(model, bytes);

  bytes.clear();
  renderer.Render(model, bytes);
  EXPECT_EQ(bytes, "");  // the same frame again costs nothing

  model.at(40, 30) = Cell{'x', 15, 0, false};
  bytes.clear();
  renderer.Render(model, bytes);
  EXPECT_LE(bytes.size(), 16U) << bytes;

  // A blank of another text colour looks the same and is not sent.
  model.at(10, 10) = Cell{' ', 4, 0, true};
  bytes.clear();
  renderer.Render(model, bytes);
  EXPECT_EQ(bytes, "");
}

TEST(ScreenRenderer, RepaintPaintsTheLastFrameAgainInFull) {
  ScreenRenderer renderer;
  std::string nothing;
  renderer.Repaint(nothing);
  EXPECT_EQ(nothing, "") << "no frame yet, nothing to repaint";

  Screen model(80, 50);
  model.at(5, 5) = Cell{'q', 2, 1, false};
  std::string first;
  renderer.Render(model, first);
  std::string again;
  renderer.Repaint(again);
  EXPECT_EQ(again, first);

  // After the repaint only what changes is sent again.
  model.at(6, 5) = Cell{'r', 2, 1, false};
  std::string change;
  renderer.Render(model, change);
  EXPECT_LE(change.size(), 16U) << change;
}

// A window that grows shows what lay beyond it once it is repainted.
TEST(ScreenRenderer, RepaintAfterTheWindowGrowsShowsTheWholeFrame) {
  ScreenRenderer renderer;
  renderer.SetWindow(40, 20);
  Screen model(80, 50);
  model.at(10, 10) = Cell{'a', 15, 1, false};
  model.at(60, 30) = Cell{'b', 14, 4, false};
  model.cursorColumn = 70;
  model.cursorRow = 45;
  std::string small;
  renderer.Render(model, small);
  MiniTerminal narrow(40, 20);
  narrow.Feed(small);
  EXPECT_TRUE(Shows(narrow, model, 40, 20));
  EXPECT_EQ(small.find('b'), std::string::npos) << "a cell beyond the window was sent";

  renderer.SetWindow(80, 50);
  std::string repaint;
  renderer.Repaint(repaint);
  MiniTerminal wide(80, 50);
  wide.Feed(repaint);
  EXPECT_TRUE(Shows(wide, model, 80, 50));
}

// Old text that gives way to blanks goes by an erase where that is shorter,
// and the erased cells show the background the blanks have: the terminal
// fills them with its current one.
struct GivingWay {
  const char* what;
  int screenColumns;        // the window is 80 columns wide
  std::uint8_t background;  // of the blanks where the text stood
  int from;                 // the text stood in [from, to] of row 5
  int to;
  Cell after;             // a cell at (to + 10, 5) in both frames, unless blank
  std::string_view sent;  // the erase that goes
};

TEST(ScreenRenderer, OldTextGoesByAnEraseInTheBackgroundOfTheBlanks) {
  constexpr Cell kKept{'k', 14, 0, false};
  constexpr Cell kNone{' ', 7, 0, false};
  const std::vector<GivingWay> cases{
      {"the rest of a row, black", 80, 0, 10, 70, kNone, "\x1b[K"},
      {"the rest of a row, blue", 80, 1, 10, 70, kNone, "\x1b[K"},
      {"the rest of a row from its first column", 80, 4, 1, 60, kNone, "\x1b[K"},
      {"a run before text that stays, black, from the first column", 80, 0, 10, 40, kKept,
       "\x1b[5H\x1b[40X"},
      {"a run before text that stays, green", 80, 2, 10, 40, kKept, "\x1b[31X"},
      {"the rest of a screen narrower than the window", 40, 3, 5, 30, kNone, "\x1b[36X"},
  };
  for (const GivingWay& way : cases) {
    ScreenRenderer renderer;
    renderer.SetWindow(80, 50);
    MiniTerminal terminal(80, 50);
    Screen model(way.screenColumns, 50);
    for (int column = way.from; column <= way.to; ++column) {
      model.at(column, 5) = Cell{static_cast<unsigned char>('a' + column % 26), 15, 5, false};
    }
    if (way.after.ch != ' ') {
      model.at(way.to + 10, 5) = way.after;
    }
    std::string bytes;
    renderer.Render(model, bytes);
    terminal.Feed(bytes);
    for (int column = way.from; column <= way.to; ++column) {
      model.at(column, 5) = Cell{' ', 7, way.background, false};
    }
    if (way.after.ch == ' ') {
      for (int column = way.to + 1; column <= way.screenColumns; ++column) {
        model.at(column, 5) = Cell{' ', 7, way.background, false};
      }
    }
    bytes.clear();
    renderer.Render(model, bytes);
    terminal.Feed(bytes);
    EXPECT_NE(bytes.find(way.sent), std::string::npos) << way.what << ": " << bytes;
    EXPECT_TRUE(Shows(terminal, model, way.screenColumns, 50)) << way.what;
    // Beyond a narrower screen the window keeps the black of the clear.
    for (int column = way.screenColumns + 1; column <= 80; ++column) {
      EXPECT_EQ(terminal.screen().at(column, 5).bg, 0) << way.what << ", column " << column;
    }
  }
}

// Every screen of the game, one after another as a player meets them (the
// controls, the menu, the size prompt, a game solved by the hint's keys, the
// congratulation, the save question, the save and load dialogs, a 2x2 game),
// shows on the terminal cell for cell, erased cells in their colours.
TEST(ScreenRenderer, EveryScreenOfTheGameShowsExactly) {
  testing::ScriptedGame run;
  run.random.SetDraws({0, 2, 1, 0, 2, 1});
  ASSERT_EQ(run.RunWith("o\x1bn3-\rxxtttsrrwwwe\x1bkstklxn2y\x1bk\x1b"), 0);
  ScreenRenderer renderer;
  renderer.SetWindow(80, 50);
  MiniTerminal terminal(80, 50);
  std::size_t rows_erased = 0;
  for (std::size_t frame = 0; frame < run.device.frames().size(); ++frame) {
    std::string bytes;
    renderer.Render(run.frame(frame), bytes);
    terminal.Feed(bytes);
    ASSERT_TRUE(Shows(terminal, run.frame(frame), 80, 50)) << "frame " << frame;
    for (std::size_t at = bytes.find("\x1b[K"); at != std::string::npos;
         at = bytes.find("\x1b[K", at + 1)) {
      ++rows_erased;
    }
  }
  EXPECT_GT(rows_erased, 100U) << "the changes of screen erase old text";
}

// A screen as wide as the window whose rest is blue: the erase of the rest
// of the row may go, since the window ends where the screen does; a screen
// narrower than the window cannot erase to the window's edge in blue.
TEST(ScreenRenderer, EraseToTheEdgeOnlyWhereTheWindowEndsWithTheScreen) {
  for (const int window : {40, 80}) {
    ScreenRenderer renderer;
    renderer.SetWindow(window, 50);
    MiniTerminal terminal(window, 50);
    Screen model(40, 50);
    for (int column = 1; column <= 40; ++column) {
      model.at(column, 9) = Cell{'t', 15, 0, false};
    }
    std::string bytes;
    renderer.Render(model, bytes);
    terminal.Feed(bytes);
    for (int column = 1; column <= 40; ++column) {
      model.at(column, 9) = Cell{' ', 7, 1, false};
    }
    bytes.clear();
    renderer.Render(model, bytes);
    terminal.Feed(bytes);
    EXPECT_EQ(bytes.find("\x1b[K") != std::string::npos, window == 40) << window << ": " << bytes;
    EXPECT_TRUE(Shows(terminal, model, 40, 50)) << window;
    for (int column = 41; column <= window; ++column) {
      EXPECT_EQ(terminal.screen().at(column, 9).bg, 0) << "column " << column;
    }
  }
}

// The console clears and the renderer compares only the part a screen drew
// on, whatever its size: frames of a large console, cleared in black and
// once in blue, drawn in corners near and far, show exactly.
TEST(ScreenRenderer, LargeConsoleFramesShowExactly) {
  struct Drawing {
    int background;  // of the clear
    int column;
    int row;
    int colour;
    std::string_view text;
  };
  const std::vector<Drawing> drawings{
      {0, 1, 1, 15, "top left"},       {0, 70, 40, 4, "further on, red"},
      {0, 290, 190, 2, "far corner"},  {1, 5, 5, 14, "on a blue clear"},
      {1, 5, 6, 15, "blue again"},     {0, 20, 20, 7, "black once more"},
      {0, 1, 200, 15, "the last row"}, {0, 20, 20, 7, "black once more"},
  };
  ScreenRenderer renderer;
  renderer.SetWindow(300, 200);
  MiniTerminal terminal(300, 200);
  testing::ScriptedDevice device(std::string(drawings.size(), 'k'));
  std::size_t frame = 0;
  device.Watch([&](const Screen& screen, std::size_t /*keys_read*/) {
    std::string bytes;
    renderer.Render(screen, bytes);
    terminal.Feed(bytes);
    EXPECT_TRUE(Shows(terminal, screen, 300, 200)) << "frame " << frame;
    ++frame;
  });
  Console console(300, 200, device);
  for (const Drawing& drawing : drawings) {
    console.SetBackgroundColour(drawing.background);
    console.ClearScreen();
    console.GoTo(drawing.column, drawing.row);
    console.SetTextColour(drawing.colour);
    console.WriteText(drawing.text);
    console.ReadKey();
  }
  EXPECT_EQ(frame, drawings.size());
}

// What a frame costs on the wire, pinned at what the renderer sends today:
// a renderer that sends more for the same change fails here, before the
// bench's figures would show it.
struct PairChange {
  const char* what;
  Cell first;   // at (10, 30)
  Cell second;  // further along the row, unchanged blanks between them
  int gap;      // how many
  std::size_t budget;
};

TEST(ScreenRendererBudget, AChangedPairOfCells) {
  constexpr Cell kX{'x', 15, 0, false};
  constexpr Cell kY{'y', 15, 0, false};
  const std::vector<PairChange> cases{
      {"two letters, a blank between", kX, kY, 1, 16},
      {"two letters, 2 blanks between", kX, kY, 2, 17},
      {"two letters, 3 blanks between", kX, kY, 3, 18},
      {"two letters, 4 blanks between", kX, kY, 4, 19},
      {"two letters, 5 blanks between", kX, kY, 5, 19},
      {"two letters, 9 blanks between", kX, kY, 9, 19},
      {"two letters, 10 blanks between", kX, kY, 10, 20},
      {"two letters, 11 blanks between", kX, kY, 11, 20},
      {"two letters, 34 blanks between", kX, kY, 34, 20},
      {"two letters, 69 blanks between", kX, kY, 69, 20},
      {"two letters on a colour of their own", {'x', 15, 4, false}, {'y', 15, 4, false}, 1, 23},
      {"a letter and a coloured blank", kX, {' ', 15, 1, false}, 1, 21},
      {"two letters on two colours", {'x', 15, 1, false}, {'y', 15, 2, false}, 1, 28},
  };
  for (const PairChange& change : cases) {
    ScreenRenderer renderer;
    Screen model(80, 50);
    model.cursorColumn = 1;
    model.cursorRow = 20;
    std::string bytes;
    renderer.Render(model, bytes);
    model.at(10, 30) = change.first;
    model.at(11 + change.gap, 30) = change.second;
    bytes.clear();
    renderer.Render(model, bytes);
    EXPECT_LE(bytes.size(), change.budget) << change.what << ": " << bytes;
  }
}

// The frames of a new game played with every key of its table, in order,
// as a player's terminal gets them: the first frame painted in full, then
// each key's frame as what changed.
struct PlayedKeys {
  int size;
  std::string keys;
  std::size_t netBudget;       // the first frame, painted in full
  std::size_t firstKeyBudget;  // the frame of the first key alone
  std::size_t budget;          // all the keys' frames together
};

// Keys of a table in a fixed mixed order, the same on every platform.
std::string MixedKeys(std::string_view table, std::size_t count) {
  std::mt19937 engine(2026);
  std::string keys;
  for (std::size_t i = 0; i < count; ++i) {
    keys += table[engine() % table.size()];
  }
  return keys;
}

TEST(ScreenRendererBudget, PlayKeys) {
  constexpr std::string_view kKeys3 = "ywhsnxecrvtb6482";
  constexpr std::string_view kKeys2 = "ywhsecrv6482";
  const std::vector<PlayedKeys> cases{
      {3, std::string(kKeys3), 675, 180, 3682},
      {2, std::string(kKeys2), 454, 128, 1993},
      {3, MixedKeys(kKeys3, 400), 675, 188, 94519},
      {2, MixedKeys(kKeys2, 400), 454, 240, 64604},
  };
  for (const PlayedKeys& played : cases) {
    testing::ScriptedGame game;
    game.random.SetDraws({1, 0, 2, 1, 0, 2});
    game.device.AddKeys(played.keys + "\x1bk");
    PlayNewGame(game.game, played.size);
    const std::vector<Screen>& frames = game.device.frames();
    ASSERT_EQ(frames.size(), played.keys.size() + 2);  // and the offer to save
    ScreenRenderer renderer;
    std::string bytes;
    renderer.Render(frames.front(), bytes);
    EXPECT_LE(bytes.size(), played.netBudget) << played.size << "x" << played.size << " net";
    std::size_t total = 0;
    for (std::size_t key = 1; key <= played.keys.size(); ++key) {
      bytes.clear();
      renderer.Render(frames[key], bytes);
      if (key == 1) {
        EXPECT_LE(bytes.size(), played.firstKeyBudget)
            << played.size << "x" << played.size << " key " << played.keys.front();
      }
      total += bytes.size();
    }
    EXPECT_LE(total, played.budget)
        << played.size << "x" << played.size << " keys " << played.keys.substr(0, 16);
  }
}

}  // namespace
}  // namespace kocka

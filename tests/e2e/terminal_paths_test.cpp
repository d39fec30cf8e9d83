// The terminal beyond a plain start and end: a game stopped and continued
// from outside, a window resized under it, a game started with standard
// input closed, and a terminal that reports no window size.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

using ResumedGame = GameAtMainMenu;

// Stopped by SIGSTOP, which no program can catch, while a shell draws over
// the screen and puts the terminal back in line mode; SIGCONT then brings
// the game back in full, taking keys one at a time again.
TEST_F(ResumedGame, RepaintsInFullAndReadsKeysRawAgain) {
  session().Signal(SIGSTOP);
  ASSERT_TRUE(session().WaitStopped());
  session().WriteAsAnotherProgram("\x1b[0m\x1b[2J\x1b[H$ fg\r\n");
  session().SetModes(session().modesBefore());
  ASSERT_TRUE(session().WaitUntil([&] { return screen().Row(1).starts_with("$ fg"); }))
      << screen().Text();

  session().Signal(SIGCONT);
  EXPECT_TRUE(WaitForScreen(kMainMenuScreen)) << ShowsOnly(screen(), kMainMenuScreen).message();
  EXPECT_TRUE(Press("o", kControlsScreen)) << "a key without Enter did nothing";
  EXPECT_TRUE(Press("\x1b", kMainMenuScreen));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

using ResizedWindow = GameAtMainMenu;

// The screen keeps its 80 x 50 cells; a smaller window shows their top left
// corner, painted anew, and the whole screen comes back when it grows again.
TEST_F(ResizedWindow, DrawingFollowsTheNewSize) {
  constexpr WindowSize kSmall{40, 20};
  session().Resize(kSmall);
  const auto clipped = [&] {
    return screen().Text(25, 11, 28) == "Vitajte v hre FE            " &&
           screen().Text(25, 19, 16) == "Koniec (ESC)    ";
  };
  ASSERT_TRUE(session().WaitUntil(clipped)) << screen().Text();
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(50)));
  for (int row = 1; row <= screen().rows(); ++row) {
    const std::string beyond =
        row <= kSmall.rows ? screen().Text(kSmall.columns + 1, row, 40) : screen().Row(row);
    EXPECT_EQ(beyond.find_first_not_of(' '), std::string::npos)
        << "row " << row << " has cells beyond the window: " << beyond;
  }
  EXPECT_EQ(screen().Cursor(), (Position{1, 20}));

  session().Resize({80, 50});
  EXPECT_TRUE(WaitForScreen(kMainMenuScreen)) << ShowsOnly(screen(), kMainMenuScreen).message();
  EXPECT_TRUE(Press("o", kControlsScreen));
  session().Type("\x1b\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

// With standard input closed, the terminal the game opens becomes its
// standard input; it plays and ends as always.
class ClosedStandardInput : public GameAtMainMenu {
 protected:
  ClosedStandardInput() : GameAtMainMenu({.closedStandardInput = true}) {}
};

TEST_F(ClosedStandardInput, PlaysAndLeavesTheModesAsTheyWere) {
  EXPECT_TRUE(Press("o", kControlsScreen));
  EXPECT_TRUE(Press("\x1b", kMainMenuScreen));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

// A terminal that reports 0 x 0 gets the screen of 80 x 50.
class NoWindowSize : public GameAtMainMenu {
 protected:
  NoWindowSize() : GameAtMainMenu({.reportedSize = WindowSize{0, 0}}) {}
};

TEST_F(NoWindowSize, GivesEightyByFifty) {
  EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
  ASSERT_TRUE(Press("o", kControlsScreen));
  EXPECT_TRUE(ShowsLine(screen(), {20, 48, "Podvod: -"}));
  EXPECT_EQ(screen().Cursor(), (Position{1, 50}));
  session().Type("\x1b\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

}  // namespace
}  // namespace kocka::e2e

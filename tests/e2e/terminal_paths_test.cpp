// The terminal beyond a plain start and end: the modes the game plays in, a
// game stopped and continued from outside, a window resized under it, a
// game started with standard input closed, and a menu left idle.

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

// The modes the game plays in, made from those it found: a key at a time
// without echo; Ctrl-C and Ctrl-Z come as characters while Ctrl-\ still
// raises SIGQUIT; all eight bits of a byte, no parity, nothing translated
// on the way in or out, no flow control. The line settings, the speeds and
// the other control characters stay as they were.
termios PlayModes(termios modes) {
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  modes.c_lflag |= ISIG;
  modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

using PlayingTerminal = GameAtMainMenu;

TEST_F(PlayingTerminal, IsInThePlayModesAtTheMenuAndInAGame) {
  const termios play = PlayModes(session().modesBefore());
  EXPECT_EQ(ModeDifferences(play, session().Modes()), "") << "at the main menu";
  ASSERT_TRUE(StartNewGame(3)) << ShowsANet(screen(), 3).message();
  EXPECT_EQ(ModeDifferences(play, session().Modes()), "") << "in a game";
  ASSERT_TRUE(LeaveGame('k'));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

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
  EXPECT_EQ(ModeDifferences(PlayModes(session().modesBefore()), session().Modes()), "");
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

// Waiting for a key takes no processor time: over a second of idling the
// game uses a small part of what a busy wait would.
using IdleMenu = GameAtMainMenu;

TEST_F(IdleMenu, UsesNoProcessorTime) {
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(50)));
  const Milliseconds before = session().CpuTime();
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(1000))) << "the idle menu kept writing";
  EXPECT_LT(session().CpuTime() - before, Milliseconds(200));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

}  // namespace
}  // namespace kocka::e2e

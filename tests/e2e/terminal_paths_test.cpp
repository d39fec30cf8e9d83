// The terminal beyond a plain start and end: the modes the game plays in, a
// game stopped and continued from outside, a window resized under it, a
// game started with standard input closed, and a menu left idle.

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>

#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

// The modes the game plays in, made from the modes it found: the C
// library's raw mode (a key at a time without echo; all eight bits of a
// byte, no parity; nothing translated on the way in or out; no flow
// control), but Ctrl-C and Ctrl-Z come as characters while Ctrl-\ still
// raises SIGQUIT. The line settings, the speeds and the other control
// characters stay as they were.
termios PlayModes(const termios& found) {
  termios play = found;
  cfmakeraw(&play);
  play.c_lflag |= ISIG;
  play.c_cc[VINTR] = _POSIX_VDISABLE;
  play.c_cc[VSUSP] = _POSIX_VDISABLE;
  return play;
}

// Modes that differ from the play modes in every flag bit and character
// that play sets, so that a mode the game leaves as it found it shows: the
// bits the other way, the characters as a shell's line mode has them.
void UnlikePlay(termios& modes) {
  termios none{};
  termios all{};
  std::memset(&all, 0xFF, sizeof all);
  const termios from_none = PlayModes(none);
  const termios from_all = PlayModes(all);
  for (tcflag_t termios::*field :
       {&termios::c_iflag, &termios::c_oflag, &termios::c_cflag, &termios::c_lflag}) {
    const tcflag_t set_by_play = ~(from_none.*field ^ from_all.*field);
    modes.*field = (modes.*field & ~set_by_play) | (~(from_none.*field) & set_by_play);
  }
  modes.c_cc[VINTR] = '\x03';
  modes.c_cc[VSUSP] = '\x1a';
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 5;
}

// How the modes now differ from play, given the modes the game found; empty
// when they are the play modes, with Ctrl-\ the quit key.
std::string PlayModeDifferences(const termios& found, const termios& now) {
  std::string differences = ModeDifferences(PlayModes(found), now);
  if (now.c_cc[VQUIT] != '\x1c') {
    differences += "VQUIT is " + std::to_string(now.c_cc[VQUIT]) + ", not 28\n";
  }
  return differences;
}

// The game on a terminal whose modes are unlike play in every way that play sets.
class GameOnATerminalUnlikePlay : public GameAtMainMenu {
 protected:
  explicit GameOnATerminalUnlikePlay(SessionOptions options = {})
      : GameAtMainMenu(Unlike(std::move(options))) {}

  static SessionOptions Unlike(SessionOptions options) {
    options.startModes = UnlikePlay;
    return options;
  }

  // After a stop: SIGCONT brings the game back at its main menu, painted
  // anew, in play modes and taking a key without Enter; then ESC ends it.
  void ContinuesInPlayAndEnds() {
    session().Signal(SIGCONT);
    EXPECT_TRUE(WaitForScreen(kMainMenuScreen)) << ShowsOnly(screen(), kMainMenuScreen).message();
    EXPECT_EQ(PlayModeDifferences(session().modesBefore(), session().Modes()), "");
    EXPECT_TRUE(Press("o", kControlsScreen)) << "a key without Enter did nothing";
    EXPECT_TRUE(Press("\x1b", kMainMenuScreen));
    session().Type("\x1b");
    EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
  }
};

using PlayingTerminal = GameOnATerminalUnlikePlay;

TEST_F(PlayingTerminal, IsInThePlayModesAtTheMenuAndInAGame) {
  EXPECT_EQ(PlayModeDifferences(session().modesBefore(), session().Modes()), "")
      << "at the main menu";
  ASSERT_TRUE(StartNewGame(3)) << ShowsANet(screen(), 3).message();
  EXPECT_EQ(PlayModeDifferences(session().modesBefore(), session().Modes()), "") << "in a game";
  ASSERT_TRUE(LeaveGame('k'));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

using ResumedGame = GameOnATerminalUnlikePlay;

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

  ContinuesInPlayAndEnds();
}

// Started by a job-control shell, where a stop signal stops a program:
// SIGTSTP from outside (Ctrl-Z is a key of the game) puts the terminal back
// before the game stops, its modes and its colours, and SIGCONT brings the
// game back in play modes with its screen painted anew.
class StoppedJob : public GameOnATerminalUnlikePlay {
 protected:
  StoppedJob() : GameOnATerminalUnlikePlay({.asShellJob = true}) {}
};

TEST_F(StoppedJob, PutsTheTerminalBackBeforeTheStopAndPlaysOnAfterIt) {
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(50)));
  session().Signal(SIGTSTP);
  ASSERT_TRUE(session().WaitStopped()) << "SIGTSTP did not stop the game";
  EXPECT_EQ(ModeDifferences(session().modesBefore(), session().Modes()), "")
      << "stopped with the terminal's modes as the game had them";
  EXPECT_TRUE(session().WaitUntil([&] { return screen().PenIsDefault(); }))
      << "stopped with the game's colours set";

  session().WriteAsAnotherProgram("\x1b[2J\x1b[H$ fg\r\n");
  ASSERT_TRUE(session().WaitUntil([&] { return screen().Row(1).starts_with("$ fg"); }))
      << screen().Text();
  ContinuesInPlayAndEnds();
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
  // Once repainted for the new size, a key that changes nothing paints nothing.
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(100)));
  const std::size_t painted = session().output().size();
  session().Type("z");
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(200)));
  EXPECT_LT(session().output().size() - painted, 100u) << "a key after a resize painted it all";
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

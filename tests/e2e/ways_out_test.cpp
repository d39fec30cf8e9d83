// Every way the program ends on a terminal: the status it ends with, what it
// leaves on the screen, and the terminal put back as it was found.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

using EndAtMenu = GameAtMainMenu;

#ifdef KOCKA_SANITIZED_GAME
constexpr bool kSanitizedGame = true;
#else
constexpr bool kSanitizedGame = false;
#endif
// An emulator that runs the game (qemu-user) writes a line of its own to the
// terminal when the game dies of a signal.
#ifdef KOCKA_EMULATED_GAME
constexpr bool kEmulatedGame = true;
#else
constexpr bool kEmulatedGame = false;
#endif

TEST_F(EndAtMenu, EscEndsWithStatusZeroAndLeavesTheMenuShowing) {
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
  EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
}

TEST_F(EndAtMenu, EscAtTheSizePromptEndsWithStatusZeroAndLeavesThePromptShowing) {
  session().Type("n");
  ASSERT_TRUE(WaitForScreen(kSizePromptScreen)) << ShowsOnly(screen(), kSizePromptScreen).message();
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
  EXPECT_TRUE(ShowsOnly(screen(), kSizePromptScreen));
}

// Ctrl-Break (SIGINT, SIGQUIT, Ctrl-\) shows "^C" where the cursor stood and
// ends with 255; SIGTERM and SIGHUP end at once with 128 + the signal.
struct Interruption {
  std::string name;
  int signal;  // sent to the program; 0: keys typed instead
  std::string keys;
  ExitStatus status;
  bool showsBreak;  // "^C" below the menu, the cursor on the next row

  friend void PrintTo(const Interruption& how, std::ostream* out) { *out << how.name; }
};

class Interrupted : public GameAtMainMenuWith<Interruption> {};

TEST_P(Interrupted, EndsWithItsStatusAndRestoresTheTerminal) {
  const Interruption& how = GetParam();
  if (how.signal != 0) {
    session().Signal(how.signal);
  } else {
    session().Type(how.keys);
  }
  EXPECT_EQ(EndAndCheckRestored(), how.status);
  for (const TextLine& line : kMainMenuScreen) {
    EXPECT_TRUE(ShowsLine(screen(), line));
  }
  if (how.showsBreak) {
    EXPECT_TRUE(ShowsLine(screen(), {1, 20, "^C"}));
    EXPECT_EQ(screen().Cursor(), (Position{1, 21}));
  } else {
    EXPECT_EQ(screen().Row(20), std::string(80, ' '));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupted,
    ::testing::Values(Interruption{"Sigint", SIGINT, "", ExitStatus::Exited(255), true},
                      Interruption{"Sigquit", SIGQUIT, "", ExitStatus::Exited(255), true},
                      Interruption{"CtrlBackslash", 0, "\x1c", ExitStatus::Exited(255), true},
                      Interruption{"Sigterm", SIGTERM, "", ExitStatus::Exited(143), false},
                      Interruption{"Sighup", SIGHUP, "", ExitStatus::Exited(129), false}),
    CaseName{});

// A terminal that stops reading (a frozen emulator, a stopped reader): the
// game's writes wait until it reads again, and signals that come meanwhile
// interrupt them. The terminal has cleared its screen, as a resized window
// may; SIGWINCH's repaint brings the menu back whole all the same, and
// SIGINT then shows "^C" below it; SIGHUP, sent twice, still puts the
// terminal back and ends with 129. Each signal comes while the game waits
// in a write.
struct StalledEnd {
  std::string name;
  std::vector<int> signals;  // after the SIGWINCH whose repaint waits
  ExitStatus status;
  bool showsBreak;

  friend void PrintTo(const StalledEnd& end, std::ostream* out) { *out << end.name; }
};

class StalledTerminal : public GameAtMainMenuWith<StalledEnd> {};

// Fills the output the terminal has not read with clears of its screen and
// sends SIGWINCH, whose repaint then waits in its write; again should the
// kernel make room late, so that whatever repaint went out before is
// cleared again.
::testing::AssertionResult RepaintWaits(PtySession& session) {
  std::string clear = "\x1b[2J";
  clear.resize(256, '\0');  // NUL shows nothing
  const Clock::time_point deadline = Clock::now() + pty::kPatience;
  while (Clock::now() < deadline) {
    session.FillUnreadOutput(clear);
    session.Signal(SIGWINCH);
    if (session.WaitBlockedInWrite(Milliseconds(100))) {
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "no repaint waited in its write";
}

TEST_P(StalledTerminal, SignalsInAWaitingWriteEndAsAlways) {
  const StalledEnd& end = GetParam();
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(50)));
  ASSERT_TRUE(RepaintWaits(session()));
  for (const int signal : end.signals) {
    session().Signal(signal);
  }
  EXPECT_EQ(EndAndCheckRestored(), end.status);
  if (end.showsBreak) {
    std::vector<TextLine> lines(kMainMenuScreen.begin(), kMainMenuScreen.end());
    lines.push_back({1, 20, "^C"});
    EXPECT_TRUE(ShowsOnly(screen(), lines));
    EXPECT_EQ(screen().Cursor(), (Position{1, 21}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StalledTerminal,
    ::testing::Values(StalledEnd{"Sigint", {SIGINT}, ExitStatus::Exited(255), true},
                      StalledEnd{"TwoSighups", {SIGHUP, SIGHUP}, ExitStatus::Exited(129), false}),
    CaseName{});

// A crash (here sent from outside) puts the terminal back, then goes to the
// action the game replaced: the default, which ends it with the signal, or,
// in a sanitizer build, the sanitizer's, which reports it and exits 1. Under
// an emulator the menu still stands, with the emulator's report of the
// signal below it.
struct CrashSignal {
  std::string name;
  int signal;
  bool sanitizerReports;  // the sanitizers of a sanitizer build take this signal over

  friend void PrintTo(const CrashSignal& crash, std::ostream* out) { *out << crash.name; }
};

class Crashed : public GameAtMainMenuWith<CrashSignal> {};

TEST_P(Crashed, RestoresTheTerminalThenEndsAsTheReplacedActionSays) {
  const CrashSignal& crash = GetParam();
  session().Signal(crash.signal);
  const std::optional<ExitStatus> status = EndAndCheckRestored();
  if (kSanitizedGame && crash.sanitizerReports) {
    EXPECT_EQ(status, ExitStatus::Exited(1));
    EXPECT_NE(screen().Text().find("Sanitizer"), std::string::npos) << screen().Text();
  } else {
    EXPECT_EQ(status, ExitStatus::Killed(crash.signal));
    if (kEmulatedGame) {
      for (const TextLine& line : kMainMenuScreen) {
        EXPECT_TRUE(ShowsLine(screen(), line));
      }
    } else {
      EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, Crashed,
                         ::testing::Values(CrashSignal{"Sigsegv", SIGSEGV, true},
                                           CrashSignal{"Sigabrt", SIGABRT, false}),
                         CaseName{});

}  // namespace
}  // namespace kocka::e2e

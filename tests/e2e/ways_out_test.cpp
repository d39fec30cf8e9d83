// Every way the program ends on a terminal: the status it ends with, what it
// leaves on the screen, and the terminal put back as it was found.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/game_build.hpp"
#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

using EndAtMenu = GameAtMainMenu;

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
// SIGINT then shows "^C" below it. Each signal comes while the game waits
// in a write.
class StalledTerminal : public GameAtMainMenu {};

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

TEST_F(StalledTerminal, BreakInAWaitingWriteShowsOnceTheTerminalReadsAgain) {
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(50)));
  ASSERT_TRUE(RepaintWaits(session()));
  session().Signal(SIGINT);
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(255));
  std::vector<TextLine> lines(kMainMenuScreen.begin(), kMainMenuScreen.end());
  lines.push_back({1, 20, "^C"});
  EXPECT_TRUE(ShowsOnly(screen(), lines));
  EXPECT_EQ(screen().Cursor(), (Position{1, 21}));
}

// A signal that ends the game ends it at once, the terminal's modes put
// back, however long the terminal goes without reading: nothing on the
// way out waits for it, neither a write nor a drain of its output. (The
// colours' reset, which cannot go out then, is lost.)
enum class Stall {
  UnreadOutput,  // what the game wrote fills the output, which nothing reads
  StoppedFlow,   // the flow stopped, as by XOFF
};

struct EndWithoutReading {
  std::string name;
  Stall stall;
  int signal;
  ExitStatus status;

  friend void PrintTo(const EndWithoutReading& end, std::ostream* out) { *out << end.name; }
};

class TerminalThatStoppedReading : public GameAtMainMenuWith<EndWithoutReading> {};

// Whether a process killed by the signal dumps core: the signals after
// which qemu-user writes a line of its own to the terminal.
bool DumpsCore(int signal) {
  static constexpr std::array kCoreSignals{SIGABRT, SIGBUS, SIGFPE,  SIGILL,  SIGQUIT,
                                           SIGSEGV, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ};
  return std::ranges::find(kCoreSignals, signal) != kCoreSignals.end();
}

// The game waits in a write that the terminal does not take.
::testing::AssertionResult WriteWaits(PtySession& session, Stall stall) {
  if (stall == Stall::UnreadOutput) {
    return RepaintWaits(session);
  }
  session.StopOutputFlow();
  session.Signal(SIGWINCH);
  if (session.WaitBlockedInWrite()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the repaint did not wait in its write";
}

TEST_P(TerminalThatStoppedReading, EndsAtOnceWithTheModesPutBack) {
  const EndWithoutReading& end = GetParam();
  if (kEmulatedGame && DumpsCore(end.status.signal)) {
    GTEST_SKIP() << "the emulator's own line about the core it dumped waits for the terminal";
  }
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(50)));
  ASSERT_TRUE(WriteWaits(session(), end.stall));
  session().Signal(end.signal);
  const std::optional<ExitStatus> status = session().WaitForExitUnread();
  EXPECT_EQ(status, end.status);
  EXPECT_EQ(ModeDifferences(session().modesBefore(), session().Modes()), "")
      << "the terminal's modes were not restored";
}

// The crash here, SIGABRT, is one the sanitizers leave to the game's action.
INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalThatStoppedReading,
    ::testing::Values(
        EndWithoutReading{"SighupUnread", Stall::UnreadOutput, SIGHUP, ExitStatus::Exited(129)},
        EndWithoutReading{"SigtermUnread", Stall::UnreadOutput, SIGTERM, ExitStatus::Exited(143)},
        EndWithoutReading{"SigabrtUnread", Stall::UnreadOutput, SIGABRT,
                          ExitStatus::Killed(SIGABRT)},
        EndWithoutReading{"Sigusr1Unread", Stall::UnreadOutput, SIGUSR1,
                          ExitStatus::Killed(SIGUSR1)},
        EndWithoutReading{"SighupFlowStopped", Stall::StoppedFlow, SIGHUP, ExitStatus::Exited(129)},
        EndWithoutReading{"SigtermFlowStopped", Stall::StoppedFlow, SIGTERM,
                          ExitStatus::Exited(143)},
        EndWithoutReading{"SigabrtFlowStopped", Stall::StoppedFlow, SIGABRT,
                          ExitStatus::Killed(SIGABRT)},
        EndWithoutReading{"Sigusr1FlowStopped", Stall::StoppedFlow, SIGUSR1,
                          ExitStatus::Killed(SIGUSR1)}),
    CaseName{});

// A second signal that comes while the handler of the first one runs, sent
// at the first system call of that handler by a tracer the game runs under:
// the first decides how the game ends, and the terminal is put back.
struct SecondSignal {
  std::string name;
  int first;
  int second;
  ExitStatus status;

  friend void PrintTo(const SecondSignal& signals, std::ostream* out) { *out << signals.name; }
};

class SignalInAHandler : public GameAtMainMenuWith<SecondSignal> {
 protected:
  SignalInAHandler() : GameAtMainMenuWith({.program = KOCKA_SIGNAL_IN_HANDLER}) {}

  void SetUp() override {
    const std::string plan =
        std::to_string(GetParam().first) + " " + std::to_string(GetParam().second);
    setenv("KOCKA_SIGNAL_IN_HANDLER", plan.c_str(), 1);
    GameAtMainMenuWith::SetUp();
    unsetenv("KOCKA_SIGNAL_IN_HANDLER");
  }
};

TEST_P(SignalInAHandler, TheFirstDecidesAndTheTerminalIsBack) {
  const SecondSignal& signals = GetParam();
  session().Signal(signals.first);
  EXPECT_EQ(EndAndCheckRestored(), signals.status);
  EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalInAHandler,
    ::testing::Values(SecondSignal{"TwoSighups", SIGHUP, SIGHUP, ExitStatus::Exited(129)},
                      SecondSignal{"SighupThenSigterm", SIGHUP, SIGTERM, ExitStatus::Exited(129)},
                      SecondSignal{"SigtermThenSighup", SIGTERM, SIGHUP, ExitStatus::Exited(143)},
                      SecondSignal{"SighupThenSigusr1", SIGHUP, SIGUSR1, ExitStatus::Exited(129)},
                      SecondSignal{"Sigusr1ThenSighup", SIGUSR1, SIGHUP,
                                   ExitStatus::Killed(SIGUSR1)}),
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

// Every other signal whose default action ends a process ends the game by
// that signal, as a shell expects, once the terminal is put back. Those
// that only make a call fail are ignored: the game plays on.
struct OtherSignal {
  std::string name;
  int signal;
  bool ends;  // else the game plays on

  friend void PrintTo(const OtherSignal& other, std::ostream* out) { *out << other.name; }
};

class OtherSignalSent : public GameAtMainMenuWith<OtherSignal> {};

TEST_P(OtherSignalSent, EndsByItAfterTheTerminalIsBackOrIsIgnored) {
  const OtherSignal& other = GetParam();
  if (kEmulatedGame && other.signal == SIGRTMIN) {
    GTEST_SKIP() << "the emulator hands a real-time signal on to the game as the one two below "
                    "it, and the first two end the emulator unheard by the game";
  }
  session().Signal(other.signal);
  if (other.ends) {
    EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Killed(other.signal));
    if (kEmulatedGame && DumpsCore(other.signal)) {
      // The emulator's own line about the core stands below the menu.
      for (const TextLine& line : kMainMenuScreen) {
        EXPECT_TRUE(ShowsLine(screen(), line));
      }
    } else {
      EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
    }
    return;
  }
  EXPECT_TRUE(Press("o", kControlsScreen)) << "the game did not play on";
  EXPECT_TRUE(Press("\x1b", kMainMenuScreen));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

std::vector<OtherSignal> OtherSignals() {
  std::vector<OtherSignal> signals{
      {"Sigusr1", SIGUSR1, true},     {"Sigusr2", SIGUSR2, true},  {"Sigalrm", SIGALRM, true},
      {"Sigvtalrm", SIGVTALRM, true}, {"Sigprof", SIGPROF, true},  {"Sigxcpu", SIGXCPU, true},
      {"Sigsys", SIGSYS, true},       {"Sigtrap", SIGTRAP, true},  {"Sigrtmin", SIGRTMIN, true},
      {"Sigrtmax", SIGRTMAX, true},   {"Sigpipe", SIGPIPE, false}, {"Sigxfsz", SIGXFSZ, false},
  };
#ifdef SIGIO
  signals.push_back({"Sigio", SIGIO, true});
#endif
#ifdef SIGPWR
  signals.push_back({"Sigpwr", SIGPWR, true});
#endif
#ifdef SIGSTKFLT
  signals.push_back({"Sigstkflt", SIGSTKFLT, true});
#endif
  return signals;
}

INSTANTIATE_TEST_SUITE_P(Signals, OtherSignalSent, ::testing::ValuesIn(OtherSignals()), CaseName{});

// Keys typed while the game ends: once its terminal is back in the modes
// it was found in, Ctrl-C and Ctrl-\ raise SIGINT and SIGQUIT again. The
// game is held there, its report waiting to go into a full pipe; the keys
// come, their signals wait, and the game then ends with its report's status.
class KeysWhileTheGameEnds : public GameAtMainMenu {
 protected:
  KeysWhileTheGameEnds() : GameAtMainMenu({.standardOutput = "report"}) {}

  // Standard output a FIFO in the game's directory, read here.
  void SetUp() override {
    fifo_ = directory().PathOf("report");
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0) << "cannot make " << fifo_;
    reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader_, 0) << "cannot read " << fifo_;
    GameAtMainMenu::SetUp();
  }

  ~KeysWhileTheGameEnds() override {
    if (reader_ >= 0) {
      close(reader_);
    }
  }

  // Fills the pipe, so that the game's report waits to go in.
  bool FillThePipe() const {
    const int writer = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) {
      return false;
    }
    const std::string filler(4096, '.');
    while (write(writer, filler.data(), filler.size()) > 0) {
    }
    const bool full = errno == EAGAIN;
    close(writer);
    return full;
  }

  // What came through the pipe after the filler, once the game has ended.
  std::string Report() const {
    std::string bytes;
    std::array<char, 4096> chunk{};
    ssize_t got = 0;
    while ((got = read(reader_, chunk.data(), chunk.size())) > 0) {
      bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    bytes.erase(0, bytes.find_first_not_of('.'));
    return bytes;
  }

  // Reads the pipe until the game has ended; what it wrote there stays.
  std::optional<ExitStatus> DrainUntilTheEnd(std::string& report) {
    std::array<char, 4096> chunk{};
    const bool ended = session().WaitUntil([&] {
      ssize_t got = 0;
      while ((got = read(reader_, chunk.data(), chunk.size())) > 0) {
        report.append(chunk.data(), static_cast<std::size_t>(got));
      }
      return !session().Running();
    });
    report += Report();
    report.erase(0, report.find_first_not_of('.'));
    if (!ended) {
      return std::nullopt;
    }
    return session().WaitForExit();
  }

 private:
  std::string fifo_;
  int reader_ = -1;
};

TEST_F(KeysWhileTheGameEnds, LeaveItTheStatusOfItsReport) {
  ASSERT_TRUE(FillThePipe());
  // A load with no files: runtime error 2, whose report goes to the pipe.
  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  session().Type("t");
  ASSERT_TRUE(session().WaitUntil([&] {
    return ModeDifferences(session().modesBefore(), session().Modes()).empty() &&
           session().WaitBlockedInWrite(Milliseconds(0));
  })) << "the game did not wait with its report, the terminal back";
  session().Type("\x03\x1c");  // Ctrl-C, Ctrl-\ on the terminal as it was found
  ASSERT_TRUE(session().WaitUntil([&] {
    return !session().Running() ||
           (session().SignalPending(SIGINT) && session().SignalPending(SIGQUIT));
  }));
  std::string report;
  EXPECT_EQ(DrainUntilTheEnd(report), ExitStatus::Exited(2));
  EXPECT_TRUE(
      std::regex_match(report, std::regex("Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}!\r\n")))
      << report;
  EXPECT_EQ(ModeDifferences(session().modesBefore(), session().Modes()), "");
}

}  // namespace
}  // namespace kocka::e2e

// Every way the program ends on a terminal: the status it ends with, what it
// leaves on the screen, and the terminal put back as it was found.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/game_build.hpp"
#include "e2e/game_fixture.hpp"
#include "support/lock_holder.hpp"
#include "support/signal_cases.hpp"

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

// Sends the signal, or types the keys where there is none.
void Interrupt(PtySession& session, const Interruption& how) {
  if (how.signal != 0) {
    session.Signal(how.signal);
  } else {
    session.Type(how.keys);
  }
}

class Interrupted : public GameAtMainMenuWith<Interruption> {};

TEST_P(Interrupted, EndsWithItsStatusAndRestoresTheTerminal) {
  const Interruption& how = GetParam();
  Interrupt(session(), how);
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

// Started by a launcher that holds SIGINT and SIGQUIT back: the game lets
// the signals it handles through, so that the break key still works.
class StartedWithTheBreakHeld : public GameAtMainMenuWith<Interruption> {
 protected:
  StartedWithTheBreakHeld() : GameAtMainMenuWith({.blockedSignals = {SIGINT, SIGQUIT}}) {}
};

TEST_P(StartedWithTheBreakHeld, EndsWithTheBreakAllTheSame) {
  const Interruption& how = GetParam();
  Interrupt(session(), how);
  EXPECT_EQ(EndAndCheckRestored(), how.status);
  EXPECT_TRUE(ShowsLine(screen(), {1, 20, "^C"}));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StartedWithTheBreakHeld,
    ::testing::Values(Interruption{"Sigint", SIGINT, "", ExitStatus::Exited(255), true},
                      Interruption{"CtrlBackslash", 0, "\x1c", ExitStatus::Exited(255), true}),
    CaseName{});

// Sends a signal to the program over and over, as fast as it can or a pause
// apart, from the moment it is made until the program has ended (a pidfd, so
// that no other process that takes its number gets one).
// The game gives up a lock that another process holds after 5 s.
constexpr Milliseconds kLockPatienceAndMore{40000};

class SignalStream {
 public:
  SignalStream(pid_t pid, int signal, std::chrono::microseconds pause)
      : pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {
    if (pidfd_ < 0) {
      throw std::runtime_error("no pidfd for the program");
    }
    sender_ = std::thread([this, signal, pause] {
      while (!stop_ && syscall(SYS_pidfd_send_signal, pidfd_, signal, nullptr, 0) == 0) {
        ++sent_;
        if (pause.count() > 0) {
          std::this_thread::sleep_for(pause);
        }
      }
    });
  }
  ~SignalStream() {
    stop_ = true;
    sender_.join();
    close(pidfd_);
  }
  SignalStream(const SignalStream&) = delete;
  SignalStream& operator=(const SignalStream&) = delete;

  long sent() const { return sent_; }

 private:
  int pidfd_;
  std::atomic<bool> stop_{false};
  std::atomic<long> sent_{0};
  std::thread sender_;
};

// Whether the program holds SIGQUIT back, as it does from the start of its
// last restore of the terminal to its end (and a save while it runs).
bool HoldsTheBreakKey(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("SigBlk:")) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGQUIT - 1) & 1) != 0;
    }
  }
  return false;
}

// Until the save waits for the lock: the game pauses between two tries.
bool WaitsForTheLock(PtySession& session) {
  const std::string path = "/proc/" + std::to_string(session.pid()) + "/syscall";
  return session.WaitUntil([&] {
    std::ifstream file(path);
    long call = -1;
    return file >> call && (call == SYS_nanosleep || call == SYS_clock_nanosleep);
  });
}

// A stream of SIGCONT or SIGWINCH while the game ends: once it has begun to
// end, no handler puts the terminal back into raw mode, and the last restore
// of the modes, which waits for the terminal to take the last frame, is made
// again when a signal cuts that wait short. The end comes by the break, or
// by the lock that another process holds for longer than the game waits
// (100), with the stream all through that wait; there the terminal's flow
// is stopped, so that the restore waits amid the stream, and started again
// once many signals have come.
struct StreamWhileEnding {
  std::string name;
  int signal;
  bool byTheLock;  // else Ctrl-\ at the main menu

  friend void PrintTo(const StreamWhileEnding& test, std::ostream* out) { *out << test.name; }
};

class SignalStreamWhileTheGameEnds : public GameAtMainMenuWith<StreamWhileEnding> {};

TEST_P(SignalStreamWhileTheGameEnds, LeavesTheTerminalRestored) {
  constexpr long kSignalsWhileItEnds = 500;
  const StreamWhileEnding& test = GetParam();
  if (kEmulatedGame) {
    // Seen under qemu-user: the game had not ended 10 s into a stream; and
    // the signals the game holds, in /proc, are qemu's own.
    GTEST_SKIP() << "the emulator takes each signal of a stream without a pause before the "
                    "game, which then gets no time to end, and /proc shows the emulator's "
                    "signal mask, not the game's";
  }
  if (kSanitizedGame) {
    // Seen under AddressSanitizer: the game had not ended 10 s into a stream.
    GTEST_SKIP() << "the sanitizers' own handling of each signal takes longer than the "
                    "stream leaves between two, so that the game gets no time to end";
  }
  std::optional<testing::LockHolder> other;
  std::optional<SignalStream> stream;
  if (test.byTheLock) {
    other.emplace(directory().path());
    ASSERT_TRUE(Press("s", kSaveMenuScreen));
    ASSERT_TRUE(Press("t", kSaveQuestionScreen));
    session().Type("a");
    ASSERT_TRUE(WaitsForTheLock(session()));
    stream.emplace(session().pid(), test.signal, std::chrono::microseconds(0));
    session().StopOutputFlow();
    ASSERT_TRUE(session().WaitUntil([&] { return HoldsTheBreakKey(session().pid()); },
                                    kLockPatienceAndMore))
        << "the game did not begin to end";
    const long before = stream->sent();
    session().WaitUntil([&] { return stream->sent() >= before + kSignalsWhileItEnds; });
    session().StartOutputFlow();
  } else {
    // The last frame cannot wait for a stopped flow here: it would hold the
    // game before its end. The stream runs from the break on.
    stream.emplace(session().pid(), test.signal, std::chrono::microseconds(0));
    session().Signal(SIGQUIT);
  }
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(test.byTheLock ? 100 : 255));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalStreamWhileTheGameEnds,
                         ::testing::Values(StreamWhileEnding{"SigcontAtTheBreak", SIGCONT, false},
                                           StreamWhileEnding{"SigwinchAtTheBreak", SIGWINCH, false},
                                           StreamWhileEnding{"SigcontAtTheLocksEnd", SIGCONT, true},
                                           StreamWhileEnding{"SigwinchAtTheLocksEnd", SIGWINCH,
                                                             true}),
                         CaseName{});

// A lone ESC is the ESC key once the rest of a sequence has not come for a
// short while; signals that keep waking the key wait, each sooner than that
// while, leave the wait's end where it stands.
TEST_F(EndAtMenu, EscUnderAStreamOfSignalsStillEndsTheGame) {
  const SignalStream stream(session().pid(), SIGWINCH, std::chrono::microseconds(2000));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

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

// A signal that ends the game, and the status it ends with.
struct EndingSignal {
  std::string name;
  int signal;
  ExitStatus status;
};

using EndWithoutReading = std::tuple<Stall, EndingSignal>;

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
  const auto& [stall, end] = GetParam();
  if (kEmulatedGame && DumpsCore(end.status.signal)) {
    GTEST_SKIP() << "the emulator's own line about the core it dumped waits for the terminal";
  }
  ASSERT_TRUE(session().WaitQuiet(Milliseconds(50)));
  ASSERT_TRUE(WriteWaits(session(), stall));
  session().Signal(end.signal);
  const std::optional<ExitStatus> status = session().WaitForExitUnread();
  EXPECT_EQ(status, end.status);
  EXPECT_EQ(ModeDifferences(session().modesBefore(), session().Modes()), "")
      << "the terminal's modes were not restored";
}

// "SighupUnread", "SighupFlowStopped".
std::string StallCaseName(const ::testing::TestParamInfo<EndWithoutReading>& info) {
  const Stall stall = std::get<Stall>(info.param);
  return std::get<EndingSignal>(info.param).name +
         (stall == Stall::UnreadOutput ? "Unread" : "FlowStopped");
}

// Each signal in each stall. The crash here, SIGABRT, is one the sanitizers
// leave to the game's action.
INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalThatStoppedReading,
    ::testing::Combine(
        ::testing::Values(Stall::UnreadOutput, Stall::StoppedFlow),
        ::testing::Values(EndingSignal{"Sighup", SIGHUP, ExitStatus::Exited(129)},
                          EndingSignal{"Sigterm", SIGTERM, ExitStatus::Exited(143)},
                          EndingSignal{"Sigabrt", SIGABRT, ExitStatus::Killed(SIGABRT)},
                          EndingSignal{"Sigusr1", SIGUSR1, ExitStatus::Killed(SIGUSR1)})),
    StallCaseName);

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
    if (kEmulatedGame) {
      GTEST_SKIP() << "the tracer runs this machine's own game (the native run tests it): "
                      "under an emulator, the system calls of a handler are the emulator's";
    }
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

// Every row of the table that ends the game by its signal or is ignored; of
// the real-time signals the first and the last.
std::vector<OtherSignal> OtherSignals() {
  std::vector<OtherSignal> signals;
  for (const testing::SignalCase& other :
       testing::SignalCases({SignalAction::End, SignalAction::Ignore})) {
    if (other.signal > SIGRTMIN && other.signal < SIGRTMAX) {
      continue;
    }
    std::string name = other.name;
    std::ranges::transform(name, name.begin(), [](unsigned char letter) {
      return static_cast<char>(std::tolower(letter));
    });
    signals.push_back({"Sig" + name, other.signal, other.action != SignalAction::Ignore});
  }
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

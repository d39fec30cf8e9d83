// A crash while the game runs: the terminal is put back first, then the
// signal reaches the action the Terminal replaced, as a sanitizer's or a
// debugger's would. Each case runs in a child process with a pseudo-terminal
// of its own as its controlling terminal.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/child_process.hpp"
#include "support/own_terminal.hpp"
#include "support/signal_cases.hpp"
#include "term/terminal.hpp"

namespace kocka {
namespace {

using testing::ChildEnd;
using testing::InLineMode;
using testing::RunOnOwnTerminal;
using testing::WithTerminal;

// What the replaced action saw, as the child's exit status.
constexpr int kReachedRestored = 42;      // the tty back in line mode, the details right
constexpr int kReachedRaw = 43;           // still in raw mode when it ran
constexpr int kReachedWrongDetails = 44;  // the fault's address lost
constexpr int kNotReached = 45;
// 46: testing::kNoTerminal, no terminal of its own or no Terminal on it
constexpr int kRawAgain = 47;  // the program went on in raw mode after the action returned
constexpr int kStillRaw = 48;  // the program went on without the tty restored
constexpr int kNotRawAgain = 49;
constexpr int kTakenOver = 50;    // a signal started ignored has a handler of the game
constexpr int kCannotBring = 51;  // the signal cannot come that way here

// Filled in by the child before it crashes; the handler can reach only this.
struct CrashWitness {
  int tty = -1;
  volatile void* faultAddress = nullptr;  // nullptr: no address to check
  volatile std::sig_atomic_t sawRestored = 0;
};
CrashWitness witness;

void ReplacedAction(int /*signal*/, siginfo_t* info, void* /*context*/) {
  if (!InLineMode(witness.tty)) {
    _exit(kReachedRaw);
  }
  if (witness.faultAddress != nullptr &&
      (info == nullptr || info->si_code <= 0 || info->si_addr != witness.faultAddress)) {
    _exit(kReachedWrongDetails);
  }
  _exit(kReachedRestored);
}

// How the signal comes.
enum class Cause {
  Sent,         // the process sends it to itself
  MemoryFault,  // a read of a page that may not be read: the processor raises it
  Trap,         // a breakpoint instruction, where the processor has one
};

struct Crash {
  std::string name;
  int signal;
  Cause cause;

  friend void PrintTo(const Crash& crash, std::ostream* out) { *out << crash.name; }
};

// The signal comes as the cause says; false when it cannot come so here.
bool Bring(const Crash& crash) {
  switch (crash.cause) {
    case Cause::Sent:
      // qemu-user, for one, hands each real-time signal on as the host's
      // two above it, and has none for the last two: raising one fails.
      return raise(crash.signal) == 0;
    case Cause::MemoryFault: {
      void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      witness.faultAddress = page;
      [[maybe_unused]] const char byte = *static_cast<volatile char*>(page);
      return true;
    }
    case Cause::Trap:
#if defined(__x86_64__) || defined(__i386__)
      asm volatile("int3");
      return true;
#elif defined(__aarch64__)
      asm volatile("brk #0");
      return true;
#elif defined(__arm__)
      asm volatile("bkpt #0");
      return true;
#else
      return false;
#endif
  }
  return false;
}

class CrashDuringTheGame : public ::testing::TestWithParam<Crash> {};

TEST_P(CrashDuringTheGame, RestoresTheTtyThenReachesTheReplacedAction) {
  const Crash& crash = GetParam();
  const ChildEnd end = RunOnOwnTerminal([&crash](int tty) {
    witness.tty = tty;
    struct sigaction replaced {};
    replaced.sa_sigaction = ReplacedAction;
    replaced.sa_flags = SA_SIGINFO;
    sigemptyset(&replaced.sa_mask);
    sigaction(crash.signal, &replaced, nullptr);
    return WithTerminal([&crash](Terminal&) { return Bring(crash) ? kNotReached : kCannotBring; });
  });
  ASSERT_EQ(end.failure, "");
  if (end.status == kCannotBring) {
    GTEST_SKIP() << "the signal cannot come that way on this system";
  }
  EXPECT_EQ(end.status, kReachedRestored);
}

// Every signal of the table whose default action ends the process, sent.
std::vector<Crash> SentSignals(SignalAction action) {
  std::vector<Crash> crashes;
  for (const testing::SignalCase& sent : testing::SignalCases({action})) {
    crashes.push_back({sent.name, sent.signal, Cause::Sent});
  }
  return crashes;
}

// The crashes: each sent, and the causes that only the processor gives.
std::vector<Crash> Crashes() {
  std::vector<Crash> crashes = SentSignals(SignalAction::Crash);
  crashes.push_back({"SegvFault", SIGSEGV, Cause::MemoryFault});
  crashes.push_back({"TrapFault", SIGTRAP, Cause::Trap});
  return crashes;
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashDuringTheGame, ::testing::ValuesIn(Crashes()),
                         testing::CaseName{});
// The others, which end it by the signal.
INSTANTIATE_TEST_SUITE_P(EndingSignals, CrashDuringTheGame,
                         ::testing::ValuesIn(SentSignals(SignalAction::End)), testing::CaseName{});

// An action put back that lets the program go on brings the game back in
// raw mode, as it was.
void ReturningAction(int /*signal*/) {
  witness.sawRestored = InLineMode(witness.tty) ? 1 : 0;
}

// A signal the game was started with ignored would not have ended it: the
// game leaves it ignored and plays on, its terminal as it was.
struct GoingOn {
  std::string name;
  int signal;
  void (*startAction)(int);  // the action before the game starts
  int status;

  friend void PrintTo(const GoingOn& going, std::ostream* out) { *out << going.name; }
};

class SignalThatLetsTheGameGoOn : public ::testing::TestWithParam<GoingOn> {};

TEST_P(SignalThatLetsTheGameGoOn, LeavesTheGameInRawMode) {
  const GoingOn& going = GetParam();
  const ChildEnd end = RunOnOwnTerminal([&going](int tty) {
    witness.tty = tty;
    std::signal(going.signal, going.startAction);
    return WithTerminal([&going](Terminal&) {
      struct sigaction now {};
      sigaction(going.signal, nullptr, &now);
      if (going.startAction == SIG_IGN && now.sa_handler != SIG_IGN) {
        return kTakenOver;
      }
      raise(going.signal);
      if (InLineMode(witness.tty)) {
        return kNotRawAgain;
      }
      if (going.startAction == SIG_IGN) {
        return kStillRaw;
      }
      return witness.sawRestored != 0 ? kRawAgain : kReachedRaw;
    });
  });
  ASSERT_EQ(end.failure, "");
  EXPECT_EQ(end.status, going.status);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalThatLetsTheGameGoOn,
    ::testing::Values(GoingOn{"IgnoredUsr1", SIGUSR1, SIG_IGN, kStillRaw},
                      GoingOn{"IgnoredAlrm", SIGALRM, SIG_IGN, kStillRaw},
                      GoingOn{"Usr1HandledAndReturning", SIGUSR1, ReturningAction, kRawAgain},
                      GoingOn{"AbortHandledAndReturning", SIGABRT, ReturningAction, kRawAgain}),
    testing::CaseName{});

// A crash signal the game was started with ignored: one sent is ignored
// once the terminal is put back, and the game goes on in raw mode with its
// handler in place again, for the next one sent and for a fault the
// processor raises later, which then ends the game with the terminal put
// back. The game runs in a child of the terminal's owner, which looks at the
// terminal once the game has ended.
TEST(CrashSignalStartedIgnored, EverySentOneFindsTheHandlerAndAFaultEndsTheGameRestored) {
  const ChildEnd end = RunOnOwnTerminal([](int tty) {
    witness.tty = tty;
    std::signal(SIGSEGV, SIG_IGN);
    const pid_t game = fork();
    if (game == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      _exit(WithTerminal([](Terminal&) {
        for (int sent = 0; sent < 2; ++sent) {
          raise(SIGSEGV);
          if (InLineMode(witness.tty)) {
            return kNotRawAgain;
          }
        }
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        [[maybe_unused]] const char byte = *static_cast<volatile char*>(page);
        return kNotReached;
      }));
    }
    int status = 0;
    if (game < 0 || waitpid(game, &status, 0) != game) {
      return kNotReached;
    }
    if (WIFEXITED(status)) {
      return WEXITSTATUS(status);
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGSEGV) {
      return kNotReached;
    }
    return InLineMode(witness.tty) ? kReachedRestored : kStillRaw;
  });
  ASSERT_EQ(end.failure, "");
  EXPECT_EQ(end.status, kReachedRestored);
}

}  // namespace
}  // namespace kocka

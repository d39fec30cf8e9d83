// A crash while the game runs: the terminal is put back first, then the
// signal reaches the action the Terminal replaced, as a sanitizer's or a
// debugger's would. Each case runs in a child process with a pseudo-terminal
// of its own as its controlling terminal.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/case_name.hpp"
#include "support/child_process.hpp"
#include "support/own_terminal.hpp"
#include "term/terminal.hpp"

namespace kocka {
namespace {

using testing::ChildEnd;
using testing::RunInChild;
using testing::TakeNewTerminal;

constexpr unsigned kTimeLimit = 20;

// What the replaced action saw, as the child's exit status.
constexpr int kReachedRestored = 42;      // the tty back in line mode, the details right
constexpr int kReachedRaw = 43;           // still in raw mode when it ran
constexpr int kReachedWrongDetails = 44;  // the fault's address lost
constexpr int kNotReached = 45;
constexpr int kNoTty = 46;

// Filled in by the child before it crashes; the handler can reach only this.
struct CrashWitness {
  int tty = -1;
  volatile void* faultAddress = nullptr;  // nullptr: a signal sent, not a fault
};
CrashWitness witness;

void ReplacedAction(int /*signal*/, siginfo_t* info, void* /*context*/) {
  termios modes{};
  if (tcgetattr(witness.tty, &modes) != 0 || (modes.c_lflag & ICANON) == 0) {
    _exit(kReachedRaw);
  }
  if (witness.faultAddress != nullptr &&
      (info == nullptr || info->si_code <= 0 || info->si_addr != witness.faultAddress)) {
    _exit(kReachedWrongDetails);
  }
  _exit(kReachedRestored);
}

struct Crash {
  std::string name;
  int signal;
  bool fault;  // the processor raises it; else the process sends it to itself

  friend void PrintTo(const Crash& crash, std::ostream* out) { *out << crash.name; }
};

class CrashDuringTheGame : public ::testing::TestWithParam<Crash> {};

TEST_P(CrashDuringTheGame, RestoresTheTtyThenReachesTheReplacedAction) {
  const Crash& crash = GetParam();
  const ChildEnd end = RunInChild(
      [&crash] {
        witness.tty = TakeNewTerminal();
        if (witness.tty < 0) {
          return kNoTty;
        }
        struct sigaction replaced {};
        replaced.sa_sigaction = ReplacedAction;
        replaced.sa_flags = SA_SIGINFO;
        sigemptyset(&replaced.sa_mask);
        sigaction(crash.signal, &replaced, nullptr);
        std::string error;
        const std::unique_ptr<Terminal> terminal = Terminal::Open(error);
        if (!terminal) {
          return kNoTty;
        }
        if (crash.fault) {
          void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
          witness.faultAddress = page;
          [[maybe_unused]] const char byte = *static_cast<volatile char*>(page);
        } else {
          raise(crash.signal);
        }
        return kNotReached;
      },
      kTimeLimit);
  ASSERT_EQ(end.failure, "");
  EXPECT_EQ(end.status, kReachedRestored);
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashDuringTheGame,
                         ::testing::Values(Crash{"SegvFault", SIGSEGV, true},
                                           Crash{"SegvSent", SIGSEGV, false},
                                           Crash{"Abort", SIGABRT, false},
                                           Crash{"Bus", SIGBUS, false}, Crash{"Fpe", SIGFPE, false},
                                           Crash{"Ill", SIGILL, false}),
                         testing::CaseName{});

}  // namespace
}  // namespace kocka

#pragma once
// Every signal the program handles: what the Terminal does when it comes, and
// whether a save holds it back until the position files are whole again. The
// Terminal installs its handlers from this table and the save's hold takes its
// set from it, so a signal added here is handled and held alike. Every signal
// whose default action ends the process has a row, so that none of them
// leaves the player's terminal raw; but SIGKILL, which no process can catch.

#include <signal.h>

#include <array>
#include <cstddef>
#include <span>

namespace kocka {

enum class SignalAction {
  Break,         // Ctrl-Break: "^C" at the next key wait, status 255
  WindowChange,  // the next key wait repaints for the new window
  Continue,      // raw mode again and a full repaint
  Stop,          // the terminal restored, then stopped until SIGCONT
  Terminate,     // the terminal restored, status 128 + the signal
  Crash,         // the terminal restored, then the action it replaced; a fault the
                 // processor raised happens again there, a signal sent is sent again
  End,           // the terminal restored, then the action it replaced, which ends the
                 // program by the signal; left alone when the game starts with it ignored
  Ignore,        // ignored to the end, so that the call that raised it fails instead
};

struct SignalRow {
  int signal;
  SignalAction action;
  bool heldBySave;  // waits until a save is over
};

// SIGTRAP and SIGSYS may come as faults (a breakpoint, a system call the
// kernel refuses), which do not happen again when a handler returns: they
// are sent again, as kEnd does, and end the program with a core as always.
// clang-format off
inline constexpr auto kSignalTable = std::to_array<SignalRow>({
    // signal    action                       held by a save
    {SIGINT,    SignalAction::Break,        true},
    {SIGQUIT,   SignalAction::Break,        true},
    {SIGTERM,   SignalAction::Terminate,    true},
    {SIGHUP,    SignalAction::Terminate,    true},
    {SIGWINCH,  SignalAction::WindowChange, false},
    {SIGCONT,   SignalAction::Continue,     false},
    {SIGTSTP,   SignalAction::Stop,         false},
    {SIGSEGV,   SignalAction::Crash,        false},
    {SIGABRT,   SignalAction::Crash,        false},
    {SIGBUS,    SignalAction::Crash,        false},
    {SIGFPE,    SignalAction::Crash,        false},
    {SIGILL,    SignalAction::Crash,        false},
    {SIGTRAP,   SignalAction::End,          false},
    {SIGSYS,    SignalAction::End,          false},
    {SIGXCPU,   SignalAction::End,          false},
    {SIGUSR1,   SignalAction::End,          false},
    {SIGUSR2,   SignalAction::End,          false},
    {SIGALRM,   SignalAction::End,          false},
    {SIGVTALRM, SignalAction::End,          false},
    {SIGPROF,   SignalAction::End,          false},
#ifdef SIGIO
    {SIGIO,     SignalAction::End,          false},
#endif
#ifdef SIGPWR
    {SIGPWR,    SignalAction::End,          false},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, SignalAction::End,          false},
#endif
#ifdef SIGEMT
    {SIGEMT,    SignalAction::End,          false},
#endif
    {SIGPIPE,   SignalAction::Ignore,       false},
    {SIGXFSZ,   SignalAction::Ignore,       false},
});
// clang-format on

// The first signal that has two rows, 0 where none has: a second row (SIGPOLL
// is SIGIO on Linux) would record the game's own handler as the action the
// first one replaced.
constexpr int SignalOfTwoRows(std::span<const SignalRow> table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      if (table[i].signal == table[j].signal) {
        return table[i].signal;
      }
    }
  }
  return 0;
}

// Instantiated with the signal of two rows, so that the error names it.
template <int Signal>
struct SignalOfOneRow {
  static_assert(Signal == 0, "a signal has two rows in kSignalTable: see SignalOfOneRow<signal>");
  static constexpr bool kValue = Signal == 0;
};
static_assert(SignalOfOneRow<SignalOfTwoRows(kSignalTable)>::kValue);

// The real-time signals, SIGRTMIN to SIGRTMAX, which the C library numbers
// at run time: each ends the process by default, so each is handled so, and
// none is held.
inline constexpr SignalAction kRealTimeSignalAction = SignalAction::End;

// The signals a save holds back, as a set for sigprocmask.
inline sigset_t SignalsHeldBySave() {
  sigset_t held;
  sigemptyset(&held);
  for (const SignalRow& row : kSignalTable) {
    if (row.heldBySave) {
      sigaddset(&held, row.signal);
    }
  }
  return held;
}

}  // namespace kocka

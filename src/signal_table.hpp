#pragma once
// Every signal the program handles: what the Terminal does when it comes, and
// whether a save holds it back until the position files are whole again. The
// Terminal installs its handlers from this table and the save's hold takes its
// set from it, so a signal added here is handled and held alike. Every signal
// whose default action ends the process has a row, so that none of them
// leaves the player's terminal raw.

#include <signal.h>

#include <array>

namespace kocka {

enum class SignalAction {
  kBreak,         // Ctrl-Break: "^C" at the next key wait, status 255
  kWindowChange,  // the next key wait repaints for the new window
  kContinue,      // raw mode again and a full repaint
  kStop,          // the terminal restored, then stopped until SIGCONT
  kTerminate,     // the terminal restored, status 128 + the signal
  kCrash,         // the terminal restored, then the action it replaced; a fault the
                  // processor raised happens again there, a signal sent is sent again
  kEnd,           // the terminal restored, then the action it replaced, which ends the
                  // program by the signal; left alone when the game starts with it ignored
  kIgnore,        // ignored to the end, so that the call that raised it fails instead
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
    {SIGINT,    SignalAction::kBreak,        true},
    {SIGQUIT,   SignalAction::kBreak,        true},
    {SIGTERM,   SignalAction::kTerminate,    true},
    {SIGHUP,    SignalAction::kTerminate,    true},
    {SIGWINCH,  SignalAction::kWindowChange, false},
    {SIGCONT,   SignalAction::kContinue,     false},
    {SIGTSTP,   SignalAction::kStop,         false},
    {SIGSEGV,   SignalAction::kCrash,        false},
    {SIGABRT,   SignalAction::kCrash,        false},
    {SIGBUS,    SignalAction::kCrash,        false},
    {SIGFPE,    SignalAction::kCrash,        false},
    {SIGILL,    SignalAction::kCrash,        false},
    {SIGTRAP,   SignalAction::kEnd,          false},
    {SIGSYS,    SignalAction::kEnd,          false},
    {SIGXCPU,   SignalAction::kEnd,          false},
    {SIGUSR1,   SignalAction::kEnd,          false},
    {SIGUSR2,   SignalAction::kEnd,          false},
    {SIGALRM,   SignalAction::kEnd,          false},
    {SIGVTALRM, SignalAction::kEnd,          false},
    {SIGPROF,   SignalAction::kEnd,          false},
#ifdef SIGIO
    {SIGIO,     SignalAction::kEnd,          false},
#endif
#ifdef SIGPWR
    {SIGPWR,    SignalAction::kEnd,          false},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, SignalAction::kEnd,          false},
#endif
#ifdef SIGEMT
    {SIGEMT,    SignalAction::kEnd,          false},
#endif
    {SIGPIPE,   SignalAction::kIgnore,       false},
    {SIGXFSZ,   SignalAction::kIgnore,       false},
});
// clang-format on

// The real-time signals, SIGRTMIN to SIGRTMAX, which the C library numbers
// at run time: each ends the process by default, so each is handled so, and
// none is held.
inline constexpr SignalAction kRealTimeSignalAction = SignalAction::kEnd;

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

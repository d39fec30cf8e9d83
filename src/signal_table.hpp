#pragma once
// Every signal the program handles: what the Terminal does when it comes, and
// whether a save holds it back until the position files are whole again. The
// Terminal installs its handlers from this table and the save's hold takes its
// set from it, so a signal added here is handled and held alike.

#include <signal.h>

#include <array>

namespace kocka {

enum class SignalAction {
  kBreak,         // Ctrl-Break: "^C" at the next key wait, status 255
  kWindowChange,  // the next key wait repaints for the new window
  kContinue,      // raw mode again and a full repaint
  kStop,          // the terminal restored, then stopped until SIGCONT
  kTerminate,     // the terminal restored, status 128 + the signal
  kCrash,         // the terminal restored, then the action it replaced
};

struct SignalRow {
  int signal;
  SignalAction action;
  bool heldBySave;  // waits until a save is over
};

// clang-format off
inline constexpr auto kSignalTable = std::to_array<SignalRow>({
    // signal    action                       held by a save
    {SIGINT,   SignalAction::kBreak,        true},
    {SIGQUIT,  SignalAction::kBreak,        true},
    {SIGTERM,  SignalAction::kTerminate,    true},
    {SIGHUP,   SignalAction::kTerminate,    true},
    {SIGWINCH, SignalAction::kWindowChange, false},
    {SIGCONT,  SignalAction::kContinue,     false},
    {SIGTSTP,  SignalAction::kStop,         false},
    {SIGSEGV,  SignalAction::kCrash,        false},
    {SIGABRT,  SignalAction::kCrash,        false},
    {SIGBUS,   SignalAction::kCrash,        false},
    {SIGFPE,   SignalAction::kCrash,        false},
    {SIGILL,   SignalAction::kCrash,        false},
});
// clang-format on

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

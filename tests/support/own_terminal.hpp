#pragma once
// A pseudo-terminal of its own as the controlling terminal of a child
// process, in line mode as a shell leaves it, so that the child can open
// the Terminal as the game does.

#include <functional>

#include "support/child_process.hpp"
#include "term/terminal.hpp"

namespace kocka::testing {

// The child's exit status when it has no terminal of its own, or the
// Terminal does not open on it.
inline constexpr int kNoTerminal = 46;

// Makes this process a session of its own whose controlling terminal is a
// new pseudo-terminal, and gives its descriptor, or -1 when that fails. For
// a child process only, which is no process group leader; the other end
// stays open, so that the terminal stays up while the child lives.
int TakeNewTerminal();

// Whether the terminal is in line mode, as the player's shell finds it.
bool InLineMode(int tty);

// Runs body in a child process, as RunInChild does, on a terminal of its
// own (TakeNewTerminal): body gets its descriptor, and its result is the
// child's exit status; kNoTerminal when there is no terminal.
ChildEnd RunOnOwnTerminal(const std::function<int(int tty)>& body);

// Opens the Terminal as the game does and runs body with it open; body's
// result, or kNoTerminal when it does not open.
int WithTerminal(const std::function<int(Terminal& terminal)>& body);

}  // namespace kocka::testing

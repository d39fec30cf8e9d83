#pragma once
// A pseudo-terminal of its own as the controlling terminal of a child
// process, in line mode as a shell leaves it, so that the child can open
// the Terminal as the game does.

namespace kocka::testing {

// Makes this process a session of its own whose controlling terminal is a
// new pseudo-terminal, and gives its descriptor, or -1 when that fails. For
// a child process only, which is no process group leader; the other end
// stays open, so that the terminal stays up while the child lives.
int TakeNewTerminal();

// Whether the terminal is in line mode, as the player's shell finds it.
bool InLineMode(int tty);

}  // namespace kocka::testing

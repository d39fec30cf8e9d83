/*
 * Gives a child process a controlling terminal of its own and runs test code on it, with the bare
 * descriptor or with the Terminal opened.
 */
#include "support/own_terminal.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace kocka::testing {

int TakeNewTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || setsid() < 0) {
    return -1;
  }
  const char* name = ptsname(master);
  // After setsid the session has no controlling terminal, so on Linux this open, without O_NOCTTY,
  // takes the new one. Opening it before setsid would not do that.
  return name == nullptr ? -1 : open(name, O_RDWR);  // the controlling terminal now
}

bool InLineMode(int tty) {
  termios modes{};
  return tcgetattr(tty, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
}

ChildEnd RunOnOwnTerminal(const std::function<int(int tty)>& body) {
  return RunInChild(
      [&body] {
        const int tty = TakeNewTerminal();
        return tty < 0 ? kNoTerminal : body(tty);
      },
      kChildTimeLimit);
}

int WithTerminal(const std::function<int(Terminal& terminal)>& body) {
  std::string error;
  const std::unique_ptr<Terminal> terminal = Terminal::Open(error);
  return terminal ? body(*terminal) : kNoTerminal;
}

}  // namespace kocka::testing

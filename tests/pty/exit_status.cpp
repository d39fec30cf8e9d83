/*
 * Decodes a raw wait status into an exit code or a killing signal, and prints whichever it holds.
 */
#include "pty/exit_status.hpp"

#include <sys/wait.h>

#include <cstring>

namespace kocka::pty {

ExitStatus ExitStatus::FromWait(int wait_status) {
  if (WIFEXITED(wait_status)) {
    return Exited(WEXITSTATUS(wait_status));
  }
  if (WIFSIGNALED(wait_status)) {
    return Killed(WTERMSIG(wait_status));
  }
  // Neither, as for a stopped child: code -1 with signal 0, which prints as "exit status -1".
  return {};
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.signal != 0) {
    return out << "killed by signal " << status.signal << " (" << strsignal(status.signal) << ")";
  }
  return out << "exit status " << status.code;
}

}  // namespace kocka::pty

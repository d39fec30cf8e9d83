#pragma once
// How a child process ended: its exit status, or the signal that killed it.

#include <ostream>

namespace kocka::pty {

struct ExitStatus {
  int code = -1;   // the exit status when it ended by itself
  int signal = 0;  // the signal that killed it; 0 when it exited

  static ExitStatus Exited(int code) { return {code, 0}; }
  static ExitStatus Killed(int signal) { return {-1, signal}; }
  // From the status that waitpid reports.
  static ExitStatus FromWait(int wait_status);

  bool operator==(const ExitStatus&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

}  // namespace kocka::pty

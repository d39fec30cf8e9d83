#pragma once
// Another process that holds the lock on a directory, as another game or
// `flock -x . sleep 600` would: the lock stands from the moment the holder
// is made until it is let go or destroyed, whatever this process does.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

#include "support/flushed_fork.hpp"

namespace kocka::testing {

class LockHolder {
 public:
  enum class Kind : std::uint8_t { Shared, Exclusive };

  // Locks the directory from a child process and returns once it holds the
  // lock; the child gives it back after hold_for, or when let go.
  explicit LockHolder(const std::string& directory, Kind kind = Kind::Exclusive,
                      std::chrono::milliseconds hold_for = std::chrono::minutes(2)) {
    std::array<int, 2> ready{};
    if (pipe(ready.data()) != 0) {
      throw std::runtime_error("no pipe for the lock holder");
    }
    child_ = FlushedFork();
    if (child_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      close(ready[0]);
      const int handle = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const int held = flock(handle, kind == Kind::Exclusive ? LOCK_EX : LOCK_SH);
      const char byte = held == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t told = write(ready[1], &byte, 1);
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(hold_for);
      timespec pause{
          static_cast<time_t>(seconds.count()),
          static_cast<long>(
              std::chrono::duration_cast<std::chrono::nanoseconds>(hold_for - seconds).count())};
      while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
      }
      _exit(0);
    }
    close(ready[1]);
    char byte = 'n';
    const ssize_t got = child_ > 0 ? read(ready[0], &byte, 1) : -1;
    close(ready[0]);
    if (got != 1 || byte != 'y') {
      LetGo();
      throw std::runtime_error("the lock holder did not get the lock");
    }
  }
  ~LockHolder() { LetGo(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Ends the child, and with it the lock.
  void LetGo() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      int status = 0;
      while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      child_ = -1;
    }
  }

 private:
  pid_t child_ = -1;
};

}  // namespace kocka::testing

/*
 * Forks a child that executes the program, gathers its two output streams in one poll loop until
 * both end or the time runs out, then reaps it and turns the wait status into the result. Draining
 * both pipes together keeps a child that fills one from blocking while the parent waits on the
 * other.
 */
#include "pty/detached_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "pty/unique_fd.hpp"
#include "support/flushed_fork.hpp"

namespace kocka::pty {

namespace {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe MakePipe() {
  std::array<int, 2> ends{};
  // Close-on-exec keeps these ends out of the executed program; the copies dup2 puts on
  // descriptors 1 and 2 lack the flag and stay open.
  if (pipe2(ends.data(), O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// Between fork and exec: async-signal-safe calls only.
[[noreturn]] void RunChild(const char* program, int output, int error) {
  setsid();
  const int null_input = open("/dev/null", O_RDONLY);
  if (null_input < 0 || dup2(null_input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
      dup2(error, STDERR_FILENO) < 0) {
    // _exit skips the exit handlers and stdio buffers copied from the parent. 126 means the
    // descriptors could not be set up, 127 that execv failed.
    _exit(126);
  }
  char* const argv[] = {const_cast<char*>(program), nullptr};
  execv(program, argv);
  _exit(127);
}

}  // namespace

DetachedResult RunDetached(const std::string& program, Milliseconds timeout) {
  Pipe output = MakePipe();
  Pipe error = MakePipe();
  const pid_t pid = testing::FlushedFork();
  if (pid < 0) {
    throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    RunChild(program.c_str(), output.write.get(), error.write.get());
  }
  // A read gives end of file only once no write end is open, so the parent's copies must go before
  // the loop.
  output.write.Reset();
  error.write.Reset();

  DetachedResult result;
  const Clock::time_point deadline = Clock::now() + timeout;
  bool killed = false;
  while (output.read || error.read) {
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    std::array<pollfd, 2> waits{{{output.read.get(), POLLIN, 0}, {error.read.get(), POLLIN, 0}}};
    if (poll(waits.data(), waits.size(), static_cast<int>(left.count())) <= 0) {
      // A timeout and an interrupted poll both go back to the deadline check above.
      continue;
    }
    const auto take = [](const pollfd& wait, UniqueFd& fd, std::string& into) {
      // A hang-up without data sets revents too; the read then returns 0 and closes this end,
      // which lets the loop finish.
      if (wait.revents == 0) {
        return;
      }
      std::array<char, 4096> bytes{};
      const ssize_t got = read(fd.get(), bytes.data(), bytes.size());
      if (got > 0) {
        into.append(bytes.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        fd.Reset();
      }
    };
    take(waits[0], output.read, result.standardOutput);
    take(waits[1], error.read, result.standardError);
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  result.status = killed ? ExitStatus::Killed(SIGKILL) : ExitStatus::FromWait(wait_status);
  return result;
}

}  // namespace kocka::pty

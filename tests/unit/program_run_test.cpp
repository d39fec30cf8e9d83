// How the program ends on its terminal: the status it ends with, what goes
// to standard output and standard error, and the terminal put back. Each
// case runs in a child process with a pseudo-terminal of its own as its
// controlling terminal, standard output and standard error into files.

#include "term/program_run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

#include "program_exit.hpp"
#include "support/case_name.hpp"
#include "support/child_process.hpp"
#include "support/flushed_fork.hpp"
#include "support/own_terminal.hpp"
#include "support/scratch_directory.hpp"
#include "term/terminal.hpp"

namespace kocka {
namespace {

using testing::ChildEnd;
using testing::InLineMode;
using testing::RunOnOwnTerminal;
using testing::ScratchDirectory;
using testing::WithTerminal;

// The child's own failures, as its exit status.
// 46: testing::kNoTerminal, no terminal of its own or no Terminal on it
constexpr int kNoFiles = 47;
constexpr int kStillRaw = 48;
constexpr int kNoPipe = 49;
constexpr int kNoChild = 50;

struct Ending {
  std::string name;
  std::function<int(Console&)> program;
  int status;
  std::string standardOutput;
  std::string standardError;

  friend void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }
};

bool RedirectTo(int stream, const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd >= 0 && dup2(fd, stream) == stream && close(fd) == 0;
}

// A case run in a child on a terminal of its own, its standard output and
// standard error into files, read once it has ended.
template <typename Case>
class ChildWithItsOutputs : public ::testing::TestWithParam<Case> {
 protected:
  ChildEnd Run(const std::function<int(int tty)>& body) const {
    const std::string out = directory_.PathOf("stdout");
    const std::string err = directory_.PathOf("stderr");
    return RunOnOwnTerminal([&](int tty) {
      if (!RedirectTo(STDOUT_FILENO, out) || !RedirectTo(STDERR_FILENO, err)) {
        return kNoFiles;
      }
      return body(tty);
    });
  }
  std::string Output() const { return directory_.Bytes("stdout"); }
  std::string Errors() const { return directory_.Bytes("stderr"); }

 private:
  ScratchDirectory directory_;
};

using ProgramOnTerminal = ChildWithItsOutputs<Ending>;

TEST_P(ProgramOnTerminal, EndsWithItsStatusAndItsWordsAfterTheTerminalIsBack) {
  const Ending& ending = GetParam();
  const ChildEnd end = Run([&](int tty) {
    return WithTerminal([&](Terminal& terminal) {
      const int status = RunOnTerminal(terminal, ending.program);
      std::fflush(stdout);
      std::fflush(stderr);
      return InLineMode(tty) ? status : kStillRaw;
    });
  });
  ASSERT_EQ(end.failure, "");
  EXPECT_EQ(end.status, ending.status);
  EXPECT_EQ(Output(), ending.standardOutput);
  EXPECT_EQ(Errors(), ending.standardError);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ProgramOnTerminal,
    ::testing::Values(
        Ending{"Returns", [](Console&) { return 0; }, 0, "", ""},
        Ending{"ProgramExit",
               [](Console&) -> int {
                 throw ProgramExit{101, "Runtime error 101 at 0000:0000!\r\n"};
               },
               101, "Runtime error 101 at 0000:0000!\r\n", ""},
        Ending{"BreakWithoutReport",
               [](Console&) -> int {
                 throw ProgramExit{255, {}};
               },
               255, "", ""},
        // No failure may pass for success: whatever escapes ends with 1 and says what it was.
        Ending{"OutOfMemory", [](Console&) -> int { throw std::bad_alloc(); }, 1, "",
               "kocka: out of memory\n"},
        Ending{"OtherException",
               [](Console&) -> int { throw std::runtime_error("the cube fell apart"); }, 1, "",
               "kocka: the cube fell apart\n"}),
    testing::CaseName{});

// A report written to a standard output whose reader is gone fails, and the
// status is still the report's: no SIGPIPE ends the program.
TEST(ProgramOnTerminalWithAClosedPipe, EndsWithTheReportsStatus) {
  const ChildEnd end = RunOnOwnTerminal([](int) {
    std::array<int, 2> pipe_ends{};
    if (pipe(pipe_ends.data()) != 0 || close(pipe_ends[0]) != 0 ||
        dup2(pipe_ends[1], STDOUT_FILENO) != STDOUT_FILENO) {
      return kNoPipe;
    }
    return WithTerminal([](Terminal& terminal) {
      return RunOnTerminal(terminal, [](Console&) -> int {
        throw ProgramExit{106, "Runtime error 106 at 2001:0003!\r\n"};
      });
    });
  });
  ASSERT_EQ(end.failure, "");
  EXPECT_EQ(end.status, 106);
}

// Once the terminal is back for the last time, its own modes turn Ctrl-C and
// Ctrl-\ into SIGINT and SIGQUIT again; one that comes before the program
// has ended leaves the status the program chose.
TEST(ProgramOnTerminalEnded, KeepsItsStatusThroughTheBreakKeysSignals) {
  for (const int signal_number : {SIGINT, SIGQUIT}) {
    const ChildEnd end = RunOnOwnTerminal([signal_number](int) {
      return WithTerminal([signal_number](Terminal& terminal) {
        const int status = RunOnTerminal(terminal, [](Console&) { return 7; });
        raise(signal_number);
        return status;
      });
    });
    EXPECT_EQ(end.failure, "") << strsignal(signal_number);
    EXPECT_EQ(end.status, 7) << strsignal(signal_number);
  }
}

// A failure nothing catches, not even the program's run (std::terminate:
// an exception that memory was lacking for, or one through a noexcept
// function), ends the program with the terminal back, one line on standard
// error and status 1.
struct UncaughtFailure {
  std::string name;
  void (*fail)();
  std::string standardError;

  friend void PrintTo(const UncaughtFailure& failure, std::ostream* out) { *out << failure.name; }
};

void ThrowThrough(const std::function<void()>& thrower) noexcept {
  thrower();
}

using FailureNothingCatches = ChildWithItsOutputs<UncaughtFailure>;

TEST_P(FailureNothingCatches, EndsWithOneLineAndStatusOneAfterTheTerminalIsBack) {
  const UncaughtFailure& failure = GetParam();
  const ChildEnd end = Run([&](int tty) {
    // The program, in a process of its own: this one reads the modes it left.
    const pid_t program = testing::FlushedFork();
    if (program == 0) {
      EndUncaughtFailuresCleanly();
      _exit(WithTerminal([&](Terminal&) {
        failure.fail();
        return testing::kNoTerminal;
      }));
    }
    int wait_status = 0;
    while (waitpid(program, &wait_status, 0) < 0) {
      if (errno != EINTR) {
        return kNoChild;
      }
    }
    if (!InLineMode(tty)) {
      return kStillRaw;
    }
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  });
  ASSERT_EQ(end.failure, "");
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(Errors(), failure.standardError);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureNothingCatches,
    ::testing::Values(
        UncaughtFailure{"NoException", [] { std::terminate(); }, "kocka: out of memory\n"},
        UncaughtFailure{"OutOfMemory", [] { ThrowThrough([] { throw std::bad_alloc(); }); },
                        "kocka: out of memory\n"},
        UncaughtFailure{
            "OtherException",
            [] { ThrowThrough([] { throw std::runtime_error("the cube fell apart"); }); },
            "kocka: the cube fell apart\n"}),
    testing::CaseName{});

}  // namespace
}  // namespace kocka

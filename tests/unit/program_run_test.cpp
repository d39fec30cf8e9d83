// How the program ends on its terminal: the status it ends with, what goes
// to standard output and standard error, and the terminal put back. Each
// case runs in a child process with a pseudo-terminal of its own as its
// controlling terminal, standard output and standard error into files.

#include "term/program_run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

#include "program_exit.hpp"
#include "support/case_name.hpp"
#include "support/child_process.hpp"
#include "support/own_terminal.hpp"
#include "support/scratch_directory.hpp"
#include "term/terminal.hpp"

namespace kocka {
namespace {

using testing::ChildEnd;
using testing::RunInChild;
using testing::ScratchDirectory;
using testing::TakeNewTerminal;

constexpr unsigned kTimeLimit = 20;
// The child's own failures, as its exit status.
constexpr int kNoTty = 46;
constexpr int kNoFiles = 47;
constexpr int kStillRaw = 48;

struct Ending {
  std::string name;
  std::function<int(Console&)> program;
  int status;
  std::string standardOutput;
  std::string standardError;

  friend void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }
};

class ProgramOnTerminal : public ::testing::TestWithParam<Ending> {
 protected:
  ScratchDirectory directory;
};

bool RedirectTo(int stream, const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd >= 0 && dup2(fd, stream) == stream && close(fd) == 0;
}

TEST_P(ProgramOnTerminal, EndsWithItsStatusAndItsWordsAfterTheTerminalIsBack) {
  const Ending& ending = GetParam();
  const std::string out = directory.PathOf("stdout");
  const std::string err = directory.PathOf("stderr");
  const ChildEnd end = RunInChild(
      [&] {
        const int tty = TakeNewTerminal();
        if (tty < 0) {
          return kNoTty;
        }
        if (!RedirectTo(STDOUT_FILENO, out) || !RedirectTo(STDERR_FILENO, err)) {
          return kNoFiles;
        }
        std::string error;
        const std::unique_ptr<Terminal> terminal = Terminal::Open(error);
        if (!terminal) {
          return kNoTty;
        }
        const int status = RunOnTerminal(*terminal, ending.program);
        std::fflush(stdout);
        std::fflush(stderr);
        termios modes{};
        if (tcgetattr(tty, &modes) != 0 || (modes.c_lflag & ICANON) == 0) {
          return kStillRaw;
        }
        return status;
      },
      kTimeLimit);
  ASSERT_EQ(end.failure, "");
  EXPECT_EQ(end.status, ending.status);
  EXPECT_EQ(directory.Bytes("stdout"), ending.standardOutput);
  EXPECT_EQ(directory.Bytes("stderr"), ending.standardError);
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
               "kocka: std::bad_alloc\n"},
        Ending{"OtherException",
               [](Console&) -> int { throw std::runtime_error("the cube fell apart"); }, 1, "",
               "kocka: the cube fell apart\n"}),
    testing::CaseName{});

}  // namespace
}  // namespace kocka

#pragma once
// What the tracers of the end-to-end tests share. Each is started in the
// game's place, runs the game (KOCKA_BINARY, which its build defines) as
// its traced child and ends as the game ended: with 125 when the game
// cannot be traced here, with 127 when it cannot be run.

#include <sys/ptrace.h>
// After sys/ptrace.h, for struct ptrace_syscall_info.
#include <linux/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace kocka::tracer {

inline constexpr int kCannotTrace = 125;
inline constexpr int kCannotRun = 127;

// linux/ptrace.h names the requests as plain numbers, which glibc's ptrace
// takes as its own enumeration.
inline long Ptrace(int request, pid_t pid, std::uintptr_t address, std::uintptr_t data) {
  return ptrace(static_cast<__ptrace_request>(request), pid, address, data);
}

[[noreturn]] inline void RunGame(char** argv) {
  execv(KOCKA_BINARY, argv);
  std::perror(KOCKA_BINARY);
  _exit(kCannotRun);
}

// Ends this process as the game ended, by its signal whatever this process
// holds.
[[noreturn]] inline void EndAs(int wait_status) {
  if (WIFSIGNALED(wait_status)) {
    std::signal(WTERMSIG(wait_status), SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    raise(WTERMSIG(wait_status));
  }
  _exit(WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : kCannotRun);
}

inline int WaitFor(pid_t game) {
  int wait_status = 0;
  while (waitpid(game, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      _exit(kCannotRun);
    }
  }
  return wait_status;
}

// Starts the game as a child that first calls prepare, then asks to be
// traced and stops itself before the exec; gives the child, or -1 when there
// is none.
template <typename Prepare>
pid_t StartTraced(char** argv, Prepare prepare) {
  std::fflush(nullptr);  // the child never writes out again what the streams held
  const pid_t game = fork();
  if (game == 0) {
    prepare();
    if (Ptrace(PTRACE_TRACEME, 0, 0, 0) != 0) {
      _exit(kCannotTrace);
    }
    raise(SIGSTOP);
    RunGame(argv);
  }
  return game;
}

inline pid_t StartTraced(char** argv) {
  return StartTraced(argv, [] {});
}

// Stops the game at every system call and calls at_entry with the number of
// each call it enters; every signal for the game is handed on as it goes on.
// Ends as the game ends.
template <typename AtEntry>
[[noreturn]] void TraceEveryCall(pid_t game, AtEntry at_entry) {
  int wait_status = WaitFor(game);  // stopped by itself, before the exec
  if (!WIFSTOPPED(wait_status)) {
    EndAs(wait_status);
  }
  Ptrace(PTRACE_SETOPTIONS, game, 0,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  int pass_on = 0;  // a signal for the game, handed on as it goes on
  while (true) {
    Ptrace(PTRACE_SYSCALL, game, 0, static_cast<std::uintptr_t>(pass_on));
    pass_on = 0;
    wait_status = WaitFor(game);
    if (!WIFSTOPPED(wait_status)) {
      EndAs(wait_status);
    }
    const int stop = WSTOPSIG(wait_status);
    if (stop == (SIGTRAP | 0x80)) {
      ptrace_syscall_info info{};
      if (Ptrace(PTRACE_GET_SYSCALL_INFO, game, sizeof info,
                 reinterpret_cast<std::uintptr_t>(&info)) > 0 &&
          info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        at_entry(static_cast<long>(info.entry.nr));
      }
    } else if (stop != SIGTRAP) {  // SIGTRAP alone: the exec
      pass_on = stop;
    }
  }
}

}  // namespace kocka::tracer

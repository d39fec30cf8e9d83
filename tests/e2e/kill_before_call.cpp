// The game, killed with SIGKILL right before its nth system call of one kind
// when KOCKA_KILL_BEFORE says so ("rename 4", "fsync 3", "unlink 1"): the
// end-to-end tests start this in the game's place to cut a save short where
// they choose. It traces the game as its parent and ends as the game ended;
// with 125 when the game cannot be traced here. Without KOCKA_KILL_BEFORE it
// is the game itself.

#include <sys/ptrace.h>
// After sys/ptrace.h, for struct ptrace_syscall_info.
#include <linux/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kPlanVariable = "KOCKA_KILL_BEFORE";
constexpr int kCannotTrace = 125;
constexpr int kCannotRun = 127;

struct CallKind {
  std::string_view name;
  std::vector<long> numbers;  // the system calls that do it
};

const std::vector<CallKind>& CallKinds() {
  static const std::vector<CallKind> kinds{
#ifdef SYS_rename
      {"rename", {SYS_rename, SYS_renameat, SYS_renameat2}},
#else
      {"rename", {SYS_renameat, SYS_renameat2}},
#endif
      {"fsync", {SYS_fsync, SYS_fdatasync}},
#ifdef SYS_unlink
      {"unlink", {SYS_unlink, SYS_unlinkat}},
#else
      {"unlink", {SYS_unlinkat}},
#endif
  };
  return kinds;
}

struct Plan {
  std::vector<long> numbers;
  int nth = 0;
};

std::optional<Plan> PlanOf(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) {
    return std::nullopt;
  }
  const int nth = std::atoi(std::string(text.substr(space + 1)).c_str());
  for (const CallKind& kind : CallKinds()) {
    if (kind.name == text.substr(0, space) && nth > 0) {
      return Plan{kind.numbers, nth};
    }
  }
  return std::nullopt;
}

// linux/ptrace.h names the requests as plain numbers, which glibc's ptrace
// takes as its own enumeration.
long Ptrace(int request, pid_t pid, std::uintptr_t address, std::uintptr_t data) {
  return ptrace(static_cast<__ptrace_request>(request), pid, address, data);
}

[[noreturn]] void RunGame(char** argv) {
  execv(KOCKA_BINARY, argv);
  std::perror(KOCKA_BINARY);
  _exit(kCannotRun);
}

// Ends this process as the game ended.
[[noreturn]] void EndAs(int wait_status) {
  if (WIFSIGNALED(wait_status)) {
    std::signal(WTERMSIG(wait_status), SIG_DFL);
    raise(WTERMSIG(wait_status));
  }
  _exit(WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : kCannotRun);
}

int WaitFor(pid_t game) {
  int wait_status = 0;
  while (waitpid(game, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      _exit(kCannotRun);
    }
  }
  return wait_status;
}

// Stops the game at every system call and kills it at the one planned.
[[noreturn]] void Trace(pid_t game, const Plan& plan) {
  int wait_status = WaitFor(game);  // stopped by itself, before the exec
  if (!WIFSTOPPED(wait_status)) {
    EndAs(wait_status);
  }
  Ptrace(PTRACE_SETOPTIONS, game, 0,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  int pass_on = 0;  // a signal for the game, handed on as it goes on
  int seen = 0;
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
          info.op == PTRACE_SYSCALL_INFO_ENTRY &&
          std::ranges::count(plan.numbers, static_cast<long>(info.entry.nr)) > 0 &&
          ++seen == plan.nth) {
        kill(game, SIGKILL);  // the call is never made
      }
    } else if (stop != SIGTRAP) {  // SIGTRAP alone: the exec
      pass_on = stop;
    }
  }
}

}  // namespace

int main(int /*argc*/, char** argv) {
  const char* text = std::getenv(kPlanVariable);
  if (text == nullptr) {
    RunGame(argv);
  }
  const std::optional<Plan> plan = PlanOf(text);
  if (!plan) {
    std::fprintf(stderr, "%s: not a plan: %s\n", kPlanVariable, text);
    return kCannotRun;
  }
  unsetenv(kPlanVariable);
  const pid_t game = fork();
  if (game < 0) {
    return kCannotRun;
  }
  if (game == 0) {
    if (Ptrace(PTRACE_TRACEME, 0, 0, 0) != 0) {
      _exit(kCannotTrace);
    }
    raise(SIGSTOP);
    RunGame(argv);
  }
  Trace(game, *plan);
}

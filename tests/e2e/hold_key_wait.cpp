// The game, traced as its parent, held at the start of each wait for keys
// (poll) for as long as the file that KOCKA_HOLD_KEY_WAIT names stands: once
// it holds the game there, it makes that name with ".held" added. The
// end-to-end tests start this in the game's place to have a signal and a key
// both there when a wait begins, without a race: while the game is held, the
// test sends the signal and types the key, then removes the file. It ends as
// the game ended; with 125 when the game cannot be traced here. Without
// KOCKA_HOLD_KEY_WAIT it is the game itself.

#include <fcntl.h>
#include <sys/ptrace.h>
// After sys/ptrace.h, for struct ptrace_syscall_info.
#include <linux/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr const char* kPlanVariable = "KOCKA_HOLD_KEY_WAIT";
constexpr int kCannotTrace = 125;
constexpr int kCannotRun = 127;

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

bool IsKeyWait(long call) {
#ifdef SYS_poll
  if (call == SYS_poll) {
    return true;
  }
#endif
  return call == SYS_ppoll;
}

bool Stands(const std::string& name) {
  return access(name.c_str(), F_OK) == 0;
}

// The game stopped at the start of a wait: it stays there while the hold stands.
void HoldWhileItStands(const std::string& hold) {
  const std::string held = hold + ".held";
  const int made = open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (made >= 0) {
    close(made);
  }
  const timespec tick{0, 1'000'000};
  while (Stands(hold)) {
    nanosleep(&tick, nullptr);
  }
}

// Stops the game at every system call and holds it at each wait for keys.
[[noreturn]] void Trace(pid_t game, const std::string& hold) {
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
          info.op == PTRACE_SYSCALL_INFO_ENTRY && IsKeyWait(static_cast<long>(info.entry.nr)) &&
          Stands(hold)) {
        HoldWhileItStands(hold);
      }
    } else if (stop != SIGTRAP) {  // SIGTRAP alone: the exec
      pass_on = stop;
    }
  }
}

}  // namespace

int main(int /*argc*/, char** argv) {
  const char* hold = std::getenv(kPlanVariable);
  if (hold == nullptr) {
    RunGame(argv);
  }
  const std::string hold_name = hold;
  unsetenv(kPlanVariable);
  const pid_t game = fork();
  if (game < 0) {
    return kCannotRun;
  }
  if (game == 0) {
    // LeakSanitizer cannot look for leaks in a process that is traced, and
    // would end a sanitized game with status 1: every other test looks.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string without_leaks =
        (options != nullptr && *options != '\0' ? std::string(options) + ":" : std::string()) +
        "detect_leaks=0";
    setenv("ASAN_OPTIONS", without_leaks.c_str(), 1);
    if (Ptrace(PTRACE_TRACEME, 0, 0, 0) != 0) {
      _exit(kCannotTrace);
    }
    raise(SIGSTOP);
    RunGame(argv);
  }
  // The terminal's own signals reach the game, in this process group too;
  // they are the game's to act on.
  for (const int signal_number : {SIGINT, SIGQUIT, SIGWINCH}) {
    std::signal(signal_number, SIG_IGN);
  }
  Trace(game, hold_name);
}

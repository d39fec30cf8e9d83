// The game, traced as its parent, with a second signal sent while the
// handler of a first one runs, when KOCKA_SIGNAL_IN_HANDLER names them ("1
// 15": SIGHUP, then SIGTERM): the first, sent to this process, is passed on
// to the game, and the second is sent to it at the first system call its
// handler makes. The end-to-end tests start this in the game's place to
// show what a signal that comes during a handler does, without a race. It
// ends as the game ended; with 125 when the game cannot be traced here.

#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game_tracer.hpp"

namespace tracer = kocka::tracer;

namespace {

using tracer::kCannotRun;
using tracer::Ptrace;

constexpr const char* kPlanVariable = "KOCKA_SIGNAL_IN_HANDLER";

struct Plan {
  int first = 0;
  int second = 0;
};

// What the tracer knows of the game between two of its stops.
class Tracer {
 public:
  Tracer(pid_t game, Plan plan) : game_(game), plan_(plan) {}

  // One stop or the end of the game, as waitpid reports it.
  void Take(int wait_status) {
    if (!WIFSTOPPED(wait_status)) {
      tracer::EndAs(wait_status);
    }
    const int stop = WSTOPSIG(wait_status);
    if (!started_) {  // stopped by itself, before the exec
      started_ = true;
      Ptrace(PTRACE_SETOPTIONS, game_, 0,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
      Ptrace(PTRACE_CONT, game_, 0, 0);
    } else if (stop == (SIGTRAP | 0x80)) {  // a system call: the handler's first
      kill(game_, plan_.second);
      Ptrace(PTRACE_CONT, game_, 0, 0);
    } else if (stop == SIGTRAP && (wait_status >> 16) == PTRACE_EVENT_EXEC) {
      Ptrace(PTRACE_CONT, game_, 0, 0);
    } else if (stop == plan_.first && !firstDelivered_) {
      firstDelivered_ = true;
      // Into its handler, up to the first call there.
      Ptrace(PTRACE_SYSCALL, game_, 0, static_cast<std::uintptr_t>(stop));
    } else {
      Ptrace(PTRACE_CONT, game_, 0, static_cast<std::uintptr_t>(stop));
    }
  }

 private:
  pid_t game_;
  Plan plan_;
  bool started_ = false;
  bool firstDelivered_ = false;
};

}  // namespace

int main(int /*argc*/, char** argv) {
  const char* text = std::getenv(kPlanVariable);
  if (text == nullptr) {
    tracer::RunGame(argv);
  }
  Plan plan;
  if (std::sscanf(text, "%d %d", &plan.first, &plan.second) != 2 || plan.first <= 0 ||
      plan.second <= 0) {
    std::fprintf(stderr, "%s: not a plan: %s\n", kPlanVariable, text);
    return kCannotRun;
  }
  unsetenv(kPlanVariable);
  // The first signal and the game's stops come to this process as reads.
  sigset_t taken;
  sigemptyset(&taken);
  sigaddset(&taken, plan.first);
  sigaddset(&taken, SIGCHLD);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &taken, &before);
  const int signals = signalfd(-1, &taken, SFD_CLOEXEC);
  if (signals < 0) {
    return kCannotRun;
  }
  const pid_t game =
      tracer::StartTraced(argv, [&before] { sigprocmask(SIG_SETMASK, &before, nullptr); });
  if (game < 0) {
    return kCannotRun;
  }
  Tracer game_tracer(game, plan);
  while (true) {
    signalfd_siginfo info{};
    const ssize_t got = read(signals, &info, sizeof info);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got != static_cast<ssize_t>(sizeof info)) {
      return kCannotRun;
    }
    if (static_cast<int>(info.ssi_signo) == plan.first) {
      kill(game, plan.first);
      continue;
    }
    int wait_status = 0;
    while (waitpid(game, &wait_status, WNOHANG) == game) {
      game_tracer.Take(wait_status);
    }
  }
}

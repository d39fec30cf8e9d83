// The game, killed with SIGKILL right before its nth system call of one kind
// when KOCKA_KILL_BEFORE says so ("rename 4", "fsync 3", "unlink 1"): the
// end-to-end tests start this in the game's place to cut a save short where
// they choose. It traces the game as its parent and ends as the game ended;
// with 125 when the game cannot be traced here. Without KOCKA_KILL_BEFORE it
// is the game itself.

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_tracer.hpp"

namespace tracer = kocka::tracer;

namespace {

using tracer::kCannotRun;

constexpr const char* kPlanVariable = "KOCKA_KILL_BEFORE";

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

}  // namespace

int main(int /*argc*/, char** argv) {
  const char* text = std::getenv(kPlanVariable);
  if (text == nullptr) {
    tracer::RunGame(argv);
  }
  const std::optional<Plan> plan = PlanOf(text);
  if (!plan) {
    std::fprintf(stderr, "%s: not a plan: %s\n", kPlanVariable, text);
    return kCannotRun;
  }
  unsetenv(kPlanVariable);
  const pid_t game = tracer::StartTraced(argv);
  if (game < 0) {
    return kCannotRun;
  }
  int seen = 0;
  tracer::TraceEveryCall(game, [&](long call) {
    if (std::ranges::count(plan->numbers, call) > 0 && ++seen == plan->nth) {
      kill(game, SIGKILL);  // the call is never made
    }
  });
}

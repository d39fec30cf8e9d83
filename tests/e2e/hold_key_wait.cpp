// The game, traced as its parent, held at the start of each wait for keys
// (poll) for as long as the file that KOCKA_HOLD_KEY_WAIT names stands: once
// it holds the game there, it makes that name with ".held" added, which
// holds the game's process id. The end-to-end tests start this in the game's
// place to have a signal and a key both there when a wait begins, without a
// race: while the game is held, the test sends the signal and types the key,
// then removes the file. While the game is in a wait for keys it was let
// into, the name with ".waiting" added stands: a hold made then holds the
// next wait, never that one. It ends as the game ended; with 125 when the
// game cannot be traced here. Without KOCKA_HOLD_KEY_WAIT it is the game
// itself.

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "game_tracer.hpp"

namespace tracer = kocka::tracer;

namespace {

using tracer::kCannotRun;

constexpr const char* kPlanVariable = "KOCKA_HOLD_KEY_WAIT";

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

// Makes the file, with the text given.
void Make(const std::string& name, const std::string& text) {
  const std::string partial = name + ".partial";
  const int made = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (made < 0) {
    return;
  }
  [[maybe_unused]] const ssize_t written = write(made, text.data(), text.size());
  close(made);
  rename(partial.c_str(), name.c_str());  // whole once it stands
}

// The game stopped at the start of a wait: it stays there while the hold stands.
void HoldWhileItStands(const std::string& hold, pid_t game) {
  Make(hold + ".held", std::to_string(game));
  const timespec tick{0, 1'000'000};
  while (Stands(hold)) {
    nanosleep(&tick, nullptr);
  }
}

}  // namespace

int main(int /*argc*/, char** argv) {
  const char* hold = std::getenv(kPlanVariable);
  if (hold == nullptr) {
    tracer::RunGame(argv);
  }
  const std::string hold_name = hold;
  unsetenv(kPlanVariable);
  const pid_t game = tracer::StartTraced(argv, [] {
    // LeakSanitizer cannot look for leaks in a process that is traced, and
    // would end a sanitized game with status 1: every other test looks.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string without_leaks =
        (options != nullptr && *options != '\0' ? std::string(options) + ":" : std::string()) +
        "detect_leaks=0";
    setenv("ASAN_OPTIONS", without_leaks.c_str(), 1);
  });
  if (game < 0) {
    return kCannotRun;
  }
  // The terminal's own signals reach the game, in this process group too;
  // they are the game's to act on.
  for (const int signal_number : {SIGINT, SIGQUIT, SIGWINCH}) {
    std::signal(signal_number, SIG_IGN);
  }
  // Held at each wait for keys while the hold stands; the wait it goes into
  // is marked until its next call.
  const std::string waiting = hold_name + ".waiting";
  bool marked = false;
  tracer::TraceEveryCall(game, [&](long call) {
    if (!IsKeyWait(call)) {
      if (marked) {
        unlink(waiting.c_str());
        marked = false;
      }
      return;
    }
    if (Stands(hold_name)) {
      HoldWhileItStands(hold_name, game);
    }
    if (!marked) {
      Make(waiting, "");
      marked = true;
    }
  });
}

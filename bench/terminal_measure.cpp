// Measures the terminal layer as a player meets it: how many bytes the first
// main menu costs, how many a redraw of an unchanged menu costs, and how soon
// a lone ESC is acted on. Runs the built game on a pseudo-terminal.
//
//   terminal_measure [runs]   runs of the ESC timing, 20 unless given

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game_on_terminal.hpp"
#include "median.hpp"
#include "pty/pty_session.hpp"

namespace {

using kocka::bench::LoneEscMicroseconds;
using kocka::bench::Median;
using kocka::bench::MenuShowing;

using kocka::pty::Milliseconds;
using kocka::pty::PtySession;

// Output that stops for this long is taken to be a whole frame.
constexpr Milliseconds kFrameQuiet{100};
constexpr Milliseconds kEscGoal{25};

// A session at the main menu with its first frame complete; nothing on failure.
bool ReachMenu(PtySession& session) {
  if (!session.WaitUntil([&] { return MenuShowing(session); }) || !session.WaitQuiet(kFrameQuiet)) {
    std::fprintf(stderr, "the main menu did not show:\n%s", session.screen().Text().c_str());
    return false;
  }
  return true;
}

// Bytes sent after keys that leave the menu as it is.
std::optional<std::size_t> RedrawBytes(PtySession& session, const std::string& keys) {
  const std::size_t before = session.output().size();
  session.Type(keys);
  if (!session.WaitQuiet(kFrameQuiet) || !session.Running() || !MenuShowing(session)) {
    std::fprintf(stderr, "the menu did not stay after a key that changes nothing\n");
    return std::nullopt;
  }
  return session.output().size() - before;
}

// From ESC written to the terminal until the game has ended, in microseconds.
std::optional<double> EscMicroseconds() {
  PtySession session;
  if (!ReachMenu(session)) {
    return std::nullopt;
  }
  return LoneEscMicroseconds(session);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  PtySession session;
  if (!ReachMenu(session)) {
    return 1;
  }
  const std::size_t first_frame = session.output().size();
  const auto letter = RedrawBytes(session, "x");
  const auto arrow = RedrawBytes(session, "\x1b[A");
  if (!letter || !arrow) {
    return 1;
  }
  std::printf("first main menu frame:               %zu bytes\n", first_frame);
  std::printf("menu redrawn after \"x\":              %zu bytes\n", *letter);
  std::printf("menu redrawn twice after Up (0, 72): %zu bytes\n", *arrow);

  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto took = EscMicroseconds();
    if (!took) {
      return 1;
    }
    times.push_back(*took);
  }
  std::sort(times.begin(), times.end());
  const double median = Median(times);
  std::printf("lone ESC to the game's end, %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n",
              runs, median / 1000, times.front() / 1000, times.back() / 1000);
  std::printf(
      "goal for the median: %lld ms or less: %s\n", static_cast<long long>(kEscGoal.count()),
      median <= std::chrono::duration<double, std::micro>(kEscGoal).count() ? "met" : "missed");
  return 0;
}

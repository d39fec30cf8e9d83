// The game's figures in one table: what a key press sends to the terminal
// against a full repaint, the time to handle a key and render its frame,
// PlayKey throughput, start-up to the first frame, the lone ESC delay and
// peak memory. Runs in-process and, for the last three, the built game on a
// pseudo-terminal.
//
//   report_measure

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cube/key_moves.hpp"
#include "game_on_terminal.hpp"
#include "median.hpp"
#include "play_session.hpp"
#include "pty/pty_session.hpp"

namespace {

using kocka::bench::LoneEscMicroseconds;
using kocka::bench::Median;
using kocka::bench::MenuShowing;

using Clock = std::chrono::steady_clock;
using kocka::pty::PtySession;

// An odd count makes the median a value that was measured: of 15 sorted values Median takes index
// 7 and averages nothing.
constexpr int kRuns = 15;

// Calls measure once per run, and what it returns is the sample, so each caller does its own
// timing and picks its own unit. runs must be at least 1, as Median reads an element even from an
// empty list.
double MedianOf(int runs, const std::function<double()>& measure) {
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(runs));
  for (int run = 0; run < runs; ++run) {
    values.push_back(measure());
  }
  return Median(values);
}

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void Row(const char* what, const std::string& figure) {
  std::printf("| %-44s | %-28s |\n", what, figure.c_str());
}

// All three numbers are passed whatever the format says, and printf ignores surplus arguments. A
// format may thus hold up to three conversions, each for a double. Text beyond 127 characters is
// cut.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  std::array<char, 128> text{};
  std::snprintf(text.data(), text.size(), format, a, b, c);
  return text.data();
}

}  // namespace

int main() {
  using namespace kocka;
  // The rules are two dashes longer than the 44 and 28 wide columns, to cover the space on each
  // side of the text.
  std::printf("| %-44s | %-28s |\n|%s|%s|\n", "measure", "figure", std::string(46, '-').c_str(),
              std::string(30, '-').c_str());

  for (int size : {2, 3}) {
    const std::string keys = bench::GameKeys(size);
    bench::FrameMeter counted;
    bench::PlayOneGame(size, keys, counted);
    const std::string label = std::to_string(size) + "x" + std::to_string(size);
    Row(("bytes per key press, " + label).c_str(),
        Format("%.0f (full repaint %.0f)", counted.bytes() / counted.frames(),
               counted.repaintBytes() / counted.frames()));
    Row(("changed cells per key press, " + label).c_str(),
        Format("%.0f (%.2f bytes per cell)", counted.changedCells() / counted.frames(),
               counted.bytes() / counted.changedCells()));
    // The meter is told not to measure repaints here, since rendering every frame a second time
    // from scratch would be timed as well.
    const double per_key = MedianOf(kRuns, [&] {
      bench::FrameMeter timed(false);
      const auto start = Clock::now();
      bench::PlayOneGame(size, keys, timed);
      return MicrosecondsSince(start) / bench::kKeysPerGame;
    });
    Row(("time per key and its frame, " + label).c_str(), Format("%.1f us", per_key));
    const double throughput = MedianOf(kRuns, [&] {
      CubeState cube(size);
      FillHomeColours(cube);
      constexpr int kKeys = 200000;
      const auto start = Clock::now();
      for (int i = 0; i < kKeys; ++i) {
        // The last character of keys is the ESC that ends a game. Taking the remainder by size - 1
        // leaves it out: with 401 characters the index runs from 0 to 399 and starts over.
        PlayKey(cube, keys[static_cast<std::size_t>(i) % (keys.size() - 1)]);
      }
      // Microseconds become seconds, then millions of keys: 200000 keys in 10000 us are 0.01 s, so
      // 20 million keys/s.
      const double seconds = MicrosecondsSince(start) / 1e6;
      return kKeys / seconds / 1e6;
    });
    Row(("PlayKey throughput, " + label).c_str(), Format("%.1f million keys/s", throughput));
  }

  std::vector<double> startups;
  std::vector<double> escapes;
  for (int run = 0; run < kRuns; ++run) {
    // Taken before the session is constructed, so that launching the game counts as start-up.
    const auto start = Clock::now();
    PtySession session;
    if (!session.WaitUntil([&] { return MenuShowing(session); })) {
      std::fprintf(stderr, "the main menu did not show\n");
      return 1;
    }
    startups.push_back(MicrosecondsSince(start));
    // The menu's texts can be there before the rest of the frame. ESC is timed from a finished
    // frame, so the output has to settle first.
    session.WaitQuiet(std::chrono::milliseconds(50));
    const std::optional<double> escape = LoneEscMicroseconds(session);
    if (!escape) {
      return 1;
    }
    escapes.push_back(*escape);
  }
  Row("start-up to the first frame (median)", Format("%.1f ms", Median(startups) / 1000));
  Row("lone ESC to acting on it (median)", Format("%.1f ms", Median(escapes) / 1000));
  rusage usage{};
  // Covers children that have ended and been waited for, hence its place after the loop. ru_maxrss
  // is that of the largest child, not a sum over the runs.
  getrusage(RUSAGE_CHILDREN, &usage);
  Row("peak memory of the game (max RSS)",
      Format("%.0f KiB", static_cast<double>(usage.ru_maxrss)));
  return 0;
}

// The game's figures in one table: what a key press sends to the terminal
// against a full repaint and against the fewest bytes, what the changes of
// screen send against the fewest, the time to handle a key and render its
// frame, the processor time per key at three window sizes, PlayKey
// throughput, start-up to the first frame and against a C++ program that
// prints one line, the lone ESC delay, and the peak memory of a whole game.
// Runs in-process and, for the last ones, the built game on a
// pseudo-terminal. Built by the bench preset, as the game ships
// (RelWithDebInfo).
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
#include "key_cost.hpp"
#include "median.hpp"
#include "play_session.hpp"
#include "pty/pty_session.hpp"
#include "screen_tour.hpp"
#include "whole_game.hpp"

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
    Row(("bytes per key press against the fewest, " + label).c_str(),
        Format("%.4fx", counted.bytes() / counted.fewestBytes()));
    Row(("changed cells per key press, " + label).c_str(),
        Format("%.0f (%.2f bytes per cell)", counted.changedCells() / counted.frames(),
               counted.bytes() / counted.changedCells()));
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
        PlayKey(cube, keys[static_cast<std::size_t>(i) % (keys.size() - 1)]);
      }
      const double seconds = MicrosecondsSince(start) / 1e6;
      return kKeys / seconds / 1e6;
    });
    Row(("PlayKey throughput, " + label).c_str(), Format("%.1f million keys/s", throughput));
  }

  {
    const auto frames = bench::TourFrames();
    double bytes = 0;
    double fewest = 0;
    double worst = 0;
    for (const auto& frame : frames) {
      if (!frame.play) {
        bytes += static_cast<double>(frame.bytes);
        fewest += static_cast<double>(frame.fewest);
        worst =
            std::max(worst, static_cast<double>(frame.bytes) / static_cast<double>(frame.fewest));
      }
    }
    Row("changes of screen: bytes, the fewest",
        Format("%.0f, %.0f (%.3fx)", bytes, fewest, bytes / fewest));
    Row("changes of screen: the worst against fewest", Format("%.3fx", worst));
  }
  {
    const std::string keys = bench::GameKeys(3);
    for (const pty::WindowSize window :
         {pty::WindowSize{80, 50}, pty::WindowSize{512, 512}, pty::WindowSize{10000, 10000}}) {
      const double per_key =
          MedianOf(kRuns, [&] { return bench::CpuPerKey(window.columns, window.rows, keys); });
      Row(("processor time per key, 3x3, " + std::to_string(window.columns) + "x" +
           std::to_string(window.rows))
              .c_str(),
          Format("%.1f us", per_key));
    }
  }

  std::vector<double> startups;
  std::vector<double> lines;
  std::vector<double> escapes;
  for (int run = 0; run < kRuns; ++run) {
    {
      // Alternated with the game's, so that the machine's load falls on both.
      const auto start = Clock::now();
      PtySession line({.program = KOCKA_IOSTREAM_LINE});
      if (!line.WaitForText(1, 1, "Vitajte v hre FENOROVA kocka")) {
        std::fprintf(stderr, "the line did not show\n");
        return 1;
      }
      lines.push_back(MicrosecondsSince(start));
      line.WaitForExit();
    }
    const auto start = Clock::now();
    PtySession session;
    if (!session.WaitUntil([&] { return MenuShowing(session); })) {
      std::fprintf(stderr, "the main menu did not show\n");
      return 1;
    }
    startups.push_back(MicrosecondsSince(start));
    session.WaitQuiet(std::chrono::milliseconds(50));
    const std::optional<double> escape = LoneEscMicroseconds(session);
    if (!escape) {
      return 1;
    }
    escapes.push_back(*escape);
  }
  Row("start-up to the first frame (median)", Format("%.1f ms", Median(startups) / 1000));
  Row("start-up against an iostream line (median)",
      Format("%.3fx (%.1f ms)", Median(startups) / Median(lines), Median(lines) / 1000));
  Row("lone ESC to acting on it (median)", Format("%.1f ms", Median(escapes) / 1000));
  const auto peaks = bench::WholeGamePeaks(pty::GameBinary());
  if (!peaks) {
    return 1;
  }
  Row("peak memory at the main menu (VmHWM)",
      Format("%.0f KiB", static_cast<double>(peaks->front())));
  Row("peak memory of a whole game (VmHWM)",
      Format("%.0f KiB", static_cast<double>(peaks->back())));
  return 0;
}

// What the size a terminal reports costs the game: the time to handle a key
// and render its frame on the console that size gets (bounded), in-process,
// and the built game's start-up and peak memory on a pseudo-terminal that
// reports the size.
//
//   window_size_measure

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "cube/random_source.hpp"
#include "game_on_terminal.hpp"
#include "median.hpp"
#include "play_session.hpp"
#include "pty/pty_session.hpp"
#include "save/file_system.hpp"
#include "support/scripted_device.hpp"
#include "support/scripted_random.hpp"
#include "ui/game.hpp"
#include "ui/menus.hpp"
#include "ui/play_loop.hpp"
#include "vt/screen_renderer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using kocka::bench::Median;
using kocka::bench::MenuShowing;
using kocka::pty::PtySession;
using kocka::pty::WindowSize;

constexpr int kRuns = 9;

// A 3x3 game's keys played on a console as large as the window allows, each
// frame rendered for that window; microseconds per key.
double MicrosecondsPerKey(WindowSize window, const std::string& keys) {
  kocka::testing::ScriptedDevice device(keys);
  device.ThenAlways('k');
  kocka::ScreenRenderer renderer;
  renderer.SetWindow(window.columns, window.rows);
  std::string output;
  std::size_t frames = 0;
  device.Watch([&](const kocka::Screen& screen, std::size_t /*keys_read*/) {
    output.clear();
    renderer.Render(screen, output);
    ++frames;
  });
  kocka::Console console(window.columns, window.rows, device);
  kocka::testing::ScriptedRandom random = kocka::testing::ScriptedRandom::Repeating({1});
  kocka::PosixFileSystem files;  // nothing is saved
  kocka::Game game(console, random, files);
  kocka::UseStartColours(console);
  const auto start = Clock::now();
  kocka::PlayNewGame(game, 3);
  const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  return elapsed / static_cast<double>(frames);
}

}  // namespace

int main() {
  const std::string keys = kocka::bench::GameKeys(3);
  std::printf("| %-13s | %-15s | %-18s | %-16s | %-16s |\n", "window", "console", "time per key",
              "start-up", "peak memory");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(15, '-').c_str(), std::string(17, '-').c_str(),
              std::string(20, '-').c_str(), std::string(18, '-').c_str(),
              std::string(18, '-').c_str());
  for (const WindowSize window : std::vector<WindowSize>{
           {80, 50}, {300, 200}, {512, 512}, {1000, 1000}, {10000, 10000}, {65535, 65535}}) {
    std::vector<double> per_key;
    per_key.reserve(kRuns);
    for (int run = 0; run < kRuns; ++run) {
      per_key.push_back(MicrosecondsPerKey(window, keys));
    }
    std::vector<double> startups;
    startups.reserve(kRuns);
    long peak = 0;
    for (int run = 0; run < kRuns; ++run) {
      const auto start = Clock::now();
      PtySession session({.reportedSize = window});
      if (!session.WaitUntil([&] { return MenuShowing(session); })) {
        std::fprintf(stderr, "the main menu did not show on %dx%d\n", window.columns, window.rows);
        return 1;
      }
      startups.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      session.WaitQuiet(std::chrono::milliseconds(50));
      peak = std::max(peak, session.PeakMemoryKiB());
      session.Type("\x1b");
      session.WaitForExit();
    }
    const int columns = std::min(window.columns, kocka::Console::kMaxColumns);
    const int rows = std::min(window.rows, kocka::Console::kMaxRows);
    const std::string size = std::to_string(window.columns) + "x" + std::to_string(window.rows);
    const std::string console = std::to_string(columns) + "x" + std::to_string(rows);
    std::printf("| %-13s | %-15s | %13.1f us | %13.1f ms | %12ld KiB |\n", size.c_str(),
                console.c_str(), Median(per_key), Median(startups), peak);
  }
  return 0;
}

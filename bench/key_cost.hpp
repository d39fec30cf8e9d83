#pragma once
// The processor time of a 3x3 game's keys and their frames on a console of
// a window's size (bounded as the game bounds it), in-process: per key,
// from the first frame on.

#include <time.h>

#include <string>

#include "console/console.hpp"
#include "play_session.hpp"
#include "save/file_system.hpp"
#include "support/scripted_device.hpp"
#include "support/scripted_random.hpp"
#include "ui/game.hpp"
#include "ui/menus.hpp"
#include "ui/play_loop.hpp"
#include "vt/screen_renderer.hpp"

namespace kocka::bench {

inline double CpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Microseconds of processor time per key of a game played with the keys in a
// window of columns x rows, each frame rendered for that window.
inline double CpuPerKey(int columns, int rows, const std::string& keys) {
  testing::ScriptedDevice device(keys);
  device.ThenAlways('k');
  ScreenRenderer renderer;
  renderer.SetWindow(columns, rows);
  std::string output;
  std::size_t frames = 0;
  double start = 0;
  // From the first frame on: the console's and the renderer's set-up for the
  // size is the start-up's, not a key's.
  device.Watch([&](const Screen& screen, std::size_t /*keys_read*/) {
    output.clear();
    renderer.Render(screen, output);
    if (frames++ == 0) {
      start = CpuMicroseconds();
    }
  });
  Console console(columns, rows, device);
  testing::ScriptedRandom random = testing::ScriptedRandom::Repeating({1});
  PosixFileSystem files;  // nothing is saved
  Game game(console, random, files);
  UseStartColours(console);
  PlayNewGame(game, 3);
  return (CpuMicroseconds() - start) / static_cast<double>(frames - 1);
}

}  // namespace kocka::bench

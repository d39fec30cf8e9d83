#pragma once
// A walk through every screen of the game, each frame rendered as the
// terminal gets it and held against the fewest bytes that could have drawn
// it (frame_optimum.hpp), with and without the two erases.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "frame_optimum.hpp"
#include "save/file_system.hpp"
#include "support/scripted_device.hpp"
#include "support/scripted_random.hpp"
#include "ui/game.hpp"
#include "ui/menus.hpp"
#include "vt/screen_renderer.hpp"

namespace kocka::bench {

// One frame after the first: what it shows and what it cost.
struct FrameCost {
  std::string screen;  // the screen the key led to
  bool play = false;   // a key of play that turned the cube
  std::size_t bytes = 0;
  std::size_t fewest = 0;         // with the erases
  std::size_t fewestWithout = 0;  // moves, colours and characters only
};

// A key and the screen it leads to; play keys are one step each.
struct TourStep {
  std::string keys;
  const char* screen;
  bool play;
};

// Draws 0 2 1 0 2 1 scramble the 3x3 cube that "xxtttsrrwwwe" solves.
inline std::vector<TourStep> TourSteps() {
  std::vector<TourStep> steps{
      {"o", "controls", false}, {"\x1b", "main menu", false}, {"n", "size prompt", false},
      {"3", "3x3 game", false}, {"-", "hint", false},         {"\r", "3x3 game", false},
  };
  const std::string solve = "xxtttsrrwwwe";
  for (std::size_t key = 0; key + 1 < solve.size(); ++key) {
    steps.push_back({solve.substr(key, 1), "3x3 game", true});
  }
  const std::vector<TourStep> rest{
      {solve.substr(solve.size() - 1), "congratulation", false},
      {"\x1b", "save question", false},
      {"k", "main menu", false},
      {"s", "save dialog", false},
      {"t", "save question", false},
      {"k", "main menu", false},
      {"l", "load dialog", false},
      {"x", "main menu", false},
      {"n", "size prompt", false},
      {"2", "2x2 game", false},
      {"y", "2x2 game", true},
      {"\x1b", "save question", false},
      {"k", "main menu", false},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

// Every frame of the tour after the first, in an 80 x 50 window.
inline std::vector<FrameCost> TourFrames() {
  constexpr int kColumns = 80;
  constexpr int kRows = 50;
  const std::vector<TourStep> steps = TourSteps();
  std::string keys;
  for (const TourStep& step : steps) {
    keys += step.keys;
  }
  testing::ScriptedDevice device(keys + "\x1b");
  ScreenRenderer renderer;
  renderer.SetWindow(kColumns, kRows);
  std::optional<Screen> shown;
  TerminalPen pen;
  std::vector<FrameCost> frames;
  device.Watch([&](const Screen& screen, std::size_t keys_read) {
    std::string bytes;
    renderer.Render(screen, bytes);
    if (shown && keys_read > 0 && keys_read <= steps.size()) {
      const TourStep& step = steps[keys_read - 1];
      const int column = std::min(shown->cursorColumn, kColumns);
      const int row = std::min(shown->cursorRow, kRows);
      FrameCost cost{step.screen, step.play, bytes.size(), 0, 0};
      cost.fewest = FrameOptimum(*shown, screen, kColumns, kRows, true).Bytes(column, row, pen);
      cost.fewestWithout =
          FrameOptimum(*shown, screen, kColumns, kRows, false).Bytes(column, row, pen);
      frames.push_back(cost);
    }
    pen = PenAfter(pen, bytes);
    shown = screen;
  });
  Console console(kColumns, kRows, device);
  testing::ScriptedRandom random = testing::ScriptedRandom::Repeating({0, 2, 1, 0, 2, 1});
  PosixFileSystem files;  // nothing is saved: every question is answered no
  Game game(console, random, files);
  RunProgram(game);
  return frames;
}

}  // namespace kocka::bench

#pragma once
// A scripted game whose every frame is rendered as the terminal would get it,
// counting the bytes, the cells that changed, and a full repaint of each frame.

#include <optional>
#include <random>
#include <string>

#include "console/console.hpp"
#include "cube/key_moves.hpp"
#include "cube/new_game.hpp"
#include "cube/random_source.hpp"
#include "frame_optimum.hpp"
#include "save/file_system.hpp"
#include "support/scripted_device.hpp"
#include "support/scripted_random.hpp"
#include "ui/game.hpp"
#include "ui/menus.hpp"
#include "ui/play_loop.hpp"
#include "vt/screen_renderer.hpp"

namespace kocka::bench {

inline constexpr int kKeysPerGame = 400;

// Renders each frame as the terminal would get it and counts what that costs.
class FrameMeter {
 public:
  explicit FrameMeter(bool measure_repaint = true) : measureRepaint_(measure_repaint) {}

  void Count(const Screen& screen) {
    output_.clear();
    renderer_.Render(screen, output_);
    if (previous_) {
      ++frames_;
      bytes_ += output_.size();
      for (std::size_t i = 0; i < screen.cells.size(); ++i) {
        changedCells_ += LooksSame(screen.cells[i], previous_->cells[i]) ? 0 : 1;
      }
      if (measureRepaint_) {
        ScreenRenderer fresh;
        std::string repaint;
        fresh.Render(screen, repaint);
        repaintBytes_ += repaint.size();
        fewestBytes_ += FrameOptimum(*previous_, screen, screen.columns, screen.rows, true)
                            .Bytes(previous_->cursorColumn, previous_->cursorRow, pen_);
      }
    }
    pen_ = PenAfter(pen_, output_);
    previous_ = screen;
  }

  double frames() const { return static_cast<double>(frames_); }
  double bytes() const { return static_cast<double>(bytes_); }
  double repaintBytes() const { return static_cast<double>(repaintBytes_); }
  // The fewest bytes that could have drawn the same frames (frame_optimum.hpp).
  double fewestBytes() const { return static_cast<double>(fewestBytes_); }
  double changedCells() const { return static_cast<double>(changedCells_); }

 private:
  ScreenRenderer renderer_;
  std::string output_;
  std::optional<Screen> previous_;
  bool measureRepaint_;
  std::size_t frames_ = 0;
  std::size_t bytes_ = 0;
  std::size_t repaintBytes_ = 0;
  std::size_t fewestBytes_ = 0;
  TerminalPen pen_;
  std::size_t changedCells_ = 0;
};

// Keys of the size's table in a fixed pseudo-random order, then ESC.
inline std::string GameKeys(int size) {
  std::mt19937 engine(2026);
  const auto table = KeyTable(size);
  std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);
  std::string keys;
  for (int i = 0; i < kKeysPerGame; ++i) {
    keys += table[pick(engine)].key;
  }
  return keys + '\x1b';
}

// A new game of the size, played with the keys and then "k" for ever (no
// save at the question that ends the game), each frame counted by the meter.
inline void PlayOneGame(int size, const std::string& keys, FrameMeter& meter) {
  testing::ScriptedDevice device(keys);
  device.ThenAlways('k');
  device.Watch([&meter](const Screen& screen, std::size_t /*keys_read*/) { meter.Count(screen); });
  Console console(80, 50, device);
  testing::ScriptedRandom random = testing::ScriptedRandom::Repeating({1});
  PosixFileSystem files;  // nothing is saved
  Game game(console, random, files);
  UseStartColours(console);
  PlayNewGame(game, size);
}

}  // namespace kocka::bench

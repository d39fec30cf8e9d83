// What a key press costs during play: the bytes sent to the terminal against a
// full repaint of the same frame, and the time to handle the key and render.

#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <string>

#include "cube/key_moves.hpp"
#include "cube/new_game.hpp"
#include "game.hpp"
#include "save/file_system.hpp"
#include "ui/play_loop.hpp"
#include "ui/screen_renderer.hpp"

namespace kocka {
namespace {

constexpr int kKeysPerGame = 400;

// Renders every frame as the terminal would, and once more from scratch.
class RenderingDevice final : public ConsoleDevice {
 public:
  explicit RenderingDevice(std::string keys) : keys_(std::move(keys)) {}

  void Show(const Screen& screen) override {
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
      }
    }
    previous_ = screen;
  }
  std::optional<unsigned char> ReadKey() override {
    return static_cast<unsigned char>(next_ < keys_.size() ? keys_[next_++] : 'k');
  }
  bool BreakPending() const override { return false; }

  void MeasureRepaint(bool on) { measureRepaint_ = on; }
  double frames() const { return static_cast<double>(frames_); }
  double bytes() const { return static_cast<double>(bytes_); }
  double repaintBytes() const { return static_cast<double>(repaintBytes_); }
  double changedCells() const { return static_cast<double>(changedCells_); }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  ScreenRenderer renderer_;
  std::string output_;
  std::optional<Screen> previous_;
  bool measureRepaint_ = true;
  std::size_t frames_ = 0;
  std::size_t bytes_ = 0;
  std::size_t repaintBytes_ = 0;
  std::size_t changedCells_ = 0;
};

// Keys of the size's table in a fixed pseudo-random order, then ESC.
std::string GameKeys(int size) {
  std::mt19937 engine(2026);
  const auto table = KeyTable(size);
  std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);
  std::string keys;
  for (int i = 0; i < kKeysPerGame; ++i) {
    keys += table[pick(engine)].key;
  }
  return keys + '\x1b';
}

class FixedRandom final : public RandomSource {
 public:
  void Seed() override {}
  int Next0To2() override { return 1; }
};

void PlayOneGame(int size, RenderingDevice& device) {
  Console console(80, 50, device);
  FixedRandom random;
  PosixFileSystem files;  // nothing is saved
  Game game(console, random, files);
  NewGame(game, size);
  game.Cube(size).moveCount = 0;
  PlayLoop(game, size);
}

void BM_BytesPerKey(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::string keys = GameKeys(size);
  RenderingDevice device(keys);
  PlayOneGame(size, device);
  for (auto _ : state) {
    RenderingDevice timed(keys);
    timed.MeasureRepaint(false);
    PlayOneGame(size, timed);
    benchmark::DoNotOptimize(timed.bytes());
  }
  state.SetItemsProcessed(state.iterations() * kKeysPerGame);
  state.counters["bytes_per_key"] = device.bytes() / device.frames();
  state.counters["repaint_bytes_per_key"] = device.repaintBytes() / device.frames();
  state.counters["changed_cells_per_key"] = device.changedCells() / device.frames();
  state.counters["bytes_per_changed_cell"] = device.bytes() / device.changedCells();
  state.counters["time_per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kKeysPerGame),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BytesPerKey)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kocka

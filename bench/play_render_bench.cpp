// What a key press costs during play: the bytes sent to the terminal against a
// full repaint of the same frame, and the time to handle the key and render.

#include <benchmark/benchmark.h>

#include <string>

#include "play_session.hpp"

namespace kocka::bench {
namespace {

void BM_BytesPerKey(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::string keys = GameKeys(size);
  FrameMeter device;
  PlayOneGame(size, keys, device);
  for (auto _ : state) {
    FrameMeter timed(false);
    PlayOneGame(size, keys, timed);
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
}  // namespace kocka::bench

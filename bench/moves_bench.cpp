// Throughput of key presses on both cube sizes and of the solved test.

#include <benchmark/benchmark.h>

#include <string_view>

#include "cube/cube_state.hpp"
#include "cube/key_moves.hpp"

namespace kocka {
namespace {

// Whole-cube keys, ring-only keys, keys with face turns, and keys outside the
// table of the size (upper case, "5", and on the 2x2 cube "n", "x", "b", "t").
constexpr std::string_view kMixedKeys = "2846hsvrywnxcebtY5yyhv8c";

void BM_PlayKey(benchmark::State& state) {
  CubeState cube(static_cast<int>(state.range(0)));
  FillHomeColours(cube);
  for (auto _ : state) {
    for (char key : kMixedKeys) {
      benchmark::DoNotOptimize(PlayKey(cube, key));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kMixedKeys.size()));
}
BENCHMARK(BM_PlayKey)->Arg(2)->Arg(3);

void BM_CheckSolved(benchmark::State& state) {
  CubeState cube(static_cast<int>(state.range(0)));
  FillHomeColours(cube);
  PlayKey(cube, 'y');
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckSolved(cube));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckSolved)->Arg(2)->Arg(3);

}  // namespace
}  // namespace kocka

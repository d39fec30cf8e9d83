#pragma once
// A new game: the cube in its home colours, scrambled by a short random run
// of key moves; the scramble counts record the run, so that it can be undone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "cube/cube_state.hpp"

namespace kocka {

class RandomSource;

// One entry of the scramble: the key it applies and the key that undoes it.
struct ScrambleEntry {
  char key;
  char undo;
};

// How often each entry a..f of the last scramble was applied, less one.
struct ScrambleCounts {
  std::array<std::int16_t, 6> entry{};

  // How often entry `index` was applied: as often as its undo key is pressed.
  int Times(std::size_t index) const { return entry[index] + 1; }
};

// The entries a size uses, in the order they are applied: a..f for the 3x3
// cube, a..d for the 2x2 cube.
std::span<const ScrambleEntry> ScrambleEntries(int size);

// Fills the cube with its home colours and scrambles it, drawing each entry's
// count from the random source once it is seeded; entries the size does not
// use keep their counts, and the move count stays as it is.
void NewGame(CubeState& cube, RandomSource& random, ScrambleCounts& counts);

// How many key moves the last scramble of that size made.
int ScrambleMoves(const ScrambleCounts& counts, int size);

}  // namespace kocka

/*
 * Starts a game by repainting the cube and applying each scramble entry one to three times,
 * recording the counts. To undo the run, the undo keys have to be pressed from the last entry back
 * to the first.
 */
#include "cube/new_game.hpp"

#include "cube/key_moves.hpp"
#include "cube/random_source.hpp"

namespace kocka {

namespace {

// A 2x2 game uses the first four.
constexpr std::array<ScrambleEntry, 6> kScramble{{
    {'c', 'e'},  // a
    {'y', 'w'},  // b
    {'v', 'r'},  // c
    {'h', 's'},  // d
    {'b', 't'},  // e
    {'n', 'x'},  // f
}};

}  // namespace

std::span<const ScrambleEntry> ScrambleEntries(int size) {
  return std::span(kScramble).first(size == 2 ? 4 : 6);
}

void NewGame(CubeState& cube, RandomSource& random, ScrambleCounts& counts) {
  random.Seed();
  FillHomeColours(cube);
  const std::span<const ScrambleEntry> entries = ScrambleEntries(cube.size);
  for (std::size_t index = 0; index < entries.size(); ++index) {
    counts.entry[index] = static_cast<std::int16_t>(random.Next0To2());
    // The pointer is used without a null check, which holds while each scramble key stands in the
    // size's table; a change to kScramble has to keep to that.
    const KeyMove* move = FindKeyMove(cube.size, entries[index].key);
    for (int time = 0; time < counts.Times(index); ++time) {
      ApplyKeyMove(cube, *move);
    }
  }
}

int ScrambleMoves(const ScrambleCounts& counts, int size) {
  int moves = 0;
  for (std::size_t index = 0; index < ScrambleEntries(size).size(); ++index) {
    moves += counts.Times(index);
  }
  return moves;
}

}  // namespace kocka

#pragma once
// The keys of a game: for each cube size a constant table from key character
// to primitive moves and a move cost.

#include <cstdint>
#include <span>

#include "cube/cube_state.hpp"

namespace kocka {

enum class StepKind : std::uint8_t {
  RowRight,
  RowLeft,
  ColumnDown,
  ColumnUp,
  TurnClockwise,
  TurnCounterClockwise
};

// One primitive move: a ring move with its row or column number, or a face
// turn with the face it turns.
struct KeyStep {
  StepKind kind;
  int line = 0;                 // row or column number, ring moves only
  FaceId face = FaceId::Front;  // face turns only
};

struct KeyMove {
  char key;
  std::span<const KeyStep> steps;
  int cost;
};

// The table of a size (2 or 3).
std::span<const KeyMove> KeyTable(int size);
// The entry for a key in the table of a size, or nullptr.
const KeyMove* FindKeyMove(int size, char key);
// Applies the steps in table order; the move count stays as it is.
void ApplyKeyMove(CubeState& cube, const KeyMove& move);
// Applies the key's move and adds its cost when the key is in the cube's table.
bool PlayKey(CubeState& cube, char key);

}  // namespace kocka

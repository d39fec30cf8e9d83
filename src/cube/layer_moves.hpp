#pragma once
// The primitive moves: a row or column passed one face onward around its ring
// of four faces, and quarter turns of one face. They only permute cells.

#include "cube/cube_state.hpp"

namespace kocka {

// Row r (1..N) one face to the right: Front <- Left, Right <- Front,
// Back <- Right, Left <- Back. Every cell keeps its row and column numbers.
void RowRight(CubeState& cube, int row);
void RowLeft(CubeState& cube, int row);
// Column c (1..N) one face down: Front <- Top, Bottom <- Front,
// Back <- Bottom, Top <- Back.
void ColumnDown(CubeState& cube, int column);
void ColumnUp(CubeState& cube, int column);

// Quarter turns as the face is drawn.
void TurnClockwise(Face& face);
void TurnCounterClockwise(Face& face);

}  // namespace kocka

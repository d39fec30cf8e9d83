#pragma once
// The cube drawn as an unfolded net of coloured number cells, with the face
// labels and the keys beside the rows and columns they move.

#include "console/console.hpp"
#include "cube/cube_state.hpp"

namespace kocka {

// Row r of a face at the cursor: each cell right-aligned in three characters,
// bright white on the background of its code; then a line end and white on black.
void DrawFaceRow(Console& console, const Face& face, int row);
// The whole net on a cleared screen; leaves the cursor at (1,32) for the
// 3x3 cube and at (1,31) for the 2x2 cube.
void CubeScreen(Console& console, const CubeState& cube);

}  // namespace kocka

#pragma once
// Cubes for move tests whose every cell holds its own value, so a test can
// tell from a cell's value exactly where it came from.

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "cube/cube_state.hpp"

namespace kocka::testing {

inline constexpr std::array kAllFaces{FaceId::Front, FaceId::Top,  FaceId::Bottom,
                                      FaceId::Back,  FaceId::Left, FaceId::Right};

// The value that DistinctCube puts in a cell: face, row and column as the
// hundreds, tens and units digits (Front 1.., Right 6..).
ColourCode DistinctCode(FaceId face, int row, int column);
// A cube of the size with DistinctCode in every cell, count 0, not solved.
CubeState DistinctCube(int size);
// Whether a move only moves cells of a cube of the size: on a DistinctCube no
// value is lost, doubled or altered, and on a cube whose values spread over
// the whole 16-bit range, -32768 and 32767 included, each value goes where the
// distinct cube's value in the same cell went. Names the first cell that is wrong.
::testing::AssertionResult OnlyMovesCells(int size, const std::function<void(CubeState&)>& move);
// A 3x3 cube in its home colours after its top row moved one face right: row 1
// of Front 5, Right 1, Back 6, Left 3, and Top and Bottom as they were.
::testing::AssertionResult TopRowMovedRightFromHome(const CubeState& cube);

}  // namespace kocka::testing

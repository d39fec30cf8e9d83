#pragma once
// A cube of its home colours with a move count of its own: positions that
// the save tests write and tell apart by their counts.

#include <cstdint>

#include "cube/cube_state.hpp"

namespace kocka::testing {

inline CubeState HomeCube(int size, std::int16_t move_count) {
  CubeState cube(size);
  FillHomeColours(cube);
  cube.moveCount = move_count;
  return cube;
}

}  // namespace kocka::testing

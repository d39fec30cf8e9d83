#include "support/distinct_cube.hpp"

namespace kocka::testing {

ColourCode DistinctCode(FaceId face, int row, int column) {
  return static_cast<ColourCode>((static_cast<int>(face) + 1) * 100 + row * 10 + column);
}

CubeState DistinctCube(int size) {
  CubeState cube(size);
  for (FaceId id : kAllFaces) {
    for (int row = 1; row <= size; ++row) {
      for (int column = 1; column <= size; ++column) {
        cube.face(id).at(row, column) = DistinctCode(id, row, column);
      }
    }
  }
  return cube;
}

}  // namespace kocka::testing

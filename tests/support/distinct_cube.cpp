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

::testing::AssertionResult TopRowMovedRightFromHome(const CubeState& cube) {
  struct Expected {
    FaceId face;
    ColourCode rowOne;
    ColourCode otherRows;
  };
  constexpr std::array kExpected{Expected{FaceId::Front, 5, 1}, Expected{FaceId::Right, 1, 6},
                                 Expected{FaceId::Back, 6, 3},  Expected{FaceId::Left, 3, 5},
                                 Expected{FaceId::Top, 2, 2},   Expected{FaceId::Bottom, 4, 4}};
  for (const Expected& expected : kExpected) {
    for (int row = 1; row <= 3; ++row) {
      for (int column = 1; column <= 3; ++column) {
        const ColourCode wanted = row == 1 ? expected.rowOne : expected.otherRows;
        if (cube.face(expected.face).at(row, column) != wanted) {
          return ::testing::AssertionFailure()
                 << "face " << static_cast<int>(expected.face) << " [" << row << "][" << column
                 << "] holds " << cube.face(expected.face).at(row, column) << ", not " << wanted;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kocka::testing

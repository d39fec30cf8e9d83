/*
 * Checks cube states of sizes 2 and 3, with cells counted from 1. The tests fill faces, change
 * single cells and call CheckSolved, which returns its answer and also stores it in cube.solved.
 * Solved here means that each face is uniform, whatever its colour.
 */
#include "cube/cube_state.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/distinct_cube.hpp"

namespace kocka {
namespace {

using testing::kAllFaces;

TEST(CubeState, StartsAllZeroAndSolved) {
  for (int size : {2, 3}) {
    CubeState cube(size);
    EXPECT_EQ(cube.moveCount, 0);
    // The flag starts false although the faces are uniform; it becomes true only once CheckSolved
    // has run.
    EXPECT_FALSE(cube.solved);
    for (FaceId id : kAllFaces) {
      EXPECT_EQ(cube.face(id).size(), size);
      for (int row = 1; row <= size; ++row) {
        for (int column = 1; column <= size; ++column) {
          EXPECT_EQ(cube.face(id).at(row, column), 0);
        }
      }
    }
    EXPECT_TRUE(CheckSolved(cube));
    EXPECT_TRUE(cube.solved);
  }
}

TEST(CubeState, HomeColoursFillEveryFaceAndLeaveCountAlone) {
  struct Expected {
    FaceId face;
    ColourCode code;
  };
  constexpr std::array kHome{Expected{FaceId::Front, 1}, Expected{FaceId::Top, 2},
                             Expected{FaceId::Back, 3},  Expected{FaceId::Bottom, 4},
                             Expected{FaceId::Left, 5},  Expected{FaceId::Right, 6}};
  for (int size : {2, 3}) {
    CubeState cube(size);
    // A start other than 0 makes a fill that resets the count show up.
    cube.moveCount = 41;
    FillHomeColours(cube);
    EXPECT_EQ(cube.moveCount, 41);
    for (const Expected& home : kHome) {
      for (int row = 1; row <= size; ++row) {
        for (int column = 1; column <= size; ++column) {
          EXPECT_EQ(cube.face(home.face).at(row, column), home.code);
        }
      }
    }
    EXPECT_TRUE(CheckSolved(cube));
  }
}

TEST(CubeState, UniformFacesOfAnyValueAreSolved) {
  for (int size : {2, 3}) {
    for (ColourCode code : {ColourCode{7}, ColourCode{0}, ColourCode{-1}, ColourCode{32767}}) {
      CubeState cube(size);
      for (FaceId id : kAllFaces) {
        // Every face gets the same code, so solved must not depend on faces differing from each
        // other, nor on codes lying within 1 to 6.
        FillFace(cube.face(id), code);
      }
      EXPECT_TRUE(CheckSolved(cube)) << "size " << size << " code " << code;
    }
  }
}

// One cell off anywhere, [1][1] included, and on every face.
TEST(CubeState, AnySingleOddCellMakesItUnsolved) {
  for (int size : {2, 3}) {
    for (FaceId id : kAllFaces) {
      for (int row = 1; row <= size; ++row) {
        for (int column = 1; column <= size; ++column) {
          // A new cube for each cell keeps the previous odd cell from making this one unsolved.
          CubeState cube(size);
          FillHomeColours(cube);
          // 9 is none of the home codes 1 to 6, so the cell differs from its neighbours on
          // whichever face is tested.
          cube.face(id).at(row, column) = 9;
          EXPECT_FALSE(CheckSolved(cube))
              << "size " << size << " face " << static_cast<int>(id) << " cell " << row << column;
          EXPECT_FALSE(cube.solved);
        }
      }
    }
  }
}

TEST(CubeState, ValuesCompareAsWholeSixteenBitNumbers) {
  CubeState cube(3);
  FillHomeColours(cube);
  cube.face(FaceId::Front).at(2, 3) = 257;  // low byte 1, like the rest of Front
  // A comparison cut to eight bits would find 1 in every Front cell and report the cube as solved.
  EXPECT_FALSE(CheckSolved(cube));
}

TEST(CubeState, SolvedFlagIsRecomputedEachTime) {
  CubeState cube(2);
  cube.face(FaceId::Left).at(2, 2) = 1;
  EXPECT_FALSE(CheckSolved(cube));
  // With 0 back, the face matches its other cells again, so an answer kept from the first call
  // would fail here.
  cube.face(FaceId::Left).at(2, 2) = 0;
  EXPECT_TRUE(CheckSolved(cube));
}

TEST(CubeState, CountsWrapInSixteenBits) {
  struct Case {
    std::int16_t start;
    int add;
    std::int16_t expected;
  };
  // Past 32767 the sum drops by 65536: 32767 + 3 is 32770, which becomes -32766. The cases from -1
  // and -32768 cross no limit and must add plainly.
  constexpr std::array kCases{Case{32767, 1, -32768}, Case{32767, 3, -32766}, Case{-1, 1, 0},
                              Case{0, 2, 2}, Case{-32768, 1, -32767}};
  for (const Case& c : kCases) {
    EXPECT_EQ(AddWrapping(c.start, c.add), c.expected) << c.start << " + " << c.add;
  }
}

}  // namespace
}  // namespace kocka

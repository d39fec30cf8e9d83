/*
 * Checks the ring moves and face turns of the cube by running each on a cube whose cells carry
 * known codes and comparing where the codes end up. Small tables and generated lists of callables
 * describe the moves, and the tests loop over them for both cube sizes. Some tests check
 * properties, such as four repeats or a move and its inverse restoring the start, which hold even
 * if two directions were swapped. Others pin the direction, using the ring order of the net,
 * written-out grids or fixed colour codes. Each case builds its own cube, so the tests share no
 * changing state.
 */
#include "cube/layer_moves.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/distinct_cube.hpp"
#include "support/net_faces.hpp"

namespace kocka {
namespace {

using testing::DistinctCode;
using testing::DistinctCube;
using testing::kAllFaces;

constexpr std::array kSizes{2, 3};

// Gives ring moves, which need a line number, and face turns, which need a single face, one call
// shape on a whole cube, so one loop can run them all.
struct Primitive {
  std::string name;
  std::function<void(CubeState&)> apply;
};

std::string FaceName(FaceId id) {
  return "face " + std::to_string(static_cast<int>(id));
}

// Every ring move on every line of the size, and both turns of every face.
std::vector<Primitive> AllPrimitives(int size) {
  std::vector<Primitive> all;
  for (int line = 1; line <= size; ++line) {
    const std::string number = std::to_string(line);
    // The line is captured by value because the callable is run after this loop has ended; a
    // reference would dangle.
    all.push_back({"RowRight " + number, [line](CubeState& c) { RowRight(c, line); }});
    all.push_back({"RowLeft " + number, [line](CubeState& c) { RowLeft(c, line); }});
    all.push_back({"ColumnDown " + number, [line](CubeState& c) { ColumnDown(c, line); }});
    all.push_back({"ColumnUp " + number, [line](CubeState& c) { ColumnUp(c, line); }});
  }
  for (FaceId id : kAllFaces) {
    all.push_back(
        {"TurnClockwise " + FaceName(id), [id](CubeState& c) { TurnClockwise(c.face(id)); }});
    all.push_back({"TurnCounterClockwise " + FaceName(id),
                   [id](CubeState& c) { TurnCounterClockwise(c.face(id)); }});
  }
  return all;
}

struct InversePair {
  std::string name;
  std::function<void(CubeState&)> forward;
  std::function<void(CubeState&)> backward;
};

// Built like AllPrimitives, but each entry holds two opposite moves bound to the same line or
// face, so that one can cancel the other.
std::vector<InversePair> AllInversePairs(int size) {
  std::vector<InversePair> all;
  for (int line = 1; line <= size; ++line) {
    const std::string number = std::to_string(line);
    all.push_back({"RowRight/RowLeft " + number, [line](CubeState& c) { RowRight(c, line); },
                   [line](CubeState& c) { RowLeft(c, line); }});
    all.push_back({"ColumnDown/ColumnUp " + number, [line](CubeState& c) { ColumnDown(c, line); },
                   [line](CubeState& c) { ColumnUp(c, line); }});
  }
  for (FaceId id : kAllFaces) {
    all.push_back({"turns of " + FaceName(id), [id](CubeState& c) { TurnClockwise(c.face(id)); },
                   [id](CubeState& c) { TurnCounterClockwise(c.face(id)); }});
  }
  return all;
}

TEST(LayerMoves, EveryPrimitiveMovesCellsAndFourTimesRestoresThem) {
  for (int size : kSizes) {
    for (const Primitive& primitive : AllPrimitives(size)) {
      SCOPED_TRACE("size " + std::to_string(size) + ", " + primitive.name);
      const CubeState start = DistinctCube(size);
      CubeState cube = start;
      primitive.apply(cube);
      // Without this check a move that did nothing would pass the four-times test below. Distinct
      // codes matter here: turning a face of one colour would leave no trace.
      EXPECT_NE(cube.faces, start.faces);
      // Starts at 2 because the move has already been applied once, giving four in total: a full
      // trip round a ring of four faces, or four quarter turns.
      for (int turn = 2; turn <= 4; ++turn) {
        primitive.apply(cube);
      }
      EXPECT_EQ(cube.faces, start.faces);
    }
  }
}

TEST(LayerMoves, InversePairsUndoEachOtherInEitherOrder) {
  for (int size : kSizes) {
    for (const InversePair& pair : AllInversePairs(size)) {
      SCOPED_TRACE("size " + std::to_string(size) + ", " + pair.name);
      const CubeState start = DistinctCube(size);
      CubeState forward_first = start;
      pair.forward(forward_first);
      pair.backward(forward_first);
      EXPECT_EQ(forward_first.faces, start.faces);
      // Starts again from the untouched cube, so a failure in the first order can't leak into the
      // second.
      CubeState backward_first = start;
      pair.backward(backward_first);
      pair.forward(backward_first);
      EXPECT_EQ(backward_first.faces, start.faces);
    }
  }
}

// The rings come from the net as the screen draws it (net_faces.hpp), not
// from the moves' own tables, so that a misread table fails here.
using testing::Ring;

struct RingCase {
  const char* name;
  void (*move)(CubeState&, int);
  bool movesRow;  // a row around the horizontal ring, else a column around the vertical one
  int step;       // +1: onward, to the right or down the net; -1: back
};

constexpr std::array kRingCases{
    RingCase{"RowRight", &RowRight, true, +1},
    RingCase{"RowLeft", &RowLeft, true, -1},
    RingCase{"ColumnDown", &ColumnDown, false, +1},
    RingCase{"ColumnUp", &ColumnUp, false, -1},
};

// The face whose old cell lands at [row][column] of `face`: on the moved
// line, the face one step before it around the ring; elsewhere the face itself.
FaceId SourceFace(const RingCase& move, const Ring& ring, int line, FaceId face, int row,
                  int column) {
  // The line number alone is not enough: Top also has a row 1, but it is not on the horizontal
  // ring, so RowRight 1 must leave it alone. For Front [1][2] the same move looks one step back,
  // to Left [1][2].
  const bool on_line = move.movesRow ? row == line : column == line;
  return on_line && testing::InRing(ring, face) ? testing::AroundRing(ring, face, -move.step)
                                                : face;
}

// Every cell of every face, so nothing outside the line moves, and the cells
// of the line keep their row and column numbers on all four faces, Back too.
TEST(LayerMoves, RingMovesPassTheLineOnAroundTheRingsOfTheNet) {
  for (int size : kSizes) {
    for (const RingCase& move : kRingCases) {
      const Ring ring = move.movesRow ? testing::HorizontalRing() : testing::VerticalRing();
      for (int line = 1; line <= size; ++line) {
        // A new cube for each line, since the expected codes describe the result of exactly one
        // move.
        CubeState cube = DistinctCube(size);
        move.move(cube, line);
        for (FaceId id : kAllFaces) {
          for (int row = 1; row <= size; ++row) {
            for (int column = 1; column <= size; ++column) {
              const FaceId source = SourceFace(move, ring, line, id, row, column);
              // Only the face of the source differs; row and column are the same as at the
              // destination, which is how a line reversed on its way to Back would be caught.
              EXPECT_EQ(cube.face(id).at(row, column), DistinctCode(source, row, column))
                  << "size " << size << ", " << move.name << " " << line << ", " << FaceName(id)
                  << " [" << row << "][" << column << "]";
            }
          }
        }
      }
    }
  }
}

// A position counted from 1, as Face::at takes it.
struct OldCell {
  int row;
  int column;
};

// The grid has room for 3x3. A 2x2 case leaves its third row and column zeroed, and they are not
// read because the test loops stop at the size.
struct TurnCase {
  const char* name;
  int size;
  void (*turn)(Face&);
  // For each cell of the new face, the old cell that lands there.
  std::array<std::array<OldCell, 3>, 3> grid;
};

// Read each inner row as a row of the turned face. For 3x3 clockwise the first is {3,1}, {2,1},
// {1,1}: the old left column, read upwards, becomes the top row.
constexpr std::array kTurnCases{
    TurnCase{
        "3x3 clockwise",
        3,
        &TurnClockwise,
        {{{{{3, 1}, {2, 1}, {1, 1}}}, {{{3, 2}, {2, 2}, {1, 2}}}, {{{3, 3}, {2, 3}, {1, 3}}}}}},
    TurnCase{
        "3x3 counter-clockwise",
        3,
        &TurnCounterClockwise,
        {{{{{1, 3}, {2, 3}, {3, 3}}}, {{{1, 2}, {2, 2}, {3, 2}}}, {{{1, 1}, {2, 1}, {3, 1}}}}}},
    TurnCase{"2x2 clockwise", 2, &TurnClockwise, {{{{{2, 1}, {1, 1}}}, {{{2, 2}, {1, 2}}}}}},
    TurnCase{"2x2 counter-clockwise",
             2,
             &TurnCounterClockwise,
             {{{{{1, 2}, {2, 2}}}, {{{1, 1}, {2, 1}}}}}},
};

TEST(LayerMoves, FaceTurnsFollowTheirGrids) {
  for (const TurnCase& turn : kTurnCases) {
    Face face(turn.size);
    for (int row = 1; row <= turn.size; ++row) {
      for (int column = 1; column <= turn.size; ++column) {
        // Each cell stores its own position, from 11 to 33, so a wrong cell in a failure message
        // tells where it came from.
        face.at(row, column) = static_cast<ColourCode>(row * 10 + column);
      }
    }
    turn.turn(face);
    for (int row = 1; row <= turn.size; ++row) {
      for (int column = 1; column <= turn.size; ++column) {
        // The grid counts from 0 and the face from 1. After a 3x3 clockwise turn, new [1][1] reads
        // grid[0][0], {3,1}, and so must hold 31.
        const OldCell old = turn.grid[row - 1][column - 1];
        EXPECT_EQ(face.at(row, column), old.row * 10 + old.column)
            << turn.name << " new [" << row << "][" << column << "]";
      }
    }
  }
}

TEST(LayerMoves, RowRightOnTopRowOfAHomeCube) {
  CubeState cube(3);
  FillHomeColours(cube);
  RowRight(cube, 1);
  EXPECT_TRUE(testing::TopRowMovedRightFromHome(cube));
}

// Cell [2][2] lies on both middle lines of a 3x3 face, so one cell per face shows the whole ring
// shift. The expected codes are those after the move: RowRight brings Left's 5 to Front and passes
// Front's 1 to Right.
TEST(LayerMoves, MiddleLinesMoveTheCentreCells) {
  struct Case {
    const char* name;
    void (*move)(CubeState&, int);
    FaceId face;
    ColourCode centre;
  };
  constexpr std::array kCases{
      Case{"RowRight", &RowRight, FaceId::Front, 5},
      Case{"RowRight", &RowRight, FaceId::Right, 1},
      Case{"RowRight", &RowRight, FaceId::Back, 6},
      Case{"RowRight", &RowRight, FaceId::Left, 3},
      Case{"ColumnDown", &ColumnDown, FaceId::Front, 2},
      Case{"ColumnDown", &ColumnDown, FaceId::Bottom, 1},
      Case{"ColumnDown", &ColumnDown, FaceId::Back, 4},
      Case{"ColumnDown", &ColumnDown, FaceId::Top, 3},
  };
  for (const Case& c : kCases) {
    CubeState cube(3);
    FillHomeColours(cube);
    c.move(cube, 2);
    EXPECT_EQ(cube.face(c.face).at(2, 2), c.centre) << c.name << " 2, " << FaceName(c.face);
  }
}

// Both moves write Front [1][1], so the later one decides what it holds. The second cube is copied
// before any move, so both orders start alike.
TEST(LayerMoves, RowAndColumnThroughFrontDoNotCommute) {
  CubeState row_first(3);
  FillHomeColours(row_first);
  CubeState column_first = row_first;
  RowRight(row_first, 1);
  ColumnDown(row_first, 1);
  ColumnDown(column_first, 1);
  RowRight(column_first, 1);
  EXPECT_NE(row_first.faces, column_first.faces);
  EXPECT_EQ(row_first.face(FaceId::Front).at(1, 1), 2);     // Top's, last in
  EXPECT_EQ(column_first.face(FaceId::Front).at(1, 1), 5);  // Left's, last in
}

// Nothing drops, doubles, narrows or range-checks a cell on its way.
TEST(LayerMoves, EveryPrimitiveOnlyMovesCellsWhateverTheyHold) {
  for (int size : kSizes) {
    for (const Primitive& primitive : AllPrimitives(size)) {
      // The helper receives the move itself rather than a moved cube, so this test does not depend
      // on the codes of DistinctCube.
      EXPECT_TRUE(testing::OnlyMovesCells(size, primitive.apply))
          << "size " << size << ", " << primitive.name;
    }
  }
}

}  // namespace
}  // namespace kocka

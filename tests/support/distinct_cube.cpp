/*
 * Checks cube moves by filling cells with values that tell where they came from. DistinctCode
 * gives a cell its number, and DistinctCube fills a cube with these. OnlyMovesCells runs a move on
 * such a cube to find the origin of each cell, then on a second cube with values over the whole
 * 16-bit range to confirm the same origins. TopRowMovedRightFromHome instead compares a cube with
 * one fixed outcome, by colour.
 */
#include "support/distinct_cube.hpp"

#include <cstddef>
#include <map>
#include <set>
#include <vector>

namespace kocka::testing {

// The digits read as face, row, column: a face of value 0 at row 2, column 3 gives 123. Codes stay
// distinct while row and column are single digits.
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

namespace {

struct CellAt {
  FaceId face;
  int row;
  int column;
};

// Lets the assertion messages below name a cell directly.
std::ostream& operator<<(std::ostream& out, const CellAt& cell) {
  return out << "face " << static_cast<int>(cell.face) << " [" << cell.row << "][" << cell.column
             << "]";
}

// Every cell of a cube of the size, face by face in storage order.
std::vector<CellAt> AllCells(int size) {
  std::vector<CellAt> cells;
  for (FaceId id : kAllFaces) {
    for (int row = 1; row <= size; ++row) {
      for (int column = 1; column <= size; ++column) {
        cells.push_back({id, row, column});
      }
    }
  }
  return cells;
}

ColourCode& At(CubeState& cube, const CellAt& cell) {
  return cube.face(cell.face).at(cell.row, cell.column);
}
ColourCode At(const CubeState& cube, const CellAt& cell) {
  return cube.face(cell.face).at(cell.row, cell.column);
}

// Values from -32768 to 32767 in even steps, one per cell.
CubeState SpreadCube(const std::vector<CellAt>& cells, int size) {
  CubeState cube(size);
  const long last = static_cast<long>(cells.size()) - 1;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Multiplying before dividing makes the last cell land exactly on 32767. With 24 cells, cell 0
    // gets -32768, cell 1 gets -32768 + 65535 / 23 = -29919. It needs at least two cells, or last
    // would be zero.
    At(cube, cells[i]) = static_cast<ColourCode>(-32768 + static_cast<long>(i) * 65535 / last);
  }
  return cube;
}

}  // namespace

::testing::AssertionResult OnlyMovesCells(int size, const std::function<void(CubeState&)>& move) {
  const std::vector<CellAt> cells = AllCells(size);
  std::map<ColourCode, std::size_t> origin_of;  // a distinct value: the cell it starts in
  for (std::size_t i = 0; i < cells.size(); ++i) {
    origin_of[DistinctCode(cells[i].face, cells[i].row, cells[i].column)] = i;
  }
  CubeState distinct = DistinctCube(size);
  // The move is called twice, here and on the spread cube, so it must do the same thing each time.
  move(distinct);
  const CubeState spread_start = SpreadCube(cells, size);
  CubeState spread = spread_start;
  move(spread);
  std::set<std::size_t> origins_seen;
  for (const CellAt& cell : cells) {
    const ColourCode value = At(distinct, cell);
    const auto origin = origin_of.find(value);
    if (origin == origin_of.end()) {
      return ::testing::AssertionFailure() << cell << " holds " << value << ", which no cell held";
    }
    // With no origin seen twice and as many origins as cells, the loop can only finish if no
    // cell's value was lost.
    if (!origins_seen.insert(origin->second).second) {
      return ::testing::AssertionFailure()
             << cell << " holds " << value << " of " << cells[origin->second] << " a second time";
    }
    const CellAt& from = cells[origin->second];
    // A move that treated negative or very large values differently could pass the checks above
    // and fail here.
    if (At(spread, cell) != At(spread_start, from)) {
      return ::testing::AssertionFailure() << cell << " holds " << At(spread, cell) << ", not "
                                           << At(spread_start, from) << " from " << from;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TopRowMovedRightFromHome(const CubeState& cube) {
  struct Expected {
    FaceId face;
    ColourCode rowOne;
    ColourCode otherRows;
  };
  // Row one takes the neighbour's colour: Front's 1 goes to Right, Right's 6 to Back, Back's 3 to
  // Left and Left's 5 to Front. Top and Bottom keep one colour throughout.
  constexpr std::array kExpected{Expected{FaceId::Front, 5, 1}, Expected{FaceId::Right, 1, 6},
                                 Expected{FaceId::Back, 6, 3},  Expected{FaceId::Left, 3, 5},
                                 Expected{FaceId::Top, 2, 2},   Expected{FaceId::Bottom, 4, 4}};
  for (const Expected& expected : kExpected) {
    // Rows and columns run to 3 whatever the cube's size, so the caller must pass a 3x3 cube.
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

#include "cube/layer_moves.hpp"

#include <array>

namespace kocka {

namespace {

// Which cells of a face form the moved line: [number][k] or [k][number].
enum class Line : std::uint8_t { Row, Column };

// One face of a ring takes the line of another: new <- old.
struct Assignment {
  FaceId to;
  FaceId from;
};

struct RingMove {
  Line line;
  std::array<Assignment, 4> assignments;
};

using enum FaceId;

// Every face keeps the row and column numbers of the cells it takes, Back
// included in both rings. Assignments read new <- old.
constexpr RingMove kRowRight{Line::Row,
                             {{{Front, Left}, {Right, Front}, {Back, Right}, {Left, Back}}}};
constexpr RingMove kRowLeft{Line::Row,
                            {{{Front, Right}, {Left, Front}, {Back, Left}, {Right, Back}}}};
constexpr RingMove kColumnDown{Line::Column,
                               {{{Front, Top}, {Bottom, Front}, {Back, Bottom}, {Top, Back}}}};
constexpr RingMove kColumnUp{Line::Column,
                             {{{Front, Bottom}, {Top, Front}, {Back, Top}, {Bottom, Back}}}};

ColourCode& LineCell(Face& face, Line line, int number, int k) {
  return line == Line::Row ? face.at(number, k) : face.at(k, number);
}

ColourCode LineCell(const Face& face, Line line, int number, int k) {
  return line == Line::Row ? face.at(number, k) : face.at(k, number);
}

// Reads every moved line before writing any, through a copy of the faces.
void MoveRing(CubeState& cube, const RingMove& move, int number) {
  const CubeState old = cube;
  for (const Assignment& assignment : move.assignments) {
    Face& to = cube.face(assignment.to);
    const Face& from = old.face(assignment.from);
    for (int k = 1; k <= cube.size; ++k) {
      LineCell(to, move.line, number, k) = LineCell(from, move.line, number, k);
    }
  }
}

}  // namespace

void RowRight(CubeState& cube, int row) {
  MoveRing(cube, kRowRight, row);
}
void RowLeft(CubeState& cube, int row) {
  MoveRing(cube, kRowLeft, row);
}
void ColumnDown(CubeState& cube, int column) {
  MoveRing(cube, kColumnDown, column);
}
void ColumnUp(CubeState& cube, int column) {
  MoveRing(cube, kColumnUp, column);
}

// With M = N + 1: clockwise new[i][j] = old[M - j][i].
void TurnClockwise(Face& face) {
  const Face old = face;
  const int m = face.size() + 1;
  for (int i = 1; i <= face.size(); ++i) {
    for (int j = 1; j <= face.size(); ++j) {
      face.at(i, j) = old.at(m - j, i);
    }
  }
}

// With M = N + 1: counter-clockwise new[i][j] = old[j][M - i].
void TurnCounterClockwise(Face& face) {
  const Face old = face;
  const int m = face.size() + 1;
  for (int i = 1; i <= face.size(); ++i) {
    for (int j = 1; j <= face.size(); ++j) {
      face.at(i, j) = old.at(j, m - i);
    }
  }
}

}  // namespace kocka

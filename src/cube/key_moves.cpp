/*
 * Turns a key press into changes on the cube by way of constant tables. A size selects a table, a
 * key selects an entry in it, and the entry's steps are passed one by one to the ring moves and
 * face turns of layer_moves. PlayKey runs that whole path and charges the cost, while ApplyKeyMove
 * changes the faces alone. Neither touches the solved flag, so it says nothing about the new
 * position until it is worked out again.
 */
#include "cube/key_moves.hpp"

#include <algorithm>
#include <array>

#include "cube/layer_moves.hpp"

namespace kocka {

namespace {

// Step builders named after the primitives, so the tables below read
// "ColumnDown 1, TurnClockwise Left".
namespace step {

// The face stays at its default Front in the four ring builders; ApplyStep does not read it for a
// ring move.
constexpr KeyStep RowRight(int row) {
  return {StepKind::RowRight, row};
}
constexpr KeyStep RowLeft(int row) {
  return {StepKind::RowLeft, row};
}
constexpr KeyStep ColumnDown(int column) {
  return {StepKind::ColumnDown, column};
}
constexpr KeyStep ColumnUp(int column) {
  return {StepKind::ColumnUp, column};
}
constexpr KeyStep TurnClockwise(FaceId face) {
  return {StepKind::TurnClockwise, 0, face};
}
constexpr KeyStep TurnCounterClockwise(FaceId face) {
  return {StepKind::TurnCounterClockwise, 0, face};
}

}  // namespace step

using namespace step;
using enum FaceId;

// The 3x3 cube. A whole-cube key is the three letter keys of its direction.
constexpr std::array k3WholeDown{ColumnDown(1), TurnClockwise(Left), ColumnDown(3),
                                 TurnCounterClockwise(Right), ColumnDown(2)};
// Within one key the order of steps does not affect the result: column moves touch Front, Top,
// Bottom and Back in separate columns, and the turns touch only Left and Right. The row keys split
// the faces in the same way, with turns on Top and Bottom.
constexpr std::array k3WholeUp{ColumnUp(1), TurnCounterClockwise(Left), ColumnUp(3),
                               TurnClockwise(Right), ColumnUp(2)};
constexpr std::array k3WholeLeft{RowLeft(3), TurnClockwise(Bottom), RowLeft(1), TurnClockwise(Top),
                                 RowLeft(2)};
constexpr std::array k3WholeRight{RowRight(3), TurnCounterClockwise(Bottom), RowRight(1),
                                  TurnCounterClockwise(Top), RowRight(2)};
// Row 2 borders neither Top nor Bottom, so the middle keys are a ring move with no face turn.
constexpr std::array k3MiddleRowRight{RowRight(2)};
constexpr std::array k3MiddleRowLeft{RowLeft(2)};
constexpr std::array k3MiddleColumnDown{ColumnDown(2)};
constexpr std::array k3MiddleColumnUp{ColumnUp(2)};
constexpr std::array k3TopRowRight{RowRight(1), TurnCounterClockwise(Top)};
constexpr std::array k3TopRowLeft{RowLeft(1), TurnClockwise(Top)};
// Bottom turns the same way as Top when a row moves.
constexpr std::array k3BottomRowRight{RowRight(3), TurnCounterClockwise(Bottom)};
constexpr std::array k3BottomRowLeft{RowLeft(3), TurnClockwise(Bottom)};
// An outer layer needs both steps: the ring move never reaches the face the layer belongs to. For
// "c", Front takes column 1 of Top, then Left turns, so that its cell (1,1) receives the old
// (3,1).
constexpr std::array k3LeftColumnDown{ColumnDown(1), TurnClockwise(Left)};
constexpr std::array k3LeftColumnUp{ColumnUp(1), TurnCounterClockwise(Left)};
constexpr std::array k3RightColumnDown{ColumnDown(3), TurnCounterClockwise(Right)};
constexpr std::array k3RightColumnUp{ColumnUp(3), TurnClockwise(Right)};

// The cost counts layers, not steps: "2" runs five steps but moves three layers and costs 3, while
// "y" runs two steps and costs 1. Each entry holds a span into an array above, which therefore has
// to keep static storage.
constexpr std::array<KeyMove, 16> kTable3{{
    {'2', k3WholeDown, 3},
    {'8', k3WholeUp, 3},
    {'4', k3WholeLeft, 3},
    {'6', k3WholeRight, 3},
    {'h', k3MiddleRowRight, 1},
    {'s', k3MiddleRowLeft, 1},
    {'v', k3MiddleColumnDown, 1},
    {'r', k3MiddleColumnUp, 1},
    {'y', k3TopRowRight, 1},
    {'w', k3TopRowLeft, 1},
    {'n', k3BottomRowRight, 1},
    {'x', k3BottomRowLeft, 1},
    {'c', k3LeftColumnDown, 1},
    {'e', k3LeftColumnUp, 1},
    {'b', k3RightColumnDown, 1},
    {'t', k3RightColumnUp, 1},
}};

// The 2x2 cube: row 2 is the bottom row and column 2 the right column, so
// "h", "s", "v" and "r" carry the turns of Bottom and Right.
constexpr std::array k2WholeDown{ColumnDown(1), TurnClockwise(Left), TurnCounterClockwise(Right),
                                 ColumnDown(2)};
constexpr std::array k2WholeUp{ColumnUp(1), TurnCounterClockwise(Left), TurnClockwise(Right),
                               ColumnUp(2)};
constexpr std::array k2WholeLeft{RowLeft(2), TurnClockwise(Bottom), RowLeft(1), TurnClockwise(Top)};
constexpr std::array k2WholeRight{RowRight(2), TurnCounterClockwise(Bottom), RowRight(1),
                                  TurnCounterClockwise(Top)};
constexpr std::array k2BottomRowRight{RowRight(2), TurnCounterClockwise(Bottom)};
constexpr std::array k2BottomRowLeft{RowLeft(2), TurnClockwise(Bottom)};
constexpr std::array k2RightColumnDown{ColumnDown(2), TurnCounterClockwise(Right)};
constexpr std::array k2RightColumnUp{ColumnUp(2), TurnClockwise(Right)};
constexpr std::array k2TopRowRight{RowRight(1), TurnCounterClockwise(Top)};
constexpr std::array k2TopRowLeft{RowLeft(1), TurnClockwise(Top)};
constexpr std::array k2LeftColumnDown{ColumnDown(1), TurnClockwise(Left)};
constexpr std::array k2LeftColumnUp{ColumnUp(1), TurnCounterClockwise(Left)};

// With no middle layer, twelve keys are enough; "n", "x", "b" and "t" have no entry here, so
// PlayKey refuses them on this size.
constexpr std::array<KeyMove, 12> kTable2{{
    {'2', k2WholeDown, 2},
    {'8', k2WholeUp, 2},
    {'4', k2WholeLeft, 2},
    {'6', k2WholeRight, 2},
    {'h', k2BottomRowRight, 1},
    {'s', k2BottomRowLeft, 1},
    {'v', k2RightColumnDown, 1},
    {'r', k2RightColumnUp, 1},
    {'y', k2TopRowRight, 1},
    {'w', k2TopRowLeft, 1},
    {'c', k2LeftColumnDown, 1},
    {'e', k2LeftColumnUp, 1},
}};

// The step builders above share the primitives' names, so the primitives are
// named in full here.
void ApplyStep(CubeState& cube, const KeyStep& key_step) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when StepKind grows.
  switch (key_step.kind) {
    case StepKind::RowRight:
      kocka::RowRight(cube, key_step.line);
      return;
    case StepKind::RowLeft:
      kocka::RowLeft(cube, key_step.line);
      return;
    case StepKind::ColumnDown:
      kocka::ColumnDown(cube, key_step.line);
      return;
    case StepKind::ColumnUp:
      kocka::ColumnUp(cube, key_step.line);
      return;
    case StepKind::TurnClockwise:
      kocka::TurnClockwise(cube.face(key_step.face));
      return;
    case StepKind::TurnCounterClockwise:
      kocka::TurnCounterClockwise(cube.face(key_step.face));
      return;
  }
}

}  // namespace

// A size other than 2 or 3 gets an empty span, which makes every lookup in it fail instead of
// reading a wrong table.
std::span<const KeyMove> KeyTable(int size) {
  switch (size) {
    case 2:
      return kTable2;
    case 3:
      return kTable3;
    default:
      return {};
  }
}

// The match is exact, so an upper-case "H" finds nothing. The pointer leads into a constant table
// and stays valid for the whole run.
const KeyMove* FindKeyMove(int size, char key) {
  const std::span<const KeyMove> table = KeyTable(size);
  const auto found = std::find_if(table.begin(), table.end(),
                                  [key](const KeyMove& move) { return move.key == key; });
  return found == table.end() ? nullptr : &*found;
}

// The move has to come from the table of the cube's own size. The 3x3 entry for "n" on a 2x2 cube
// would turn Bottom but shift row 3, which that cube does not use, and leave its real bottom row
// behind.
void ApplyKeyMove(CubeState& cube, const KeyMove& move) {
  for (const KeyStep& key_step : move.steps) {
    ApplyStep(cube, key_step);
  }
}

bool PlayKey(CubeState& cube, char key) {
  const KeyMove* move = FindKeyMove(cube.size, key);
  if (move == nullptr) {
    return false;
  }
  ApplyKeyMove(cube, *move);
  // The count wraps instead of overflowing: 32766 plus a cost of 3 becomes -32767.
  cube.moveCount = AddWrapping(cube.moveCount, move->cost);
  return true;
}

}  // namespace kocka

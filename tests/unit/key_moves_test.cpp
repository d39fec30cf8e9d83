#include "cube/key_moves.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cube/layer_moves.hpp"
#include "support/distinct_cube.hpp"
#include "support/net_faces.hpp"

namespace kocka {
namespace {

using testing::DistinctCube;

constexpr std::array kSizes{2, 3};

struct TableCase {
  int size;
  std::string_view keys;  // in table order
  int wholeCubeCost;      // of "2", "8", "4" and "6"; every letter costs 1
};

constexpr std::array kTables{
    TableCase{3, "2846hsvrywnxcebt", 3},
    TableCase{2, "2846hsvrywce", 2},
};

std::string Trace(int size, char key) {
  return "size " + std::to_string(size) + ", key '" + std::string(1, key) + "'";
}

int Cost(int size, char key) {
  const KeyMove* move = FindKeyMove(size, key);
  EXPECT_NE(move, nullptr) << Trace(size, key);
  return move == nullptr ? 0 : move->cost;
}

TEST(KeyMoves, EachTableHoldsItsKeysWithTheirCosts) {
  for (const TableCase& table : kTables) {
    const std::span<const KeyMove> entries = KeyTable(table.size);
    ASSERT_EQ(entries.size(), table.keys.size()) << "size " << table.size;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const char key = table.keys[i];
      SCOPED_TRACE(Trace(table.size, key));
      EXPECT_EQ(entries[i].key, key);
      EXPECT_EQ(FindKeyMove(table.size, key), &entries[i]);
      const bool whole_cube = key >= '0' && key <= '9';
      EXPECT_EQ(entries[i].cost, whole_cube ? table.wholeCubeCost : 1);
      EXPECT_GE(entries[i].steps.size(), 1U);
      EXPECT_LE(entries[i].steps.size(), 5U);
    }
  }
}

// Every character there is: upper case, other digits, "-", ESC, code 0 and,
// on the 2x2 cube, the 3x3 keys "n", "x", "b" and "t".
TEST(KeyMoves, CharactersOutsideTheTableChangeNothing) {
  for (const TableCase& table : kTables) {
    for (int code = CHAR_MIN; code <= CHAR_MAX; ++code) {
      const char key = static_cast<char>(code);
      if (table.keys.find(key) != std::string_view::npos) {
        continue;
      }
      SCOPED_TRACE(Trace(table.size, key) + " (code " + std::to_string(code) + ")");
      EXPECT_EQ(FindKeyMove(table.size, key), nullptr);
      CubeState cube = DistinctCube(table.size);
      cube.moveCount = 17;
      cube.solved = true;
      const CubeState start = cube;
      EXPECT_FALSE(PlayKey(cube, key));
      EXPECT_EQ(cube.faces, start.faces);
      EXPECT_EQ(cube.moveCount, 17);
      EXPECT_TRUE(cube.solved);
    }
  }
}

// What each letter key does, in the words of its meaning: which line it moves
// and which way. The moves it makes are worked out below from those words and
// from the net as the screen draws it, not copied from the key tables.
enum class Line : std::uint8_t { Row, Column };
enum class Place : std::uint8_t { First, Middle, Last };  // top/left, middle, bottom/right
enum class Way : std::uint8_t { Onward, Back };           // right/down, left/up

struct LetterCase {
  int size;
  char key;
  Line line;
  Place place;
  Way way;
};

constexpr std::array kLetterCases{
    LetterCase{3, 'y', Line::Row, Place::First, Way::Onward},      // top row right
    LetterCase{3, 'w', Line::Row, Place::First, Way::Back},        // top row left
    LetterCase{3, 'h', Line::Row, Place::Middle, Way::Onward},     // middle row right
    LetterCase{3, 's', Line::Row, Place::Middle, Way::Back},       // middle row left
    LetterCase{3, 'n', Line::Row, Place::Last, Way::Onward},       // bottom row right
    LetterCase{3, 'x', Line::Row, Place::Last, Way::Back},         // bottom row left
    LetterCase{3, 'c', Line::Column, Place::First, Way::Onward},   // left column down
    LetterCase{3, 'e', Line::Column, Place::First, Way::Back},     // left column up
    LetterCase{3, 'v', Line::Column, Place::Middle, Way::Onward},  // middle column down
    LetterCase{3, 'r', Line::Column, Place::Middle, Way::Back},    // middle column up
    LetterCase{3, 'b', Line::Column, Place::Last, Way::Onward},    // right column down
    LetterCase{3, 't', Line::Column, Place::Last, Way::Back},      // right column up
    LetterCase{2, 'y', Line::Row, Place::First, Way::Onward},      // top row right
    LetterCase{2, 'w', Line::Row, Place::First, Way::Back},        // top row left
    LetterCase{2, 'h', Line::Row, Place::Last, Way::Onward},       // bottom row right
    LetterCase{2, 's', Line::Row, Place::Last, Way::Back},         // bottom row left
    LetterCase{2, 'c', Line::Column, Place::First, Way::Onward},   // left column down
    LetterCase{2, 'e', Line::Column, Place::First, Way::Back},     // left column up
    LetterCase{2, 'v', Line::Column, Place::Last, Way::Onward},    // right column down
    LetterCase{2, 'r', Line::Column, Place::Last, Way::Back},      // right column up
};

int LineNumber(Place place, int size) {
  switch (place) {
    case Place::First:
      return 1;
    case Place::Middle:
      return 2;
    case Place::Last:
      return size;
  }
  return 1;
}

// The face beside an outer line: the one next to Front around the other ring
// (a row's ends are the faces above and below Front, a column's those left
// and right of it).
FaceId FaceBeside(Line line, Place place) {
  const testing::Ring across =
      line == Line::Row ? testing::VerticalRing() : testing::HorizontalRing();
  return testing::AroundRing(across, FaceId::Front, place == Place::First ? -1 : +1);
}

// The face beside the line turns so that its edge along Front goes the way
// the line goes: whether that is clockwise as the face is drawn follows from
// which side of the face meets Front (the net's anchors) and the line's way.
// One exception the game makes: Bottom turns the way Top does.
bool TurnsClockwise(const LetterCase& letter, FaceId face) {
  const expected::NetAnchor front = testing::NetAnchorOf(FaceId::Front);
  const expected::NetAnchor beside = testing::NetAnchorOf(face);
  const int towards_x = (front.column > beside.column) - (front.column < beside.column);
  const int towards_y = (front.row > beside.row) - (front.row < beside.row);
  const int sign = letter.way == Way::Onward ? 1 : -1;
  const int moves_x = letter.line == Line::Row ? sign : 0;
  const int moves_y = letter.line == Line::Column ? sign : 0;
  const bool clockwise = towards_x * moves_y - towards_y * moves_x > 0;
  return face == FaceId::Bottom ? !clockwise : clockwise;
}

void ExpectedLetterMove(const LetterCase& letter, CubeState& cube) {
  const int number = LineNumber(letter.place, cube.size);
  const bool onward = letter.way == Way::Onward;
  if (letter.line == Line::Row) {
    onward ? RowRight(cube, number) : RowLeft(cube, number);
  } else {
    onward ? ColumnDown(cube, number) : ColumnUp(cube, number);
  }
  if (number == 1 || number == cube.size) {
    const FaceId face = FaceBeside(letter.line, letter.place);
    Face& turned = cube.face(face);
    TurnsClockwise(letter, face) ? TurnClockwise(turned) : TurnCounterClockwise(turned);
  }
}

TEST(KeyMoves, LetterKeysMoveTheirLineAndTurnTheFaceBesideIt) {
  for (const LetterCase& letter : kLetterCases) {
    SCOPED_TRACE(Trace(letter.size, letter.key));
    CubeState expected = DistinctCube(letter.size);
    ExpectedLetterMove(letter, expected);
    CubeState cube = DistinctCube(letter.size);
    EXPECT_TRUE(PlayKey(cube, letter.key));
    EXPECT_EQ(cube.faces, expected.faces);
    EXPECT_EQ(cube.moveCount, 1);
  }
}

TEST(KeyMoves, EveryKeyFourTimesRestoresTheCubeAndCountsEachPress) {
  for (int size : kSizes) {
    for (const KeyMove& move : KeyTable(size)) {
      SCOPED_TRACE(Trace(size, move.key));
      const CubeState start = DistinctCube(size);
      CubeState cube = start;
      EXPECT_TRUE(PlayKey(cube, move.key));
      EXPECT_NE(cube.faces, start.faces);
      EXPECT_EQ(cube.moveCount, move.cost);
      for (int press = 2; press <= 4; ++press) {
        EXPECT_TRUE(PlayKey(cube, move.key));
      }
      EXPECT_EQ(cube.faces, start.faces);
      EXPECT_EQ(cube.moveCount, 4 * move.cost);
    }
  }
}

TEST(KeyMoves, InversePairsUndoEachOtherInEitherOrder) {
  struct Pair {
    int size;
    char first;
    char second;
  };
  constexpr std::array kPairs{
      Pair{3, 'y', 'w'}, Pair{3, 'h', 's'}, Pair{3, 'n', 'x'}, Pair{3, 'c', 'e'}, Pair{3, 'v', 'r'},
      Pair{3, 'b', 't'}, Pair{3, '2', '8'}, Pair{3, '4', '6'}, Pair{2, 'y', 'w'}, Pair{2, 'h', 's'},
      Pair{2, 'c', 'e'}, Pair{2, 'v', 'r'}, Pair{2, '2', '8'}, Pair{2, '4', '6'},
  };
  for (const Pair& pair : kPairs) {
    const int cost = Cost(pair.size, pair.first) + Cost(pair.size, pair.second);
    for (const auto& [a, b] : {std::pair{pair.first, pair.second}, {pair.second, pair.first}}) {
      SCOPED_TRACE(Trace(pair.size, a) + " then '" + std::string(1, b) + "'");
      const CubeState start = DistinctCube(pair.size);
      CubeState cube = start;
      PlayKey(cube, a);
      PlayKey(cube, b);
      EXPECT_EQ(cube.faces, start.faces);
      EXPECT_EQ(cube.moveCount, cost);
    }
  }
}

// In every order of the letters, and at the cost of all of them together.
TEST(KeyMoves, WholeCubeKeysAreTheirLetterKeysTogether) {
  struct Combination {
    int size;
    char wholeCube;
    std::string_view letters;  // sorted, for next_permutation
  };
  constexpr std::array kCombinations{
      Combination{3, '2', "bcv"}, Combination{3, '8', "ert"}, Combination{3, '4', "swx"},
      Combination{3, '6', "hny"}, Combination{2, '2', "cv"},  Combination{2, '8', "er"},
      Combination{2, '4', "sw"},  Combination{2, '6', "hy"},
  };
  for (const Combination& combination : kCombinations) {
    CubeState whole = DistinctCube(combination.size);
    EXPECT_TRUE(PlayKey(whole, combination.wholeCube));
    std::string letters(combination.letters);
    do {
      SCOPED_TRACE(Trace(combination.size, combination.wholeCube) + " as " + letters);
      CubeState cube = DistinctCube(combination.size);
      for (char letter : letters) {
        EXPECT_TRUE(PlayKey(cube, letter));
      }
      EXPECT_EQ(cube.faces, whole.faces);
      EXPECT_EQ(cube.moveCount, whole.moveCount);
    } while (std::next_permutation(letters.begin(), letters.end()));
  }
}

TEST(KeyMoves, TopRowRightOnAHomeCube) {
  CubeState cube(3);
  FillHomeColours(cube);
  EXPECT_TRUE(PlayKey(cube, 'y'));
  EXPECT_EQ(cube.moveCount, 1);
  EXPECT_TRUE(testing::TopRowMovedRightFromHome(cube));
}

TEST(KeyMoves, EveryKeyOnlyMovesCellsWhateverTheyHold) {
  for (int size : kSizes) {
    for (const KeyMove& move : KeyTable(size)) {
      EXPECT_TRUE(testing::OnlyMovesCells(size, [&](CubeState& c) { PlayKey(c, move.key); }))
          << Trace(size, move.key);
    }
  }
}

TEST(KeyMoves, MoveCountWrapsPast32767) {
  struct Case {
    int size;
    char key;
    std::int16_t start;
    std::int16_t expected;
  };
  constexpr std::array kCases{
      Case{3, 'h', 32767, -32768},  Case{2, 'h', 32767, -32768}, Case{3, '2', 32767, -32766},
      Case{2, '2', 32767, -32767},  Case{3, '6', 32766, -32767}, Case{3, 'y', -1, 0},
      Case{2, '8', -32768, -32766},
  };
  for (const Case& c : kCases) {
    CubeState cube(c.size);
    cube.moveCount = c.start;
    EXPECT_TRUE(PlayKey(cube, c.key));
    EXPECT_EQ(cube.moveCount, c.expected) << Trace(c.size, c.key) << " from " << c.start;
  }
}

// The scramble applies key moves without counting them, and the tables never
// look at the solved flag.
TEST(KeyMoves, ApplyKeyMoveMovesButNeverCounts) {
  for (int size : kSizes) {
    for (const KeyMove& move : KeyTable(size)) {
      SCOPED_TRACE(Trace(size, move.key));
      CubeState expected = DistinctCube(size);
      PlayKey(expected, move.key);
      CubeState cube = DistinctCube(size);
      cube.moveCount = 123;
      cube.solved = true;
      ApplyKeyMove(cube, move);
      EXPECT_EQ(cube.faces, expected.faces);
      EXPECT_EQ(cube.moveCount, 123);
      EXPECT_TRUE(cube.solved);
    }
  }
}

TEST(KeyMoves, ASolvedCubeIsMovedLikeAnyOther) {
  CubeState cube(2);
  FillHomeColours(cube);
  ASSERT_TRUE(CheckSolved(cube));
  EXPECT_TRUE(PlayKey(cube, 'v'));
  EXPECT_EQ(cube.face(FaceId::Front).at(1, 2), 2);
  EXPECT_TRUE(cube.solved);  // recomputed only by CheckSolved
  EXPECT_FALSE(CheckSolved(cube));
}

}  // namespace
}  // namespace kocka

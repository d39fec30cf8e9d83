/*
 * Checks how a new game scrambles the cube: NewGame puts the home colours back, takes one draw per
 * entry and makes that entry's move the draw plus one times. The scripted source must be given its
 * draws before NewGame runs; the resulting faces are then compared with the same moves pressed
 * through PlayKey on a second cube. The last test uses the time-seeded source instead and looks at
 * which counts come up.
 */
#include "cube/new_game.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "cube/key_moves.hpp"
#include "cube/random_source.hpp"
#include "support/scripted_random.hpp"

namespace kocka {
namespace {

using testing::ScriptedRandom;

TEST(NewGame, ScrambleAppliesEachEntryItsCountPlusOneTimes) {
  struct Case {
    int size;
    std::vector<int> draws;
    std::string keys;  // the same scramble pressed as keys
  };
  // The entries go with the keys c, y, v, h, b and n in that order, and a 2x2 cube uses the first
  // four. Draws {1, 0, 2, 1} give cc, y, vvv and hh, so ScrambleMoves is 8.
  const std::vector<Case> cases{
      {3, {0, 2, 1, 0, 2, 1}, "cyyyvvhbbbnn"},
      {3, {0, 0, 0, 0, 0, 0}, "cyvhbn"},
      {3, {2, 2, 2, 2, 2, 2}, "cccyyyvvvhhhbbbnnn"},
      {2, {1, 0, 2, 1}, "ccyvvvhh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScriptedRandom random;
    random.SetDraws(c.draws);
    ScrambleCounts counts;
    CubeState cube(c.size);
    cube.moveCount = 5;
    NewGame(cube, random, counts);
    CubeState expected(c.size);
    FillHomeColours(expected);
    for (char key : c.keys) {
      PlayKey(expected, key);
    }
    EXPECT_EQ(cube.faces, expected.faces);
    EXPECT_EQ(cube.moveCount, 5);  // the scramble costs nothing
    EXPECT_EQ(random.drawsTaken(), c.draws.size());
    for (std::size_t entry = 0; entry < c.draws.size(); ++entry) {
      EXPECT_EQ(counts.entry[entry], c.draws[entry]);
    }
    EXPECT_EQ(ScrambleMoves(counts, c.size), static_cast<int>(c.keys.size()));
  }
}

TEST(NewGame, EachGameStartsAgainFromTheHomeColoursWithAFreshSeed) {
  ScriptedRandom random;
  ScrambleCounts counts;
  CubeState cube(3);
  random.SetDraws({1, 2, 0, 1, 2, 0});
  NewGame(cube, random, counts);
  const CubeState first = cube;
  random.SetDraws({1, 2, 0, 1, 2, 0});
  NewGame(cube, random, counts);
  EXPECT_EQ(cube.faces, first.faces);
  EXPECT_EQ(random.seeds(), 2);
}

TEST(NewGame, TwoByTwoGameLeavesEntriesEAndFAlone) {
  ScriptedRandom random;
  ScrambleCounts counts;
  counts.entry = {2, 2, 2, 2, 1, 0};
  CubeState cube(2);
  random.SetDraws({0, 1, 0, 1});
  NewGame(cube, random, counts);
  EXPECT_EQ(random.drawsTaken(), 4U);
  EXPECT_EQ(counts.entry, (std::array<std::int16_t, 6>{0, 1, 0, 1, 1, 0}));
  // The drawn entries 0, 1, 0, 1 make 1 + 2 + 1 + 2 = 6 moves. Asked for size 3, the leftover 1
  // and 0 count as well and add 2 + 1.
  EXPECT_EQ(ScrambleMoves(counts, 2), 6);  // e and f are not the 2x2 cube's
  EXPECT_EQ(ScrambleMoves(counts, 3), 9);
}

// With the game's own random source, many new games draw every count from 0
// to 2 and no other: the hint says "1-krat" as well as "3-krat", never
// "0-krat" or "4-krat".
TEST(NewGame, TheGamesRandomSourceDrawsEveryCountFromZeroToTwo) {
  TimeSeededRandom random;
  std::set<int> drawn;
  for (int game = 0; game < 200; ++game) {
    ScrambleCounts counts;
    CubeState cube(3);
    NewGame(cube, random, counts);
    drawn.insert(counts.entry.begin(), counts.entry.end());
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

}  // namespace
}  // namespace kocka

#include "ui/play_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cube/new_game.hpp"
#include "support/expected_screens.hpp"
#include "support/home_cube.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_game.hpp"
#include "ui/menus.hpp"

namespace kocka {
namespace {

using expected::CongratulationScreen;
using testing::HasCongratulationRemark;
using testing::IsCongratulation;
using testing::IsHint;
using testing::IsNet;
using testing::Picture;
using testing::ScreenText;

// The congratulation for the count, with the remark or without, and nothing else.
std::string CongratulationPicture(int moves, bool remark) {
  return Picture(80, 50, CongratulationScreen(moves, remark).lines());
}

class PlayLoopTest : public testing::GameTest {
 protected:
  // The keys end with the ESC that leaves; "k" then answers the offer to save.
  void Play(int size, const std::string& keys) {
    device.AddKeys(keys + "k");
    PlayLoop(game, size);
  }
  void SolvedCube(int size, std::int16_t count) {
    game.Cube(size) = testing::HomeCube(size, count);
  }
};

TEST_F(PlayLoopTest, CongratulationScreenAsLaidOut) {
  game.scrambleCounts.entry.fill(1);  // a scramble of 12 moves
  SolvedCube(3, 12);
  Play(3, "\x1b");
  const Screen& shown = frame(0);
  EXPECT_EQ(ScreenText(shown), CongratulationPicture(12, true));
  EXPECT_TRUE(testing::AllWhiteOnBlack(shown));
  EXPECT_EQ(shown.cursorRow, 21);
  EXPECT_EQ(game.lastKey, '0');  // the main menu goes on afterwards
}

// Counts against the threshold: within the scramble's own moves or not.
TEST_F(PlayLoopTest, RemarkExactlyWhenTheCountIsWithinTheScramble) {
  struct Case {
    int size;
    int entries;  // every scramble count holds this
    std::int16_t count;
    bool remark;
  };
  const std::vector<Case> cases{
      {3, 0, 6, true},  {3, 0, 7, false},  {2, 0, 4, true},  {2, 0, 5, false},
      {3, 2, 18, true}, {3, 2, 19, false}, {2, 2, 12, true}, {2, 2, 13, false},
      {3, 0, -5, true}, {2, 1, 8, true},   {2, 1, 9, false}, {3, 0, -32768, true},
  };
  for (const Case& c : cases) {
    testing::ScriptedGame run("\x1bk");
    run.game.scrambleCounts.entry.fill(static_cast<std::int16_t>(c.entries));
    run.game.Cube(c.size) = testing::HomeCube(c.size, c.count);
    PlayLoop(run.game, c.size);
    EXPECT_EQ(ScreenText(run.frame(0)), CongratulationPicture(c.count, c.remark))
        << "size " << c.size << " counts " << c.entries << " moves " << c.count;
  }
}

TEST_F(PlayLoopTest, TwoByTwoThresholdIgnoresTheThreeByThreeOnlyEntries) {
  game.scrambleCounts.entry = {0, 0, 0, 0, 2, 2};
  SolvedCube(2, 5);
  Play(2, "\x1b");
  EXPECT_EQ(ScreenText(frame(0)), CongratulationPicture(5, false));
}

TEST_F(PlayLoopTest, WholeCubeKeyOnTheCongratulationKeepsItSolvedAndCounts) {
  for (int size : {2, 3}) {
    testing::ScriptedGame run("6\x1bk");
    const auto& frames = run.device.frames();
    run.game.Cube(size) = testing::HomeCube(size, size == 3 ? 4 : 3);
    PlayLoop(run.game, size);
    ASSERT_EQ(frames.size(), 3U);  // the last asks whether to save
    EXPECT_TRUE(HasCongratulationRemark(frames[0]));
    EXPECT_TRUE(IsCongratulation(frames[1]));
    EXPECT_EQ(run.game.Cube(size).moveCount, size == 3 ? 7 : 5);
    EXPECT_FALSE(HasCongratulationRemark(frames[1]));  // no longer within the scramble
  }
}

// From the congratulation of a solved cube to another screen and back to
// the congratulation, with the moves the keys make counted.
TEST_F(PlayLoopTest, KeysOnTheCongratulationLeaveItAndComeBack) {
  struct Case {
    const char* what;
    int size;
    std::string keys;  // then ESC
    bool (*between)(const Screen&);
    std::int16_t moveCount;
  };
  for (const Case& c : {Case{"a row key brings the net back", 3, "yw", IsNet, 2},
                        Case{"the hint, left with Enter", 2, "-\r", IsHint, 0}}) {
    SCOPED_TRACE(c.what);
    testing::ScriptedGame run(c.keys + "\x1bk");
    run.game.Cube(c.size) = testing::HomeCube(c.size, 0);
    PlayLoop(run.game, c.size);
    ASSERT_EQ(run.device.frames().size(), 4U);
    EXPECT_TRUE(IsCongratulation(run.frame(0)));
    EXPECT_TRUE(c.between(run.frame(1)));
    EXPECT_TRUE(IsCongratulation(run.frame(2)));
    EXPECT_EQ(run.game.Cube(c.size).moveCount, c.moveCount);
  }
}

TEST_F(PlayLoopTest, KeysOutsideTheTableOnlyRedraw) {
  // In a 2x2 game the 3x3-only keys are outside the table too.
  const std::string keys = std::string("Y5 \r\0HnxbtA[\0", 13);
  random.SetDraws({1, 1, 1, 1});
  NewGame(game.cube2, random, game.scrambleCounts);
  game.cube2.moveCount = 0;
  const CubeState before = game.cube2;
  Play(2, keys + "\x1b");
  ASSERT_EQ(device.frames().size(), keys.size() + 2);
  for (std::size_t i = 0; i <= keys.size(); ++i) {
    EXPECT_EQ(frame(i).cells, frame(0).cells) << "frame " << i;
  }
  EXPECT_EQ(game.cube2.faces, before.faces);
  EXPECT_EQ(game.cube2.moveCount, 0);
}

TEST_F(PlayLoopTest, SecondCodeOfATwoCodeKeyActsLikeTheKey) {
  SolvedCube(3, 0);
  Play(3, std::string("\0y\x1b", 3));  // 0, then a scan code that equals "y"
  EXPECT_EQ(game.cube3.moveCount, 1);
  EXPECT_TRUE(IsNet(frame(2)));
}

// A whole session from the main menu: new game, hint, the listed keys, solved.
TEST_F(PlayLoopTest, FollowingTheHintSolvesEitherSize) {
  struct Session {
    int size;
    std::vector<int> draws;
    std::string undo;
    std::int16_t moves;
  };
  const std::vector<Session> sessions{
      {3, {0, 2, 1, 0, 2, 1}, "xxtttsrrwwwe", 12},
      {2, {2, 0, 1, 2}, "sssrrweee", 9},
  };
  for (const Session& s : sessions) {
    testing::ScriptedGame run;
    run.random.SetDraws(s.draws);
    // "n" and the size as one string: GCC 12 at -O3 takes "n" + std::to_string()
    // for an overlapping copy (a false -Wrestrict).
    const std::string new_game{'n', static_cast<char>('0' + s.size)};
    EXPECT_EQ(run.RunWith(new_game + "-\r" + s.undo + "\x1bk\x1b"), 0);
    const auto& frames = run.device.frames();
    // Menu, size prompt, the scrambled net, the hint, the net again, ..., solved,
    // the offer to save, the menu.
    ASSERT_GE(frames.size(), 7U);
    EXPECT_TRUE(IsNet(frames[2]));
    EXPECT_TRUE(IsHint(frames[3]));
    EXPECT_EQ(ScreenText(frames[frames.size() - 3]), CongratulationPicture(s.moves, true))
        << "size " << s.size;
    for (std::size_t i = 4; i + 3 < frames.size(); ++i) {
      EXPECT_TRUE(IsNet(frames[i])) << "frame " << i;  // not solved before the last key
    }
    EXPECT_EQ(run.game.Cube(s.size).moveCount, s.moves);
  }
}

TEST_F(PlayLoopTest, NewGameStartsTheCountAtZeroAndGoesBackToTheMenu) {
  game.cube3.moveCount = 99;
  EXPECT_EQ(RunWith("n3\x1bk\x1b"), 0);
  EXPECT_EQ(game.cube3.moveCount, 0);
  EXPECT_EQ(random.seeds(), 1);
  EXPECT_EQ(ScreenText(device.frames().back()), Picture(80, 50, expected::kMainMenuScreen));
}

TEST_F(PlayLoopTest, NewGameOfOneSizeLeavesTheOtherCubeAlone) {
  for (int size : {2, 3}) {
    // Appended rather than "n" + std::to_string(size): GCC 12 at -O3 warns
    // falsely (-Wrestrict) of a literal put before a temporary string.
    std::string keys = "n";
    keys.append(std::to_string(size)).append("\x1bk\x1b");
    testing::ScriptedGame run(keys);
    CubeState& other = run.game.Cube(5 - size);
    other = testing::HomeCube(5 - size, 7);
    const CubeState before = other;
    EXPECT_EQ(RunProgram(run.game), 0);
    EXPECT_EQ(other.faces, before.faces) << "a new game of size " << size;
    EXPECT_EQ(other.moveCount, 7) << "a new game of size " << size;
    EXPECT_FALSE(CheckSolved(run.game.Cube(size))) << "a new game of size " << size;
  }
}

}  // namespace
}  // namespace kocka

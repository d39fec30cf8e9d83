#include "ui/hint_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cube/new_game.hpp"
#include "support/expected_screens.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_game.hpp"
#include "ui/play_loop.hpp"

namespace kocka {
namespace {

using expected::HintStep;
using testing::Picture;
using testing::ScreenText;
using testing::TextAt;

class HintTest : public testing::GameTest {
 protected:
  std::string ShowHint(int size, const std::string& typed = "\r") {
    device.AddKeys(typed);
    HintScreen(console, game.scrambleCounts, size);
    return ScreenText(screen());
  }
};

// The hint of a size as it should read: its keys in their order, each with
// the presses given for it.
std::string HintPicture(int size, const std::vector<int>& presses) {
  const std::string_view keys = expected::HintKeys(size);
  std::vector<HintStep> steps;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    steps.push_back({keys[i], presses.at(i)});
  }
  return Picture(80, 50, expected::HintScreen(steps).lines());
}

TEST_F(HintTest, ListsTheUndoKeysOfAKnownScramble) {
  game.scrambleCounts.entry = {0, 2, 1, 0, 2, 1};
  EXPECT_EQ(ShowHint(3), HintPicture(3, {2, 3, 1, 2, 3, 1}));
  EXPECT_TRUE(testing::AllWhiteOnBlack(screen()));
  EXPECT_EQ(device.frames().front().cursorRow, 11);  // the line waits on row 11
  EXPECT_EQ(device.frames().front().cursorColumn, 1);
}

TEST_F(HintTest, TwoByTwoHintWaitsOnRowNine) {
  game.scrambleCounts.entry = {2, 0, 1, 2, 0, 0};
  EXPECT_EQ(ShowHint(2), HintPicture(2, {3, 2, 1, 3}));
  EXPECT_EQ(device.frames().front().cursorRow, 9);
}

TEST_F(HintTest, BeforeAnyNewGameEveryNumberReadsOne) {
  for (int size : {2, 3}) {
    EXPECT_EQ(ShowHint(size), HintPicture(size, std::vector<int>(6, 1))) << "size " << size;
  }
}

TEST_F(HintTest, ThreeByThreeHintAfterATwoByTwoGameMixesTheCounts) {
  random.SetDraws({2, 2, 2, 2, 1, 0});
  NewGame(game.cube3, random, game.scrambleCounts);
  random.SetDraws({0, 1, 0, 1});
  NewGame(game.cube2, random, game.scrambleCounts);
  EXPECT_EQ(ShowHint(3), HintPicture(3, {
                                            1, 2,       // f and e of the earlier 3x3 game
                                            2, 1, 2, 1  // d..a of the 2x2 game
                                        }));
}

TEST_F(HintTest, TypedTextIsEchoedAndDiscarded) {
  ShowHint(3, "abc\b\r");
  EXPECT_EQ(TextAt(screen(), 1, 11, 4), "ab  ");
  EXPECT_EQ(screen().cursorRow, 12);
  EXPECT_EQ(game.lastKey, 0);  // the hint reads a line, not a key
}

TEST_F(HintTest, EscOnTheHintLineErasesAndStaysInTheGame) {
  random.SetDraws({1, 1, 1, 1, 1, 1});
  NewGame(game.cube3, random, game.scrambleCounts);
  device.AddKeys("-ab\x1b");  // the hint, some text, ESC: erased, still waiting
  device.AddKeys("\r");       // Enter ends the hint
  device.AddKeys("\x1bk");    // ESC in the game leaves it, without saving
  PlayLoop(game, 3);
  const auto& frames = device.frames();
  ASSERT_EQ(frames.size(), 7U);  // net; the hint before a, b, ESC, Enter; net; the question
  EXPECT_EQ(TextAt(frames[4], 1, 11, 2), "  ");
  EXPECT_TRUE(testing::IsNet(frames[5]));
  EXPECT_EQ(game.cube3.moveCount, 0);
}

}  // namespace
}  // namespace kocka

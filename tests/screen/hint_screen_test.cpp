#include "ui/hint_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cube/new_game.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"
#include "ui/play_loop.hpp"

namespace kocka {
namespace {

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

std::string HintPicture(const std::vector<std::string>& numbered) {
  std::string text =
      "Ak ste prave spustili novu hru a nepohli ste kockou, naslednou postupnostou\n"
      "poskladate kocku.\n";
  for (const std::string& line : numbered) {
    text += line + "\n";
  }
  text += "\nPre pokracovanie stlacte Enter\n";
  const int rows = 2 + static_cast<int>(numbered.size()) + 2;
  text += std::string(static_cast<std::size_t>(50 - rows), '\n');
  return text;
}

TEST_F(HintTest, ListsTheUndoKeysOfAKnownScramble) {
  game.scrambleCounts.entry = {0, 2, 1, 0, 2, 1};
  EXPECT_EQ(ShowHint(3), HintPicture({
                             "1. Stlacte  2-krat klavesu x",
                             "2. Stlacte  3-krat klavesu t",
                             "3. Stlacte  1-krat klavesu s",
                             "4. Stlacte  2-krat klavesu r",
                             "5. Stlacte  3-krat klavesu w",
                             "6. Stlacte  1-krat klavesu e",
                         }));
  EXPECT_TRUE(testing::AllWhiteOnBlack(screen()));
  EXPECT_EQ(device.frames().front().cursorRow, 11);  // the line waits on row 11
  EXPECT_EQ(device.frames().front().cursorColumn, 1);
}

TEST_F(HintTest, TwoByTwoHintWaitsOnRowNine) {
  game.scrambleCounts.entry = {2, 0, 1, 2, 0, 0};
  EXPECT_EQ(ShowHint(2), HintPicture({
                             "1. Stlacte  3-krat klavesu s",
                             "2. Stlacte  2-krat klavesu r",
                             "3. Stlacte  1-krat klavesu w",
                             "4. Stlacte  3-krat klavesu e",
                         }));
  EXPECT_EQ(device.frames().front().cursorRow, 9);
}

TEST_F(HintTest, BeforeAnyNewGameEveryNumberReadsOne) {
  for (int size : {2, 3}) {
    const std::string hint = ShowHint(size);
    for (int line = 3; line < 3 + static_cast<int>(ScrambleEntries(size).size()); ++line) {
      EXPECT_EQ(TextAt(screen(), 13, line, 1), "1") << "size " << size << " row " << line;
    }
  }
}

TEST_F(HintTest, ThreeByThreeHintAfterATwoByTwoGameMixesTheCounts) {
  random.SetDraws({2, 2, 2, 2, 1, 0});
  NewGame(game.cube3, random, game.scrambleCounts);
  random.SetDraws({0, 1, 0, 1});
  NewGame(game.cube2, random, game.scrambleCounts);
  ShowHint(3);
  const std::vector<std::string> lines{
      "1. Stlacte  1-krat klavesu x",  // f of the earlier 3x3 game
      "2. Stlacte  2-krat klavesu t",  // e of the earlier 3x3 game
      "3. Stlacte  2-krat klavesu s",  // d..a of the 2x2 game
      "4. Stlacte  1-krat klavesu r", "5. Stlacte  2-krat klavesu w",
      "6. Stlacte  1-krat klavesu e",
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(TextAt(screen(), 1, 3 + static_cast<int>(i), 28), lines[i]);
  }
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
  EXPECT_EQ(TextAt(frames[5], 30, 32, 11), "prednastena");
  EXPECT_EQ(game.cube3.moveCount, 0);
}

}  // namespace
}  // namespace kocka

#include "ui/menus.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_screens.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_game.hpp"

namespace kocka {
namespace {

using expected::kControlsScreen;
using expected::kMainMenuScreen;
using expected::kSizePromptScreen;
using testing::AllWhiteOnBlack;
using testing::Picture;
using testing::ScreenText;

using MenusTest = testing::GameTest;

TEST_F(MenusTest, MainMenuIsDrawnWhiteOnBlack) {
  EXPECT_EQ(RunWith("\x1b"), 0);
  ASSERT_EQ(device.frames().size(), 1U);
  EXPECT_EQ(ScreenText(frame(0)), Picture(80, 50, kMainMenuScreen));
  EXPECT_TRUE(AllWhiteOnBlack(frame(0)));
  EXPECT_EQ(frame(0).cursorColumn, 1);
  EXPECT_EQ(frame(0).cursorRow, 20);
  EXPECT_EQ(game.lastKey, '\x1b');
  EXPECT_EQ(ScreenText(screen()), Picture(80, 50, kMainMenuScreen));  // left on the screen
}

TEST_F(MenusTest, SizePromptIsDrawnAndEscThereEndsTheProgram) {
  EXPECT_EQ(RunWith("n\x1b"), 0);
  ASSERT_EQ(device.frames().size(), 2U);
  EXPECT_EQ(ScreenText(frame(1)), Picture(80, 50, kSizePromptScreen));
  EXPECT_TRUE(AllWhiteOnBlack(frame(1)));
  EXPECT_EQ(ScreenText(screen()), Picture(80, 50, kSizePromptScreen));
}

TEST_F(MenusTest, ControlsScreenStandsOneRowUpWithTheLastRowBlank) {
  EXPECT_EQ(RunWith("o\x1b\x1b"), 0);
  ASSERT_EQ(device.frames().size(), 3U);
  EXPECT_EQ(ScreenText(frame(1)), Picture(80, 50, kControlsScreen));
  EXPECT_TRUE(AllWhiteOnBlack(frame(1)));
  EXPECT_EQ(frame(1).cursorColumn, 1);
  EXPECT_EQ(frame(1).cursorRow, 50);
  EXPECT_EQ(ScreenText(frame(2)), Picture(80, 50, kMainMenuScreen));  // ESC there went back
}

// Which keys end the program, and after how many main menus: it ends at the
// last key of each road, and a key typed after that stays unread.
TEST_F(MenusTest, LastKeyDecidesWhenTheProgramEnds) {
  struct Road {
    std::string keys;
    std::size_t menusDrawn;
  };
  const std::vector<Road> roads{
      {"\x1b", 1},
      {"N\x1b", 2},                        // upper case is not a menu key
      {"q \r\x1b", 4},                     // nor anything else off the menu
      {"o\x1b\x1b", 2},                    // ESC on the controls screen becomes "["
      {"ox\x1b", 2},                       // any key leaves the controls screen
      {"n\x1b", 1},                        // ESC at the size prompt ends everything
      {"nq\x1b", 2},                       // another key there goes back to the menu
      {"s\x1b\x1b", 2},                    // ESC in the save menu goes on
      {"l\x1b", 1},                        // ESC in the load menu ends the program
      {"n3\x1bk\x1b", 2},                  // a game ends back at the menu
      {std::string("\0o\x1b\x1b", 4), 3},  // a two-code key is two keys
  };
  for (const Road& road : roads) {
    testing::ScriptedGame run(road.keys + "n");
    EXPECT_EQ(RunProgram(run.game), 0);
    EXPECT_EQ(run.device.keysRead(), road.keys.size()) << "keys " << road.keys;
    std::size_t menus = 0;
    for (const Screen& shown : run.device.frames()) {
      menus += ScreenText(shown) == Picture(80, 50, kMainMenuScreen) ? 1 : 0;
    }
    EXPECT_EQ(menus, road.menusDrawn) << "keys " << road.keys;
  }
}

TEST_F(MenusTest, ControlsScreenTurnsEscIntoBracket) {
  device.AddKeys("\x1b");
  ControlsScreen(game);
  EXPECT_EQ(game.lastKey, '[');
}

}  // namespace
}  // namespace kocka

#include "ui/menus.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace kocka {
namespace {

using testing::AllWhiteOnBlack;
using testing::Picture;
using testing::Placed;
using testing::ScreenText;

const std::vector<Placed> kMainMenu{
    {25, 10, "- - - - - - - - - - - - - - "},
    {25, 11, "Vitajte v hre FENOROVA kocka"},
    {25, 12, " - - - - - - - - - - - - - -"},
    {25, 14, "Nova hra (n)"},
    {25, 15, "Ovladanie (o)"},
    {25, 16, "Save (s)"},
    {25, 17, "Load (l)"},
    {25, 19, "Koniec (ESC)"},
};

const std::vector<Placed> kSizePrompt{
    {25, 25, "Urcte si obtiaznost.(Velkost kocky)"},
    {25, 27, "Pre lahku obtiaznost (2*2) stlacte 2."},
    {25, 29, "Pre tazku obtiaznost (3*3) stlacte 3."},
};

// One row above the rows the screen draws them on: the last line end scrolls.
const std::vector<Placed> kControlsAsShown{
    {20, 7, "OVLADANIE:"},
    {20, 8, "Pre vychod z aktualnej ponuky stlacte ESC."},
    {20, 10, "Otacanie celej kocky:"},
    {42, 11, "Doprava: Num 6"},
    {42, 12, "Dolava: Num 4"},
    {42, 13, "Hore: Num 8"},
    {42, 14, "Dole: Num 2"},
    {20, 16, "Otacanie horneho radu kocky:"},
    {42, 17, "Doprava: y"},
    {42, 18, "Dolava: w"},
    {20, 20, "Otacanie stredneho radu kocky:"},
    {42, 21, "Doprava: h"},
    {42, 22, "Dolava: s"},
    {20, 24, "Otacanie dolneho radu kocky:"},
    {42, 25, "Doprava: n"},
    {42, 26, "Dolava: x"},
    {20, 28, "Otacanie laveho stlpca kocky:"},
    {42, 29, "Hore: e"},
    {42, 30, "Dole: c"},
    {20, 32, "Otacanie stredneho stlpca kocky:"},
    {42, 33, "Hore: r"},
    {42, 34, "Dole: v"},
    {20, 36, "Otacanie praveho stlpca kocky:"},
    {42, 37, "Hore: t"},
    {42, 38, "Dole: b"},
    {20, 48, "Podvod: -"},
};

class MenusTest : public testing::GameTest {
 protected:
  int Run(const std::string& keys) {
    device.AddKeys(keys);
    return RunProgram(game);
  }
};

TEST_F(MenusTest, MainMenuIsDrawnWhiteOnBlack) {
  EXPECT_EQ(Run("\x1b"), 0);
  ASSERT_EQ(device.frames().size(), 1U);
  EXPECT_EQ(ScreenText(frame(0)), Picture(80, 50, kMainMenu));
  EXPECT_TRUE(AllWhiteOnBlack(frame(0)));
  EXPECT_EQ(frame(0).cursorColumn, 1);
  EXPECT_EQ(frame(0).cursorRow, 20);
  EXPECT_EQ(game.lastKey, '\x1b');
  EXPECT_EQ(ScreenText(screen()), Picture(80, 50, kMainMenu));  // left on the screen
}

TEST_F(MenusTest, SizePromptIsDrawnAndEscThereEndsTheProgram) {
  EXPECT_EQ(Run("n\x1b"), 0);
  ASSERT_EQ(device.frames().size(), 2U);
  EXPECT_EQ(ScreenText(frame(1)), Picture(80, 50, kSizePrompt));
  EXPECT_TRUE(AllWhiteOnBlack(frame(1)));
  EXPECT_EQ(ScreenText(screen()), Picture(80, 50, kSizePrompt));
}

TEST_F(MenusTest, ControlsScreenStandsOneRowUpWithTheLastRowBlank) {
  EXPECT_EQ(Run("o\x1b\x1b"), 0);
  ASSERT_EQ(device.frames().size(), 3U);
  EXPECT_EQ(ScreenText(frame(1)), Picture(80, 50, kControlsAsShown));
  EXPECT_TRUE(AllWhiteOnBlack(frame(1)));
  EXPECT_EQ(frame(1).cursorColumn, 1);
  EXPECT_EQ(frame(1).cursorRow, 50);
  EXPECT_EQ(ScreenText(frame(2)), Picture(80, 50, kMainMenu));  // ESC there went back
}

// Which keys end the program, and after how many main menus.
TEST_F(MenusTest, LastKeyDecidesWhenTheProgramEnds) {
  struct Road {
    std::string keys;
    std::size_t menusDrawn;
    char lastKey;
  };
  const std::vector<Road> roads{
      {"\x1b", 1, '\x1b'},
      {"N\x1b", 2, '\x1b'},                        // upper case is not a menu key
      {"q \r\x1b", 4, '\x1b'},                     // nor anything else off the menu
      {"o\x1b\x1b", 2, '\x1b'},                    // ESC on the controls screen becomes "["
      {"ox\x1b", 2, '\x1b'},                       // any key leaves the controls screen
      {"n\x1b", 1, '\x1b'},                        // ESC at the size prompt ends everything
      {"nq\x1b", 2, '\x1b'},                       // another key there goes back to the menu
      {"s\x1b\x1b", 2, '\x1b'},                    // ESC in the save menu goes on
      {"l\x1b", 1, '\x1b'},                        // ESC in the load menu ends the program
      {"n3\x1bk\x1b", 2, '\x1b'},                  // a game ends back at the menu
      {std::string("\0o\x1b\x1b", 4), 3, '\x1b'},  // a two-code key is two keys
  };
  for (const Road& road : roads) {
    testing::ScriptedGame run(road.keys);
    EXPECT_EQ(RunProgram(run.game), 0);
    EXPECT_EQ(run.device.keysRead(), road.keys.size()) << "keys " << road.keys;
    std::size_t menus = 0;
    for (const Screen& shown : run.device.frames()) {
      menus += ScreenText(shown) == Picture(80, 50, kMainMenu) ? 1 : 0;
    }
    EXPECT_EQ(menus, road.menusDrawn) << "keys " << road.keys;
    EXPECT_EQ(run.game.lastKey, road.lastKey);
  }
}

TEST_F(MenusTest, ControlsScreenTurnsEscIntoBracket) {
  device.AddKeys("\x1b");
  ControlsScreen(game);
  EXPECT_EQ(game.lastKey, '[');
}

}  // namespace
}  // namespace kocka

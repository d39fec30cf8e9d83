// The menus on a real terminal: where their texts land, in which colours,
// and how the keys move between them.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

using MainMenu = GameAtMainMenu;

TEST_F(MainMenu, IsDrawnBrightWhiteOnBlackWithTheCursorBelowIt) {
  EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
  EXPECT_TRUE(ShowsLine(screen(), {25, 11, "Vitajte v hre FENOROVA kocka"}));
  EXPECT_EQ(screen().Cell(25, 11).fg.rgb, kPalette[kAnsiBrightWhite]);
  EXPECT_EQ(screen().Cell(25, 11).bg.rgb, kPalette[kAnsiBlack]);
  EXPECT_EQ(screen().Cursor(), (Position{1, 20}));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

TEST_F(MainMenu, ControlsScreenShowsScrolledUpARowAndEscReturnsToTheMenu) {
  session().Type("o");
  ASSERT_TRUE(WaitForScreen(kControlsScreen)) << ShowsOnly(screen(), kControlsScreen).message();
  EXPECT_TRUE(ShowsLine(screen(), {20, 7, "OVLADANIE:"}));
  EXPECT_TRUE(ShowsLine(screen(), {20, 48, "Podvod: -"}));
  EXPECT_EQ(screen().Row(50), std::string(80, ' '));
  EXPECT_EQ(screen().Cursor(), (Position{1, 50}));

  session().Type("\x1b");
  ASSERT_TRUE(WaitForScreen(kMainMenuScreen)) << ShowsOnly(screen(), kMainMenuScreen).message();
  EXPECT_TRUE(session().WaitQuiet(Milliseconds(50)));
  EXPECT_TRUE(session().Running()) << "ESC at the controls screen ended the program";
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

// A key without a character is 0 and then its scan code; a scan code that
// equals a menu letter chooses that letter's screen.
struct ScanCodeKey {
  std::string name;
  std::vector<std::string> parts;  // each in a write of its own, 5 ms apart
  std::span<const TextLine> opens;

  friend void PrintTo(const ScanCodeKey& key, std::ostream* out) { *out << key.name; }
};

class MenuLetterAsScanCode : public GameAtMainMenuWith<ScanCodeKey> {};

TEST_P(MenuLetterAsScanCode, OpensTheLettersScreen) {
  session().TypeInParts(GetParam().parts, Milliseconds(5));
  EXPECT_TRUE(WaitForScreen(GetParam().opens)) << ShowsOnly(screen(), GetParam().opens).message();
}

INSTANTIATE_TEST_SUITE_P(
    KeysWithoutCharacter, MenuLetterAsScanCode,
    ::testing::Values(ScanCodeKey{"AltF7IsN", {"\x1b[18;3~"}, kSizePromptScreen},  // 110 'n'
                      ScanCodeKey{"AltF8IsO", {"\x1b[19;3~"}, kControlsScreen},    // 111 'o'
                      // Split, the key must still come whole: the tail alone is no menu
                      // key. Inside the parameters the rest may come however late; a
                      // split right after ESC or ESC [ races the short wait, and the
                      // decoder's own tests take it with the wait as an explicit event.
                      ScanCodeKey{
                          "AltF8SplitInParameters", {"\x1b[19", ";3", "~"}, kControlsScreen}),
    CaseName{});

}  // namespace
}  // namespace kocka::e2e

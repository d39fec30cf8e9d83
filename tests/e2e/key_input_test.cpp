// Keys as a terminal sends them: escape sequences whole or split across
// writes, keys the main menu ignores, reports that are no keys, a key typed
// right behind a sequence, a lone ESC, and ESC leaving a game in every key
// protocol.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

// A redraw of an unchanged screen may move the cursor; anything near a
// repaint (some hundreds of bytes) means the renderer lost track.
constexpr std::size_t kUnchangedRedrawLimit = 16;

struct IgnoredKey {
  std::string name;
  std::vector<std::string> parts;  // each in a write of its own, 5 ms apart

  friend void PrintTo(const IgnoredKey& key, std::ostream* out) { *out << key.name; }
};

class KeyThatChangesNothing : public GameAtMainMenuWith<IgnoredKey> {};

// The screen is read once the game waits for a key: before the key, so that
// no rest of the menu's frame counts as the key's, and after it, so that
// all the game did with the key is there.
TEST_P(KeyThatChangesNothing, LeavesTheMenuAsItIsAndTheNextKeyWorks) {
  ASSERT_TRUE(session().WaitForKeyWait());
  const std::vector<CellView> before = screen().Cells();
  const std::size_t bytes_before = session().output().size();

  session().TypeInParts(GetParam().parts, Milliseconds(5));
  ASSERT_TRUE(session().WaitForKeyWait());
  ASSERT_TRUE(session().Running()) << "the key ended the program";
  EXPECT_TRUE(screen().Cells() == before) << screen().Text();
  const std::string redraw = session().output().substr(bytes_before);
  EXPECT_LE(redraw.size(), kUnchangedRedrawLimit);
  EXPECT_EQ(redraw.find("\x1b[2J"), std::string::npos) << "the screen was cleared";

  // Nothing of the key is left over to swallow or change the next one.
  session().Type("o");
  EXPECT_TRUE(WaitForScreen(kControlsScreen)) << ShowsOnly(screen(), kControlsScreen).message();
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, KeyThatChangesNothing,
    ::testing::Values(
        // Keys without a character whose scan codes are no menu letter.
        IgnoredKey{"Up", {"\x1b[A"}}, IgnoredKey{"DownAsSs3", {"\x1bOB"}},
        IgnoredKey{"CtrlRight", {"\x1b[1;5C"}}, IgnoredKey{"F1", {"\x1bOP"}},
        IgnoredKey{"F12", {"\x1b[24~"}}, IgnoredKey{"AltQ", {"\x1bq"}},
        IgnoredKey{"MetaUp", {"\x1b[1;9A"}}, IgnoredKey{"RxvtShiftUp", {"\x1b[a"}},
        // Other forms of such keys: the modifier first, SS3 with parameters,
        // rxvt's Shift+Home and Shift with Find and Select, Alt+Ctrl+Q,
        // kitty's keypad centre by number, mintty's Ctrl+2, st's Insert.
        IgnoredKey{"CtrlUpModifierFirst", {"\x1b[5A"}},
        IgnoredKey{"CtrlUpSs3WithParameters", {"\x1bO1;5A"}},
        IgnoredKey{"RxvtShiftHome", {"\x1b[7$"}}, IgnoredKey{"RxvtShiftFind", {"\x1b[1$"}},
        IgnoredKey{"RxvtShiftSelect", {"\x1b[4$"}}, IgnoredKey{"AltCtrlQ", {"\x1b\x11"}},
        IgnoredKey{"KittyKeypadBeginByNumber", {"\x1b[57427~"}},
        IgnoredKey{"MinttyCtrl2", {"\x1b[1;5r"}}, IgnoredKey{"StInsert", {"\x1b[4h"}},
        // The same, the bytes arriving in several writes. A split inside
        // the parameters waits for the rest however late it comes; splits
        // right after ESC or ESC [ race the short wait, and the decoder's
        // own tests take those.
        IgnoredKey{"CtrlRightSplitInParameters", {"\x1b[1;", "5", "C"}},
        // Sequences that name no key are swallowed whole, never a stray ESC.
        IgnoredKey{"UnknownTildeKey", {"\x1b[99~"}}, IgnoredKey{"PrivateSequence", {"\x1b[?1;2c"}},
        IgnoredKey{"PasteStart", {"\x1b[200~"}}, IgnoredKey{"UnknownSs3", {"\x1bOz"}},
        IgnoredKey{"UnknownSplit", {"\x1b[9", "9~"}},
        // What is no key press, though its bytes hold menu letters: a click
        // at column 78 (n), reports and replies.
        IgnoredKey{"MouseX10Click", {"\x1b[M n/"}},
        IgnoredKey{"MouseSgrClick", {"\x1b[<0;78;15M\x1b[<0;78;15m"}},
        IgnoredKey{"MouseUrxvtClick", {"\x1b[32;78;15M"}},
        IgnoredKey{"MouseUtf8Click", {"\x1b[M \xc2\x80n"}},
        // An X10 click at column 162, row 128, whose bytes read as UTF-8.
        IgnoredKey{"MouseX10ClickInAWideWindow", {"\x1b[M \xc2\xa0"}},
        IgnoredKey{"FocusReports", {"\x1b[I\x1b[O"}},
        IgnoredKey{"CursorPositionReply", {"\x1b[13;45R"}},
        IgnoredKey{"OscTitleReply", {"\x1b]lno solo\x1b\\"}},
        IgnoredKey{"OscColourReplySplit", {"\x1b]11;rgb:0000/", "0000/0000\x07"}},
        IgnoredKey{"DcsReply", {"\x1bP1$r0;1m\x1b\\"}},
        IgnoredKey{"KittyReleaseOfN", {"\x1b[110;1:3u"}},
        // Characters that are no menu key; Ctrl-C and Ctrl-Z are characters
        // here, neither a break nor a stop.
        IgnoredKey{"CapitalN", {"N"}}, IgnoredKey{"Digit", {"2"}}, IgnoredKey{"Enter", {"\r"}},
        IgnoredKey{"CtrlC", {"\x03"}}, IgnoredKey{"CtrlZ", {"\x1a"}},
        IgnoredKey{"ByteZero", {std::string(1, '\0')}}),
    CaseName{});

// A key typed right behind a sequence that is complete as it stands, in the
// same write, is a key of its own: o shows the controls.
struct TypedAhead {
  std::string name;
  std::string bytes;  // a sequence, then o

  friend void PrintTo(const TypedAhead& typed, std::ostream* out) { *out << typed.name; }
};

class KeyTypedAhead : public GameAtMainMenuWith<TypedAhead> {};

TEST_P(KeyTypedAhead, IsAKeyOfItsOwn) {
  EXPECT_TRUE(Press(GetParam().bytes, kControlsScreen));
}

INSTANTIATE_TEST_SUITE_P(MainMenu, KeyTypedAhead,
                         ::testing::Values(TypedAhead{"RxvtShiftHome", "\x1b[7$o"},
                                           TypedAhead{"RxvtShiftSelect", "\x1b[4$o"},
                                           TypedAhead{"MouseX10Click", "\x1b[M #-o"},
                                           TypedAhead{"Ss3WithParameters", "\x1bO1;5Ao"},
                                           TypedAhead{"MinttyCtrlDigit", "\x1b[1;5ro"}),
                         CaseName{});

using InAGame = GameAtMainMenu;

// Byte 0 (Ctrl-Space) is a key of its own: the hint's line input passes
// over it and takes the keys after it.
TEST_F(InAGame, ByteZeroAtTheHintLeavesTheNextKeysTyped) {
  ASSERT_TRUE(StartNewGame(2)) << ShowsANet(screen(), 2).message();
  session().Type("-");
  ASSERT_TRUE(session().WaitUntil([&] {
    return screen().Cursor() == Position{1, 9};
  })) << screen().Text();
  session().Type(std::string("\0ab", 3));
  ASSERT_TRUE(session().WaitUntil([&] {
    return screen().Cursor() == Position{3, 9};
  })) << screen().Text();
  EXPECT_EQ(screen().Text(1, 9, 3), "ab ");
}

// ESC leaves a game however the terminal sends it: as itself, after a
// report in the same write, and in the keyboard protocols a terminal may
// have been left in.
struct EscForm {
  std::string name;
  std::string bytes;

  friend void PrintTo(const EscForm& form, std::ostream* out) { *out << form.name; }
};

class EscInAGame : public GameAtMainMenuWith<EscForm> {};

TEST_P(EscInAGame, AsksTheSaveQuestion) {
  ASSERT_TRUE(StartNewGame(2)) << ShowsANet(screen(), 2).message();
  EXPECT_TRUE(Press(GetParam().bytes, kSaveQuestionScreen));
  EXPECT_TRUE(Press("k", kMainMenuScreen));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKeyboardMode, EscInAGame,
    ::testing::Values(EscForm{"Plain", "\x1b"}, EscForm{"AfterAMouseReport", "\x1b[M #-\x1b"},
                      EscForm{"AfterAnOscReply", "\x1b]11;rgb:0000/0000/0000\x1b\\\x1b"},
                      EscForm{"AfterAWideWindowMouseReport", "\x1b[M \xc2\xa0\x1b"},
                      EscForm{"MinttyApplicationEscape", "\x1bO["}, EscForm{"Kitty", "\x1b[27u"},
                      EscForm{"KittyPressEvent", "\x1b[27;1:1u"},
                      EscForm{"KittyCtrlBracket", "\x1b[91;5u"},
                      EscForm{"XtermModifyOtherKeys", "\x1b[27;5;27~"}),
    CaseName{});

// A lone ESC is the ESC key after a short wait for more bytes. The bound is
// generous, and the best of a few tries counts, so that a loaded machine
// does not fail it; a wait of the second that curses takes does.
TEST(LoneEsc, IsActedOnWithin100Milliseconds) {
  constexpr Milliseconds kBound{100};
  constexpr int kTries = 3;
  std::string times;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    PtySession session;
    ASSERT_TRUE(session.WaitUntil([&] { return Showing(session.screen(), kMainMenuScreen); }))
        << session.screen().Text();
    ASSERT_TRUE(session.WaitQuiet(Milliseconds(20)));
    const Clock::time_point typed = Clock::now();
    session.Type("\x1b");
    ASSERT_EQ(session.WaitForExit(), ExitStatus::Exited(0));
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(session.endSeenAt() - typed);
    if (took < kBound) {
      return;
    }
    times += std::to_string(took.count()) + " us ";
  }
  ADD_FAILURE() << "ESC took " << times << "to end the program";
}

}  // namespace
}  // namespace kocka::e2e

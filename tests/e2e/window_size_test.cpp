// The window's size: a terminal that does not report it whole, a window
// sized anew while the game runs, and one that its terminal emulator sizes
// just after it started the game.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

// The hint screen of a 3x3 game, its line input waiting at the start of row
// 11: eighty characters typed there fill the row of a screen 80 wide and
// wrap the cursor to the next row.
::testing::AssertionResult EightyCharactersFillTheHintLine(PtySession& session) {
  const std::string eighty(80, 'x');
  session.Type(eighty);
  if (session.WaitUntil([&] {
        return session.screen().Row(11) == eighty &&
               session.screen().Row(12).find('x') == std::string::npos &&
               session.screen().Cursor() == Position{1, 12};
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "row 11 \"" << session.screen().Row(11) << "\", row 12 \"" << session.screen().Row(12)
         << "\", the cursor at " << session.screen().Cursor();
}

// A terminal that reports 0 for its columns, its rows or both gets the
// screen of 80 x 50, as if it had reported nothing.
struct ReportedSize {
  std::string name;
  WindowSize size;

  friend void PrintTo(const ReportedSize& reported, std::ostream* out) { *out << reported.name; }
};

class IncompleteWindowSize : public GameAtMainMenuWith<ReportedSize> {
 protected:
  IncompleteWindowSize() : GameAtMainMenuWith({.reportedSize = GetParam().size}) {}
};

TEST_P(IncompleteWindowSize, GivesEightyByFifty) {
  EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
  ASSERT_TRUE(Press("o", kControlsScreen));
  EXPECT_TRUE(ShowsLine(screen(), {20, 48, "Podvod: -"}));
  EXPECT_EQ(screen().Cursor(), (Position{1, 50}));
  ASSERT_TRUE(Press("\x1b", kMainMenuScreen));
  EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));

  ASSERT_TRUE(StartNewGame(3)) << ShowsANet(screen(), 3).message();
  ASSERT_TRUE(OpenHint(3));
  EXPECT_TRUE(EightyCharactersFillTheHintLine(session()));
  session().Type("\r");
  ASSERT_TRUE(WaitForNet(3));
  ASSERT_TRUE(LeaveGame('k'));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

INSTANTIATE_TEST_SUITE_P(Reported, IncompleteWindowSize,
                         ::testing::Values(ReportedSize{"Nothing", {0, 0}},
                                           ReportedSize{"NoRows", {80, 0}},
                                           ReportedSize{"NoColumns", {0, 50}}),
                         CaseName{});

// A window whose size reads 0 while a game runs keeps the game's window:
// the net is painted again in full, and the game goes on.
using ResizedDuringPlay = GameAtMainMenu;

TEST_F(ResizedDuringPlay, ToNothingKeepsTheWindowAndThePlay) {
  const std::optional<Net> net = StartNewGame(3);
  ASSERT_TRUE(net) << ShowsANet(screen(), 3).message();
  for (const WindowSize nothing : {WindowSize{0, 0}, WindowSize{80, 0}}) {
    const std::size_t sent = session().output().size();
    session().Resize(nothing);
    ASSERT_TRUE(session().WaitUntil([&] { return session().output().size() > sent; }))
        << "no repaint after the window became " << nothing.columns << "x" << nothing.rows;
    ASSERT_TRUE(session().WaitQuiet(Milliseconds(50)));
    EXPECT_TRUE(ShowsNet(screen(), *net));
  }
  EXPECT_EQ(NetAfterKeys(3), net);
  session().Resize({80, 50});
  ASSERT_TRUE(LeaveGame('k'));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

// A window smaller than the screens at the start, sized anew before the
// first key press, as foot -W 80x50 sizes its window about 50 ms after it
// started the game: the game starts again on the new size, so the screens
// come out whole. A start that fits the screens, and any start once a key
// has been pressed, keeps its size.
struct StartSizing {
  std::string name;
  WindowSize terminal;  // the terminal's screen, as large as the window gets
  WindowSize start;
  bool firstFrameBefore;  // the resize waits for the first frame, drawn at the start size
  bool keyBefore;         // ... and for a first key press, "o" and ESC
  std::vector<WindowSize> resizes;
  bool followed;  // the screens then come out whole at 80 x 50

  friend void PrintTo(const StartSizing& sizing, std::ostream* out) { *out << sizing.name; }
};

class WindowSizedAtTheStart : public ::testing::TestWithParam<StartSizing> {
 protected:
  testing::ScratchDirectory directory_;
};

// What the controls screen of a console of 80 x 24 shows last: its last line
// on row 22 after the scrolls, the cursor at the start of the last row.
bool ShowingControlsOnTwentyFourRows(const EmulatedScreen& screen) {
  return screen.Text(1, 22, 9) == "Podvod: -" && screen.Cursor() == Position{1, 24};
}

TEST_P(WindowSizedAtTheStart, StartsAgainOnTheNewSizeOnlyBeforeTheFirstKey) {
  const StartSizing& sizing = GetParam();
  PtySession session({.columns = sizing.terminal.columns,
                      .rows = sizing.terminal.rows,
                      .reportedSize = sizing.start,
                      .workingDirectory = directory_.path()});
  const EmulatedScreen& screen = session.screen();
  if (sizing.firstFrameBefore) {
    // The main menu, whole or, on 40 columns, with its longer lines wrapped.
    ASSERT_TRUE(session.WaitForText(25, 11, "Vitajte v hre FE")) << screen.Text();
    ASSERT_TRUE(session.WaitForText(25, 19, "Koniec (ESC)")) << screen.Text();
  }
  if (sizing.keyBefore) {
    session.Type("o");
    ASSERT_TRUE(session.WaitUntil([&] { return ShowingControlsOnTwentyFourRows(screen); }))
        << screen.Text();
    session.Type("\x1b");
    ASSERT_TRUE(session.WaitUntil([&] { return Showing(screen, kMainMenuScreen); }))
        << ShowsOnly(screen, kMainMenuScreen).message();
  }
  // The game takes a resize before any key typed after it: the signal is
  // there before the key. Two resizes in a row may come to it as one, so
  // one that brings the menu back whole is waited for.
  for (const WindowSize size : sizing.resizes) {
    const std::size_t sent = session.output().size();
    session.Resize(size);
    if (size.columns == 0 || size.rows == 0) {
      // No size: the game paints its frame anew where it stood and goes on.
      // It has acted on this one before the next resize comes.
      ASSERT_TRUE(session.WaitUntil([&] {
        return session.output().find("\x1b[2J", sent) != std::string::npos &&
               screen.Text(25, 11, 16) == "Vitajte v hre FE" &&
               screen.Text(25, 19, 12) == "Koniec (ESC)";
      })) << "after the window became "
          << size.columns << "x" << size.rows << ": " << screen.Text();
    }
    if (sizing.firstFrameBefore && sizing.start.columns < 80 && size.columns >= 80) {
      ASSERT_TRUE(session.WaitUntil([&] { return Showing(screen, kMainMenuScreen); }))
          << "after the window became " << size.columns << "x" << size.rows << ": "
          << ShowsOnly(screen, kMainMenuScreen).message();
    }
  }

  if (sizing.followed) {
    ASSERT_TRUE(session.WaitUntil([&] { return Showing(screen, kMainMenuScreen); }))
        << ShowsOnly(screen, kMainMenuScreen).message();
    session.Type("o");
    ASSERT_TRUE(session.WaitUntil([&] { return Showing(screen, kControlsScreen); }))
        << ShowsOnly(screen, kControlsScreen).message();
    EXPECT_EQ(screen.Cursor(), (Position{1, 50}));
  } else {
    session.Type("o");
    EXPECT_TRUE(session.WaitUntil([&] { return ShowingControlsOnTwentyFourRows(screen); }))
        << screen.Text();
  }
  session.Type("\x1b\x1b");
  const std::optional<ExitStatus> status = session.WaitForExit();
  EXPECT_EQ(status, ExitStatus::Exited(0));
  EXPECT_EQ(ModeDifferences(session.modesBefore(), session.Modes()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Resized, WindowSizedAtTheStart,
    ::testing::Values(
        // Before the first frame or after it, whichever comes first.
        StartSizing{"RightAfterTheStart", {80, 50}, {80, 24}, false, false, {{80, 50}}, true},
        // After a first frame at the start size; a size of nothing is no size.
        StartSizing{
            "AfterTheFirstFrame", {80, 50}, {40, 20}, true, false, {{0, 0}, {80, 50}}, true},
        StartSizing{
            "TwiceBeforeFitting", {80, 50}, {40, 20}, true, false, {{80, 24}, {80, 50}}, true},
        StartSizing{"FromAStartThatFits", {100, 60}, {80, 50}, true, false, {{100, 60}}, true},
        StartSizing{"OnceItFits", {100, 60}, {40, 20}, true, false, {{80, 50}, {100, 60}}, true},
        StartSizing{"AfterTheFirstKey", {80, 50}, {80, 24}, true, true, {{80, 50}}, false}),
    CaseName{});

// However large a window the terminal reports, the game costs a few MB:
// its screens stand in the upper left corner as on any larger terminal, and
// nothing is drawn beyond its console's bound of 512 x 512, which the
// emulated screen here is a little larger than.
struct LargeWindow {
  std::string name;
  WindowSize size;
  WindowSize screen;  // the emulated screen

  friend void PrintTo(const LargeWindow& window, std::ostream* out) { *out << window.name; }
};

class ReportedLarge : public GameAtMainMenuWith<LargeWindow> {
 protected:
  ReportedLarge()
      : GameAtMainMenuWith({.columns = GetParam().screen.columns,
                            .rows = GetParam().screen.rows,
                            .reportedSize = GetParam().size}) {}
};

#ifdef KOCKA_SANITIZED_GAME
constexpr long kFewMegabytesKiB = 256L * 1024;  // the sanitizers' own memory besides
#else
constexpr long kFewMegabytesKiB = 32L * 1024;
#endif

// The controls screen on a console of more than 50 rows: a row lower than
// on 80 x 50, where the line end after its last line scrolls it, and the
// cursor on the row below that line.
std::vector<TextLine> ControlsOnATallConsole() {
  std::vector<TextLine> lines(kControlsScreen.begin(), kControlsScreen.end());
  for (TextLine& line : lines) {
    ++line.row;
  }
  return lines;
}

TEST_P(ReportedLarge, PlaysInTheUpperLeftCornerOnAFewMegabytes) {
  EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
  const std::vector<TextLine> controls = ControlsOnATallConsole();
  ASSERT_TRUE(Press("o", controls));
  EXPECT_TRUE(ShowsOnly(screen(), controls));
  EXPECT_EQ(screen().Cursor(), (Position{1, 51}));
  EXPECT_LT(session().PeakMemoryKiB(), kFewMegabytesKiB);
  ASSERT_TRUE(Press("\x1b", kMainMenuScreen));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

INSTANTIATE_TEST_SUITE_P(
    Reported, ReportedLarge,
    ::testing::Values(LargeWindow{"ThreeHundredByTwoHundred", {300, 200}, {300, 200}},
                      LargeWindow{"TenThousandSquare", {10000, 10000}, {520, 520}},
                      LargeWindow{"Largest", {65535, 65535}, {520, 520}}),
    CaseName{});

}  // namespace
}  // namespace kocka::e2e

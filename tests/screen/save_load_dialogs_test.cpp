#include "ui/save_load_dialogs.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "cube/key_moves.hpp"
#include "program_exit.hpp"
#include "support/expected_files.hpp"
#include "support/expected_screens.hpp"
#include "support/program_exit_capture.hpp"
#include "support/saved_position.hpp"
#include "support/screen_text.hpp"
#include "support/scripted_game.hpp"
#include "ui/menus.hpp"

namespace kocka {
namespace {

using expected::kLoadMenuScreen;
using expected::kMainMenuScreen;
using expected::kSaveMenuScreen;
using expected::kSaveQuestionScreen;
using testing::ExitOf;
using testing::Picture;
using testing::ScreenText;

bool IsMainMenu(const Screen& screen) {
  return ScreenText(screen) == Picture(80, 50, kMainMenuScreen);
}

using DialogsTest = testing::GameTest;

TEST_F(DialogsTest, ScreensAsLaidOut) {
  EXPECT_EQ(RunWith("sl\x1bl\x1b"), 0);
  const auto& frames = device.frames();
  ASSERT_EQ(frames.size(), 5U);  // menu, save menu, confirm, menu, load menu
  EXPECT_EQ(ScreenText(frames[1]), Picture(80, 50, kSaveMenuScreen));
  EXPECT_EQ(ScreenText(frames[2]), Picture(80, 50, kSaveQuestionScreen));
  EXPECT_EQ(ScreenText(frames[4]), Picture(80, 50, kLoadMenuScreen));
  for (const Screen& shown : frames) {
    EXPECT_TRUE(testing::AllWhiteOnBlack(shown));
  }
  EXPECT_EQ(frames[2].cursorRow, 15);
  EXPECT_EQ(frames[4].cursorRow, 30);
  EXPECT_TRUE(files.entries().empty());  // ESC at the question wrote nothing
}

TEST_F(DialogsTest, SavingASizeNeverPlayedWritesTheAllZeroCube) {
  EXPECT_EQ(RunWith("sla\x1b"), 0);
  for (const std::string& name : expected::PositionFileNames(2)) {
    const std::string zeros = expected::NumberLines(std::vector<int>(name == "t2.txt" ? 1 : 4, 0));
    EXPECT_EQ(files.Bytes(name), zeros) << name;
  }
  EXPECT_EQ(files.entries().size(), 7U);
  EXPECT_EQ(game.lastKey, '\x1b');
}

TEST_F(DialogsTest, OnlyLowerCaseAWrites) {
  for (const std::string keys : {"slA\x1b", "stk\x1b", "st\x1b\x1b", "sx\x1b", "s\x1b\x1b"}) {
    testing::ScriptedGame run(keys);
    EXPECT_EQ(RunProgram(run.game), 0) << keys;
    EXPECT_EQ(run.device.keysRead(), keys.size()) << keys;  // each went back to the menu
    EXPECT_TRUE(run.files.entries().empty()) << keys;
    EXPECT_TRUE(IsMainMenu(run.lastFrame())) << keys;
  }
}

TEST_F(DialogsTest, EscInTheLoadMenuEndsTheProgram) {
  EXPECT_EQ(RunWith("l\x1b"), 0);
  EXPECT_EQ(ScreenText(screen()), Picture(80, 50, kLoadMenuScreen));
}

TEST_F(DialogsTest, OtherKeyInTheLoadMenuGoesBackToTheMainMenu) {
  EXPECT_EQ(RunWith("lq\x1b"), 0);
  EXPECT_TRUE(IsMainMenu(lastFrame()));
  EXPECT_EQ(device.frames().size(), 3U);
}

TEST_F(DialogsTest, LoadingASavedSolvedCubeCongratulatesAtOnce) {
  game.scrambleCounts.entry = {2, 1, 0, 2, 1, 0};
  // Save the untouched 3x3 cube, load it, leave without saving again.
  EXPECT_EQ(RunWith("sta"
                    "lt"
                    "\x1b"
                    "k"
                    "\x1b"),
            0);
  const auto& frames = device.frames();
  ASSERT_EQ(frames.size(), 8U);  // menu, save, confirm, menu, load, game, confirm, menu
  EXPECT_EQ(ScreenText(frames[5]),
            Picture(80, 50, expected::CongratulationScreen(0, true).lines()));
  EXPECT_EQ(ScreenText(frames[6]), Picture(80, 50, kSaveQuestionScreen));
  EXPECT_EQ(game.scrambleCounts.entry, (std::array<std::int16_t, 6>{2, 1, 0, 2, 1, 0}));
  EXPECT_TRUE(IsMainMenu(lastFrame()));
}

TEST_F(DialogsTest, AGameEndsWithTheOfferToSaveIt) {
  random.SetDraws({0, 0, 0, 0});
  EXPECT_EQ(RunWith("n2"
                    "yc"
                    "\x1b"
                    "a"
                    "\x1b"),
            0);
  const CubeState played = game.cube2;
  EXPECT_EQ(played.moveCount, 2);
  EXPECT_EQ(files.Bytes("t2.txt"), "2\r\n");
  // Loading the files brings back the same cube and count, and play goes on from them.
  testing::ScriptedGame later(
      "ll"
      "y"
      "\x1b"
      "a"
      "\x1b");
  for (const auto& [name, entry] : files.entries()) {
    later.files.Put(name, entry.bytes, entry.mode);
  }
  EXPECT_EQ(RunProgram(later.game), 0);
  EXPECT_EQ(later.frame(2).cells, frame(2 + 2).cells);  // the net as it was left
  EXPECT_EQ(later.game.cube2.moveCount, 3);
  EXPECT_EQ(later.files.Bytes("t2.txt"), "3\r\n");  // saved back to the same files
}

TEST_F(DialogsTest, LoadingAMissingSetEndsWithErrorTwoUnderTheLoadMenu) {
  device.AddKeys("lt");
  const std::optional<ProgramExit> exit = ExitOf([&] { RunProgram(game); });
  ASSERT_TRUE(exit) << "the load went on without its files";
  EXPECT_EQ(exit->status, 2);
  EXPECT_EQ(exit->report.rfind("Runtime error 002 at ", 0), 0U) << exit->report;
  EXPECT_EQ(ScreenText(screen()), Picture(80, 50, kLoadMenuScreen));
  EXPECT_EQ(screen().cursorColumn, 1);
  EXPECT_EQ(screen().cursorRow, 30);
}

TEST_F(DialogsTest, LoadStoppedWhileItWaitedForTheLockPlaysNothing) {
  // As when a break ends the wait: the load reads nothing, and the program
  // goes on to what the break then ends.
  testing::PutTwoByTwoSet(files);
  files.RefuseLocks(ECANCELED);
  EXPECT_EQ(RunWith("ll\x1b"), 0);
  const auto& frames = device.frames();
  ASSERT_EQ(frames.size(), 3U);  // menu, load menu, menu: no game
  EXPECT_TRUE(IsMainMenu(frames[2]));
  EXPECT_EQ(game.cube2.moveCount, 0);
}

}  // namespace
}  // namespace kocka

// A signal that comes before a key typed after it is acted on first, even
// when both are there as the game's wait for keys begins, which is when the
// wait is told of the key first. The game runs under a tracer that holds it
// at the start of a wait (hold_key_wait), so that the test sends the signal
// and types the key meanwhile, without a race. The same holds the game
// while the keys that fill the terminal's output with its own frames are
// typed, so that it has them all at once.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "e2e/game_build.hpp"
#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

class SignalBeforeKey : public GameAtMainMenu {
 protected:
  // Held at the first wait while hold() stands: before the start, when a
  // test makes it at once.
  explicit SignalBeforeKey(SessionOptions options, bool held_from_the_start)
      : GameAtMainMenu(Traced(std::move(options))) {
    if (held_from_the_start) {
      Hold();
    }
    setenv("KOCKA_HOLD_KEY_WAIT", HoldName().c_str(), 1);
  }

  void SetUp() override {
    GameAtMainMenu::SetUp();
    unsetenv("KOCKA_HOLD_KEY_WAIT");
  }

  std::string HoldName() const { return directory().PathOf(".hold"); }

  // The game is to be held at the next wait for keys it begins.
  void Hold() const { directory().Put({{".hold", ""}}); }

  // Once the game is in a wait for keys, the hold for the next one: a hold
  // made before the game is in that wait would hold it there.
  ::testing::AssertionResult HoldTheNextWait() {
    const std::string waiting = HoldName() + ".waiting";
    if (!session().WaitUntil([&] { return access(waiting.c_str(), F_OK) == 0; })) {
      return ::testing::AssertionFailure() << "the game did not wait for keys";
    }
    Hold();
    return ::testing::AssertionSuccess();
  }

  // The game's own process, which the tracer runs as its child; once it was held.
  std::optional<pid_t> Game() const {
    std::ifstream held(HoldName() + ".held");
    pid_t game = 0;
    if (held >> game && game > 0) {
      return game;
    }
    return std::nullopt;
  }

  // Until the game is held; then what the test does, with the game's wait
  // about to begin, and every byte typed meanwhile in the terminal; then it
  // goes on.
  template <typename Meanwhile>
  ::testing::AssertionResult WhileHeld(std::size_t typed, Meanwhile&& meanwhile) {
    const std::string held = HoldName() + ".held";
    if (!session().WaitUntil([&] { return access(held.c_str(), F_OK) == 0; })) {
      return ::testing::AssertionFailure() << "the game was not held at its wait for keys";
    }
    meanwhile();
    if (!session().WaitUntil([&] { return session().InputQueued() >= typed; })) {
      return ::testing::AssertionFailure() << "the keys typed did not reach the terminal";
    }
    unlink(HoldName().c_str());
    return ::testing::AssertionSuccess();
  }

 private:
  static SessionOptions Traced(SessionOptions options) {
    options.program = KOCKA_HOLD_KEY_WAIT;
    return options;
  }
};

// A start smaller than the screens, sized anew before the first key.
class ResizeBeforeKey : public SignalBeforeKey {
 protected:
  ResizeBeforeKey() : SignalBeforeKey({.reportedSize = WindowSize{80, 24}}, true) {}
};

TEST_F(ResizeBeforeKey, TheGameStartsAgainOnTheNewSizeBeforeItTakesTheKey) {
  ASSERT_TRUE(WhileHeld(1, [&] {
    session().Resize({80, 50});
    session().Type("o");
  }));
  ASSERT_TRUE(WaitForScreen(kControlsScreen)) << ShowsOnly(screen(), kControlsScreen).message();
  EXPECT_EQ(screen().Cursor(), (Position{1, 50}));
  session().Type("\x1b\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

// Ctrl-\ and then "a" at the save question: the break ends the game before
// the key can save.
class BreakBeforeKey : public SignalBeforeKey {
 protected:
  BreakBeforeKey() : SignalBeforeKey({}, false) {}
};

TEST_F(BreakBeforeKey, TheGameEndsWithoutActingOnTheKey) {
  ASSERT_TRUE(Press("s", kSaveMenuScreen));
  ASSERT_TRUE(HoldTheNextWait());  // the save question's, after the next key
  ASSERT_TRUE(Press("l", kSaveQuestionScreen));
  ASSERT_TRUE(WhileHeld(1, [&] {
    session().Type(
        "\x1c"
        "a");
  }));
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(255));
  const testing::DirectoryContents files = directory().Contents();
  EXPECT_EQ(files.count("t2.txt"), 0U) << "the key after the break saved the position";
  EXPECT_EQ(files.count("ps2.txt"), 0U);
}

// Keys typed at once, each showing the controls screen or the menu in
// turn, while the terminal reads nothing: the game's own frames fill its
// output until one waits in its write, part of it written. Ctrl-Break then
// ends the game at the next screen, with "^C" where that screen's first
// line would stand, once the frame that waited has gone out whole: nothing
// of the screens before it stays.
class BreakInAWaitingFrame : public SignalBeforeKey {
 protected:
  BreakInAWaitingFrame() : SignalBeforeKey({}, true) {}
};

TEST_F(BreakInAWaitingFrame, TheFrameGoesOutWholeAndNothingOfTheScreensBeforeStays) {
  std::string keys;
  for (int pair = 0; pair < 80; ++pair) {
    keys += "ox";
  }
  ASSERT_TRUE(WhileHeld(keys.size(), [&] { session().Type(keys); }));
  const std::optional<pid_t> game = Game();
  ASSERT_TRUE(game);
  ASSERT_TRUE(session().WaitBlockedInWrite(pty::kPatience, game)) << "no frame waited";
  kill(*game, SIGINT);
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(255));
  std::string shown = screen().Text();
  std::erase(shown, ' ');
  std::erase(shown, '\n');
  EXPECT_EQ(shown, "^C") << screen().Text();
}

}  // namespace
}  // namespace kocka::e2e

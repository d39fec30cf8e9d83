#pragma once
// The game at its main menu in a fresh directory of its own, which is where
// it keeps its position files, with the steps of a game as a player takes them.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/cube_net.hpp"
#include "e2e/game_fixture.hpp"
#include "e2e/play_screens.hpp"
#include "e2e/scratch_directory.hpp"

namespace kocka::e2e {

class PlayingGame : public GameAtMainMenu {
 protected:
  SessionOptions Options() const override {
    SessionOptions options;
    options.workingDirectory = directory_.path();
    return options;
  }

  const ScratchDirectory& directory() const { return directory_; }

  // "n", then the size at the size prompt: the net of the new game.
  std::optional<Net> StartNewGame(int size) {
    if (!Press("n", kSizePromptScreen)) {
      return std::nullopt;
    }
    session().Type(std::to_string(size));
    return WaitForNet(size);
  }

  // The net once it is drawn in full; nothing when it is not within the patience.
  std::optional<Net> WaitForNet(int size) {
    if (!session().WaitUntil([&] { return ShowingNet(screen(), size); })) {
      return std::nullopt;
    }
    return ReadNet(screen(), size);
  }

  // The steps of the hint screen, shown by "-" in a game.
  std::optional<std::vector<HintStep>> OpenHint(int size) {
    session().Type("-");
    std::optional<std::vector<HintStep>> steps;
    session().WaitUntil([&] {
      steps = ReadHint(screen(), size);
      return steps.has_value();
    });
    return steps;
  }

  // The net once every key typed so far has been acted on: the hint screen
  // comes only after them, and Enter there draws the net again.
  std::optional<Net> NetAfterKeys(int size) {
    if (!OpenHint(size)) {
      return std::nullopt;
    }
    session().Type("\r");
    return WaitForNet(size);
  }

  // ESC, then the answer to the save question: back at the main menu.
  ::testing::AssertionResult LeaveGame(char answer) {
    if (::testing::AssertionResult asked = Press("\x1b", kSaveQuestionScreen); !asked) {
      return asked;
    }
    return Press(std::string(1, answer), kMainMenuScreen);
  }

 private:
  ScratchDirectory directory_;
};

template <typename Case>
class PlayingGameWith : public PlayingGame, public ::testing::WithParamInterface<Case> {};

}  // namespace kocka::e2e

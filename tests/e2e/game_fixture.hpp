#pragma once
// The game on a terminal of its own, started in a fresh directory of its own,
// which is where it keeps its position files, and waited for at its main
// menu; with the steps of a game as a player takes them.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/cube_net.hpp"
#include "e2e/play_screens.hpp"
#include "e2e/pty_names.hpp"
#include "e2e/screen_matchers.hpp"
#include "support/case_name.hpp"
#include "support/scratch_directory.hpp"

namespace kocka::e2e {

class GameAtMainMenu : public ::testing::Test {
 protected:
  // The plain session, or one that differs as options say, such as
  // {.closedStandardInput = true}: a test's fixture passes them on here. The
  // game runs in directory() whatever they say; a relative standardOutput
  // names a file there.
  explicit GameAtMainMenu(SessionOptions options = {}) : options_(std::move(options)) {
    options_.workingDirectory = directory_.path();
  }

  void SetUp() override { ASSERT_TRUE(StartAgain()); }

  PtySession& session() { return *session_; }
  const EmulatedScreen& screen() const { return session_->screen(); }
  const testing::ScratchDirectory& directory() const { return directory_; }

  bool WaitForScreen(std::span<const TextLine> lines) {
    return session_->WaitUntil([&] { return Showing(screen(), lines); });
  }

  // Starts the program anew and waits for its main menu; a run still going
  // is killed first.
  ::testing::AssertionResult StartAgain() {
    session_.reset();
    session_.emplace(options_);
    if (WaitForScreen(kMainMenuScreen)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ShowsOnly(screen(), kMainMenuScreen).message();
  }

  // Types keys and waits for the screen they lead to.
  ::testing::AssertionResult Press(std::string_view keys, std::span<const TextLine> lines) {
    session_->Type(keys);
    if (WaitForScreen(lines)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "after " << keys << ": " << ShowsOnly(screen(), lines).message();
  }

  // The program ended within the patience, and left the terminal as it found it.
  std::optional<ExitStatus> EndAndCheckRestored() {
    const std::optional<ExitStatus> status = session_->WaitForExit();
    if (status) {
      EXPECT_EQ(ModeDifferences(session_->modesBefore(), session_->Modes()), "")
          << "the terminal's modes were not restored";
      EXPECT_TRUE(screen().PenIsDefault()) << "the colours were not reset at the end";
    }
    return status;
  }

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
  testing::ScratchDirectory directory_;
  SessionOptions options_;
  std::optional<PtySession> session_;
};

// The same, for tests that run through a table of cases. GetParam() is
// static, so a case's fixture can make its options from the case.
template <typename Case>
class GameAtMainMenuWith : public GameAtMainMenu, public ::testing::WithParamInterface<Case> {
 protected:
  explicit GameAtMainMenuWith(SessionOptions options = {}) : GameAtMainMenu(std::move(options)) {}
};

using testing::CaseName;

}  // namespace kocka::e2e

#pragma once
// A fixture that starts the game on its own terminal and waits for the main menu.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "e2e/pty_session.hpp"
#include "e2e/screen_matchers.hpp"
#include "e2e/tty_modes.hpp"

namespace kocka::e2e {

class GameAtMainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.emplace(Options());
    ASSERT_TRUE(WaitForScreen(kMainMenuScreen)) << ShowsOnly(screen(), kMainMenuScreen).message();
  }

  // What the session starts with; a fixture may change it.
  virtual SessionOptions Options() const { return {}; }

  PtySession& session() { return *session_; }
  const EmulatedScreen& screen() const { return session_->screen(); }

  bool WaitForScreen(std::span<const TextLine> lines) {
    return session_->WaitUntil([&] { return Showing(screen(), lines); });
  }

  // Starts the program anew, as Options() say, and waits for its main menu;
  // a run still going is killed first.
  ::testing::AssertionResult StartAgain() {
    session_.reset();
    session_.emplace(Options());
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

 private:
  std::optional<PtySession> session_;
};

// The same, for tests that run through a table of cases.
template <typename Case>
class GameAtMainMenuWith : public GameAtMainMenu, public ::testing::WithParamInterface<Case> {};

// Names a table's case after its name field, for the test's name.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace kocka::e2e

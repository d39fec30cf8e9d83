// The game plays on its terminal whatever standard input and output are,
// and says so on standard error when there is no terminal at all.

#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

class OutputRedirected : public GameAtMainMenu {
 protected:
  OutputRedirected() : GameAtMainMenu({.standardOutput = "stdout"}) {}
};

TEST_F(OutputRedirected, ScreenStillGoesToTheTerminalAndTheFileStaysEmpty) {
  EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
  session().Type("o");
  ASSERT_TRUE(WaitForScreen(kControlsScreen)) << ShowsOnly(screen(), kControlsScreen).message();
  session().Type("\x1b");
  ASSERT_TRUE(WaitForScreen(kMainMenuScreen));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
  EXPECT_EQ(directory().Contents(), (testing::DirectoryContents{{"stdout", ""}}));
}

TEST(WithoutTerminal, SaysSoInOneLineOnStandardErrorAndExitsWithOne) {
  const DetachedResult result = RunDetached(GameBinary());
  EXPECT_EQ(result.status, ExitStatus::Exited(1));
  EXPECT_EQ(result.standardOutput, "");
  // A session without a controlling terminal cannot open /dev/tty: ENXIO.
  EXPECT_EQ(result.standardError,
            "kocka: no terminal to play on (/dev/tty: No such device or address)\n");
}

}  // namespace
}  // namespace kocka::e2e

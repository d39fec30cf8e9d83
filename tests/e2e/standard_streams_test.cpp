// The game plays on its terminal whatever standard input and output are,
// and says so on standard error when there is no terminal at all.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/detached_run.hpp"
#include "e2e/game_fixture.hpp"

namespace kocka::e2e {
namespace {

// A file name of its own in the test's temporary directory; removed at the end.
class TemporaryFile {
 public:
  TemporaryFile() : path_(::testing::TempDir() + "kocka_stdout_XXXXXX") {
    const int fd = mkstemp(path_.data());
    if (fd >= 0) {
      close(fd);
    }
  }
  ~TemporaryFile() { std::remove(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }
  std::string Contents() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }

 private:
  std::string path_;
};

class OutputRedirected : public GameAtMainMenu {
 protected:
  SessionOptions Options() const override {
    SessionOptions options;
    options.standardOutput = file_.path();
    return options;
  }

  TemporaryFile file_;
};

TEST_F(OutputRedirected, ScreenStillGoesToTheTerminalAndTheFileStaysEmpty) {
  EXPECT_TRUE(ShowsOnly(screen(), kMainMenuScreen));
  session().Type("o");
  ASSERT_TRUE(WaitForScreen(kControlsScreen)) << ShowsOnly(screen(), kControlsScreen).message();
  session().Type("\x1b");
  ASSERT_TRUE(WaitForScreen(kMainMenuScreen));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
  EXPECT_EQ(file_.Contents(), "");
}

TEST(WithoutTerminal, SaysSoInOneLineOnStandardErrorAndExitsWithOne) {
  const DetachedResult result = RunDetached(GameBinary());
  EXPECT_EQ(result.status, ExitStatus::Exited(1));
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
      << result.standardError;
  ASSERT_GT(result.standardError.size(), 1u);
  EXPECT_EQ(result.standardError.back(), '\n') << result.standardError;
}

}  // namespace
}  // namespace kocka::e2e

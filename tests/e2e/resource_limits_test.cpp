// The game under limits the system sets on a process: a file size limit
// that makes a save's first write fail, and an address space too small for
// the game to start in.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/game_build.hpp"
#include "e2e/game_fixture.hpp"
#include "e2e/position_set.hpp"

namespace kocka::e2e {
namespace {

// A file size limit of 0 (ulimit -f 0): the save's first write fails with
// EFBIG instead of SIGXFSZ ending the game, so the save reports it as a
// failed write (101) before the commit point, and the old set stands with
// nothing left beside it.
class FileSizeLimit : public GameAtMainMenu {
 protected:
  FileSizeLimit() : GameAtMainMenu({.limits = {{RLIMIT_FSIZE, 0}}}) {}

  void SetUp() override {
    testing::DirectoryContents old_set;
    int value = 1;
    for (const PositionFile& file : PositionFiles(3)) {
      old_set[file.name] =
          file.face ? NumberLines(std::vector<int>(CellsOfAFace(3), value++)) : NumberLines({17});
    }
    directory().Put(old_set);
    GameAtMainMenu::SetUp();
  }
};

TEST_F(FileSizeLimit, SaveReportsAFailedWriteAndKeepsTheOldSet) {
  const testing::DirectoryContents old_set = directory().Contents();
  ASSERT_TRUE(Press("s", kSaveMenuScreen));
  ASSERT_TRUE(Press("t", kSaveQuestionScreen));
  session().Type("a");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(101));
  // Under the save question, the report of a failure before the commit point.
  std::string report = screen().Row(15);
  report.erase(report.find_last_not_of(' ') + 1);
  EXPECT_TRUE(
      std::regex_match(report, std::regex("Runtime error 101 at 2[0-9A-F]{3}:[0-9A-F]{4}!")))
      << screen().Text();
  EXPECT_EQ(directory().Contents(), old_set);
}

// How a start under an address space limit went.
enum class Start {
  Plays,          // the main menu came, and ESC ended the game with 0
  NoLibraries,    // the dynamic loader could not map the libraries: before the game's code
  OutOfMemory,    // status 1, one line on standard error last, the terminal as it was
  SomethingElse,  // any other end: a signal, another status, another message
};

struct Outcome {
  Start start;
  std::string what;  // for a failure's message
};

constexpr rlim_t kKiB = 1024;

// The lines of the screen that hold text.
std::vector<std::string> TextLines(const EmulatedScreen& screen) {
  std::vector<std::string> lines;
  std::istringstream text(screen.Text());
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

Outcome StartWithin(rlim_t kib) {
  std::optional<PtySession> session;
  try {
    session.emplace(SessionOptions{.limits = {{RLIMIT_AS, kib * kKiB}}});
  } catch (const std::runtime_error&) {
    return {Start::NoLibraries, "not started"};  // the kernel could not even load it
  }
  const bool menu = session->WaitUntil([&] { return Showing(session->screen(), kMainMenuScreen); });
  if (menu) {
    session->Type("\x1b");
    const std::optional<ExitStatus> status = session->WaitForExit();
    if (status == ExitStatus::Exited(0)) {
      return {Start::Plays, ""};
    }
  }
  const std::optional<ExitStatus> status = session->WaitForExit();
  const std::vector<std::string> lines = TextLines(session->screen());
  std::ostringstream what;
  if (status) {
    what << *status;
  } else {
    what << "still running";
  }
  what << ", the screen:\n" << session->screen().Text();
  // The game never ends with 127 itself: that is the dynamic loader's.
  if (status == ExitStatus::Exited(127) &&
      session->screen().Text().find("kocka") == std::string::npos) {
    return {Start::NoLibraries, what.str()};
  }
  const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("kocka:") != std::string::npos;
  });
  if (status == ExitStatus::Exited(1) && said == 1 && lines.back() == "kocka: out of memory" &&
      ModeDifferences(session->modesBefore(), session->Modes()).empty()) {
    return {Start::OutOfMemory, what.str()};
  }
  return {Start::SomethingElse, what.str()};
}

// Every limit from the smallest the game plays in down to where the loader
// gives up, a page at a time: in between, memory runs out in the game's own
// start (the exception that would report it among what cannot be made),
// and each of those ends with status 1 and one line that says so.
TEST(AddressSpaceLimit, TooSmallToStartEndsWithStatusOneAndOneLine) {
  if (kSanitizedGame) {
    GTEST_SKIP() << "the sanitizers need more address space than any limit tried here";
  }
  if (kEmulatedGame) {
    GTEST_SKIP() << "a limit of address space holds the emulator, not the game";
  }
  // The smallest limit the game plays in, to within a page.
  rlim_t fails = 1024;
  rlim_t plays = rlim_t{256} * 1024;
  ASSERT_EQ(StartWithin(plays).start, Start::Plays) << "the game does not play in 256 MiB";
  while (plays - fails > 4) {
    const rlim_t middle = (fails + plays) / 2;
    (StartWithin(middle).start == Start::Plays ? plays : fails) = middle;
  }
  int out_of_memory = 0;
  int no_libraries_in_a_row = 0;
  for (rlim_t kib = plays - 4; kib > 4 && no_libraries_in_a_row < 3; kib -= 4) {
    const Outcome outcome = StartWithin(kib);
    EXPECT_NE(outcome.start, Start::SomethingElse) << "within " << kib << " KiB: " << outcome.what;
    out_of_memory += outcome.start == Start::OutOfMemory ? 1 : 0;
    no_libraries_in_a_row = outcome.start == Start::NoLibraries ? no_libraries_in_a_row + 1 : 0;
  }
  EXPECT_GT(out_of_memory, 0) << "no limit ran out of memory in the game's own start";
}

}  // namespace
}  // namespace kocka::e2e

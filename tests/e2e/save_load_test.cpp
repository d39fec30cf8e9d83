// Saving and loading on a real terminal and disk: the seven files a save
// leaves in the current directory, a position carried into a new run, a save
// killed on its way, the runtime error report of a failed load or save, and
// the ones that would wait for ever: a lock another process holds, a FIFO or
// a device at a name, a load of a file of gigabytes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "e2e/game_fixture.hpp"
#include "e2e/position_set.hpp"
#include "support/lock_holder.hpp"

namespace kocka::e2e {
namespace {

using FileContents = testing::DirectoryContents;

// The rows that the cube screen draws on.
constexpr int kFirstNetRow = 16;
constexpr int kLastNetRow = 44;
// Where the report of a failed load and of a failed save stands: under the
// load menu and under the save question.
constexpr int kLoadReportRow = 30;
constexpr int kSaveReportRow = 15;

// A set of one size with every face of one colour: a solved cube.
FileContents SolvedSet(int size, int moves) {
  FileContents files;
  int colour = 1;
  for (const PositionFile& file : PositionFiles(size)) {
    files[file.name] = file.face ? NumberLines(std::vector<int>(CellsOfAFace(size), colour++))
                                 : NumberLines({moves});
  }
  return files;
}

std::vector<CellView> NetRows(const EmulatedScreen& screen) {
  std::vector<CellView> cells;
  for (int row = kFirstNetRow; row <= kLastNetRow; ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      cells.push_back(screen.Cell(column, row));
    }
  }
  return cells;
}

// "Runtime error 002 at 1001:0010!": the error number in three digits, the
// place of the failed step in hexadecimal.
std::regex ReportPattern(int number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return std::regex(std::string("Runtime error ") + digits + " at [0-9A-F]{4}:[0-9A-F]{4}!");
}

// The screen's text holds these lines and, at column 1 of its row, the
// report of that error, and nothing else.
::testing::AssertionResult ShowsReportUnder(const EmulatedScreen& screen,
                                            std::span<const TextLine> lines, int row, int number) {
  std::string report = screen.Row(row);
  report.erase(report.find_last_not_of(' ') + 1);
  if (!std::regex_match(report, ReportPattern(number))) {
    return ::testing::AssertionFailure() << "row " << row << " reads \"" << report << "\", not the "
                                         << "report of error " << number << "; the screen:\n"
                                         << screen.Text();
  }
  std::vector<std::string> rows(static_cast<std::size_t>(screen.rows()));
  for (const TextLine& line : lines) {
    std::string& text = rows[static_cast<std::size_t>(line.row - 1)];
    text.resize(static_cast<std::size_t>(line.column - 1), ' ');
    text += line.text;
  }
  rows[static_cast<std::size_t>(row - 1)] = report;
  std::string expected;
  for (const std::string& text : rows) {
    expected += text + '\n';
  }
  if (screen.Text() != expected) {
    return ::testing::AssertionFailure() << "the screen:\n"
                                         << screen.Text() << "should read:\n"
                                         << expected;
  }
  return ::testing::AssertionSuccess();
}

using SaveAndLoad = GameAtMainMenu;

TEST_F(SaveAndLoad, SavedGameComesBackInANewRunAndPlaysOnFromItsCount) {
  ASSERT_TRUE(StartNewGame(3)) << ShowsANet(screen(), 3).message();
  session().Type("yeh");  // three moves of one each
  const std::optional<Net> played = NetAfterKeys(3);
  ASSERT_TRUE(played) << ShowsANet(screen(), 3).message();
  const std::vector<CellView> left = NetRows(screen());
  ASSERT_TRUE(LeaveGame('a'));
  session().Type("\x1b");
  ASSERT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));

  // Each face a file of its own, one cell a line row by row; then the count.
  EXPECT_EQ(directory().Names(), PositionFileSet(3));
  for (const PositionFile& file : PositionFiles(3)) {
    EXPECT_EQ(directory().Bytes(file.name),
              NumberLines(file.face ? played->face(*file.face) : std::vector<int>{3}))
        << file.name;
  }

  ASSERT_TRUE(StartAgain());
  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  session().Type("t");
  ASSERT_EQ(WaitForNet(3), played);
  EXPECT_TRUE(NetRows(screen()) == left) << screen().Text();

  // No new game in this run: every scramble count is still 0, one press each.
  session().Type("y");
  const std::optional<std::vector<HintStep>> steps = OpenHint(3);
  ASSERT_TRUE(steps) << screen().Text();
  for (const HintStep& step : *steps) {
    EXPECT_EQ(step.presses, 1) << step.key;
  }
  session().Type("\r");
  ASSERT_TRUE(WaitForNet(3)) << ShowsANet(screen(), 3).message();
  ASSERT_TRUE(LeaveGame('a'));
  EXPECT_EQ(directory().Bytes("t3.txt"), "4\r\n");
  EXPECT_EQ(directory().Names(), PositionFileSet(3));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

TEST_F(SaveAndLoad, LoadedNumbersGoToTheirFacesAndShowOnTheirLowThreeBits) {
  const std::map<NetFace, std::vector<int>> faces{
      {NetFace::Front, {0, 7, 8, 9, 15, 16, -1, -8, 99}},
      {NetFace::Right, {21, 22, 23, 24, 25, 26, 27, 28, 29}},
      {NetFace::Back, {31, 32, 33, 34, 35, 36, 37, 38, 39}},
      {NetFace::Left, {41, 42, 43, 44, 45, 46, 47, 48, 49}},
      {NetFace::Top, {51, 52, 53, 54, 55, 56, 57, 58, 59}},
      {NetFace::Bottom, {-11, -12, -13, -14, -15, -16, -17, -18, -19}},
  };
  Net expected{3, {}};
  for (const PositionFile& file : PositionFiles(3)) {
    if (file.face) {
      expected.face(*file.face) = faces.at(*file.face);
      directory().Put(file.name, NumberLines(faces.at(*file.face)));
    } else {
      directory().Put(file.name, NumberLines({0}));
    }
  }
  const FileContents before = directory().Contents();

  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  session().Type("t");
  ASSERT_TRUE(session().WaitUntil([&] { return ShowingNet(screen(), 3); }))
      << ShowsANet(screen(), 3).message();
  EXPECT_TRUE(ShowsNet(screen(), expected));
  ASSERT_TRUE(LeaveGame('k'));
  EXPECT_EQ(directory().Contents(), before) << "a load changed the files";
}

// A solved position congratulates at once with its own count; with no new
// game in the run the remark shows up to 6 moves (3x3) or 4 (2x2).
struct SolvedPosition {
  std::string name;
  int size;
  int moves;
  bool remark;

  friend void PrintTo(const SolvedPosition& position, std::ostream* out) { *out << position.name; }
};

class LoadingASolvedPosition : public GameAtMainMenuWith<SolvedPosition> {};

TEST_P(LoadingASolvedPosition, CongratulatesAtOnceWithTheSavedCount) {
  const SolvedPosition& position = GetParam();
  // What follows the values a load reads is never looked at, nor rewritten
  // when the game is left without saving.
  FileContents files = SolvedSet(position.size, position.moves);
  for (auto& [name, bytes] : files) {
    bytes += "written by hand\r\n";
  }
  directory().Put(files);

  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  const CongratulationScreen solved(position.moves, position.remark);
  ASSERT_TRUE(Press(position.size == 2 ? "l" : "t", solved.lines()));
  ASSERT_TRUE(LeaveGame('\x1b'));
  EXPECT_EQ(directory().Contents(), files);
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, LoadingASolvedPosition,
                         ::testing::Values(SolvedPosition{"HardInSeventeen", 3, 17, false},
                                           SolvedPosition{"HardInSix", 3, 6, true},
                                           SolvedPosition{"HardInSeven", 3, 7, false},
                                           SolvedPosition{"EasyInFour", 2, 4, true},
                                           SolvedPosition{"EasyInFive", 2, 5, false}),
                         CaseName{});

// A load that cannot read its set ends the program under the load menu.
struct BrokenSet {
  std::string name;
  FileContents files;
  char size;  // the key at the load menu
  int status;

  friend void PrintTo(const BrokenSet& set, std::ostream* out) { *out << set.name; }
};

FileContents Without(FileContents files, const std::string& name) {
  files.erase(name);
  return files;
}

FileContents With(FileContents files, const std::string& name, const std::string& bytes) {
  files[name] = bytes;
  return files;
}

class LoadingABrokenSet : public GameAtMainMenuWith<BrokenSet> {};

TEST_P(LoadingABrokenSet, EndsWithItsErrorReportedUnderTheLoadMenu) {
  const BrokenSet& set = GetParam();
  directory().Put(set.files);

  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  session().Type(std::string(1, set.size));
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(set.status));
  EXPECT_TRUE(ShowsReportUnder(screen(), kLoadMenuScreen, kLoadReportRow, set.status));
  EXPECT_EQ(screen().Cursor(), (Position{1, kLoadReportRow + 1}));
  EXPECT_EQ(directory().Contents(), set.files) << "a load changed the files";
}

INSTANTIATE_TEST_SUITE_P(
    MissingOrDamaged, LoadingABrokenSet,
    ::testing::Values(BrokenSet{"NoFilesAtAll", {}, 't', 2},
                      BrokenSet{"MoveCountMissing", Without(SolvedSet(3, 0), "t3.txt"), 't', 2},
                      BrokenSet{"EasyFrontMissing", Without(SolvedSet(2, 0), "ps2.txt"), 'l', 2},
                      BrokenSet{"OnlyTheOtherSize", SolvedSet(2, 0), 't', 2},
                      BrokenSet{"FaceFileHoldsText",
                                With(SolvedSet(3, 0), "z3.txt", "1\r\nabc\r\n1\r\n"), 't', 106},
                      BrokenSet{"MoveCountHoldsText", With(SolvedSet(2, 0), "t2.txt", "abc\r\n"),
                                'l', 106}),
    CaseName{});

// Standard output in a file: the report goes there, not onto the screen.
class LoadingWithOutputInAFile : public GameAtMainMenu {
 protected:
  LoadingWithOutputInAFile() : GameAtMainMenu({.standardOutput = "stdout"}) {}
};

TEST_F(LoadingWithOutputInAFile, WritesTheReportToTheFileOnly) {
  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  session().Type("t");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(2));
  const std::string report = directory().Bytes("stdout");
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  EXPECT_TRUE(std::regex_match(report.substr(0, report.size() - 2), ReportPattern(2))) << report;
  EXPECT_TRUE(ShowsOnly(screen(), kLoadMenuScreen));
}

// A save killed on its way (SIGKILL, a power cut) may leave hidden files
// named after the position files. A load never reads them, and the next
// save of the size removes them, and nothing else: not a player's backups.
TEST_F(SaveAndLoad, HiddenFilesOfAKilledSaveAreNeverReadAndGoWithTheNextSave) {
  FileContents files = SolvedSet(3, 17);
  files[".ps3.txt.kocka-new.k2j4m9xa"] = "junk\r\n";  // a new file, never put in place
  files[".t3.txt.kocka-new.0a1b2c3d"] = "99\r\n";     // another one
  // What stays: one of the other size, and a player's own hidden files.
  const FileContents others{{".t2.txt.kocka-new.0a1b2c3d", "98\r\n"},
                            {".ps3.txt.20261225", "1\r\n"},
                            {".t3.txt.backup01", "16\r\n"}};
  files.insert(others.begin(), others.end());
  directory().Put(files);

  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  ASSERT_TRUE(Press("t", CongratulationScreen(17, false).lines()));
  // Leaving the game saves the loaded position back.
  ASSERT_TRUE(LeaveGame('a'));
  FileContents expected = SolvedSet(3, 17);
  expected.insert(others.begin(), others.end());
  EXPECT_EQ(directory().Contents(), expected);
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

// Where a save is killed, and which set the next run then finds.
struct KillPoint {
  std::string name;
  std::string before;  // the call the game is killed before
  bool newSet;         // the save got past its commit point
  friend void PrintTo(const KillPoint& point, std::ostream* out) { *out << point.name; }
};

// The game run under a tracer that kills it with SIGKILL where a case says.
class SaveKilledOnItsWay : public GameAtMainMenu, public ::testing::WithParamInterface<KillPoint> {
 protected:
  SaveKilledOnItsWay() : GameAtMainMenu({.program = KOCKA_KILL_BEFORE_CALL}) {}

  // Starts the game again, to be killed before that call.
  ::testing::AssertionResult StartToBeKilled(const std::string& call) {
    setenv("KOCKA_KILL_BEFORE", call.c_str(), 1);
    ::testing::AssertionResult started = StartAgain();
    unsetenv("KOCKA_KILL_BEFORE");
    return started;
  }
};

TEST_P(SaveKilledOnItsWay, NextRunLoadsAWholeSetAndItsSaveLeavesOnlyTheSeven) {
  const KillPoint& point = GetParam();
  directory().Put(SolvedSet(3, 17));
  if (!StartToBeKilled(point.before)) {
    if (session().WaitForExit() == ExitStatus::Exited(125)) {
      GTEST_SKIP() << "the game cannot be traced here";
    }
    FAIL() << "the game under the tracer did not start";
  }
  // A size never played saves as the all-zero cube.
  ASSERT_TRUE(Press("s", kSaveMenuScreen));
  ASSERT_TRUE(Press("t", kSaveQuestionScreen));
  session().Type("a");
  EXPECT_EQ(session().WaitForExit(), ExitStatus::Killed(SIGKILL));
  const std::set<std::string> left = directory().Names();
  EXPECT_EQ(left.contains(".kocka3.set"), point.newSet);
  EXPECT_GT(left.size(), PositionFileSet(3).size()) << "nothing to clear away";

  ASSERT_TRUE(StartAgain());
  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  const CongratulationScreen solved =
      point.newSet ? CongratulationScreen(0, true) : CongratulationScreen(17, false);
  ASSERT_TRUE(Press("t", solved.lines()));
  ASSERT_TRUE(LeaveGame('a'));
  EXPECT_EQ(directory().Names(), PositionFileSet(3));
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

// Syncs 1 to 7 put the new files on the disk, 8 the marker; rename 1 puts
// the marker in place, renames 2 to 8 the new files.
INSTANTIATE_TEST_SUITE_P(BeforeOrAfterTheCommitPoint, SaveKilledOnItsWay,
                         ::testing::Values(KillPoint{"WritingTheThirdFile", "fsync 3", false},
                                           KillPoint{"MovingTheThirdFileIn", "rename 4", true}),
                         CaseName{});

// A save that cannot write one of its files ends the program under the save
// question and leaves the set as the last save left it.
struct BlockedFile {
  std::string name;
  std::string file;  // a directory stands in its place

  friend void PrintTo(const BlockedFile& blocked, std::ostream* out) { *out << blocked.name; }
};

class SavingPastABlockedFile : public GameAtMainMenuWith<BlockedFile> {};

TEST_P(SavingPastABlockedFile, EndsWithErrorFiveAndKeepsTheOldSet) {
  const std::string& blocked = GetParam().file;
  // A size never played saves as the all-zero cube.
  ASSERT_TRUE(Press("s", kSaveMenuScreen));
  ASSERT_TRUE(Press("t", kSaveQuestionScreen));
  ASSERT_TRUE(Press("a", kMainMenuScreen));
  ASSERT_EQ(directory().Names(), PositionFileSet(3));
  for (const PositionFile& file : PositionFiles(3)) {
    EXPECT_EQ(directory().Bytes(file.name), NumberLines(std::vector<int>(file.face ? 9 : 1, 0)))
        << file.name;
  }
  directory().Remove(blocked);
  directory().MakeDirectory(blocked);
  const FileContents saved = directory().Contents();

  ASSERT_TRUE(StartNewGame(3)) << ShowsANet(screen(), 3).message();
  session().Type("y");
  ASSERT_TRUE(NetAfterKeys(3));
  ASSERT_TRUE(Press("\x1b", kSaveQuestionScreen));
  session().Type("a");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(5));
  EXPECT_TRUE(ShowsReportUnder(screen(), kSaveQuestionScreen, kSaveReportRow, 5));
  EXPECT_EQ(directory().Contents(), saved)
      << "the failed save changed the set or left files behind";
}

INSTANTIATE_TEST_SUITE_P(DirectoryInTheWay, SavingPastABlockedFile,
                         ::testing::Values(BlockedFile{"BottomFace", "d3.txt"},
                                           BlockedFile{"MoveCount", "t3.txt"}),
                         CaseName{});

// The game gives up a lock that another process holds after a few seconds
// (PosixFileSystem::kLockPatience, 5 s): wait for its end far longer than that.
constexpr Milliseconds kLockEnd{40000};

// Until the program pauses between two tries of a lock, which no other wait
// of the game does (the key wait polls); false when it ends or timeout passes.
bool WaitsForALock(PtySession& session, Milliseconds timeout) {
  const std::string path = "/proc/" + std::to_string(session.pid()) + "/syscall";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (session.Running()) {
    std::ifstream file(path);
    long call = -1;
    if (file >> call && (call == SYS_nanosleep || call == SYS_clock_nanosleep)) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The 3x3 set in the game's directory, which another process holds locked.
class LockedDirectory : public GameAtMainMenu {
 protected:
  void SetUp() override {
    GameAtMainMenu::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    directory().Put(SolvedSet(3, 17));
    before_ = directory().Contents();
    other_.emplace(directory().path());
  }

  // The save of the 3x3 cube asked for, its question answered.
  ::testing::AssertionResult Save() {
    if (::testing::AssertionResult menu = Press("s", kSaveMenuScreen); !menu) {
      return menu;
    }
    if (::testing::AssertionResult question = Press("t", kSaveQuestionScreen); !question) {
      return question;
    }
    session().Type("a");
    return ::testing::AssertionSuccess();
  }

  // What the directory held before.
  const FileContents& before() const { return before_; }

 private:
  FileContents before_;
  std::optional<testing::LockHolder> other_;
};

TEST_F(LockedDirectory, SaveWhileAnotherProcessHoldsTheLockEndsWithTheOldSetAfterAWhile) {
  ASSERT_TRUE(Save());
  ASSERT_TRUE(session().WaitForExit(kLockEnd)) << "still waiting for the lock";
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(100));
  EXPECT_TRUE(ShowsReportUnder(screen(), kSaveQuestionScreen, kSaveReportRow, 100));
  EXPECT_EQ(screen().Row(kSaveReportRow).substr(0, 32), "Runtime error 100 at 2008:00E0! ");
  EXPECT_EQ(directory().Contents(), before());
}

TEST_F(LockedDirectory, LoadWhileAnotherProcessSavesEndsAfterAWhile) {
  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  session().Type("t");
  ASSERT_TRUE(session().WaitForExit(kLockEnd)) << "still waiting for the lock";
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(100));
  EXPECT_TRUE(ShowsReportUnder(screen(), kLoadMenuScreen, kLoadReportRow, 100));
  EXPECT_EQ(screen().Row(kLoadReportRow).substr(0, 32), "Runtime error 100 at 1008:0050! ");
}

TEST_F(LockedDirectory, BreakWhileTheLockIsWaitedForEndsTheGameAtOnceWithTheOldSet) {
  ASSERT_TRUE(Save());
  ASSERT_TRUE(WaitsForALock(session(), pty::kPatience));
  session().Type("\x1c");  // Ctrl-\: SIGQUIT, the break
  // Long before the lock would have been given up.
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(255));
  EXPECT_NE(screen().Text().find("^C"), std::string::npos) << screen().Text();
  EXPECT_EQ(directory().Contents(), before());
}

// What stands at a name of the set or the marker's: never read, never waited for.
struct NoFile {
  std::string name;
  std::string file;
  bool fifo;    // else a link to /dev/zero
  char action;  // 'l' a load, 's' a save
  std::string report;

  friend void PrintTo(const NoFile& no_file, std::ostream* out) { *out << no_file.name; }
};

class SavingOrLoadingPastNoFile : public GameAtMainMenuWith<NoFile> {};

TEST_P(SavingOrLoadingPastNoFile, EndsWithErrorFiveAtOnce) {
  const NoFile& test = GetParam();
  directory().Put(SolvedSet(3, 17));
  directory().Remove(test.file);
  const std::string path = directory().PathOf(test.file);
  ASSERT_EQ(test.fifo ? mkfifo(path.c_str(), 0644) : symlink("/dev/zero", path.c_str()), 0);
  const FileContents before = directory().Contents();
  if (test.action == 'l') {
    ASSERT_TRUE(Press("l", kLoadMenuScreen));
    session().Type("t");
  } else {
    ASSERT_TRUE(Press("s", kSaveMenuScreen));
    ASSERT_TRUE(Press("t", kSaveQuestionScreen));
    session().Type("a");
  }
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(5));
  const int row = test.action == 'l' ? kLoadReportRow : kSaveReportRow;
  EXPECT_EQ(screen().Row(row).substr(0, test.report.size()), test.report);
  EXPECT_EQ(directory().Contents(), before);
}

INSTANTIATE_TEST_SUITE_P(FifoOrDevice, SavingOrLoadingPastNoFile,
                         ::testing::Values(NoFile{"LoadOfAFifoFace", "z3.txt", true, 'l',
                                                  "Runtime error 005 at 1003:0010!"},
                                           NoFile{"LoadOfACountLinkedToDevZero", "t3.txt", false,
                                                  'l', "Runtime error 005 at 1007:0010!"},
                                           NoFile{"SaveOverAFifoFace", "z3.txt", true, 's',
                                                  "Runtime error 005 at 2003:0010!"},
                                           NoFile{"SaveOverAFaceLinkedToDevZero", "p3.txt", false,
                                                  's', "Runtime error 005 at 2002:0010!"}),
                         CaseName{});

// What stands at the marker's name and is no regular file is no marker: a
// load passes over it, a save puts its own marker in its place where it may
// (anything but a directory: the player's own, or as root anyone's) and
// else rewrites the set in place; saves and loads go on working. Another
// user's in a directory with the sticky bit needs root to be made, and the
// game then runs as root (the memory file system's tests play a user who
// may not replace it).
struct NoMarker {
  std::string name;
  enum class Kind : std::uint8_t { Fifo, LinkToDevZero, Directory } kind;
  bool othersInAStickyDirectory;

  friend void PrintTo(const NoMarker& no_marker, std::ostream* out) { *out << no_marker.name; }
};

class SavingAndLoadingPastNoMarker : public GameAtMainMenuWith<NoMarker> {};

TEST_P(SavingAndLoadingPastNoMarker, GoesThroughAndLeavesAnotherUsersThingAlone) {
  const NoMarker& test = GetParam();
  constexpr uid_t kOtherUser = 4321;
  if (test.othersInAStickyDirectory && geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another user";
  }
  directory().Put(SolvedSet(3, 17));
  const std::string marker = directory().PathOf(".kocka3.set");
  switch (test.kind) {
    case NoMarker::Kind::Fifo:
      ASSERT_EQ(mkfifo(marker.c_str(), 0644), 0);
      break;
    case NoMarker::Kind::LinkToDevZero:
      ASSERT_EQ(symlink("/dev/zero", marker.c_str()), 0);
      break;
    case NoMarker::Kind::Directory:
      directory().MakeDirectory(".kocka3.set");
      break;
  }
  if (test.othersInAStickyDirectory) {
    ASSERT_EQ(lchown(marker.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(chmod(directory().path().c_str(), 01777), 0);
  }
  // A size never played saves as the all-zero cube...
  ASSERT_TRUE(Press("s", kSaveMenuScreen));
  ASSERT_TRUE(Press("t", kSaveQuestionScreen));
  ASSERT_TRUE(Press("a", kMainMenuScreen)) << screen().Text();
  for (const PositionFile& file : PositionFiles(3)) {
    EXPECT_EQ(directory().Bytes(file.name), NumberLines(std::vector<int>(file.face ? 9 : 1, 0)))
        << file.name;
  }
  // ...which the load reads: solved in no move, congratulated.
  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  const CongratulationScreen solved(0, true);
  ASSERT_TRUE(Press("t", solved.lines()));
  ASSERT_TRUE(LeaveGame('\x1b'));
  struct stat status {};
  const bool stays = test.kind == NoMarker::Kind::Directory;
  EXPECT_EQ(lstat(marker.c_str(), &status) == 0, stays) << "replaced by the save's own marker";
  if (stays && test.othersInAStickyDirectory) {
    EXPECT_EQ(status.st_uid, kOtherUser);
  }
  std::set<std::string> expected_names = PositionFileSet(3);
  if (stays) {
    expected_names.insert(".kocka3.set");
  }
  EXPECT_EQ(directory().Names(), expected_names) << "hidden files left behind";
  session().Type("\x1b");
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(0));
}

INSTANTIATE_TEST_SUITE_P(
    AtTheMarkersName, SavingAndLoadingPastNoMarker,
    ::testing::Values(NoMarker{"Fifo", NoMarker::Kind::Fifo, false},
                      NoMarker{"LinkToDevZero", NoMarker::Kind::LinkToDevZero, false},
                      NoMarker{"Directory", NoMarker::Kind::Directory, false},
                      NoMarker{"AnotherUsersFifo", NoMarker::Kind::Fifo, true},
                      NoMarker{"AnotherUsersLinkToDevZero", NoMarker::Kind::LinkToDevZero, true},
                      NoMarker{"AnotherUsersDirectory", NoMarker::Kind::Directory, true}),
    CaseName{});

// Until the game has read into the file: its read offset there has moved;
// false when it ends or timeout passes first.
bool ReadsInto(PtySession& session, const std::string& path, Milliseconds timeout) {
  const std::string process = "/proc/" + std::to_string(session.pid());
  return session.WaitUntil(
      [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", error)) {
          if (std::filesystem::read_symlink(entry.path(), error) != path) {
            continue;
          }
          std::ifstream info(process + "/fdinfo/" + entry.path().filename().string());
          std::string field;
          long long position = 0;
          if (info >> field >> position && field == "pos:" && position > 0) {
            return true;
          }
        }
        return false;
      },
      timeout);
}

// A face of 3 GiB of zero bytes, blanks that a load skips one block after
// another for many seconds: the break ends it between two reads.
TEST_F(SaveAndLoad, BreakDuringALongLoadEndsTheGameAtOnceWithTheSetUntouched) {
  directory().Put(SolvedSet(3, 17));
  constexpr off_t kLongFile = off_t{3} << 30;
  const std::string front = directory().PathOf("ps3.txt");
  ASSERT_EQ(truncate(front.c_str(), 0), 0);
  ASSERT_EQ(truncate(front.c_str(), kLongFile), 0);
  const std::set<std::string> names = directory().Names();
  ASSERT_TRUE(Press("l", kLoadMenuScreen));
  session().Type("t");
  ASSERT_TRUE(ReadsInto(session(), std::filesystem::canonical(front).string(), pty::kPatience));
  session().Type("\x1c");  // Ctrl-\: SIGQUIT, the break
  EXPECT_EQ(EndAndCheckRestored(), ExitStatus::Exited(255));
  EXPECT_NE(screen().Text().find("^C"), std::string::npos) << screen().Text();
  struct stat status {};
  ASSERT_EQ(stat(front.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, kLongFile);
  EXPECT_EQ(directory().Names(), names);
}

}  // namespace
}  // namespace kocka::e2e

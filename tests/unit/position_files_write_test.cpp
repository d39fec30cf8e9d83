// Saving a position: the bytes of the files, the order of the steps, the
// commit point, a save that fails at any step and leaves the whole old set
// or the whole new one, what a save cut short leaves for the next one, and
// the rewrite in place for a directory that refuses new files.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program_exit.hpp"
#include "save/position_files.hpp"
#include "support/expected_files.hpp"
#include "support/failing_file_system.hpp"
#include "support/home_cube.hpp"
#include "support/memory_file_system.hpp"
#include "support/program_exit_capture.hpp"
#include "support/saved_position.hpp"

namespace kocka {
namespace {

using testing::ExitOf;
using testing::ExitStatusOf;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::HomeCube;
using testing::LoadsAs;
using testing::MemoryFileSystem;
using Entries = std::map<std::string, MemoryFileSystem::Entry>;

const std::array<std::string, 7> kTwoByTwoNames = expected::PositionFileNames(2);
const std::array<std::string, 7> kThreeByThreeNames = expected::PositionFileNames(3);

std::string Repeat(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += line;
  }
  return text;
}

// Saves and gives the error number it stopped with, or 0.
int Save(FileSystem& files, const CubeState& cube) {
  return ExitStatusOf([&] { WritePositionFiles(files, cube); });
}

// The report a save ended with; empty when it went through.
std::string ReportOf(FileSystem& files, const CubeState& cube) {
  const std::optional<ProgramExit> exit = ExitOf([&] { WritePositionFiles(files, cube); });
  return exit ? exit->report : std::string();
}

// The hidden name that the in-memory file system gives its nth temporary
// made for name.
std::string HiddenName(std::string_view name, int nth) {
  std::array<char, 16> number{};
  std::snprintf(number.data(), number.size(), "%08d", nth);
  std::string hidden = ".";
  hidden.append(name).append(".").append(number.data());
  return hidden;
}

std::set<std::string> Names(const MemoryFileSystem& files) {
  std::set<std::string> names;
  for (const auto& item : files.entries()) {
    names.insert(item.first);
  }
  return names;
}

// An old 3x3 set, written by a save, with permission bits of its own.
void PutOldSet(MemoryFileSystem& files) {
  ASSERT_EQ(Save(files, HomeCube(3, 40)), 0);
  files.Put("p3.txt", *files.Bytes("p3.txt"), 0600);
  files.Put("t3.txt", *files.Bytes("t3.txt"), 0664);
}

// The cube that the saves over the old set write.
CubeState NewCube() {
  CubeState cube(3);
  cube.moveCount = 5;
  return cube;
}

// A save after the one under test leaves the seven names, and nothing else.
::testing::AssertionResult NextSaveLeavesOnlyTheSet(MemoryFileSystem& files) {
  const CubeState next = HomeCube(3, 77);
  if (const int status = Save(files, next)) {
    return ::testing::AssertionFailure() << "the next save stopped with " << status;
  }
  if (Names(files) != expected::PositionFileSet(3)) {
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the next save left";
    for (const std::string& name : Names(files)) {
      failure << " " << name;
    }
    return failure;
  }
  return LoadsAs(files, next);
}

TEST(WritePositionFiles, NeverPlayedCubeWritesZeros) {
  MemoryFileSystem files;
  ASSERT_EQ(Save(files, CubeState(2)), 0);
  for (const std::string_view name : std::span(kTwoByTwoNames).first(6)) {
    EXPECT_EQ(files.Bytes(std::string(name)), "0\r\n0\r\n0\r\n0\r\n") << name;
  }
  EXPECT_EQ(files.Bytes("t2.txt"), "0\r\n");
  EXPECT_EQ(files.entries().size(), 7u);  // the other size's set is not written
}

TEST(WritePositionFiles, EachFaceGoesToItsFile) {
  MemoryFileSystem files;
  ASSERT_EQ(Save(files, HomeCube(3, 17)), 0);

  struct Expected {
    const char* name;
    char digit;
  };
  for (const Expected& expected :
       {Expected{"ps3.txt", '1'}, Expected{"p3.txt", '6'}, Expected{"z3.txt", '3'},
        Expected{"l3.txt", '5'}, Expected{"h3.txt", '2'}, Expected{"d3.txt", '4'}}) {
    const std::string line{expected.digit, '\r', '\n'};
    EXPECT_EQ(files.Bytes(expected.name), Repeat(line, 9)) << expected.name;
  }
  EXPECT_EQ(files.Bytes("ps3.txt")->size(), 27u);
  EXPECT_EQ(files.Bytes("t3.txt"), "17\r\n");
}

TEST(WritePositionFiles, CellsGoRowByRowInShortestDecimal) {
  MemoryFileSystem files;
  CubeState cube(3);
  Face& front = cube.face(FaceId::Front);
  constexpr std::array<ColourCode, 9> kCells{11, 12, 13, -32768, 0, 32767, -1, 100, 7};
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 3; ++column) {
      front.at(row, column) = kCells[static_cast<std::size_t>((row - 1) * 3 + column - 1)];
    }
  }
  cube.moveCount = -32768;
  ASSERT_EQ(Save(files, cube), 0);
  EXPECT_EQ(files.Bytes("ps3.txt"), "11\r\n12\r\n13\r\n-32768\r\n0\r\n32767\r\n-1\r\n100\r\n7\r\n");
  EXPECT_EQ(files.Bytes("t3.txt"), "-32768\r\n");
}

TEST(WritePositionFiles, EverySixteenBitValueComesBack) {
  MemoryFileSystem files;
  FileSystem::Handle handle = -1;
  std::string name;
  ASSERT_EQ(files.CreateTemporary("all.txt", name, handle), 0);
  WritingFile out{files, handle};
  for (int value = -32768; value <= 32767; ++value) {
    WriteNumberLine(out, static_cast<std::int16_t>(value), {0, 0});
  }
  ASSERT_EQ(files.Close(handle), 0);

  ReadingFile in{files};
  ASSERT_EQ(files.OpenForReading(name, in.handle), 0);
  for (int value = -32768; value <= 32767; ++value) {
    ASSERT_EQ(ReadNumberLine(in, {0, 0}), value);
  }
  ASSERT_EQ(files.Close(in.handle), 0);
}

TEST(WritePositionFiles, SavedCubeLoadsBackUnchanged) {
  MemoryFileSystem files;
  CubeState cube(3);
  int next = -32768;
  for (Face& face : cube.faces) {
    for (int row = 1; row <= 3; ++row) {
      for (int column = 1; column <= 3; ++column) {
        face.at(row, column) = static_cast<ColourCode>(next);
        next += 1213;
      }
    }
  }
  cube.moveCount = 32767;
  ASSERT_EQ(Save(files, cube), 0);

  CubeState loaded(3);
  ReadPositionFiles(files, loaded);
  EXPECT_EQ(loaded.faces, cube.faces);
  EXPECT_EQ(loaded.moveCount, 32767);
}

TEST(WritePositionFiles, WritesEveryNewFileAndItsMarkerBeforeTheCommitPoint) {
  for (const bool overOldSet : {false, true}) {
    SCOPED_TRACE(overOldSet ? "over an old set" : "a first save");
    MemoryFileSystem files;
    if (overOldSet) {
      PutOldSet(files);
    }
    const std::size_t callsBefore = files.log().size();
    const int first = overOldSet ? 9 : 1;  // the number of the first temporary
    ASSERT_EQ(Save(files, NewCube()), 0);
    const std::vector<std::string> calls(
        files.log().begin() + static_cast<std::ptrdiff_t>(callsBefore), files.log().end());

    // The checks come first, then the lock, then the new files one by one.
    std::vector<std::string> expected;
    expected.reserve(calls.size());
    for (const std::string& name : kThreeByThreeNames) {
      expected.push_back("examine " + name);
    }
    expected.emplace_back("lock exclusive");
    expected.emplace_back("examine .kocka3.set");
    expected.emplace_back("list");
    for (std::size_t file = 0; file < kThreeByThreeNames.size(); ++file) {
      const std::string& name = kThreeByThreeNames[file];
      const std::string hidden = HiddenName(name, first + static_cast<int>(file));
      expected.push_back("create " + name);
      if (overOldSet) {
        expected.push_back("mode " + hidden);
      }
      for (int line = 0; line < (file < 6 ? 9 : 1); ++line) {
        expected.push_back("write " + hidden);
      }
      expected.push_back("sync " + hidden);
      expected.push_back("close " + hidden);
    }
    // The marker, synced, renamed into place and the directory synced: the
    // commit point. Then each new file over its name, the count file last.
    const std::string marker = HiddenName("kocka3.set", first + 7);
    for (const std::string_view step : {"create kocka3.set", "write ", "sync ", "close "}) {
      expected.push_back(step.starts_with("create") ? std::string(step)
                                                    : std::string(step) + marker);
    }
    expected.push_back("rename " + marker + " .kocka3.set");
    expected.emplace_back("sync directory");
    for (std::size_t file = 0; file < kThreeByThreeNames.size(); ++file) {
      const std::string& name = kThreeByThreeNames[file];
      expected.push_back("rename " + HiddenName(name, first + static_cast<int>(file)) + " " + name);
    }
    expected.emplace_back("sync directory");
    expected.emplace_back("remove .kocka3.set");
    expected.emplace_back("unlock");
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(files.openHandles(), 0u);
    EXPECT_EQ(Names(files), expected::PositionFileSet(3));
    EXPECT_TRUE(LoadsAs(files, NewCube()));
  }
}

TEST(WritePositionFiles, MarkerNamesEachHiddenFileAndEndsWithALineOfItsOwn) {
  MemoryFileSystem memory;
  PutOldSet(memory);
  const Entries before = memory.entries();
  FailingFileSystem files(memory);
  files.Fail(FileCall::SyncDirectory, 1, EIO);  // right after the commit point
  EXPECT_EQ(Save(files, HomeCube(2, 3)), 101);  // the other size: another marker

  std::string marker;
  for (std::size_t file = 0; file < kTwoByTwoNames.size(); ++file) {
    marker += HiddenName(kTwoByTwoNames[file], 9 + static_cast<int>(file)) + " " +
              kTwoByTwoNames[file] + "\n";
  }
  marker += "end\n";
  EXPECT_EQ(memory.Bytes(".kocka2.set"), marker);
  EXPECT_EQ(memory.Bytes(HiddenName("t2.txt", 15)), "3\r\n");
  for (const auto& [name, entry] : before) {
    EXPECT_EQ(memory.entries().at(name), entry) << name;  // the 3x3 set is not touched
  }
  EXPECT_TRUE(LoadsAs(memory, HomeCube(2, 3)));
}

TEST(WritePositionFiles, KeepsThePermissionBitsOfTheOldFiles) {
  MemoryFileSystem files;
  PutOldSet(files);
  files.Remove("z3.txt");
  ASSERT_EQ(Save(files, NewCube()), 0);
  EXPECT_EQ(files.entries().at("p3.txt").mode, 0600u);
  EXPECT_EQ(files.entries().at("t3.txt").mode, 0664u);
  EXPECT_EQ(files.entries().at("ps3.txt").mode, 0644u);
  EXPECT_EQ(files.entries().at("z3.txt").mode, MemoryFileSystem::kCreatedMode);
}

TEST(WritePositionFiles, RemovesWhatSavesOfItsSizeCutShortLeftAndNothingElse) {
  MemoryFileSystem files;
  PutOldSet(files);
  // What a save of this size cut short leaves: new files and a new marker
  // under hidden names, the names that the next save would pick among them.
  for (const char* name :
       {".ps3.txt.k2j4m9xa", ".t3.txt.00000010", ".h3.txt.00000099", ".kocka3.set.0a1b2c3d"}) {
    files.Put(name, "9\r\n");
  }
  // Not of this size, or not named as a save names its files.
  const Entries kept{
      {".ps2.txt.k2j4m9xa", {"1\r\n"}},  {".kocka2.set.0a1b2c3d", {""}},
      {".ps3.txt.bak", {"2\r\n"}},       {".ps3.txt.K2J4M9XA", {"3\r\n"}},
      {".ps3.txt.k2j4m9xa1", {"4\r\n"}}, {".ps3.txt.k2j4m9x", {"5\r\n"}},
      {".ps3.txt-k2j4m9xa", {"6\r\n"}},  {".x3.txt.k2j4m9xa", {"7\r\n"}},
      {"ps3.txt.k2j4m9xa", {"8\r\n"}},   {".kocka3.set.", {"9\r\n"}},
  };
  for (const auto& [name, entry] : kept) {
    files.Put(name, entry.bytes);
  }
  ASSERT_EQ(Save(files, NewCube()), 0);
  Entries others = files.entries();
  std::erase_if(others,
                [](const auto& item) { return expected::PositionFileSet(3).contains(item.first); });
  EXPECT_EQ(others, kept);
  EXPECT_TRUE(LoadsAs(files, NewCube()));
}

TEST(WritePositionFiles, RemovesLeftoversOnlyUnderTheLock) {
  MemoryFileSystem memory;
  PutOldSet(memory);
  memory.Put(".ps3.txt.k2j4m9xa", "9\r\n");
  const std::size_t callsBefore = memory.log().size();
  {
    SCOPED_TRACE("a directory that cannot be locked");
    MemoryFileSystem unlocked = memory;
    FailingFileSystem files(unlocked);
    files.Fail(FileCall::LockDirectory, 1, ENOLCK);
    EXPECT_EQ(Save(files, NewCube()), 0);
    EXPECT_EQ(unlocked.Bytes(".ps3.txt.k2j4m9xa"), "9\r\n");
    EXPECT_EQ(files.calls(FileCall::ListNames), 0);
    EXPECT_TRUE(LoadsAs(unlocked, NewCube()));
  }
  // The lock stands before the first look at the directory and the first
  // create, and is given back after the last removal.
  ASSERT_EQ(Save(memory, NewCube()), 0);
  const std::vector<std::string> calls(
      memory.log().begin() + static_cast<std::ptrdiff_t>(callsBefore), memory.log().end());
  const auto lock = std::ranges::find(calls, "lock exclusive");
  ASSERT_NE(lock, calls.end());
  for (auto call = calls.begin(); call != lock; ++call) {
    EXPECT_TRUE(call->starts_with("examine ")) << *call << " before the lock";
  }
  EXPECT_EQ(calls.back(), "unlock");
  EXPECT_EQ(std::ranges::count(calls, "unlock"), 1);
  EXPECT_FALSE(memory.Bytes(".ps3.txt.k2j4m9xa"));
  // A save that fails gives the lock back after its clean-up too.
  FailingFileSystem failing(memory);
  failing.Fail(FileCall::Sync, 3, EIO);
  EXPECT_EQ(Save(failing, NewCube()), 101);
  EXPECT_EQ(memory.log().back(), "unlock");
  EXPECT_EQ(memory.openHandles(), 0u);
}

// The old set, and over it a save of NewCube() that stopped after its
// commit point, before the move of file `moved` (1 to 7; 8: all moved): its
// marker and the new files still under their hidden names wait for the
// next save.
void PutSaveCutShortAfterTheCommitPoint(MemoryFileSystem& memory, int moved) {
  PutOldSet(memory);
  FailingFileSystem files(memory);
  if (moved > 7) {
    files.Fail(FileCall::SyncDirectory, 2, EIO);
  } else {
    files.Fail(FileCall::Rename, 1 + moved, EIO);
  }
  ASSERT_EQ(Save(files, NewCube()), 101);
  ASSERT_TRUE(memory.Bytes(".kocka3.set"));
}

TEST(WritePositionFiles, NextSaveFinishesTheMovesAMarkerNamesBeforeItStarts) {
  for (const int moved : {1, 4, 8}) {
    SCOPED_TRACE("the save cut short before move " + std::to_string(moved));
    MemoryFileSystem memory;
    PutSaveCutShortAfterTheCommitPoint(memory, moved);
    const std::size_t callsBefore = memory.log().size();
    const CubeState next = HomeCube(3, 6);
    {
      // Where the next save stops right after it finished the earlier one,
      // the earlier one's set stands whole at its names.
      MemoryFileSystem stopped = memory;
      FailingFileSystem files(stopped);
      files.Fail(FileCall::CreateTemporary, 1, ENOSPC);
      EXPECT_EQ(Save(files, next), 101);
      EXPECT_EQ(Names(stopped), expected::PositionFileSet(3));
      EXPECT_TRUE(LoadsAs(stopped, NewCube()));
    }
    ASSERT_EQ(Save(memory, next), 0);
    const std::vector<std::string> calls(
        memory.log().begin() + static_cast<std::ptrdiff_t>(callsBefore), memory.log().end());
    const auto firstCreate = std::ranges::find_if(
        calls, [](const std::string& call) { return call.starts_with("create "); });
    // The marker goes once the moves are on the disk, before anything new is made.
    const auto removal = std::ranges::find(calls, "remove .kocka3.set");
    ASSERT_LT(removal, firstCreate);
    EXPECT_EQ(*(removal - 1), "sync directory");
    EXPECT_EQ(std::count_if(calls.begin(), removal,
                            [](const std::string& call) { return call.starts_with("rename "); }),
              7);
    EXPECT_EQ(Names(memory), expected::PositionFileSet(3));
    EXPECT_TRUE(LoadsAs(memory, next));
  }
}

TEST(WritePositionFiles, EarlierSaveThatCannotBeFinishedStopsTheNextOneWithItsSetWhole) {
  struct Case {
    std::string_view what;
    FileCall call;
    int nth;
    std::string_view report;
  };
  // Cut short before the fourth move: renames 1 to 3 find their files moved.
  constexpr std::array cases{
      Case{"the look for the marker", FileCall::Examine, 8, "Runtime error 100 at 2009:0010!\r\n"},
      Case{"opening the marker", FileCall::OpenForReading, 1,
           "Runtime error 100 at 2009:0080!\r\n"},
      Case{"reading the marker", FileCall::Read, 1, "Runtime error 100 at 2009:0090!\r\n"},
      Case{"closing the marker", FileCall::Close, 1, "Runtime error 101 at 2009:00A0!\r\n"},
      Case{"moving the fourth file in", FileCall::Rename, 4, "Runtime error 101 at 2004:00B0!\r\n"},
      Case{"moving the count file in", FileCall::Rename, 7, "Runtime error 101 at 2007:00B0!\r\n"},
      Case{"syncing the directory", FileCall::SyncDirectory, 1,
           "Runtime error 101 at 2008:00C0!\r\n"},
      Case{"removing the marker", FileCall::Remove, 1, "Runtime error 101 at 2009:00D0!\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory;
    PutSaveCutShortAfterTheCommitPoint(memory, 4);
    FailingFileSystem files(memory);
    files.Fail(test.call, test.nth, EIO);
    EXPECT_EQ(ReportOf(files, HomeCube(3, 6)), test.report);
    EXPECT_EQ(memory.openHandles(), 0u);
    EXPECT_TRUE(LoadsAs(memory, NewCube()));
    EXPECT_TRUE(NextSaveLeavesOnlyTheSet(memory));
  }
}

TEST(WritePositionFiles, MarkerThatIsNotCompleteIsRemovedAsItIs) {
  for (const std::string_view text : {"", ".ps3.txt.00000009 ps3.txt\n", "end\n"}) {
    SCOPED_TRACE(text);
    MemoryFileSystem memory;
    PutOldSet(memory);
    memory.Put(".kocka3.set", std::string(text));
    memory.Put(".ps3.txt.00000009", "5\r\n");
    ASSERT_EQ(Save(memory, NewCube()), 0);
    EXPECT_EQ(Names(memory), expected::PositionFileSet(3));
    EXPECT_TRUE(LoadsAs(memory, NewCube()));
  }
}

TEST(WritePositionFiles, DirectoryInTheMarkersPlaceStopsTheSaveAtItsCommitPoint) {
  MemoryFileSystem memory;
  PutOldSet(memory);
  memory.PutDirectory(".kocka3.set");
  const Entries before = memory.entries();
  EXPECT_EQ(ReportOf(memory, NewCube()), "Runtime error 005 at 2009:0070!\r\n");
  EXPECT_EQ(memory.entries(), before);
  EXPECT_TRUE(LoadsAs(memory, HomeCube(3, 40)));
}

TEST(WritePositionFiles, RefusesAtOnceWhenAFileCannotBeReplaced) {
  struct Case {
    std::string_view what;
    bool directory;        // in the way of l3.txt, else l3.txt is read-only
    bool refusesNewFiles;  // the directory, as well
  };
  for (const Case& test :
       {Case{"a read-only file", false, false}, Case{"a directory", true, false},
        Case{"a read-only file in a directory that refuses new files", false, true},
        Case{"a directory in a directory that refuses new files", true, true}}) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory;
    PutOldSet(memory);
    if (test.directory) {
      memory.Remove("l3.txt");
      memory.PutDirectory("l3.txt");
    } else {
      memory.Put("l3.txt", *memory.Bytes("l3.txt"), 0444);
    }
    const Entries before = memory.entries();
    const std::size_t callsBefore = memory.log().size();
    FailingFileSystem files(memory);
    if (test.refusesNewFiles) {
      files.Fail(FileCall::CreateTemporary, 1, EACCES);
    }

    EXPECT_EQ(Save(files, NewCube()), 5);
    EXPECT_EQ(memory.entries(), before);
    const std::vector<std::string> calls(
        memory.log().begin() + static_cast<std::ptrdiff_t>(callsBefore), memory.log().end());
    EXPECT_EQ(calls, (std::vector<std::string>{"examine ps3.txt", "examine p3.txt",
                                               "examine z3.txt", "examine l3.txt"}));
  }
}

// A 3x3 save over an old set: seven checks, the lock, a look for a marker and
// at the directory; seven new files, each created, given its old bits,
// written (nine lines a face), synced and closed; the marker, created (the
// eighth create), written (the 56th write), synced and closed; rename 1 puts
// the marker in place, directory sync 1 makes it hold, renames 2 to 8 move
// the new files in, directory sync 2 and removal 1 of the marker end it.
struct FailureCase {
  std::string_view what;
  FileCall call;
  int nth;
  int error;  // 0: the write is short instead
  int number;
  bool newSet;  // after the commit point
};

constexpr std::array kFailures{
    FailureCase{"the disk full on a later file", FileCall::Write, 37, ENOSPC, 101, false},
    FailureCase{"a short write", FileCall::Write, 20, 0, 101, false},
    FailureCase{"the quota used up", FileCall::Write, 55, EDQUOT, 101, false},
    FailureCase{"a write that fails otherwise", FileCall::Write, 1, EIO, 101, false},
    FailureCase{"a sync that fails", FileCall::Sync, 7, EIO, 101, false},
    FailureCase{"a close that fails", FileCall::Close, 3, EIO, 101, false},
    FailureCase{"a directory that refuses a later file", FileCall::CreateTemporary, 3, EACCES, 5,
                false},
    FailureCase{"no room for a new file", FileCall::CreateTemporary, 4, ENOSPC, 101, false},
    FailureCase{"too many open files", FileCall::CreateTemporary, 2, EMFILE, 4, false},
    FailureCase{"a create that fails otherwise", FileCall::CreateTemporary, 6, EIO, 100, false},
    FailureCase{"no room for the first new file", FileCall::CreateTemporary, 1, ENOSPC, 101, false},
    FailureCase{"permission bits that cannot be kept", FileCall::SetMode, 2, EPERM, 5, false},
    FailureCase{"a check through a loop of links", FileCall::Examine, 3, ELOOP, 3, false},
    FailureCase{"a check that fails otherwise", FileCall::Examine, 7, EIO, 100, false},
    FailureCase{"the look for a marker", FileCall::Examine, 8, EIO, 100, false},
    FailureCase{"no room for the marker", FileCall::CreateTemporary, 8, ENOSPC, 101, false},
    FailureCase{"the disk full when the marker is written", FileCall::Write, 56, ENOSPC, 101,
                false},
    FailureCase{"a short write of the marker", FileCall::Write, 56, 0, 101, false},
    FailureCase{"the marker's sync", FileCall::Sync, 8, EIO, 101, false},
    FailureCase{"the marker's close", FileCall::Close, 8, EIO, 101, false},
    FailureCase{"the marker's rename into place", FileCall::Rename, 1, EIO, 101, false},
    FailureCase{"a move across file systems", FileCall::Rename, 1, EXDEV, 101, false},
    // After the commit point the new set stands.
    FailureCase{"the directory sync at the commit point", FileCall::SyncDirectory, 1, EIO, 101,
                true},
    FailureCase{"moving the first new file in", FileCall::Rename, 2, EIO, 101, true},
    FailureCase{"moving the count file in", FileCall::Rename, 8, EIO, 101, true},
    FailureCase{"the directory sync after the moves", FileCall::SyncDirectory, 2, EIO, 101, true},
    FailureCase{"removing the marker", FileCall::Remove, 1, EIO, 101, true},
};

TEST(WritePositionFiles, FailedStepsStopWithTheirErrorNumbersAndLeaveTheOldSetOrTheNewOne) {
  for (const FailureCase& test : kFailures) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory;
    PutOldSet(memory);
    const Entries before = memory.entries();
    FailingFileSystem files(memory);
    if (test.error == 0) {
      files.ShortWrite(test.nth);
    } else {
      files.Fail(test.call, test.nth, test.error);
    }

    const std::optional<ProgramExit> exit = ExitOf([&] { WritePositionFiles(files, NewCube()); });
    ASSERT_TRUE(exit) << "the save went through";
    EXPECT_EQ(exit->status, test.number);
    // The report says which set stands.
    EXPECT_EQ(exit->report.at(exit->report.find(" at ") + 4), test.newSet ? '4' : '2')
        << exit->report;
    EXPECT_EQ(memory.openHandles(), 0u);
    if (test.newSet) {
      EXPECT_TRUE(LoadsAs(memory, NewCube()));
    } else {
      EXPECT_EQ(memory.entries(), before);  // byte for byte, and no new file left behind
    }
    EXPECT_TRUE(NextSaveLeavesOnlyTheSet(memory));
  }
}

// How often a 3x3 save makes each call, over an old set or as the first save.
std::map<FileCall, int> CallsOfASave(bool overOldSet) {
  MemoryFileSystem memory;
  if (overOldSet) {
    PutOldSet(memory);
  }
  FailingFileSystem files(memory);
  EXPECT_EQ(Save(files, NewCube()), 0);
  std::map<FileCall, int> counts;
  for (const FileCall call : {FileCall::Examine, FileCall::CreateTemporary, FileCall::SetMode,
                              FileCall::Write, FileCall::Sync, FileCall::Close, FileCall::Rename,
                              FileCall::SyncDirectory, FileCall::Remove}) {
    counts[call] = files.calls(call);
  }
  return counts;
}

TEST(WritePositionFiles, AnyStepThatFailsLeavesTheWholeOldSetOrTheWholeNewOne) {
  for (const bool overOldSet : {true, false}) {
    MemoryFileSystem old;
    if (overOldSet) {
      PutOldSet(old);
    }
    for (const auto& [call, count] : CallsOfASave(overOldSet)) {
      for (int nth = 1; nth <= count; ++nth) {
        SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)) + " number " +
                     std::to_string(nth) + (overOldSet ? " over an old set" : " of a first save"));
        MemoryFileSystem memory = old;
        FailingFileSystem files(memory);
        files.Fail(call, nth, EIO);

        const std::string report = ReportOf(files, NewCube());
        EXPECT_EQ(memory.openHandles(), 0u);
        ASSERT_TRUE(report.starts_with("Runtime error ")) << "the save went through";
        const char segment = report.at(report.find(" at ") + 4);
        if (segment == '2') {
          EXPECT_EQ(memory.entries(), old.entries()) << report;
        } else {
          EXPECT_EQ(segment, '4') << report;
          EXPECT_TRUE(LoadsAs(memory, NewCube())) << report;
        }
        EXPECT_TRUE(NextSaveLeavesOnlyTheSet(memory));
      }
    }
  }
}

TEST(WritePositionFiles, ReportsTheLocationOfEachStep) {
  struct Case {
    std::string_view what;
    FileCall call;
    int nth;
    std::string_view report;
  };
  constexpr std::array cases{
      Case{"creating the first new file", FileCall::CreateTemporary, 1,
           "Runtime error 100 at 2001:0020!\r\n"},
      Case{"keeping the bits of the first old file", FileCall::SetMode, 1,
           "Runtime error 101 at 2001:0030!\r\n"},
      Case{"writing the first value of the first new file", FileCall::Write, 1,
           "Runtime error 101 at 2001:0040!\r\n"},
      Case{"syncing the first new file", FileCall::Sync, 1, "Runtime error 101 at 2001:0050!\r\n"},
      Case{"closing the first new file", FileCall::Close, 1, "Runtime error 101 at 2001:0060!\r\n"},
      Case{"writing the third value of the second new file", FileCall::Write, 12,
           "Runtime error 101 at 2002:0042!\r\n"},
      Case{"writing the count", FileCall::Write, 55, "Runtime error 101 at 2007:0040!\r\n"},
      Case{"creating the marker", FileCall::CreateTemporary, 8,
           "Runtime error 100 at 2009:0020!\r\n"},
      Case{"writing the marker", FileCall::Write, 56, "Runtime error 101 at 2009:0040!\r\n"},
      Case{"syncing the marker", FileCall::Sync, 8, "Runtime error 101 at 2009:0050!\r\n"},
      Case{"closing the marker", FileCall::Close, 8, "Runtime error 101 at 2009:0060!\r\n"},
      Case{"renaming the marker into place", FileCall::Rename, 1,
           "Runtime error 101 at 2009:0070!\r\n"},
      Case{"syncing the directory at the commit point", FileCall::SyncDirectory, 1,
           "Runtime error 101 at 4008:0010!\r\n"},
      Case{"moving the fourth new file in", FileCall::Rename, 5,
           "Runtime error 101 at 4004:0020!\r\n"},
      Case{"syncing the directory after the moves", FileCall::SyncDirectory, 2,
           "Runtime error 101 at 4008:0030!\r\n"},
      Case{"removing the marker", FileCall::Remove, 1, "Runtime error 101 at 4009:0040!\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory;
    PutOldSet(memory);
    FailingFileSystem files(memory);
    files.Fail(test.call, test.nth, EIO);
    EXPECT_EQ(ReportOf(files, NewCube()), test.report);
  }
}

TEST(WritePositionFiles, DirectoryThatRefusesNewFilesHasTheSetRewrittenInPlace) {
  for (const int refusal : {EACCES, EPERM}) {
    SCOPED_TRACE(refusal);
    MemoryFileSystem memory;
    PutOldSet(memory);
    MemoryFileSystem saved = memory;
    ASSERT_EQ(Save(saved, NewCube()), 0);
    const std::size_t callsBefore = memory.log().size();
    FailingFileSystem files(memory);
    files.Fail(FileCall::CreateTemporary, 1, refusal);

    EXPECT_EQ(Save(files, NewCube()), 0);
    EXPECT_EQ(memory.entries(), saved.entries());  // the old permission bits too
    EXPECT_EQ(memory.openHandles(), 0u);
    std::vector<std::string> rewritten;
    std::vector<std::string> synced;
    for (std::size_t i = callsBefore; i < memory.log().size(); ++i) {
      const std::string& call = memory.log()[i];
      EXPECT_FALSE(call.starts_with("create ") || call.starts_with("rename ")) << call;
      if (call.starts_with("rewrite ")) {
        rewritten.push_back(call.substr(8));
      }
      if (call.starts_with("sync ")) {
        synced.push_back(call.substr(5));
      }
    }
    const std::vector<std::string> names(kThreeByThreeNames.begin(), kThreeByThreeNames.end());
    EXPECT_EQ(rewritten, names);
    EXPECT_EQ(synced, names);
  }
}

TEST(WritePositionFiles, RewriteInPlaceOnlyWhenTheWholeSetIsThereAndOnlyForARefusal) {
  struct Case {
    std::string_view what;
    bool wholeSet;
    int nth;  // the create refused
    int error;
    int number;
  };
  constexpr std::array cases{
      Case{"a set without its count file", false, 1, EACCES, 5},
      Case{"no set at all", false, 1, EACCES, 5},
      Case{"the first new file refused for want of room", true, 1, ENOSPC, 101},
      Case{"a later new file refused", true, 3, EACCES, 5},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory;
    if (test.what != "no set at all") {
      PutOldSet(memory);
    }
    if (!test.wholeSet && memory.Bytes("t3.txt")) {
      memory.Remove("t3.txt");
    }
    const Entries before = memory.entries();
    FailingFileSystem files(memory);
    files.Fail(FileCall::CreateTemporary, test.nth, test.error);

    EXPECT_EQ(Save(files, NewCube()), test.number);
    EXPECT_EQ(memory.entries(), before);
    EXPECT_EQ(files.calls(FileCall::OpenForRewriting), 0);
  }
}

TEST(WritePositionFiles, RewriteInPlaceStopsAtTheFirstFailedStep) {
  MemoryFileSystem memory;
  PutOldSet(memory);
  const Entries before = memory.entries();
  FailingFileSystem files(memory);
  files.Fail(FileCall::CreateTemporary, 1, EACCES);
  files.Fail(FileCall::Write, 12, ENOSPC);  // the third value of the second file

  EXPECT_EQ(ReportOf(files, NewCube()), "Runtime error 101 at 3002:0022!\r\n");
  EXPECT_EQ(memory.openHandles(), 0u);
  // What the rewrite does not promise: the files before are new, the one it
  // stopped in is cut short, the rest are old.
  EXPECT_EQ(memory.Bytes("ps3.txt"), Repeat("0\r\n", 9));
  EXPECT_EQ(memory.Bytes("p3.txt"), Repeat("0\r\n", 2));
  for (const std::string_view name : std::span(kThreeByThreeNames).subspan(2)) {
    EXPECT_EQ(memory.entries().at(std::string(name)), before.at(std::string(name))) << name;
  }
}

}  // namespace
}  // namespace kocka

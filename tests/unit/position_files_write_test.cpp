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
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program_exit.hpp"
#include "save/hidden_names.hpp"
#include "save/position_files.hpp"
#include "support/expected_files.hpp"
#include "support/expected_report.hpp"
#include "support/failing_file_system.hpp"
#include "support/home_cube.hpp"
#include "support/memory_file_system.hpp"
#include "support/program_exit_capture.hpp"
#include "support/recorded_calls.hpp"
#include "support/saved_position.hpp"

namespace kocka {
namespace {

using testing::CallOf;
using testing::ExitOf;
using testing::FailAt;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::HomeCube;
using testing::kOldSetCount;
using testing::LoadsAs;
using testing::MemoryFileSystem;
using testing::NamedSteps;
using testing::PutOldSet;
using testing::PutSaveCutShortAfterTheCommitPoint;
using testing::RecordCalls;
using testing::RecordedCall;
using testing::Recording;
using testing::Save;
using testing::SaveExit;
using testing::SaveOf;
using testing::SaveReport;
using testing::StepCall;
using testing::Totals;
using Entries = std::map<std::string, MemoryFileSystem::Entry>;

// The order counts: the tests read the first six names as the faces and the seventh as the count
// file, and a save handles its files in this order. A file's place also shows in a report, so
// l3.txt, the fourth, gives 2004 and t3.txt, the seventh, gives 2007.
const std::array<std::string, 7> kTwoByTwoNames = expected::PositionFileNames(2);
const std::array<std::string, 7> kThreeByThreeNames = expected::PositionFileNames(3);

std::string Repeat(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += line;
  }
  return text;
}

// Takes in hidden files, markers and directories as well as the seven names, so comparing it with
// expected::PositionFileSet also finds anything left behind.
std::set<std::string> Names(const MemoryFileSystem& files) {
  std::set<std::string> names;
  for (const auto& item : files.entries()) {
    names.insert(item.first);
  }
  return names;
}

// The cube that the saves over the old set write.
CubeState NewCube() {
  // The cells stay zero, so a save of this cube writes nine lines of 0 to a face's file and 5 to
  // the count file. RewriteInPlaceStopsAtTheFirstFailedStep relies on those zeros to tell new
  // files from old ones.
  CubeState cube(3);
  cube.moveCount = 5;
  return cube;
}

// Whether the directory can be locked: a save keeps its promise either way.
enum class Locking : std::uint8_t { Held, Refused };

// Runs a test once with a lock that can be had and once with every lock refused. Within this
// unnamed namespace the class hides the function of the same name, so a test that calls the
// function itself has to write kocka::WritePositionFiles.
class WritePositionFiles : public ::testing::TestWithParam<Locking> {
 protected:
  // An empty directory, where every lock fails as on a file system without
  // locks when the case says so.
  static MemoryFileSystem Directory() {
    MemoryFileSystem files;
    // GetParam has a value only while a parameterised test runs. The plain TEST cases below
    // therefore make their MemoryFileSystem themselves and get one that grants locks.
    if (GetParam() == Locking::Refused) {
      files.RefuseLocks(ENOLCK);
    }
    return files;
  }
  // Tests ask this where the two cases differ: the listing of leftovers, their removal and the
  // unlock take place only under the lock.
  static bool LockHeld() { return GetParam() == Locking::Held; }

  // The calls of a save of NewCube() over the old 3x3 set that goes through.
  static Recording CleanSaveOverTheOldSet() {
    // Builds a directory of its own, so calling it leaves the caller's files and log alone. Tests
    // pass the recording to CallOf to turn a step such as "sync <new t3.txt>" into a kind of call
    // and its number, which then picks the same call in a save that is made to fail.
    MemoryFileSystem memory = Directory();
    PutOldSet(memory, 3);
    return RecordCalls(memory, SaveOf(NewCube()));
  }
};

// GoogleTest finds this by its name and the type of its argument, and uses it to show the
// parameter in its messages instead of the raw bytes of the enum.
void PrintTo(Locking locking, std::ostream* out) {
  *out << (locking == Locking::Held ? "the lock held" : "every lock refused");
}

INSTANTIATE_TEST_SUITE_P(Locks, WritePositionFiles,
                         ::testing::Values(Locking::Held, Locking::Refused),
                         [](const ::testing::TestParamInfo<Locking>& locking) {
                           // These words become part of the test's name, where GoogleTest allows
                           // no spaces, so they differ from the text that PrintTo writes.
                           return std::string(locking.param == Locking::Held ? "UnderTheLock"
                                                                             : "WithoutALock");
                         });

// The one hidden name in the files made for name.
std::string HiddenNameFor(const MemoryFileSystem& files, std::string_view name) {
  // Stays empty when no file was made for the name, which callers have to check. Two matches are
  // reported with EXPECT_TRUE because a fatal ASSERT cannot be used in a function that returns a
  // value; the last match in name order is then returned.
  std::string found;
  for (const auto& item : files.entries()) {
    if (MadeFor(item.first) == name) {
      EXPECT_TRUE(found.empty()) << "two hidden names for " << name;
      found = item.first;
    }
  }
  return found;
}

// A save after the one under test leaves the seven names, and nothing else.
::testing::AssertionResult NextSaveLeavesOnlyTheSet(MemoryFileSystem& files) {
  // This changes the directory it is given, so a test has to look at what a failed save left
  // before it calls this. The count of 77 is one the other cubes here do not have, so the load at
  // the end can succeed only with what this save wrote.
  const CubeState next = HomeCube(3, 77);
  if (const int status = Save(files, next)) {
    return ::testing::AssertionFailure() << "the next save stopped with " << status;
  }
  // The names are compared before the load, because a load could go through with a stray hidden
  // file still there. The message lists what was found, so a failure shows which file stayed.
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

TEST_P(WritePositionFiles, NeverPlayedCubeWritesZeros) {
  MemoryFileSystem files = Directory();
  ASSERT_EQ(Save(files, CubeState(2)), 0);
  // The span leaves out the seventh name, the count file, which holds one line where a 2x2 face
  // has four.
  for (const std::string_view name : std::span(kTwoByTwoNames).first(6)) {
    EXPECT_EQ(files.Bytes(std::string(name)), "0\r\n0\r\n0\r\n0\r\n") << name;
  }
  EXPECT_EQ(files.Bytes("t2.txt"), "0\r\n");
  EXPECT_EQ(files.entries().size(), 7u);  // the other size's set is not written
}

TEST_P(WritePositionFiles, EachFaceGoesToItsFile) {
  MemoryFileSystem files = Directory();
  ASSERT_EQ(Save(files, HomeCube(3, 17)), 0);

  struct Expected {
    const char* name;
    char digit;
  };
  // Each face of the home cube has one colour, and the six differ, so two faces written to each
  // other's files would show up here. The digits do not run in file order: the second file,
  // p3.txt, holds 6.
  for (const Expected& expected :
       {Expected{"ps3.txt", '1'}, Expected{"p3.txt", '6'}, Expected{"z3.txt", '3'},
        Expected{"l3.txt", '5'}, Expected{"h3.txt", '2'}, Expected{"d3.txt", '4'}}) {
    const std::string line{expected.digit, '\r', '\n'};
    EXPECT_EQ(files.Bytes(expected.name), Repeat(line, 9)) << expected.name;
  }
  // Nine cells of three bytes each, a digit, a carriage return and a line feed, make 27.
  EXPECT_EQ(files.Bytes("ps3.txt")->size(), 27u);
  EXPECT_EQ(files.Bytes("t3.txt"), "17\r\n");
}

TEST_P(WritePositionFiles, CellsGoRowByRowInShortestDecimal) {
  MemoryFileSystem files = Directory();
  CubeState cube(3);
  Face& front = cube.face(FaceId::Front);
  // The values mix both ends of the 16-bit range with zero, a negative number and numbers of one
  // to three digits, so padding, a plus sign or a lost minus would change the bytes. They all
  // differ, which makes the order of the cells visible.
  constexpr std::array<ColourCode, 9> kCells{11, 12, 13, -32768, 0, 32767, -1, 100, 7};
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 3; ++column) {
      // Rows and columns count from 1 and the array from 0: row 2, column 3 takes index (2 - 1) *
      // 3 + 3 - 1 = 5, which is 32767 and must be the sixth line. Written column by column, the
      // second line would be -32768 instead of 12.
      front.at(row, column) = kCells[static_cast<std::size_t>((row - 1) * 3 + column - 1)];
    }
  }
  cube.moveCount = -32768;
  ASSERT_EQ(Save(files, cube), 0);
  EXPECT_EQ(files.Bytes("ps3.txt"), "11\r\n12\r\n13\r\n-32768\r\n0\r\n32767\r\n-1\r\n100\r\n7\r\n");
  EXPECT_EQ(files.Bytes("t3.txt"), "-32768\r\n");
}

TEST(NumberLines, EverySixteenBitValueComesBack) {
  MemoryFileSystem files;
  FileSystem::Handle handle = -1;
  std::string name;
  // The file is made under a hidden name that CreateTemporary puts in name. No rename follows, so
  // the reading below has to open that name and not all.txt.
  ASSERT_EQ(files.CreateTemporary("all.txt", name, handle), 0);
  WritingFile out{files, handle};
  // The counter is an int because a 16-bit one could not pass 32767 to end the loop. It goes
  // through 65536 values, one line each.
  for (int value = -32768; value <= 32767; ++value) {
    WriteNumberLine(out, static_cast<std::int16_t>(value), {0, 0});
  }
  ASSERT_EQ(files.Close(handle), 0);

  ReadingFile in{files};
  ASSERT_EQ(files.OpenForReading(name, in.handle), 0);
  for (int value = -32768; value <= 32767; ++value) {
    // An ASSERT, so the first wrong line ends the test. After one misread line the later ones
    // could be out of step as well, and there are up to 65536 of them to report.
    ASSERT_EQ(ReadNumberLine(in, {0, 0}), value);
  }
  ASSERT_EQ(files.Close(in.handle), 0);
}

TEST_P(WritePositionFiles, SavedCubeLoadsBackUnchanged) {
  MemoryFileSystem files = Directory();
  CubeState cube(3);
  // The 54 cells get 54 different values: the first is -32768 and the last is -32768 + 53 * 1213 =
  // 31521, still within 16 bits. Any two cells swapped between the save and the load would
  // therefore be noticed.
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

  // A fresh cube has zeros, so the values compared below can only have come from the files.
  CubeState loaded(3);
  ReadPositionFiles(files, loaded);
  EXPECT_EQ(loaded.faces, cube.faces);
  EXPECT_EQ(loaded.moveCount, 32767);
}

TEST_P(WritePositionFiles, WritesEveryNewFileAndItsMarkerBeforeTheCommitPoint) {
  for (const bool over_old_set : {false, true}) {
    SCOPED_TRACE(over_old_set ? "over an old set" : "a first save");
    MemoryFileSystem files = Directory();
    if (over_old_set) {
      PutOldSet(files, 3);
    }
    // The log also holds what came before the save, so the comparison starts at this point.
    const std::size_t calls_before = files.log().size();
    ASSERT_EQ(Save(files, NewCube()), 0);

    // The lock comes first, then the checks, then the new files one by one.
    std::vector<std::string> expected{"lock exclusive"};
    // Room enough for the longest list, which has 109 steps: a save over an old set under the
    // lock, with 13 steps for each of the six faces and 5 for the count file among them.
    expected.reserve(128);
    for (const std::string& name : kThreeByThreeNames) {
      expected.push_back("examine " + name);
    }
    expected.emplace_back("examine .kocka3.set");
    if (LockHeld()) {
      expected.emplace_back("list");  // for the leftovers, which go only under the lock
    }
    for (std::size_t file = 0; file < kThreeByThreeNames.size(); ++file) {
      const std::string& name = kThreeByThreeNames[file];
      // NamedSteps shows a hidden file by the name it was made for, so the expected steps do not
      // depend on the ending that the save picked for it.
      const std::string hidden = "<new " + name + ">";
      expected.push_back("create " + name);
      // The permission bits are taken over from the old file, so a first save has no such step. It
      // comes before the first write to the new file.
      if (over_old_set) {
        expected.push_back("mode " + hidden);
      }
      // Each number is a write of its own: nine for a 3x3 face, one for the count. The failure
      // tables below depend on this when they stop the third or fourth write of a file.
      for (int line = 0; line < (file < 6 ? 9 : 1); ++line) {
        expected.push_back("write " + hidden);
      }
      expected.push_back("sync " + hidden);
      expected.push_back("close " + hidden);
    }
    // The marker, synced, renamed into place and the directory synced: the
    // commit point. Then each new file over its name, the count file last.
    for (const std::string_view step :
         {"create kocka3.set", "write <new kocka3.set>", "sync <new kocka3.set>",
          "close <new kocka3.set>", "rename <new kocka3.set> .kocka3.set", "sync directory"}) {
      expected.emplace_back(step);
    }
    for (const std::string& name : kThreeByThreeNames) {
      expected.push_back(std::string("rename <new ").append(name).append("> ").append(name));
    }
    // The moves have to be on the disk before the marker goes. Were the marker removed first, a
    // crash could undo some of the moves and leave nothing that names the hidden files still to be
    // moved.
    expected.emplace_back("sync directory");
    expected.emplace_back("remove .kocka3.set");
    if (LockHeld()) {
      expected.emplace_back("unlock");
    }
    EXPECT_EQ(NamedSteps(files, calls_before), expected);
    EXPECT_EQ(files.openHandles(), 0u);
    EXPECT_EQ(Names(files), expected::PositionFileSet(3));
    EXPECT_TRUE(LoadsAs(files, NewCube()));
  }
}

TEST_P(WritePositionFiles, MarkerNamesEachHiddenFileAndEndsWithALineOfItsOwn) {
  MemoryFileSystem memory = Directory();
  PutOldSet(memory, 3);
  const Entries before = memory.entries();
  MemoryFileSystem clean = memory;
  const RecordedCall commit_sync =
      CallOf(RecordCalls(clean, SaveOf(HomeCube(2, 3))),
             {.line = "sync directory", .after = "rename <new kocka2.set> .kocka2.set"});
  FailingFileSystem files(memory);
  FailAt(files, commit_sync, EIO);              // right after the commit point
  EXPECT_EQ(Save(files, HomeCube(2, 3)), 101);  // the other size: another marker

  std::string marker;
  for (const std::string& name : kTwoByTwoNames) {
    const std::string hidden = HiddenNameFor(memory, name);
    ASSERT_FALSE(hidden.empty()) << "no new file for " << name;
    marker.append(hidden).append(" ").append(name).append("\n");
  }
  marker += "end\n";
  EXPECT_EQ(memory.Bytes(".kocka2.set"), marker);
  EXPECT_EQ(memory.Bytes(HiddenNameFor(memory, "t2.txt")), "3\r\n");
  for (const auto& [name, entry] : before) {
    EXPECT_EQ(memory.entries().at(name), entry) << name;  // the 3x3 set is not touched
  }
  EXPECT_TRUE(LoadsAs(memory, HomeCube(2, 3)));
}

TEST_P(WritePositionFiles, KeepsThePermissionBitsOfTheOldFiles) {
  MemoryFileSystem files = Directory();
  PutOldSet(files, 3);
  // With its old file gone, z3.txt has no bits to keep and must get those of a newly created file.
  // The other three checked below have three different modes, so one mode given to every file
  // would fail.
  files.Remove("z3.txt");
  ASSERT_EQ(Save(files, NewCube()), 0);
  EXPECT_EQ(files.entries().at("p3.txt").mode, 0600u);
  EXPECT_EQ(files.entries().at("t3.txt").mode, 0664u);
  EXPECT_EQ(files.entries().at("ps3.txt").mode, 0644u);
  EXPECT_EQ(files.entries().at("z3.txt").mode, MemoryFileSystem::kCreatedMode);
}

TEST(LeftoversOfASaveCutShort, RemovesWhatSavesOfItsSizeCutShortLeftAndNothingElse) {
  MemoryFileSystem files;
  PutOldSet(files, 3);
  // What a save of this size cut short leaves: new files and a new marker
  // under hidden names, the names that the next save would pick among them.
  for (const char* name : {".ps3.txt.kocka-new.k2j4m9xa", ".t3.txt.kocka-new.00000010",
                           ".h3.txt.kocka-new.00000099", ".kocka3.set.kocka-new.0a1b2c3d"}) {
    files.Put(name, "9\r\n");
  }
  // Not of this size, or not named as a save names its files: a player's
  // backups, and the form of the hidden files of earlier versions, which a
  // player's own file may have too.
  const Entries kept{
      {".ps2.txt.kocka-new.k2j4m9xa", {"1\r\n"}},
      {".kocka2.set.kocka-new.0a1b2c3d", {""}},
      {".ps3.txt.20261225", {"2\r\n"}},
      {".t3.txt.backup01", {"2\r\n"}},
      {".ps3.txt.k2j4m9xa", {"2\r\n"}},
      {".kocka3.set.0a1b2c3d", {"2\r\n"}},
      {".ps3.txt.kocka-new.K2J4M9XA", {"3\r\n"}},
      {".ps3.txt.kocka-new.k2j4m9xa1", {"4\r\n"}},
      {".ps3.txt.kocka-new.k2j4m9x", {"5\r\n"}},
      {".ps3.txt-kocka-new.k2j4m9xa", {"6\r\n"}},
      {".ps3.txt.kocka-old.k2j4m9xa", {"6\r\n"}},
      {".x3.txt.kocka-new.k2j4m9xa", {"7\r\n"}},
      {"ps3.txt.kocka-new.k2j4m9xa", {"8\r\n"}},
      {".kocka3.set.kocka-new.", {"9\r\n"}},
      // A name that would be a leftover with a dot for its first letter, and
      // hidden names shorter than any leftover's, as every home directory has.
      {"xps3.txt.kocka-new.k2j4m9xa", {"8\r\n"}},
      {".git", {""}},
      {".b", {""}},
      {".bashrc", {"9\r\n"}},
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

TEST(LeftoversOfASaveCutShort, ListingKeepsOnlyTheNamesItRemoves) {
  MemoryFileSystem files;
  PutOldSet(files, 3);
  // A directory of many other files: none of their names is kept.
  std::set<std::string> others;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "photo" + std::to_string(i) + ".jpg";
    files.Put(name, "");
    others.insert(name);
  }
  files.Put(".ps3.txt.kocka-new.k2j4m9xa", "9\r\n");
  files.Put(".kocka3.set.kocka-new.0a1b2c3d", "");
  FailingFileSystem counting(files);
  ASSERT_EQ(Save(counting, NewCube()), 0);
  // The directory holds 2009 names: the seven of the set, 2000 photos and two leftovers. A count
  // of 2 means that names are sorted out while the directory is read, so the memory a save needs
  // does not grow with the directory.
  EXPECT_EQ(counting.namesListed(), 2u);
  std::set<std::string> names = expected::PositionFileSet(3);
  // merge moves the names over and leaves others without them, so others is of no use after this
  // line.
  names.merge(others);
  EXPECT_EQ(Names(files), names);
}

TEST(LeftoversOfASaveCutShort, RemovesLeftoversOnlyUnderTheLock) {
  MemoryFileSystem memory;
  PutOldSet(memory, 3);
  memory.Put(".ps3.txt.kocka-new.k2j4m9xa", "9\r\n");
  // Taken before the loop but used after it. That works because the loop saves into copies, which
  // leaves the log of memory at this length.
  const std::size_t calls_before = memory.log().size();
  // A directory that cannot be locked at all: no lock manager (NFS), a file
  // system without locks, or a directory this user may not read.
  for (const int refusal : {ENOLCK, EOPNOTSUPP, EINVAL, EACCES}) {
    SCOPED_TRACE(std::string("a directory that cannot be locked: ") + strerrorname_np(refusal));
    MemoryFileSystem unlocked = memory;
    FailingFileSystem files(unlocked);
    files.Fail(FileCall::LockDirectory, 1, refusal);
    EXPECT_EQ(Save(files, NewCube()), 0);
    // Without the lock, a hidden file could belong to a save that is still running in another
    // process, and removing it would break that save. The leftover therefore stays until a save
    // that has the lock.
    EXPECT_EQ(unlocked.Bytes(".ps3.txt.kocka-new.k2j4m9xa"), "9\r\n");
    EXPECT_EQ(files.calls(FileCall::ListNames), 0);
    EXPECT_EQ(files.calls(FileCall::Unlock), 0);
    // A directory that cannot be locked does not stop a save, unlike a lock that another process
    // holds (EWOULDBLOCK), which ends it.
    EXPECT_TRUE(LoadsAs(unlocked, NewCube()));
  }
  // The lock stands before the first look at the directory and the first
  // create, and is given back after the last removal.
  ASSERT_EQ(Save(memory, NewCube()), 0);
  // The log has grown by one save since calls_before, so this slice is that save from its first
  // call to its last.
  const std::vector<std::string> calls(
      memory.log().begin() + static_cast<std::ptrdiff_t>(calls_before), memory.log().end());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "lock exclusive");
  EXPECT_EQ(calls.back(), "unlock");
  EXPECT_EQ(std::ranges::count(calls, "unlock"), 1);
  EXPECT_FALSE(memory.Bytes(".ps3.txt.kocka-new.k2j4m9xa"));
  // A save that fails gives the lock back after its clean-up too.
  MemoryFileSystem clean = memory;
  // The set is now the one that the save above wrote, so the steps are recorded afresh on a copy
  // of it. The sync of z3.txt is the third file's, so the failing save has two finished new files
  // and an open one to clear away before it unlocks.
  const RecordedCall sync = CallOf(RecordCalls(clean, SaveOf(NewCube())), "sync <new z3.txt>");
  FailingFileSystem failing(memory);
  FailAt(failing, sync, EIO);
  EXPECT_EQ(Save(failing, NewCube()), 101);
  EXPECT_EQ(memory.log().back(), "unlock");
  EXPECT_EQ(memory.openHandles(), 0u);
}

TEST(LockOfTheDirectory, HeldTooLongByAnotherProcessEndsTheSaveBeforeAnythingElse) {
  MemoryFileSystem memory;
  PutOldSet(memory, 3);
  const Entries before = memory.entries();
  const std::size_t calls_before = memory.log().size();
  FailingFileSystem files(memory);
  // EWOULDBLOCK stands for a lock still held by another process when the patience ran out.
  files.Fail(FileCall::LockDirectory, 1, EWOULDBLOCK);
  EXPECT_EQ(SaveReport(files, NewCube()), "Runtime error 100 at 2008:00E0!\r\n");
  EXPECT_EQ(files.calls(), 1) << "a step after the lock was given up";
  // A call that FailingFileSystem fails is not passed on to the file system below it, so even the
  // attempt to lock does not appear in this log.
  EXPECT_EQ(memory.log().size(), calls_before);
  EXPECT_EQ(memory.entries(), before);
  EXPECT_EQ(memory.openHandles(), 0u);
}

TEST(LockOfTheDirectory, SaveToldToStopWaitingForItWritesNothing) {
  MemoryFileSystem memory;
  PutOldSet(memory, 3);
  const Entries before = memory.entries();
  FailingFileSystem files(memory);
  // ECANCELED is how the file system says that the wait was broken off. It is no error of the
  // save: WritePositionFiles returns Stopped, and no runtime error ends the program.
  files.Fail(FileCall::LockDirectory, 1, ECANCELED);
  // Stays empty if the call ends in a program exit, so the check for Stopped below cannot pass by
  // accident.
  std::optional<SetAccess> access;
  EXPECT_FALSE(ExitOf([&] { access = kocka::WritePositionFiles(files, NewCube()); }));
  EXPECT_EQ(access, SetAccess::Stopped);
  EXPECT_EQ(files.calls(), 1) << "a step after the wait was stopped";
  EXPECT_EQ(memory.entries(), before);
  // A save that had its lock says it is done.
  EXPECT_EQ(kocka::WritePositionFiles(memory, NewCube()), SetAccess::Done);
}

TEST_P(WritePositionFiles, NextSaveFinishesTheMovesAMarkerNamesBeforeItStarts) {
  // The number is the move that was not made any more. With 1, no file has been moved; with 4, the
  // first three have; with 8, all seven have, and only the marker is still to be removed.
  for (const int moved : {1, 4, 8}) {
    SCOPED_TRACE("the save cut short before move " + std::to_string(moved));
    MemoryFileSystem memory = Directory();
    const CubeState cut = PutSaveCutShortAfterTheCommitPoint(memory, moved);
    const std::size_t calls_before = memory.log().size();
    const CubeState next = HomeCube(3, 6);
    {
      // Where the next save stops right after it finished the earlier one,
      // the earlier one's set stands whole at its names.
      MemoryFileSystem stopped = memory;
      FailingFileSystem files(stopped);
      // Finishing the earlier save creates no file, so the first create belongs to the new save.
      // Failing it with ENOSPC stops the program between the two; EACCES would not do, as it could
      // lead to the rewrite in place.
      files.Fail(FileCall::CreateTemporary, 1, ENOSPC);
      EXPECT_EQ(Save(files, next), 101);
      EXPECT_EQ(Names(stopped), expected::PositionFileSet(3));
      EXPECT_TRUE(LoadsAs(stopped, cut));
    }
    ASSERT_EQ(Save(memory, next), 0);
    const std::vector<std::string> calls(
        memory.log().begin() + static_cast<std::ptrdiff_t>(calls_before), memory.log().end());
    const auto first_create = std::ranges::find_if(
        calls, [](const std::string& call) { return call.starts_with("create "); });
    // The marker goes once the moves are on the disk, before anything new is made.
    const auto removal = std::ranges::find(calls, "remove .kocka3.set");
    // This also covers a removal that was not found: it would then be the end of the list, which
    // is not before first_create. The ASSERT has to stop the test in that case, since the next
    // line reads the call before the removal.
    ASSERT_LT(removal, first_create);
    EXPECT_EQ(*(removal - 1), "sync directory");
    // Seven in each of the three cases: the next save tries every move that the marker names and
    // takes a file already gone from its hidden name as moved.
    EXPECT_EQ(std::count_if(calls.begin(), removal,
                            [](const std::string& call) { return call.starts_with("rename "); }),
              7);
    EXPECT_EQ(Names(memory), expected::PositionFileSet(3));
    EXPECT_TRUE(LoadsAs(memory, next));
  }
}

TEST_P(WritePositionFiles, NextSaveFinishesWhatASaveOfAnEarlierVersionLeft) {
  for (const int moved : {1, 4, 8}) {
    SCOPED_TRACE("the save cut short before move " + std::to_string(moved));
    MemoryFileSystem memory = Directory();
    // Files with hidden names of the older form are not cleared away as leftovers, because a
    // player's own file may look the same. The next save can be rid of these only by finishing the
    // moves.
    const CubeState cut = testing::PutEarlierVersionsSaveCutShort(memory, moved);
    {
      // Stopped right after it finished the earlier one: that set stands whole.
      MemoryFileSystem stopped = memory;
      FailingFileSystem files(stopped);
      files.Fail(FileCall::CreateTemporary, 1, ENOSPC);
      EXPECT_EQ(Save(files, HomeCube(3, 6)), 101);
      EXPECT_EQ(Names(stopped), expected::PositionFileSet(3));
      EXPECT_TRUE(LoadsAs(stopped, cut));
    }
    EXPECT_TRUE(NextSaveLeavesOnlyTheSet(memory));
  }
}

TEST_P(WritePositionFiles, EarlierSaveThatCannotBeFinishedStopsTheNextOneWithItsSetWhole) {
  struct Case {
    std::string_view what;
    StepCall call;  // of the next save, which fails with EIO
    std::string_view report;
  };
  // Cut short before the fourth move: the renames of the first three find
  // their files moved. What finishes the earlier save comes after its
  // marker is read and closed.
  constexpr std::string_view kRead = "close .kocka3.set";
  constexpr std::array kCases{
      Case{"the look for the marker",
           {"examine .kocka3.set"},
           "Runtime error 100 at 2009:0010!\r\n"},
      Case{"opening the marker", {"open .kocka3.set"}, "Runtime error 100 at 2009:0080!\r\n"},
      Case{"reading the marker",
           {.line = "read .kocka3.set", .repeat = 1},
           "Runtime error 100 at 2009:0090!\r\n"},
      Case{"closing the marker", {"close .kocka3.set"}, "Runtime error 101 at 2009:00A0!\r\n"},
      Case{"moving the fourth file in",
           {.line = "rename <new l3.txt> l3.txt", .after = kRead},
           "Runtime error 101 at 2004:00B0!\r\n"},
      Case{"moving the count file in",
           {.line = "rename <new t3.txt> t3.txt", .after = kRead},
           "Runtime error 101 at 2007:00B0!\r\n"},
      Case{"syncing the directory",
           {.line = "sync directory", .after = kRead},
           "Runtime error 101 at 2008:00C0!\r\n"},
      Case{"removing the marker",
           {.line = "remove .kocka3.set", .after = kRead},
           "Runtime error 101 at 2009:00D0!\r\n"},
  };
  MemoryFileSystem cut_short = Directory();
  const CubeState cut = PutSaveCutShortAfterTheCommitPoint(cut_short, 4);
  MemoryFileSystem clean = cut_short;
  const Recording calls = RecordCalls(clean, SaveOf(HomeCube(3, 6)));
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory = cut_short;
    FailingFileSystem files(memory);
    FailAt(files, CallOf(calls, test.call), EIO);
    EXPECT_EQ(SaveReport(files, HomeCube(3, 6)), test.report);
    EXPECT_EQ(memory.openHandles(), 0u);
    EXPECT_TRUE(LoadsAs(memory, cut));
    EXPECT_TRUE(NextSaveLeavesOnlyTheSet(memory));
  }
}

TEST_P(WritePositionFiles, MarkerThatIsNotCompleteIsRemovedAsItIs) {
  // An empty marker, one that names a file but lacks its last line, and one that has its last line
  // but names no file. None of them says where a whole set is, so no move may be made from them.
  for (const std::string_view text : {"", ".ps3.txt.kocka-new.00000009 ps3.txt\n", "end\n"}) {
    SCOPED_TRACE(text);
    MemoryFileSystem memory = Directory();
    PutOldSet(memory, 3);
    memory.Put(".kocka3.set", std::string(text));
    memory.Put(".ps3.txt.kocka-new.00000009", "5\r\n");
    ASSERT_EQ(Save(memory, NewCube()), 0);
    std::set<std::string> names = expected::PositionFileSet(3);
    if (!LockHeld()) {
      names.insert(".ps3.txt.kocka-new.00000009");  // a leftover, which only goes under the lock
    }
    EXPECT_EQ(Names(memory), names);
    EXPECT_TRUE(LoadsAs(memory, NewCube()));
  }
}

// What is no regular file at the marker's name is no marker, and never
// opened: a FIFO the player may rename over gets the save's own marker in
// its place, with the promise; a directory, which nothing may be renamed
// over, leaves the save no marker, and it rewrites the set in place.
TEST_P(WritePositionFiles, WhatIsNoFileAtTheMarkersNameIsNoMarker) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
    MemoryFileSystem memory = Directory();
    PutOldSet(memory, 3);
    if (fifo) {
      memory.PutFifo(".kocka3.set");
    } else {
      memory.PutDirectory(".kocka3.set");
    }
    FailingFileSystem files(memory);
    EXPECT_EQ(Save(files, NewCube()), 0);
    EXPECT_TRUE(LoadsAs(memory, NewCube()));
    for (const std::string& call : memory.log()) {
      EXPECT_NE(call, "open .kocka3.set");
    }
    EXPECT_EQ(files.calls(FileCall::CreateTemporary) > 0, fifo) << "staged only with a marker";
    // The FIFO is gone under the marker that took its place; the directory stays.
    EXPECT_EQ(memory.entries().contains(".kocka3.set"), !fifo);
    EXPECT_EQ(memory.openHandles(), 0u);
    if (fifo) {
      EXPECT_TRUE(NextSaveLeavesOnlyTheSet(memory));
    }
  }
}

TEST_P(WritePositionFiles, RefusesAtOnceWhenAFileCannotBeReplaced) {
  enum class InTheWay : std::uint8_t { ReadOnlyFile, Directory, Fifo, OthersInAStickyDirectory };
  struct Case {
    std::string_view what;
    InTheWay inTheWay;     // of l3.txt
    bool refusesNewFiles;  // the directory, as well
  };
  for (const Case& test : {
           Case{"a read-only file", InTheWay::ReadOnlyFile, false},
           Case{"a directory", InTheWay::Directory, false},
           Case{"a FIFO", InTheWay::Fifo, false},
           Case{"another user's file in a directory with the sticky bit",
                InTheWay::OthersInAStickyDirectory, false},
           Case{"a read-only file in a directory that refuses new files", InTheWay::ReadOnlyFile,
                true},
           Case{"a directory in a directory that refuses new files", InTheWay::Directory, true},
           Case{"a FIFO in a directory that refuses new files", InTheWay::Fifo, true},
       }) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory = Directory();
    PutOldSet(memory, 3);
    switch (test.inTheWay) {
      case InTheWay::ReadOnlyFile:
        memory.Put("l3.txt", *memory.Bytes("l3.txt"), 0444);
        break;
      case InTheWay::Directory:
        memory.Remove("l3.txt");
        memory.PutDirectory("l3.txt");
        break;
      case InTheWay::Fifo:
        memory.Remove("l3.txt");
        memory.PutFifo("l3.txt");
        break;
      case InTheWay::OthersInAStickyDirectory:
        // In a directory with the sticky bit, a file may be renamed over only by its owner, the
        // directory's owner or a privileged user. The mode of l3.txt alone would let the save
        // begin and then fail at that move.
        memory.MakeSticky();
        memory.GiveTo("l3.txt", 2000);  // writable still, but not to be renamed over
        break;
    }
    const Entries before = memory.entries();
    const std::size_t calls_before = memory.log().size();
    FailingFileSystem files(memory);
    if (test.refusesNewFiles) {
      // This failure is set up but not reached. The checks come before the first create, so the
      // save must stop at l3.txt and not go on to rewrite ps3.txt, p3.txt and z3.txt in place.
      files.Fail(FileCall::CreateTemporary, 1, EACCES);
    }

    EXPECT_EQ(SaveReport(files, NewCube()), "Runtime error 005 at 2004:0010!\r\n");
    EXPECT_EQ(memory.entries(), before);
    const std::vector<std::string> calls(
        memory.log().begin() + static_cast<std::ptrdiff_t>(calls_before), memory.log().end());
    // The list ends at the fourth file: h3.txt, d3.txt, t3.txt and the marker are not examined any
    // more. A refused lock is still in the log as an attempt, but there is nothing to unlock then.
    std::vector<std::string> expected{"lock exclusive", "examine ps3.txt", "examine p3.txt",
                                      "examine z3.txt", "examine l3.txt"};
    if (LockHeld()) {
      expected.emplace_back("unlock");
    }
    EXPECT_EQ(calls, expected);
  }
}

// A 3x3 save over an old set, each failure named by the step it stops: its
// call as the memory file system logs it ("<new p3.txt>" is the hidden new
// file made for p3.txt), with the error number and the location of its
// report. A location that starts with 4 is after the commit point: the new
// set stands; before it, the old one.
struct FailureCase {
  std::string_view what;
  StepCall call;
  int error;
  int number;
  std::string_view location;
  bool needsTheLock = false;  // a step made only under the lock
};

constexpr StepCall kCommitSync{.line = "sync directory",
                               .after = "rename <new kocka3.set> .kocka3.set"};
constexpr StepCall kSyncAfterTheMoves{.line = "sync directory",
                                      .after = "rename <new t3.txt> t3.txt"};

constexpr std::array kFailures{
    FailureCase{"a lock that another process holds too long",
                {"lock exclusive"},
                EWOULDBLOCK,
                100,
                "2008:00E0"},
    FailureCase{"no descriptor left for the lock", {"lock exclusive"}, EMFILE, 4, "2008:00E0"},
    FailureCase{"a lock that fails otherwise", {"lock exclusive"}, EIO, 100, "2008:00E0"},
    FailureCase{"a listing that fails", {"list"}, EIO, 100, "2008:00F0", true},
    FailureCase{"a listing of names too long for a 32-bit build",
                {"list"},
                EOVERFLOW,
                100,
                "2008:00F0",
                true},
    FailureCase{"a check that fails on the first file", {"examine ps3.txt"}, EIO, 100, "2001:0010"},
    FailureCase{"a check through a loop of links", {"examine z3.txt"}, ELOOP, 3, "2003:0010"},
    FailureCase{"a check that fails otherwise", {"examine t3.txt"}, EIO, 100, "2007:0010"},
    FailureCase{"the look for a marker", {"examine .kocka3.set"}, EIO, 100, "2009:0010"},
    FailureCase{"no room for the first new file", {"create ps3.txt"}, ENOSPC, 101, "2001:0020"},
    FailureCase{"creating the first new file", {"create ps3.txt"}, EIO, 100, "2001:0020"},
    FailureCase{"too many open files", {"create p3.txt"}, EMFILE, 4, "2002:0020"},
    FailureCase{"a directory that refuses a later file", {"create z3.txt"}, EACCES, 5, "2003:0020"},
    FailureCase{"no room for a new file", {"create l3.txt"}, ENOSPC, 101, "2004:0020"},
    FailureCase{"a create that fails otherwise", {"create d3.txt"}, EIO, 100, "2006:0020"},
    FailureCase{
        "keeping the bits of the first old file", {"mode <new ps3.txt>"}, EIO, 101, "2001:0030"},
    FailureCase{
        "permission bits that cannot be kept", {"mode <new p3.txt>"}, EPERM, 5, "2002:0030"},
    FailureCase{"a write that fails otherwise",
                {.line = "write <new ps3.txt>", .repeat = 1},
                EIO,
                101,
                "2001:0040"},
    FailureCase{"writing the third value of the second new file",
                {.line = "write <new p3.txt>", .repeat = 3},
                EIO,
                101,
                "2002:0042"},
    FailureCase{"a write refused (a sealed file)",
                {.line = "write <new p3.txt>", .repeat = 4},
                EPERM,
                5,
                "2002:0043"},
    FailureCase{"the disk full on a later file",
                {.line = "write <new h3.txt>", .repeat = 1},
                ENOSPC,
                101,
                "2005:0040"},
    FailureCase{"a write refused (NFS, FUSE)", {"write <new t3.txt>"}, EACCES, 5, "2007:0040"},
    FailureCase{"the quota used up", {"write <new t3.txt>"}, EDQUOT, 101, "2007:0040"},
    FailureCase{"writing the count", {"write <new t3.txt>"}, EIO, 101, "2007:0040"},
    FailureCase{"syncing the first new file", {"sync <new ps3.txt>"}, EIO, 101, "2001:0050"},
    FailureCase{"a sync that fails", {"sync <new t3.txt>"}, EIO, 101, "2007:0050"},
    FailureCase{"closing the first new file", {"close <new ps3.txt>"}, EIO, 101, "2001:0060"},
    FailureCase{"a close that fails", {"close <new z3.txt>"}, EIO, 101, "2003:0060"},
    FailureCase{"no room for the marker", {"create kocka3.set"}, ENOSPC, 101, "2009:0020"},
    FailureCase{"creating the marker", {"create kocka3.set"}, EIO, 100, "2009:0020"},
    FailureCase{"the marker's write refused", {"write <new kocka3.set>"}, EACCES, 5, "2009:0040"},
    FailureCase{"the disk full when the marker is written",
                {"write <new kocka3.set>"},
                ENOSPC,
                101,
                "2009:0040"},
    FailureCase{"writing the marker", {"write <new kocka3.set>"}, EIO, 101, "2009:0040"},
    FailureCase{"the marker's sync", {"sync <new kocka3.set>"}, EIO, 101, "2009:0050"},
    FailureCase{"the marker's close", {"close <new kocka3.set>"}, EIO, 101, "2009:0060"},
    FailureCase{"the marker's rename into place",
                {"rename <new kocka3.set> .kocka3.set"},
                EIO,
                101,
                "2009:0070"},
    FailureCase{"a move across file systems",
                {"rename <new kocka3.set> .kocka3.set"},
                EXDEV,
                101,
                "2009:0070"},
    // After the commit point the new set stands.
    FailureCase{"the directory sync at the commit point", kCommitSync, EIO, 101, "4008:0010"},
    FailureCase{
        "moving the first new file in", {"rename <new ps3.txt> ps3.txt"}, EIO, 101, "4001:0020"},
    FailureCase{
        "moving the fourth new file in", {"rename <new l3.txt> l3.txt"}, EIO, 101, "4004:0020"},
    FailureCase{"moving the count file in", {"rename <new t3.txt> t3.txt"}, EIO, 101, "4007:0020"},
    FailureCase{"the directory sync after the moves", kSyncAfterTheMoves, EIO, 101, "4008:0030"},
    FailureCase{"removing the marker", {"remove .kocka3.set"}, EIO, 101, "4009:0040"},
};

TEST_P(WritePositionFiles, FailedStepsReportTheirNumberAndLocationAndLeaveTheOldSetOrTheNewOne) {
  const Recording calls = CleanSaveOverTheOldSet();
  for (const FailureCase& test : kFailures) {
    if (test.needsTheLock && !LockHeld()) {
      continue;
    }
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory = Directory();
    PutOldSet(memory, 3);
    const Entries before = memory.entries();
    FailingFileSystem files(memory);
    FailAt(files, CallOf(calls, test.call), test.error);

    const std::optional<ProgramExit> exit = SaveExit(files, NewCube());
    ASSERT_TRUE(exit) << "the save went through";
    EXPECT_EQ(exit->status, test.number);
    // The location says which set stands.
    EXPECT_EQ(exit->report, expected::Report(test.number, test.location));
    EXPECT_EQ(memory.openHandles(), 0u);
    if (test.location.starts_with('4')) {
      EXPECT_TRUE(LoadsAs(memory, NewCube()));
    } else {
      EXPECT_EQ(memory.entries(), before);  // byte for byte, and no new file left behind
    }
    EXPECT_TRUE(NextSaveLeavesOnlyTheSet(memory));
  }
}

// Memory that runs out for a call of the save (ENOMEM) is memory run out, as
// anywhere in the game: status 1, "out of memory", not a file error; the
// old set stands.
TEST_P(WritePositionFiles, MemoryRunOutInACallIsNoFileError) {
  if (!LockHeld()) {
    GTEST_SKIP() << "no listing without the lock";
  }
  MemoryFileSystem memory = Directory();
  PutOldSet(memory, 3);
  const Entries before = memory.entries();
  FailingFileSystem files(memory);
  FailAt(files, CallOf(CleanSaveOverTheOldSet(), "list"), ENOMEM);
  EXPECT_THROW(kocka::WritePositionFiles(files, NewCube()), std::bad_alloc);
  EXPECT_EQ(memory.entries(), before);
  EXPECT_EQ(memory.openHandles(), 0u);
}

// A write that the file takes only part of is followed by one of the rest:
// the save goes through. When that one fails, its error ends the save.
TEST_P(WritePositionFiles, ShortWriteIsFollowedByTheRest) {
  const Recording calls = CleanSaveOverTheOldSet();
  struct Case {
    std::string_view what;
    StepCall step;
    int restError;  // of the write of the rest; 0: it goes through
    std::string_view report;
  };
  for (const Case& test : {
           Case{"a value", {.line = "write <new z3.txt>", .repeat = 2}, 0, ""},
           Case{"the marker", {"write <new kocka3.set>"}, 0, ""},
           Case{"a value, then the disk full",
                {.line = "write <new z3.txt>", .repeat = 2},
                ENOSPC,
                "Runtime error 101 at 2003:0041!\r\n"},
           Case{"the marker, then the file size limit",
                {"write <new kocka3.set>"},
                EFBIG,
                "Runtime error 101 at 2009:0040!\r\n"},
       }) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory = Directory();
    PutOldSet(memory, 3);
    const Entries before = memory.entries();
    FailingFileSystem files(memory);
    const RecordedCall shortened = CallOf(calls, test.step);
    FailAt(files, shortened, 0);
    if (test.restError != 0) {
      files.Fail(FileCall::Write, shortened.nth + 1 - files.calls(FileCall::Write), test.restError);
    }
    const std::optional<ProgramExit> exit = SaveExit(files, NewCube());
    EXPECT_EQ(exit ? exit->report : "", test.report);
    EXPECT_EQ(memory.openHandles(), 0u);
    if (test.restError == 0) {
      EXPECT_EQ(files.calls(FileCall::Write), Totals(calls).at(FileCall::Write) + 1);
      EXPECT_TRUE(LoadsAs(memory, NewCube()));
    } else {
      EXPECT_EQ(memory.entries(), before);
    }
  }
}

TEST_P(WritePositionFiles, AnyStepThatFailsLeavesTheWholeOldSetOrTheWholeNewOne) {
  for (const bool over_old_set : {true, false}) {
    MemoryFileSystem old = Directory();
    if (over_old_set) {
      PutOldSet(old, 3);
    }
    MemoryFileSystem clean = old;
    // Every call that a save makes, whatever its kind, in turn.
    for (const RecordedCall& call : RecordCalls(clean, SaveOf(NewCube()))) {
      SCOPED_TRACE("\"" + call.step + "\", call " + std::to_string(call.nth) + " of its kind" +
                   (over_old_set ? ", over an old set" : ", in a first save"));
      MemoryFileSystem memory = old;
      FailingFileSystem files(memory);
      files.Fail(call.kind, call.nth, EIO);

      const std::string report = SaveReport(files, NewCube());
      EXPECT_EQ(memory.openHandles(), 0u);
      // For these kinds of call a failure does not stop the save, so it must end with no report
      // and the new set in place.
      if (testing::GoesThrough(call.kind)) {
        EXPECT_EQ(report, "");
        EXPECT_TRUE(LoadsAs(memory, NewCube()));
      } else {
        ASSERT_TRUE(report.starts_with("Runtime error ")) << "the save went through";
        const char segment = report.at(report.find(" at ") + 4);
        if (segment == '2') {
          // In a first save old is an empty directory, so this demands that nothing at all is left
          // behind.
          EXPECT_EQ(memory.entries(), old.entries()) << report;
        } else {
          EXPECT_EQ(segment, '4') << report;
          EXPECT_TRUE(LoadsAs(memory, NewCube())) << report;
        }
      }
      EXPECT_TRUE(NextSaveLeavesOnlyTheSet(memory));
    }
  }
}

TEST_P(WritePositionFiles, DirectoryThatRefusesNewFilesHasTheSetRewrittenInPlace) {
  for (const int refusal : {EACCES, EPERM}) {
    SCOPED_TRACE(refusal);
    MemoryFileSystem memory = Directory();
    PutOldSet(memory, 3);
    MemoryFileSystem saved = memory;
    ASSERT_EQ(Save(saved, NewCube()), 0);
    const std::size_t calls_before = memory.log().size();
    FailingFileSystem files(memory);
    FailAt(files, CallOf(CleanSaveOverTheOldSet(), "create ps3.txt"), refusal);

    EXPECT_EQ(Save(files, NewCube()), 0);
    EXPECT_EQ(memory.entries(), saved.entries());  // the old permission bits too
    EXPECT_EQ(memory.openHandles(), 0u);
    // From the first rewrite on, each file is rewritten and synced.
    std::vector<std::string> rewritten;
    std::vector<std::string> synced;
    for (std::size_t i = calls_before; i < memory.log().size(); ++i) {
      const std::string& call = memory.log()[i];
      EXPECT_FALSE(call.starts_with("create ") || call.starts_with("rename ")) << call;
      if (call.starts_with("rewrite ")) {
        rewritten.push_back(call.substr(8));
      }
      if (call.starts_with("sync ") && !rewritten.empty()) {
        synced.push_back(call.substr(5));
      }
    }
    const std::vector<std::string> names(kThreeByThreeNames.begin(), kThreeByThreeNames.end());
    EXPECT_EQ(rewritten, names);
    EXPECT_EQ(synced, names);
  }
}

TEST_P(WritePositionFiles, RewriteInPlaceOnlyWhenTheWholeSetIsThereAndOnlyForARefusal) {
  enum class OldSet : std::uint8_t { None, WithoutItsCount, Whole };
  struct Case {
    std::string_view what;
    OldSet old;
    std::string_view refused;  // the create that fails
    int error;
    int number;
  };
  // A rewrite in place needs all seven files to be there, since the directory that refused a new
  // file would refuse the one not there too. A refusal at z3.txt comes when new files have already
  // been made, so the save clears them away and stops.
  constexpr std::array kCases{
      Case{"a set without its count file", OldSet::WithoutItsCount, "create ps3.txt", EACCES, 5},
      Case{"no set at all", OldSet::None, "create ps3.txt", EACCES, 5},
      Case{"the first new file refused for want of room", OldSet::Whole, "create ps3.txt", ENOSPC,
           101},
      Case{"a later new file refused", OldSet::Whole, "create z3.txt", EACCES, 5},
  };
  const Recording calls = CleanSaveOverTheOldSet();
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory = Directory();
    if (test.old != OldSet::None) {
      PutOldSet(memory, 3);
    }
    if (test.old == OldSet::WithoutItsCount) {
      memory.Remove("t3.txt");
    }
    const Entries before = memory.entries();
    FailingFileSystem files(memory);
    // The recording is of a save over a whole set, yet it fits the other cases too: ps3.txt is the
    // first create and z3.txt the third, whatever old files there are.
    FailAt(files, CallOf(calls, test.refused), test.error);

    EXPECT_EQ(Save(files, NewCube()), test.number);
    EXPECT_EQ(memory.entries(), before);
    // Opening a file to rewrite it would already put the old set at risk, so not even one may be
    // opened.
    EXPECT_EQ(files.calls(FileCall::OpenForRewriting), 0);
  }
}

TEST_P(WritePositionFiles, RewriteInPlaceStopsAtTheFirstFailedStep) {
  struct Case {
    int error;
    std::string_view report;
  };
  for (const Case& test : {Case{ENOSPC, "Runtime error 101 at 3002:0022!\r\n"},
                           Case{EPERM, "Runtime error 005 at 3002:0022!\r\n"}}) {
    SCOPED_TRACE(strerrorname_np(test.error));
    MemoryFileSystem memory = Directory();
    PutOldSet(memory, 3);
    const Entries before = memory.entries();
    // The third value of the second file, in the rewrite that follows the refusal.
    MemoryFileSystem clean = memory;
    const auto refuse = [](FailingFileSystem& files) {
      FailAt(files, CallOf(CleanSaveOverTheOldSet(), "create ps3.txt"), EACCES);
    };
    const RecordedCall third = CallOf(RecordCalls(clean, SaveOf(NewCube()), refuse),
                                      {.line = "write p3.txt", .repeat = 3});
    FailingFileSystem files(memory);
    refuse(files);
    FailAt(files, third, test.error);

    EXPECT_EQ(SaveReport(files, NewCube()), test.report);
    EXPECT_EQ(memory.openHandles(), 0u);
    // What the rewrite does not promise: the files before are new, the one it
    // stopped in is cut short, the rest are old.
    EXPECT_EQ(memory.Bytes("ps3.txt"), Repeat("0\r\n", 9));
    EXPECT_EQ(memory.Bytes("p3.txt"), Repeat("0\r\n", 2));
    for (const std::string_view name : std::span(kThreeByThreeNames).subspan(2)) {
      EXPECT_EQ(memory.entries().at(std::string(name)), before.at(std::string(name))) << name;
    }
  }
}

}  // namespace
}  // namespace kocka

// Saving a position: the bytes of the files, the order of the steps, a save
// that fails at any step and leaves the old set as it was, and the rewrite
// in place for a directory that refuses new files.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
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

namespace kocka {
namespace {

using testing::ExitOf;
using testing::ExitStatusOf;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::HomeCube;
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

std::vector<std::string> CallsStartingWith(const MemoryFileSystem& files, std::string_view word) {
  std::vector<std::string> calls;
  for (const std::string& call : files.log()) {
    if (call.starts_with(word)) {
      calls.push_back(call);
    }
  }
  return calls;
}

// The calls from the first rename on.
std::vector<std::string> CommitOf(const MemoryFileSystem& files) {
  std::vector<std::string> calls;
  for (const std::string& call : files.log()) {
    if (!calls.empty() || call.starts_with("rename ")) {
      calls.push_back(call);
    }
  }
  return calls;
}

bool Hidden(const std::string& name) {
  return name.starts_with(".");
}

Entries HiddenEntries(const MemoryFileSystem& files) {
  Entries hidden;
  for (const auto& [name, entry] : files.entries()) {
    if (Hidden(name)) {
      hidden.emplace(name, entry);
    }
  }
  return hidden;
}

Entries VisibleEntries(const MemoryFileSystem& files) {
  Entries visible = files.entries();
  std::erase_if(visible, [](const auto& item) { return Hidden(item.first); });
  return visible;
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

TEST(WritePositionFiles, WritesEveryNewFileBeforeItReplacesAny) {
  MemoryFileSystem files;
  ASSERT_EQ(Save(files, CubeState(3)), 0);

  std::vector<std::string> examined;
  for (std::size_t i = 0; i < files.log().size(); ++i) {
    const std::string& call = files.log()[i];
    if (call.starts_with("examine ")) {
      examined.push_back(call.substr(8));
      EXPECT_EQ(i, examined.size() - 1) << "a check after another step: " << call;
    }
  }
  const std::vector<std::string> names(kThreeByThreeNames.begin(), kThreeByThreeNames.end());
  EXPECT_EQ(examined, names);
  // Every new file is on the disk and closed before the first one takes its place.
  const std::vector<std::string> commit = CommitOf(files);
  EXPECT_EQ(CallsStartingWith(files, "sync ").size(), 8u);  // seven files and the directory
  EXPECT_TRUE(files.log()[files.log().size() - commit.size() - 1].starts_with("close "));
  std::vector<std::string> expected;
  for (std::size_t file = 0; file < names.size(); ++file) {
    expected.push_back("rename ." + names[file] + "." + std::to_string(file + 1) + " " +
                       names[file]);
  }
  expected.emplace_back("sync directory");
  EXPECT_EQ(commit, expected);
  EXPECT_EQ(files.openHandles(), 0u);
  EXPECT_EQ(files.entries().size(), 7u);
}

TEST(WritePositionFiles, MovesEachOldFileAsideThenTheNewOneInAndRemovesTheOldOnesLast) {
  MemoryFileSystem files;
  for (const std::string_view name : kTwoByTwoNames) {
    files.Put(std::string(name), "9\r\n");
  }
  ASSERT_EQ(Save(files, CubeState(2)), 0);

  // Each file of the set has a new file and a name reserved for the old one:
  // .ps2.txt.1 and .ps2.txt.2, then .p2.txt.3 and .p2.txt.4, and so on.
  std::vector<std::string> expected;
  // Appended, not "." + ...: GCC 12 at -O3 warns falsely (-Wrestrict) of a
  // literal put before a temporary string.
  const auto hidden = [](std::size_t file, std::size_t number) {
    std::string name = ".";
    name.append(kTwoByTwoNames[file]).append(".").append(std::to_string(number));
    return name;
  };
  const auto fresh = [&](std::size_t file) { return hidden(file, 2 * file + 1); };
  const auto aside = [&](std::size_t file) { return hidden(file, 2 * file + 2); };
  for (std::size_t file = 0; file < kTwoByTwoNames.size(); ++file) {
    const std::string& name = kTwoByTwoNames[file];
    expected.push_back("rename " + name + " " + aside(file));
    expected.push_back(std::string("rename ").append(fresh(file)).append(" ").append(name));
  }
  expected.emplace_back("sync directory");
  for (std::size_t file = 0; file < kTwoByTwoNames.size(); ++file) {
    expected.push_back("remove " + aside(file));
  }
  EXPECT_EQ(CommitOf(files), expected);
  EXPECT_EQ(files.entries().size(), 7u);
  EXPECT_EQ(files.Bytes("t2.txt"), "0\r\n");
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

TEST(WritePositionFiles, PassesOverHiddenFilesLeftByAnEarlierSave) {
  MemoryFileSystem files;
  PutOldSet(files);
  // What a save killed on its way leaves: new files, reserved names, old
  // files aside, under the very names that the next save would pick.
  files.Put(".ps3.txt.8", "junk\r\n");
  files.Put(".ps3.txt.9", "");
  files.Put(".t3.txt.21", "40\r\n");
  const Entries stale = HiddenEntries(files);
  ASSERT_EQ(Save(files, NewCube()), 0);
  EXPECT_EQ(HiddenEntries(files), stale);
  CubeState loaded(3);
  ReadPositionFiles(files, loaded);
  EXPECT_EQ(loaded.faces, NewCube().faces);
  EXPECT_EQ(loaded.moveCount, 5);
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

TEST(WritePositionFiles, FailedStepsStopWithTheirErrorNumbersAndLeaveTheOldSet) {
  struct FailureCase {
    std::string_view what;
    FileCall call;
    int nth;
    int error;  // 0: the write is short instead
    int number;
  };
  // A 3x3 save writes nine lines per face: write 37 is the first line of the
  // fifth file. Over an old set each file has two creates, two closes and
  // two renames: its new file, and the name reserved for its old one.
  constexpr std::array cases{
      FailureCase{"the disk full on a later file", FileCall::Write, 37, ENOSPC, 101},
      FailureCase{"a short write", FileCall::Write, 20, 0, 101},
      FailureCase{"the quota used up", FileCall::Write, 55, EDQUOT, 101},
      FailureCase{"a write that fails otherwise", FileCall::Write, 1, EIO, 101},
      FailureCase{"a sync that fails", FileCall::Sync, 7, EIO, 101},
      FailureCase{"a close that fails", FileCall::Close, 3, EIO, 101},
      FailureCase{"a directory that refuses a later file", FileCall::CreateTemporary, 3, EACCES, 5},
      FailureCase{"no room for a new file", FileCall::CreateTemporary, 4, ENOSPC, 101},
      FailureCase{"too many open files", FileCall::CreateTemporary, 2, EMFILE, 4},
      FailureCase{"a create that fails otherwise", FileCall::CreateTemporary, 6, EIO, 100},
      FailureCase{"no room for the first new file", FileCall::CreateTemporary, 1, ENOSPC, 101},
      FailureCase{"permission bits that cannot be kept", FileCall::SetMode, 2, EPERM, 5},
      FailureCase{"a check through a loop of links", FileCall::Examine, 3, ELOOP, 3},
      FailureCase{"a check that fails otherwise", FileCall::Examine, 7, EIO, 100},
      FailureCase{"the first rename", FileCall::Rename, 1, EIO, 101},
      FailureCase{"a move across file systems", FileCall::Rename, 8, EXDEV, 101},
      FailureCase{"the last rename", FileCall::Rename, 14, EIO, 101},
      FailureCase{"the directory sync", FileCall::SyncDirectory, 1, EIO, 101},
  };
  for (const FailureCase& test : cases) {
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

    EXPECT_EQ(Save(files, NewCube()), test.number);
    EXPECT_EQ(memory.entries(), before);  // byte for byte, and no new file left behind
    EXPECT_EQ(memory.openHandles(), 0u);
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
    MemoryFileSystem saved = old;
    ASSERT_EQ(Save(saved, NewCube()), 0);
    for (const auto& [call, count] : CallsOfASave(overOldSet)) {
      for (int nth = 1; nth <= count; ++nth) {
        SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)) + " number " +
                     std::to_string(nth) + (overOldSet ? " over an old set" : " of a first save"));
        MemoryFileSystem memory = old;
        FailingFileSystem files(memory);
        files.Fail(call, nth, EIO);

        EXPECT_NE(Save(files, NewCube()), 0);
        EXPECT_EQ(memory.openHandles(), 0u);
        if (call != FileCall::Remove) {
          EXPECT_EQ(memory.entries(), old.entries());
          continue;
        }
        // Only removing an old file fails once the new set stands: that
        // old file stays under its hidden name, and nothing else does.
        EXPECT_EQ(VisibleEntries(memory), saved.entries());
        const Entries hidden = HiddenEntries(memory);
        ASSERT_EQ(hidden.size(), 1u);
        const std::string& name = kThreeByThreeNames[static_cast<std::size_t>(nth - 1)];
        EXPECT_TRUE(hidden.begin()->first.starts_with("." + name + ".")) << hidden.begin()->first;
        EXPECT_EQ(hidden.begin()->second, old.entries().at(name));
      }
    }
  }
}

TEST(WritePositionFiles, ReportsWhichStepOfTheCommitFailed) {
  struct Case {
    std::string_view what;
    FileCall call;
    int nth;
    std::string_view report;
  };
  // Over an old set rename 7 moves l3.txt aside and rename 8 moves its new file in.
  constexpr std::array cases{
      Case{"moving the fourth new file in", FileCall::Rename, 8,
           "Runtime error 101 at 2004:0070!\r\n"},
      Case{"moving the fourth old file aside", FileCall::Rename, 7,
           "Runtime error 101 at 2004:00A0!\r\n"},
      Case{"reserving a name for the first old file", FileCall::CreateTemporary, 2,
           "Runtime error 100 at 2001:0080!\r\n"},
      Case{"closing the reserved name", FileCall::Close, 2, "Runtime error 101 at 2001:0090!\r\n"},
      Case{"syncing the directory", FileCall::SyncDirectory, 1,
           "Runtime error 101 at 2008:00C0!\r\n"},
      Case{"removing the third old file", FileCall::Remove, 3,
           "Runtime error 101 at 2003:00D0!\r\n"},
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

TEST(WritePositionFiles, RenameFailingPartOfTheWayPutsTheOldFilesBack) {
  MemoryFileSystem memory;
  PutOldSet(memory);
  const Entries before = memory.entries();
  MemoryFileSystem saving = memory;
  FailingFileSystem files(saving);
  files.Fail(FileCall::Rename, 8, EIO);  // the fourth new file, l3.txt
  EXPECT_EQ(Save(files, NewCube()), 101);
  EXPECT_EQ(saving.entries(), before);
  // The last file moved is put back first.
  std::vector<std::string> renames = CallsStartingWith(saving, "rename ");
  renames.erase(renames.begin(),
                renames.begin() + std::ssize(CallsStartingWith(memory, "rename ")));
  EXPECT_EQ(renames, (std::vector<std::string>{
                         "rename ps3.txt .ps3.txt.9", "rename .ps3.txt.8 ps3.txt",
                         "rename p3.txt .p3.txt.11", "rename .p3.txt.10 p3.txt",
                         "rename z3.txt .z3.txt.13", "rename .z3.txt.12 z3.txt",
                         "rename l3.txt .l3.txt.15",  // then moving .l3.txt.14 in fails
                         "rename .l3.txt.15 l3.txt", "rename .z3.txt.13 z3.txt",
                         "rename .p3.txt.11 p3.txt", "rename .ps3.txt.9 ps3.txt"}));
}

TEST(WritePositionFiles, OldFileThatCannotBePutBackStaysUnderItsHiddenName) {
  MemoryFileSystem memory;
  PutOldSet(memory);
  const Entries before = memory.entries();
  FailingFileSystem files(memory);
  files.Fail(FileCall::Rename, 8, EIO);   // moving l3.txt in fails
  files.Fail(FileCall::Rename, 11, EIO);  // and so does putting the old p3.txt back
  EXPECT_EQ(ReportOf(files, NewCube()), "Runtime error 101 at 2002:00B0!\r\n");

  Entries expected = before;
  expected.at("p3.txt") = MemoryFileSystem::Entry{Repeat("0\r\n", 9), 0600, false};
  EXPECT_EQ(VisibleEntries(memory), expected);
  const Entries hidden = HiddenEntries(memory);
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden.begin()->first, ".p3.txt.11");
  EXPECT_EQ(hidden.begin()->second, before.at("p3.txt"));
  EXPECT_EQ(memory.openHandles(), 0u);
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
    for (std::size_t i = callsBefore; i < memory.log().size(); ++i) {
      const std::string& call = memory.log()[i];
      EXPECT_FALSE(call.starts_with("create ") || call.starts_with("rename ")) << call;
      if (call.starts_with("rewrite ")) {
        rewritten.push_back(call.substr(8));
      }
    }
    EXPECT_EQ(rewritten,
              std::vector<std::string>(kThreeByThreeNames.begin(), kThreeByThreeNames.end()));
    EXPECT_EQ(CallsStartingWith(memory, "sync .").size(), 7u);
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

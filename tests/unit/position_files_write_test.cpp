// Saving a position: the bytes of the files, the order of the steps, and a
// save that fails part of the way and leaves the old set as it was.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "program_exit.hpp"
#include "save/position_files.hpp"
#include "support/game_with_files.hpp"
#include "support/memory_file_system.hpp"
#include "support/program_exit_capture.hpp"

namespace kocka {
namespace {

using testing::ExitStatusOf;
using testing::FileCall;
using testing::GameWithFiles;
using testing::MemoryFileSystem;

constexpr std::array<std::string_view, 7> kThreeByThreeNames{
    "ps3.txt", "p3.txt", "z3.txt", "l3.txt", "h3.txt", "d3.txt", "t3.txt"};

std::string Repeat(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += line;
  }
  return text;
}

// Saves and gives the error number it stopped with, or 0.
int Save(Game& game, int size) {
  return ExitStatusOf([&] { WritePositionFiles(game, size); });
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

TEST(WritePositionFiles, NeverPlayedCubeWritesZeros) {
  MemoryFileSystem files;
  GameWithFiles setup(files);
  ASSERT_EQ(Save(setup.game, 2), 0);
  for (const char* name : {"ps2.txt", "p2.txt", "z2.txt", "l2.txt", "h2.txt", "d2.txt"}) {
    EXPECT_EQ(files.Bytes(name), "0\r\n0\r\n0\r\n0\r\n") << name;
  }
  EXPECT_EQ(files.Bytes("t2.txt"), "0\r\n");
  EXPECT_EQ(files.entries().size(), 7u);  // the other size's set is not written
}

TEST(WritePositionFiles, EachFaceGoesToItsFile) {
  MemoryFileSystem files;
  GameWithFiles setup(files);
  Game& game = setup.game;
  FillHomeColours(game.cube3);
  game.cube3.moveCount = 17;
  ASSERT_EQ(Save(game, 3), 0);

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
  GameWithFiles setup(files);
  Game& game = setup.game;
  Face& front = game.cube3.face(FaceId::Front);
  constexpr std::array<ColourCode, 9> kCells{11, 12, 13, -32768, 0, 32767, -1, 100, 7};
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 3; ++column) {
      front.at(row, column) = kCells[static_cast<std::size_t>((row - 1) * 3 + column - 1)];
    }
  }
  game.cube3.moveCount = -32768;
  ASSERT_EQ(Save(game, 3), 0);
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
}

TEST(WritePositionFiles, SavedCubeLoadsBackUnchanged) {
  MemoryFileSystem files;
  GameWithFiles saving(files);
  CubeState& cube = saving.game.cube3;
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
  ASSERT_EQ(Save(saving.game, 3), 0);

  GameWithFiles loading(files);
  ReadPositionFiles(loading.game, 3);
  EXPECT_EQ(loading.game.cube3.faces, cube.faces);
  EXPECT_EQ(loading.game.cube3.moveCount, 32767);
}

TEST(WritePositionFiles, ChecksAllFilesThenReplacesThemTheCountLast) {
  MemoryFileSystem files;
  GameWithFiles setup(files);
  ASSERT_EQ(Save(setup.game, 3), 0);

  std::vector<std::string> examined;
  std::vector<std::string> renamedTo;
  for (std::size_t i = 0; i < files.log().size(); ++i) {
    const std::string& call = files.log()[i];
    if (call.starts_with("examine ")) {
      examined.push_back(call.substr(8));
      EXPECT_EQ(i, examined.size() - 1) << "a check after another step: " << call;
    }
    if (call.starts_with("rename ")) {
      renamedTo.push_back(call.substr(call.rfind(' ') + 1));
    }
  }
  const std::vector<std::string> names(kThreeByThreeNames.begin(), kThreeByThreeNames.end());
  EXPECT_EQ(examined, names);
  EXPECT_EQ(renamedTo, names);
  // Every new file is on the disk and closed before the first one takes its place.
  const std::size_t firstRename = files.log().size() - names.size();
  EXPECT_EQ(CallsStartingWith(files, "sync ").size(), 7u);
  EXPECT_TRUE(files.log()[firstRename].starts_with("rename "));
  EXPECT_TRUE(files.log()[firstRename - 1].starts_with("close "));
  EXPECT_EQ(files.openHandles(), 0u);
  EXPECT_EQ(files.entries().size(), 7u);
}

// An old 3x3 set, written by a save, with permission bits of its own.
void PutOldSet(MemoryFileSystem& files) {
  GameWithFiles old(files);
  FillHomeColours(old.game.cube3);
  old.game.cube3.moveCount = 40;
  ASSERT_EQ(Save(old.game, 3), 0);
  files.Put("p3.txt", *files.Bytes("p3.txt"), 0600);
  files.Put("t3.txt", *files.Bytes("t3.txt"), 0664);
}

TEST(WritePositionFiles, KeepsThePermissionBitsOfTheOldFiles) {
  MemoryFileSystem files;
  PutOldSet(files);
  files.Remove("z3.txt");
  GameWithFiles setup(files);
  ASSERT_EQ(Save(setup.game, 3), 0);
  EXPECT_EQ(files.entries().at("p3.txt").mode, 0600u);
  EXPECT_EQ(files.entries().at("t3.txt").mode, 0664u);
  EXPECT_EQ(files.entries().at("ps3.txt").mode, 0644u);
  EXPECT_EQ(files.entries().at("z3.txt").mode, MemoryFileSystem::kCreatedMode);
}

TEST(WritePositionFiles, RefusesAtOnceWhenAFileCannotBeReplaced) {
  struct Case {
    std::string_view what;
    bool directory;
  };
  for (const Case& test : {Case{"a read-only file", false}, Case{"a directory", true}}) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem files;
    PutOldSet(files);
    if (test.directory) {
      files.Remove("l3.txt");
      files.PutDirectory("l3.txt");
    } else {
      files.Put("l3.txt", *files.Bytes("l3.txt"), 0444);
    }
    const auto before = files.entries();
    const std::size_t callsBefore = files.log().size();
    GameWithFiles setup(files);

    EXPECT_EQ(Save(setup.game, 3), 5);
    EXPECT_EQ(files.entries(), before);
    const std::vector<std::string> calls(
        files.log().begin() + static_cast<std::ptrdiff_t>(callsBefore), files.log().end());
    EXPECT_EQ(calls, (std::vector<std::string>{"examine ps3.txt", "examine p3.txt",
                                               "examine z3.txt", "examine l3.txt"}));
  }
}

TEST(WritePositionFiles, FailedSaveLeavesTheOldSetAsItWas) {
  struct FailureCase {
    std::string_view what;
    FileCall call;
    int nth;
    int error;  // 0: the write is short instead
    int number;
  };
  // A 3x3 save writes nine lines per face: write 37 is the first line of the fifth file.
  constexpr std::array cases{
      FailureCase{"the disk full on a later file", FileCall::Write, 37, ENOSPC, 101},
      FailureCase{"a short write", FileCall::Write, 20, 0, 101},
      FailureCase{"the quota used up", FileCall::Write, 55, EDQUOT, 101},
      FailureCase{"a write that fails otherwise", FileCall::Write, 1, EIO, 101},
      FailureCase{"a sync that fails", FileCall::Sync, 7, EIO, 101},
      FailureCase{"a close that fails", FileCall::Close, 3, EIO, 101},
      FailureCase{"a directory that refuses new files", FileCall::CreateTemporary, 1, EACCES, 5},
      FailureCase{"no room for a new file", FileCall::CreateTemporary, 4, ENOSPC, 101},
      FailureCase{"too many open files", FileCall::CreateTemporary, 2, EMFILE, 4},
      FailureCase{"a create that fails otherwise", FileCall::CreateTemporary, 6, EIO, 100},
      FailureCase{"permission bits that cannot be kept", FileCall::SetMode, 2, EPERM, 5},
      FailureCase{"a check through a loop of links", FileCall::Examine, 3, ELOOP, 3},
      FailureCase{"a check that fails otherwise", FileCall::Examine, 7, EIO, 100},
      FailureCase{"the first rename", FileCall::Rename, 1, EIO, 101},
  };
  for (const FailureCase& test : cases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem files;
    PutOldSet(files);
    const auto before = files.entries();
    if (test.error == 0) {
      files.ShortWrite(test.nth);
    } else {
      files.Fail(test.call, test.nth, test.error);
    }
    GameWithFiles setup(files);
    setup.game.cube3.moveCount = 5;

    EXPECT_EQ(Save(setup.game, 3), test.number);
    EXPECT_EQ(files.entries(), before);  // byte for byte, and no new file left behind
    EXPECT_EQ(files.openHandles(), 0u);
  }
}

TEST(WritePositionFiles, RenameFailingPartOfTheWayLeavesNoNewFileBehind) {
  MemoryFileSystem files;
  PutOldSet(files);
  files.Fail(FileCall::Rename, 4, EIO);
  GameWithFiles setup(files);
  EXPECT_EQ(Save(setup.game, 3), 101);
  EXPECT_EQ(files.entries().size(), 7u);
  EXPECT_EQ(files.Bytes("t3.txt"), "40\r\n");  // the old count stays with the old faces
}

}  // namespace
}  // namespace kocka

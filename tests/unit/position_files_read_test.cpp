// Loading a position: the reading rules, seen through whole files, the
// failures of a load, and a load through the marker of a save cut short.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

using namespace std::string_view_literals;
using testing::CallOf;
using testing::ExitOf;
using testing::FailAt;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::HomeCube;
using testing::kOldSetCount;
using testing::LoadInto;
using testing::LoadOf;
using testing::LoadsAs;
using testing::MemoryFileSystem;
using testing::PutSaveCutShortAfterTheCommitPoint;
using testing::PutTwoByTwoSet;
using testing::RecordCalls;
using testing::RecordedCall;
using testing::Recording;
using testing::StepCall;

using Cells = std::array<ColourCode, 9>;

// The faces in the order of the files, after the front face.
constexpr std::array kOtherFaces{FaceId::Right, FaceId::Back, FaceId::Left, FaceId::Top,
                                 FaceId::Bottom};
// The names come in load order: ps3.txt, then p3, z3, l3, h3 and d3, then t3.txt.
const std::array<std::string, 7> kThreeByThreeFiles = expected::PositionFileNames(3);
// Positions 1 to 5 of the seven names, leaving out the front face and the move count, so index i
// here names the file of kOtherFaces[i]. The span only views the array above, which must be
// defined first and outlive it.
const std::span<const std::string> kOtherFaceFiles = std::span(kThreeByThreeFiles).subspan(1, 5);

// Every other face file of the 3x3 set holds one value on each of its nine lines.
ColourCode OtherFaceValue(std::size_t index) {
  // The right face gets 20 and the bottom face 24. With a value of its own for each face, a file
  // read into the wrong face shows up in the comparison.
  return static_cast<ColourCode>(20 + index);
}

// The front file and the count file hold the caller's bytes as they are, well formed or not. The
// five files between them are sound, so a load that fails does so because of the front or the
// count.
void PutThreeByThreeSet(MemoryFileSystem& files, std::string_view front, std::string_view count) {
  files.Put("ps3.txt", std::string(front));
  for (std::size_t i = 0; i < kOtherFaceFiles.size(); ++i) {
    files.Put(kOtherFaceFiles[i], expected::NumberLines(std::vector<int>(9, OtherFaceValue(i))));
  }
  files.Put("t3.txt", std::string(count));
}

// Flattens a 3x3 face row by row. Rows and columns of a Face count from 1 and the array from 0, so
// row 2, column 3 lands at (2 - 1) * 3 + 3 - 1 = 5. The bounds are fixed at 3, so the face must
// come from a cube of size 3.
Cells FaceCells(const Face& face) {
  Cells cells{};
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 3; ++column) {
      cells[static_cast<std::size_t>((row - 1) * 3 + column - 1)] = face.at(row, column);
    }
  }
  return cells;
}

// With code 0 this is also what a face that was never read is expected to hold, since the cubes
// compared with it start out new.
Cells Uniform(ColourCode code) {
  Cells cells{};
  cells.fill(code);
  return cells;
}

// Cells that a case does not list are 0 by aggregate initialization, so {5, 8} stands for 5, 8 and
// seven zeros. That is also what the load must leave where the file gives no value.
struct ReadCase {
  std::string_view what;
  // An owning string, since some cases are joined from parts and one holds a NUL byte. That one
  // goes through a string view literal, because a plain literal would end at its first NUL.
  std::string front;       // ps3.txt
  std::string_view count;  // t3.txt
  Cells cells;             // the front face afterwards, row by row
  // In the cases that fail it is 0, the value of a new cube: the bad value stands in the front
  // file, so the count file is never reached.
  std::int16_t moveCount;  // afterwards
  int error;               // 0: the load goes through
};

TEST(ReadPositionFiles, ReadsEveryValueByTheReadingRules) {
  // Values are parsed in 32 bits and then cut to 16: 65535 is $FFFF and gives -1, 65536 gives 0,
  // and $ABCD is 43981 - 65536 = -21555. The token limit works on bytes, not digits that count: of
  // 31 zeros and "12" the first 32 bytes end in the 1, so the value is 1 and the 2 is skipped.
  // With an x as byte 32 the token is no number, while an x as byte 33 is never looked at.
  const std::vector<ReadCase> cases{
      // clang-format off
      {"a second value on a line is skipped", "5 7\r\n8\r\n", "17\r\n", {5, 8}, 17, 0},
      {"blank lines are passed over", "\r\n \t\r\n5\r\n6\r\n", "17\r\n", {5, 6}, 17, 0},
      {"control bytes and NUL are blanks", std::string("\0\x01\x1F 5\r\n6"sv), "17\r\n",
       {5, 6}, 17, 0},
      {"sign, hexadecimal, leading zeros", "+4\r\n$1F\r\n$1f\r\n-$1\r\n0007\r\n", "17\r\n",
       {4, 31, 31, -1, 7}, 17, 0},
      {"the low 16 bits are kept", "65535\r\n65536\r\n-32768\r\n32767\r\n", "17\r\n",
       {-1, 0, -32768, 32767}, 17, 0},
      {"the edges of 32 bits",
       "2147483647\r\n-2147483648\r\n$FFFFFFFF\r\n-$FFFFFFFF\r\n$000000000000ABCD\r\n", "17\r\n",
       {-1, 0, -1, 1, -21555}, 17, 0},
      {"a lone CR ends a line", "5\r6\r\r\n7\r\n", "17\r\n", {5, 6, 7}, 17, 0},
      {"LF alone does not end a line", "1\n2\n3\n", "17\r\n", {1}, 17, 0},
      {"nothing behind byte 26 is read", "1\r\n2\r\n\x1A\r\n3\r\n4\r\n", "17\r\n", {1, 2}, 17, 0},
      {"byte 26 right behind a value", "12\x1A\r\n3\r\n", "17\r\n", {12}, 17, 0},
      {"too few values give 0", "1\r\n2\r\n3\r\n4\r\n", "17\r\n", {1, 2, 3, 4}, 17, 0},
      {"an empty face file", "", "17\r\n", {}, 17, 0},
      {"what follows the ninth value is never read",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\nabc\r\n", "17\r\n",
       {1, 2, 3, 4, 5, 6, 7, 8, 9}, 17, 0},
      {"an empty move-count file", "1\r\n", "", {1}, 0, 0},
      {"a move count in hexadecimal, then junk", "1\r\n", "$FFFF junk\r\nmore", {1}, -1, 0},
      {"a token ends after 32 bytes", std::string(31, '0') + "12\r\n5\r\n", "17\r\n",
       {1, 5}, 17, 0},
      {"bytes beyond 32 are skipped, not read", std::string(32, '0') + "x\r\n5\r\n", "17\r\n",
       {0, 5}, 17, 0},
      // A value that is not a number stops the load where it stands.
      {"a decimal point", "1\r\n1.5\r\n", "17\r\n", {1}, 0, 106},
      {"a C hexadecimal prefix", "1\r\n0x10\r\n", "17\r\n", {1}, 0, 106},
      {"letters", "1\r\nabc\r\n", "17\r\n", {1}, 0, 106},
      {"a lone minus sign", "1\r\n-\r\n", "17\r\n", {1}, 0, 106},
      {"a lone plus sign", "1\r\n+\r\n", "17\r\n", {1}, 0, 106},
      {"a lone dollar", "1\r\n$\r\n", "17\r\n", {1}, 0, 106},
      {"a sign after the dollar", "1\r\n$-1\r\n", "17\r\n", {1}, 0, 106},
      {"two signs", "1\r\n+-1\r\n", "17\r\n", {1}, 0, 106},
      {"a comma behind a number", "1\r\n12,\r\n", "17\r\n", {1}, 0, 106},
      {"a byte above 127 behind a number", "1\r\n5\xE9\r\n", "17\r\n", {1}, 0, 106},
      {"DEL before a number", "1\r\n\x7F" "5\r\n", "17\r\n", {1}, 0, 106},
      {"a decimal above 32 bits", "1\r\n2147483648\r\n", "17\r\n", {1}, 0, 106},
      {"a decimal below 32 bits", "1\r\n-2147483649\r\n", "17\r\n", {1}, 0, 106},
      {"hexadecimal over 32 bits", "1\r\n$100000000\r\n", "17\r\n", {1}, 0, 106},
      {"32 bytes that are not a number", std::string(31, '0') + "x1\r\n", "17\r\n", {}, 0, 106},
      // clang-format on
  };
  // Reads of one byte at a time split every value and every line end.
  for (const std::size_t read_limit : {std::size_t{1}, std::size_t{4096}}) {
    // Each case gets a new file system and a new cube, so neither cells nor open files can carry
    // over from the case before.
    for (const ReadCase& test : cases) {
      SCOPED_TRACE(std::string(test.what) + ", reads of at most " + std::to_string(read_limit));
      MemoryFileSystem files;
      files.ReadAtMost(read_limit);
      PutThreeByThreeSet(files, test.front, test.count);
      CubeState cube(3);

      EXPECT_EQ(LoadInto(files, cube), test.error);
      // Holds for the failing cases too: a load that stops at a bad value must still close the
      // file it was reading.
      EXPECT_EQ(files.openHandles(), 0u);
      // Checked after a failure as well. Values read before the bad one stay in the cube, so "1",
      // then "abc" leaves a 1 in the first cell and zeros behind it.
      EXPECT_EQ(FaceCells(cube.face(FaceId::Front)), test.cells);
      EXPECT_EQ(cube.moveCount, test.moveCount);
      // The front file comes first: the others are read only when it reads well.
      for (std::size_t i = 0; i < kOtherFaces.size(); ++i) {
        EXPECT_EQ(FaceCells(cube.face(kOtherFaces[i])),
                  Uniform(test.error == 0 ? OtherFaceValue(i) : 0))
            << kOtherFaceFiles[i];
      }
    }
  }
}

// The file names of a set in the order of a load.
std::vector<std::string> OpensOf(const MemoryFileSystem& files) {
  // Takes the log of the file system from its beginning, so it suits tests that load once. An open
  // that fails is listed too, which lets a test name the file at which a load gave up. "open " is
  // five characters long, hence the substr(5).
  std::vector<std::string> opened;
  for (const std::string& call : files.log()) {
    if (call.starts_with("open ")) {
      opened.push_back(call.substr(5));
    }
  }
  return opened;
}

// The 24 cells hold 1 to 24 without a repeat, so a swapped file, row or column gives a wrong
// number somewhere. The solved flag is set beforehand because no file holds it: the load must
// leave it as it was.
TEST(ReadPositionFiles, LoadsTheFacesFromTheirFilesAndChangesNothingElse) {
  MemoryFileSystem files;
  files.Put("ps2.txt", "1\r\n2\r\n3\r\n4\r\n");
  files.Put("p2.txt", "5\r\n6\r\n7\r\n8\r\n");
  files.Put("z2.txt", "9\r\n10\r\n11\r\n12\r\n");
  files.Put("l2.txt", "13\r\n14\r\n15\r\n16\r\n");
  files.Put("h2.txt", "17\r\n18\r\n19\r\n20\r\n");
  files.Put("d2.txt", "21\r\n22\r\n23\r\n24\r\n");
  files.Put("t2.txt", "-7\r\n");
  const auto before = files.entries();
  CubeState cube(2);
  cube.solved = true;

  ReadPositionFiles(files, cube);

  struct Expected {
    FaceId face;
    std::array<ColourCode, 4> cells;
  };
  for (const Expected& expected :
       {Expected{FaceId::Front, {1, 2, 3, 4}}, Expected{FaceId::Right, {5, 6, 7, 8}},
        Expected{FaceId::Back, {9, 10, 11, 12}}, Expected{FaceId::Left, {13, 14, 15, 16}},
        Expected{FaceId::Top, {17, 18, 19, 20}}, Expected{FaceId::Bottom, {21, 22, 23, 24}}}) {
    const Face& face = cube.face(expected.face);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces, which the preprocessor does not treat as a group.
    EXPECT_EQ((std::array{face.at(1, 1), face.at(1, 2), face.at(2, 1), face.at(2, 2)}),
              expected.cells);
  }
  EXPECT_EQ(cube.moveCount, -7);
  EXPECT_TRUE(cube.solved);
  EXPECT_EQ(OpensOf(files), (std::vector<std::string>{"ps2.txt", "p2.txt", "z2.txt", "l2.txt",
                                                      "h2.txt", "d2.txt", "t2.txt"}));
  EXPECT_EQ(files.openHandles(), 0u);
  EXPECT_EQ(files.entries(), before);
}

TEST(ReadPositionFiles, MissingFirstFileStopsBeforeAnyOtherIsOpened) {
  MemoryFileSystem files;
  PutTwoByTwoSet(files);
  files.Remove("ps2.txt");
  CubeState cube(2);
  // A load that fails ends in a program exit rather than a return value. ExitOf catches it and
  // gives nothing when the load returns, so the assertion has to come before the exit is looked
  // into.
  const std::optional<ProgramExit> exit = ExitOf([&] { ReadPositionFiles(files, cube); });
  ASSERT_TRUE(exit) << "the load went through";
  EXPECT_EQ(exit->status, 2);
  EXPECT_TRUE(exit->report.starts_with("Runtime error 002 at ")) << exit->report;
  EXPECT_EQ(OpensOf(files), std::vector<std::string>{"ps2.txt"});
}

TEST(ReadPositionFiles, MissingMoveCountFileStopsAfterTheSixFaces) {
  MemoryFileSystem files;
  PutThreeByThreeSet(files, "1\r\n", "17\r\n");
  files.Remove("t3.txt");
  CubeState cube(3);
  // A mark that is neither 0 nor the 17 of the set, so that a count which was reset or read after
  // all would be noticed.
  cube.moveCount = 99;

  EXPECT_EQ(LoadInto(files, cube), 2);
  EXPECT_EQ(FaceCells(cube.face(FaceId::Front)), (Cells{1}));
  for (std::size_t i = 0; i < kOtherFaces.size(); ++i) {
    EXPECT_EQ(FaceCells(cube.face(kOtherFaces[i])), Uniform(OtherFaceValue(i)));
  }
  EXPECT_EQ(cube.moveCount, 99);
  // The missing file is the last one tried, which shows that the load went through the faces first
  // and then gave up without opening anything more.
  EXPECT_EQ(OpensOf(files).back(), "t3.txt");
}

TEST(ReadPositionFiles, BadMoveCountStopsWithTheFacesRead) {
  MemoryFileSystem files;
  PutThreeByThreeSet(files, "4\r\n", "17x\r\n");
  CubeState cube(3);

  EXPECT_EQ(LoadInto(files, cube), 106);
  EXPECT_EQ(FaceCells(cube.face(FaceId::Front)), (Cells{4}));
  // The bottom face is the last one read before the count. Its 24 shows that a bad count does not
  // undo the faces already loaded.
  EXPECT_EQ(FaceCells(cube.face(FaceId::Bottom)), Uniform(OtherFaceValue(4)));
  EXPECT_EQ(files.openHandles(), 0u);  // the count file is closed again
}

TEST(ReadPositionFiles, ReportsTheLocationOfEachValue) {
  // In these reports the first half of the location follows the file and the second the value. The
  // first file is 1001, the bottom face 1006 and the count 1007; the first value is 0020, the
  // third 0022. A bad fourth value in d2.txt is therefore reported at 1006:0023.
  struct Case {
    std::string_view what;
    std::string_view file;  // holds these bytes instead
    std::string_view bytes;
    std::string_view report;
  };
  constexpr std::array kCases{
      Case{"a value that is not a number in the first file", "ps2.txt", "x\r\n",
           "Runtime error 106 at 1001:0020!\r\n"},
      Case{"its third value", "ps2.txt", "1\r\n2\r\nx\r\n", "Runtime error 106 at 1001:0022!\r\n"},
      Case{"the fourth value of the bottom face", "d2.txt", "1\r\n2\r\n3\r\nx\r\n",
           "Runtime error 106 at 1006:0023!\r\n"},
      Case{"a count that is not a number", "t2.txt", "x\r\n",
           "Runtime error 106 at 1007:0020!\r\n"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory;
    PutTwoByTwoSet(memory);
    memory.Put(std::string(test.file), std::string(test.bytes));
    CubeState cube(2);
    const std::optional<ProgramExit> exit = ExitOf([&] { ReadPositionFiles(memory, cube); });
    ASSERT_TRUE(exit) << "the load went through";
    EXPECT_EQ(exit->report, test.report);
  }
}

// A failing file system is told to fail the nth call of a kind, while the table names steps by
// what they do. Each case therefore records a load that goes through, looks the step up in that
// recording, and then makes the same call fail in a second load from the same start.
TEST(ReadPositionFiles, FailedStepsReportTheirNumberAndLocation) {
  // Where the load starts: a plain 2x2 set, the 3x3 set of a save cut short
  // after its commit point, or that with its marker another user's in a
  // directory with the sticky bit.
  enum class Start : std::uint8_t { Set, CutShort, OthersMarker };
  // The error is what the file system gives back; the number is what the program reports for it.
  // The same EIO becomes 100 at an open, a read or a lock but 101 at a close, so the step matters
  // as well as the error.
  struct Case {
    std::string_view what;
    Start start;
    StepCall call;  // fails, named by its step
    int error;
    int number;
    std::string_view location;
  };
  // The second half of the location tells the step: 0010 an open, 0020 a read, 0030 a close, 0040
  // looking for the marker, 0050 the lock and 0060 looking at the owner. In the first half the
  // directory has 1008 and the marker 1009, after the seven files of the set.
  constexpr std::array kCases{
      Case{"locking the directory", Start::Set, {"lock shared"}, EIO, 100, "1008:0050"},
      Case{"looking for a marker", Start::Set, {"examine .kocka2.set"}, EIO, 100, "1009:0040"},
      Case{"too many open files", Start::Set, {"open ps2.txt"}, EMFILE, 4, "1001:0010"},
      Case{"opening the first file", Start::Set, {"open ps2.txt"}, EIO, 100, "1001:0010"},
      Case{"an open that fails otherwise", Start::Set, {"open p2.txt"}, EIO, 100, "1002:0010"},
      Case{"a path through a file", Start::Set, {"open l2.txt"}, ENOTDIR, 3, "1004:0010"},
      Case{"opening the count file", Start::Set, {"open t2.txt"}, EIO, 100, "1007:0010"},
      Case{"a read of a directory", Start::Set, {"read ps2.txt"}, EISDIR, 5, "1001:0020"},
      Case{"reading the first file", Start::Set, {"read ps2.txt"}, EIO, 100, "1001:0020"},
      Case{"a read that fails otherwise", Start::Set, {"read z2.txt"}, EIO, 100, "1003:0020"},
      Case{"a close that fails", Start::Set, {"close p2.txt"}, EIO, 101, "1002:0030"},
      Case{"closing the third file", Start::Set, {"close z2.txt"}, EIO, 101, "1003:0030"},
      // Every step of a load through a marker.
      Case{"looking for the marker",
           Start::CutShort,
           {"examine .kocka3.set"},
           EIO,
           100,
           "1009:0040"},
      Case{"opening the marker", Start::CutShort, {"open .kocka3.set"}, EIO, 100, "1009:0010"},
      Case{"reading the marker",
           Start::CutShort,
           {.line = "read .kocka3.set", .repeat = 1},
           EIO,
           100,
           "1009:0020"},
      Case{"closing the marker", Start::CutShort, {"close .kocka3.set"}, EIO, 101, "1009:0030"},
      Case{"opening a new file through the marker",
           Start::CutShort,
           {"open <new p3.txt>"},
           EIO,
           100,
           "1002:0010"},
      Case{"reading a new file through the marker",
           Start::CutShort,
           {"read <new p3.txt>"},
           EIO,
           100,
           "1002:0020"},
      Case{"looking whose the set is",
           Start::OthersMarker,
           {"examine ps3.txt"},
           EIO,
           100,
           "1001:0060"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem memory;
    int size = 2;
    if (test.start == Start::Set) {
      PutTwoByTwoSet(memory);
    } else {
      // The cut-short save is one of a 3x3 cube, so the load must ask for size 3, or it would look
      // for the marker of another size.
      size = 3;
      // Cut short before the first move, so every new file still stands under its hidden name and
      // the steps on "<new p3.txt>" do occur.
      PutSaveCutShortAfterTheCommitPoint(memory, 1);
    }
    if (test.start == Start::OthersMarker) {
      memory.MakeSticky();
      // Only a marker of another user in a sticky directory makes the load examine ps3.txt. Both
      // settings must be in place before the recording, or the step would not be found in it.
      memory.GiveTo(".kocka3.set", 2000);
    }
    // The recording runs on a copy, so that its load leaves no trace in the file system of the
    // load under test.
    MemoryFileSystem clean = memory;
    const RecordedCall call = CallOf(RecordCalls(clean, LoadOf(size)), test.call);
    FailingFileSystem files(memory);
    FailAt(files, call, test.error);
    CubeState cube(size);
    const std::optional<ProgramExit> exit = ExitOf([&] { ReadPositionFiles(files, cube); });
    ASSERT_TRUE(exit) << "the load went through";
    EXPECT_EQ(exit->status, test.number);
    EXPECT_EQ(exit->report, expected::Report(test.number, test.location));
    EXPECT_EQ(memory.openHandles(), 0u);
  }
}

TEST(ReadPositionFiles, WhatStandsInPlaceOfAFileIsRefusedAndAtTheMarkersNamePassedOver) {
  // The report ends in 0010, the location of an open: the load must turn the thing away when
  // opening it, before any read. On a real system a read from a FIFO could wait for a writer
  // without end.
  struct Case {
    std::string_view what;
    std::string_view name;
    bool fifo;  // else a directory
    std::string_view report;
  };
  constexpr std::array kCases{
      Case{"a directory", "z2.txt", false, "Runtime error 005 at 1003:0010!\r\n"},
      Case{"a FIFO", "z2.txt", true, "Runtime error 005 at 1003:0010!\r\n"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem files;
    PutTwoByTwoSet(files);
    // The sound set already has a file of this name, which has to go before something else can
    // take its place.
    if (files.Bytes(std::string(test.name))) {
      files.Remove(std::string(test.name));
    }
    if (test.fifo) {
      files.PutFifo(std::string(test.name));
    } else {
      files.PutDirectory(std::string(test.name));
    }
    // Only calls logged from here on belong to the load; those of the setup are left out.
    const std::size_t calls_before = files.log().size();
    CubeState cube(2);
    const std::optional<ProgramExit> exit = ExitOf([&] { ReadPositionFiles(files, cube); });
    ASSERT_TRUE(exit) << "the load went through";
    EXPECT_EQ(exit->report, test.report);
    EXPECT_EQ(files.openHandles(), 0u);
    for (std::size_t i = calls_before; i < files.log().size(); ++i) {
      EXPECT_NE(files.log()[i], "read " + std::string(test.name)) << "read before it was refused";
    }
  }
  // A directory or a FIFO at the marker's name is no marker, never opened:
  // the set is read.
  MemoryFileSystem plain;
  PutTwoByTwoSet(plain);
  CubeState set(2);
  // This position, read with nothing at the marker's name, is what both loads below must give.
  ASSERT_EQ(LoadInto(plain, set), 0);
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO at the marker's name" : "a directory at the marker's name");
    MemoryFileSystem files;
    PutTwoByTwoSet(files);
    if (fifo) {
      files.PutFifo(".kocka2.set");
    } else {
      files.PutDirectory(".kocka2.set");
    }
    EXPECT_TRUE(LoadsAs(files, set));
    for (const std::string& call : files.log()) {
      // Not even an open is allowed, since opening a FIFO for reading can block until a writer
      // comes. What stands at the name has to be judged from the examine step alone.
      EXPECT_NE(call, "open .kocka2.set");
    }
    EXPECT_EQ(files.openHandles(), 0u);
  }
}

// A break pressed during a load is seen before the next read (the read gives
// ECANCELED): the load gives up there, however long the file, every file
// closed, nothing written.
TEST(ReadPositionFiles, ReadToldToStopEndsTheLoadAsStoppedWithEveryFileClosed) {
  MemoryFileSystem clean;
  // Cut short before the third move: ps3.txt and p3.txt already stand under their own names, while
  // z3.txt and the files after it are still hidden. The steps below thus cover the marker, a moved
  // file, a hidden face and the hidden count.
  const CubeState cut = PutSaveCutShortAfterTheCommitPoint(clean, 3);
  const Recording calls = RecordCalls(clean, LoadOf(3));
  // Each file's first read.
  for (const std::string_view line :
       {"read .kocka3.set"sv, "read ps3.txt"sv, "read <new z3.txt>"sv, "read <new t3.txt>"sv}) {
    SCOPED_TRACE(line);
    const StepCall step{.line = line, .repeat = 1};
    MemoryFileSystem memory = clean;
    const auto before = memory.entries();
    FailingFileSystem files(memory);
    FailAt(files, CallOf(calls, step), ECANCELED);
    CubeState cube(3);
    // Stays empty when the load ends in a program exit, so being stopped cannot be mistaken for a
    // failure.
    std::optional<SetAccess> access;
    const std::optional<ProgramExit> exit =
        ExitOf([&] { access = ReadPositionFiles(files, cube); });
    EXPECT_FALSE(exit) << exit->report;
    EXPECT_EQ(access, SetAccess::Stopped);
    EXPECT_EQ(memory.openHandles(), 0u);
    EXPECT_EQ(memory.entries(), before);
    // If the step is the nth read of a load that goes through, exactly n reads may have been made:
    // the one told to stop must be the last.
    EXPECT_EQ(files.calls(FileCall::Read), CallOf(calls, step).nth)
        << "a read after the one told to stop";
  }
  EXPECT_TRUE(LoadsAs(clean, cut));
}

TEST(ReadPositionFiles, LockHeldTooLongOrAWaitStoppedReadsNothing) {
  // Both errors come from the wait for the lock, but they end differently. A lock held too long is
  // a run-time error with a report, while a cancelled wait returns Stopped and reports nothing.
  for (const int error : {EWOULDBLOCK, ECANCELED}) {
    SCOPED_TRACE(error == ECANCELED ? "told to stop waiting" : "held too long");
    MemoryFileSystem memory;
    PutTwoByTwoSet(memory);
    FailingFileSystem files(memory);
    files.Fail(FileCall::LockDirectory, 1, error);
    CubeState cube(2);
    cube.moveCount = 99;
    std::optional<SetAccess> access;
    const std::optional<ProgramExit> exit =
        ExitOf([&] { access = ReadPositionFiles(files, cube); });
    if (error == ECANCELED) {
      EXPECT_FALSE(exit);
      EXPECT_EQ(access, SetAccess::Stopped);
    } else {
      ASSERT_TRUE(exit);
      EXPECT_EQ(exit->report, "Runtime error 100 at 1008:0050!\r\n");
    }
    // The lock is the first call of a load. Going on without it here could read a set that another
    // save is halfway through replacing.
    EXPECT_EQ(files.calls(), 1) << "a step after the lock";
    EXPECT_EQ(cube.moveCount, 99);
    EXPECT_EQ(cube.faces, CubeState(2).faces);
  }
  // Where the directory cannot be locked at all, the load goes on without.
  MemoryFileSystem memory;
  PutTwoByTwoSet(memory);
  // Unlike the two errors above, ENOLCK says that locking itself is not available. Refusing to
  // load would then make the set unreadable for good, so the load must return Done.
  memory.RefuseLocks(ENOLCK);
  CubeState cube(2);
  EXPECT_EQ(ReadPositionFiles(memory, cube), SetAccess::Done);
  EXPECT_EQ(cube.moveCount, 1);
}

TEST(ReadPositionFiles, ReadsThroughTheMarkerOfASaveCutShortAndWritesNothing) {
  // Seven files move, so 1 means that none has moved yet and 8 that all have and only the marker
  // is left.
  for (int moved = 1; moved <= 8; ++moved) {
    SCOPED_TRACE("cut short before move " + std::to_string(moved));
    MemoryFileSystem files;
    const CubeState cut = PutSaveCutShortAfterTheCommitPoint(files, moved);
    const auto before = files.entries();
    const std::size_t calls_before = files.log().size();

    EXPECT_TRUE(LoadsAs(files, cut));
    EXPECT_EQ(files.entries(), before);
    EXPECT_EQ(files.openHandles(), 0u);
    // Each file from its hidden name while it stands there, else from its name.
    std::vector<std::string> opened;
    for (std::size_t i = calls_before; i < files.log().size(); ++i) {
      const std::string& call = files.log()[i];
      EXPECT_FALSE(call.starts_with("create ") || call.starts_with("write ") ||
                   call.starts_with("rename ") || call.starts_with("remove ") ||
                   call.starts_with("mode ") || call.starts_with("rewrite "))
          << call;
      // The log also lists opens of names that do not exist, such as a hidden name whose file has
      // already moved. Keeping only names that are present leaves the files really read. Looking
      // them up after the load is sound because the entries were just shown to be unchanged.
      if (call.starts_with("open ") && files.entries().contains(call.substr(5))) {
        opened.push_back(call.substr(5));
      }
    }
    // An assertion, since the loop below indexes up to opened[7].
    ASSERT_EQ(opened.size(), 8u);  // the marker and the seven files
    EXPECT_EQ(opened.front(), ".kocka3.set");
    for (std::size_t file = 0; file < kThreeByThreeFiles.size(); ++file) {
      const std::string& name = kThreeByThreeFiles[file];
      // The comparison with moved - 1 is made first, and its result must equal whether the name is
      // hidden. Cut short before move 4, files 0 to 2 are read from their own names and files 3 to
      // 6 from hidden ones.
      EXPECT_EQ(opened[file + 1].starts_with("." + name + "."), static_cast<int>(file) >= moved - 1)
          << opened[file + 1];
    }
    // The shared lock spans the whole load, from before the marker is looked for until the last
    // file is closed. Otherwise a save could move files between two opens.
    EXPECT_EQ(files.log()[calls_before], "lock shared");
    EXPECT_EQ(files.log().back(), "unlock");
  }
}

TEST(ReadPositionFiles, ReadsThroughTheMarkerOfAnEarlierVersion) {
  for (const int moved : {1, 4, 8}) {
    SCOPED_TRACE("cut short before move " + std::to_string(moved));
    MemoryFileSystem files;
    const CubeState cut = testing::PutEarlierVersionsSaveCutShort(files, moved);
    // The count file moves in last: it stands under its earlier hidden name.
    int hidden_counts = 0;
    for (const auto& item : files.entries()) {
      hidden_counts += EarlierMadeFor(item.first) == "t3.txt" ? 1 : 0;
    }
    // Guards the setup: unless the count file really stands under a hidden name of the earlier
    // form, the load below would not test that form.
    ASSERT_EQ(hidden_counts, moved < 8 ? 1 : 0);
    const auto before = files.entries();
    EXPECT_TRUE(LoadsAs(files, cut));
    EXPECT_EQ(files.entries(), before);
  }
}

TEST(ReadPositionFiles, MarkerThatIsNotCompleteIsPassedOver) {
  // Nothing has moved yet, so the complete old set stands under the plain names and the complete
  // new one under the hidden names. Which position a load gives therefore tells whether it
  // followed the marker.
  MemoryFileSystem cut;
  const CubeState cut_position = PutSaveCutShortAfterTheCommitPoint(cut, 1);  // all still hidden
  const std::string marker = *cut.Bytes(".kocka3.set");
  // A marker line is a hidden name, a blank and the plain name. The + 1 keeps the line end with
  // its line, so the pieces can be dropped, swapped and joined again without mending.
  const std::string first_line = marker.substr(0, marker.find('\n') + 1);
  const std::string rest = marker.substr(first_line.size());
  const std::string second_line = rest.substr(0, rest.find('\n') + 1);
  const std::string hidden = first_line.substr(0, first_line.find(' '));
  struct Case {
    std::string what;
    std::string text;
  };
  // Each text is the good marker with one thing spoiled. The end line is four bytes with its line
  // end, so cutting four removes it and cutting one leaves it unfinished. The hidden name begins
  // with ".ps3.txt", eight characters, so ".p3.txt" with the rest from position 8 is well formed
  // but belongs to another file.
  const std::vector<Case> cases{
      {"empty", ""},
      {"without its end line", marker.substr(0, marker.size() - 4)},
      {"its end line cut short", marker.substr(0, marker.size() - 1)},
      {"more after its end line", marker + "more\n"},
      {"a line missing", first_line + rest.substr(second_line.size())},
      {"two lines swapped", second_line + first_line + rest.substr(second_line.size())},
      {"a name that is not hidden", "ps3.txt ps3.txt\n" + rest},
      {"a hidden name in another directory", "../" + hidden + " ps3.txt\n" + rest},
      {"a hidden name of another file", ".p3.txt" + hidden.substr(8) + " ps3.txt\n" + rest},
      {"a hidden name with a letter more", hidden + "x ps3.txt\n" + rest},
      {"blanks at the end of a line", hidden + " ps3.txt \n" + rest},
      {"line ends of CR LF",
       [&] {
         std::string text;
         for (const char ch : marker) {
           text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
         }
         return text;
       }()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    MemoryFileSystem files = cut;
    files.Put(".kocka3.set", test.text);
    // The load must neither fail nor use part of the marker: one bad line makes it fall back to
    // the plain names for the whole set, which gives the old position.
    EXPECT_TRUE(LoadsAs(files, HomeCube(3, kOldSetCount)));
  }
  // The counter-check: the same files with the marker put back unspoiled give the new position, so
  // it was the text that made the loads above pass the marker over.
  MemoryFileSystem files = cut;
  files.Put(".kocka3.set", marker);
  EXPECT_TRUE(LoadsAs(files, cut_position));  // the marker as it was
}

}  // namespace
}  // namespace kocka

/*
 * Runs saves and loads for tests and turns the ProgramExit that ends one into a value to check.
 * The Put functions build starting states on top of each other: PutOldSet saves a whole set,
 * PutSaveCutShortAfterTheCommitPoint stops a second save over it at a chosen call, and
 * PutEarlierVersionsSaveCutShort renames what that left behind.
 */
#include "support/saved_position.hpp"

#include <array>
#include <cerrno>
#include <utility>
#include <vector>

#include "save/hidden_names.hpp"
#include "save/position_files.hpp"
#include "support/expected_files.hpp"
#include "support/failing_file_system.hpp"
#include "support/home_cube.hpp"
#include "support/program_exit_capture.hpp"
#include "support/recorded_calls.hpp"

namespace kocka::testing {

std::optional<ProgramExit> SaveExit(FileSystem& files, const CubeState& cube) {
  return ExitOf([&] { WritePositionFiles(files, cube); });
}

int Save(FileSystem& files, const CubeState& cube) {
  const std::optional<ProgramExit> exit = SaveExit(files, cube);
  return exit ? exit->status : 0;
}

std::string SaveReport(FileSystem& files, const CubeState& cube) {
  const std::optional<ProgramExit> exit = SaveExit(files, cube);
  return exit ? exit->report : std::string();
}

Loaded Load(FileSystem& files, int size) {
  CubeState cube(size);
  if (std::optional<ProgramExit> exit = ExitOf([&] { ReadPositionFiles(files, cube); })) {
    // The cube may be partly filled by now, so it is not handed out: a Loaded holds either a
    // position or an exit.
    return {std::nullopt, std::move(exit)};
  }
  return {cube, std::nullopt};
}

int LoadInto(FileSystem& files, CubeState& cube) {
  return ExitStatusOf([&] { ReadPositionFiles(files, cube); });
}

bool SamePosition(const CubeState& a, const CubeState& b) {
  return a.size == b.size && a.faces == b.faces && a.moveCount == b.moveCount;
}

::testing::AssertionResult LoadsAs(FileSystem& files, const CubeState& cube) {
  const Loaded loaded = Load(files, cube.size);
  if (loaded.exit) {
    return ::testing::AssertionFailure() << "the load stopped: " << loaded.exit->report;
  }
  if (!SamePosition(*loaded.position, cube)) {
    return ::testing::AssertionFailure()
           << "the load gave the move count " << loaded.position->moveCount << ", not "
           << cube.moveCount << ", or other faces";
  }
  return ::testing::AssertionSuccess();
}

void PutTwoByTwoSet(MemoryFileSystem& files) {
  for (const std::string& name : expected::PositionFileNames(2)) {
    files.Put(name,
              expected::NumberLines(name == "t2.txt" ? std::vector{1} : std::vector{1, 2, 3, 4}));
  }
}

namespace {

void GiveMode(FileSystem& files, const std::string& name, unsigned mode) {
  FileSystem::Handle handle = -1;
  // Without a handle the rest makes no sense, so this one ends the function. The later checks only
  // report, so that Close is still reached.
  ASSERT_EQ(files.OpenForReading(name, handle), 0) << name;
  EXPECT_EQ(files.SetMode(handle, mode), 0) << name;
  EXPECT_EQ(files.Sync(handle), 0) << name;
  EXPECT_EQ(files.Close(handle), 0) << name;
}

}  // namespace

void PutOldSet(FileSystem& files, int size) {
  ASSERT_EQ(Save(files, HomeCube(size, kOldSetCount)), 0);
  const std::array<std::string, 7> names = expected::PositionFileNames(size);
  // Index 1 is the second file and index 6, the last of the seven, the move count.
  GiveMode(files, names[1], 0600);
  GiveMode(files, names[6], 0664);
}

CubeState PutSaveCutShortAfterTheCommitPoint(MemoryFileSystem& files, int moved) {
  const CubeState cut = HomeCube(3, 5);
  PutOldSet(files, 3);
  // The rehearsal runs on a copy taken after the old set is in place, so it makes the same calls
  // as the real save below and leaves these files alone.
  MemoryFileSystem clean = files;
  const Recording calls = RecordCalls(clean, SaveOf(cut));
  const std::array<std::string, 7> names = expected::PositionFileNames(3);
  // For moved = 3 the save stops at the rename of names[2], with names[0] and names[1] already
  // moved in. For 8 it stops at the directory sync that follows the last rename.
  const RecordedCall stop =
      moved > 7 ? CallOf(calls, {.line = "sync directory", .after = "rename <new t3.txt> t3.txt"})
                : CallOf(calls, "rename <new " + names[static_cast<std::size_t>(moved - 1)] + "> " +
                                    names[static_cast<std::size_t>(moved - 1)]);
  FailingFileSystem failing(files);
  failing.Fail(stop.kind, stop.nth, EIO);
  EXPECT_EQ(Save(failing, cut), 101);
  // The marker still being there shows that the save got past its commit point and did not finish.
  EXPECT_TRUE(files.Bytes(".kocka3.set"));
  return cut;
}

CubeState PutEarlierVersionsSaveCutShort(MemoryFileSystem& files, int moved) {
  const CubeState cut = PutSaveCutShortAfterTheCommitPoint(files, moved);
  std::string marker = *files.Bytes(".kocka3.set");
  for (const auto& [name, entry] : files.entries()) {
    const std::optional<std::string_view> made_for = MadeFor(name);
    if (!made_for) {
      continue;
    }
    // Builds the earlier form from the name the file was made for and the hidden name's last
    // kHiddenLetterCount characters: ps3.txt and 00000009 give .ps3.txt.00000009.
    std::string earlier = ".";
    earlier.append(*made_for).append(".").append(name.substr(name.size() - kHiddenLetterCount));
    EXPECT_EQ(files.Rename(name, earlier), 0);
    for (std::size_t at = marker.find(name); at != std::string::npos; at = marker.find(name)) {
      marker.replace(at, name.size(), earlier);
    }
  }
  files.Put(".kocka3.set", marker);
  return cut;
}

}  // namespace kocka::testing

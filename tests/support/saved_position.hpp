#pragma once
// Saves and loads in a test, with what they end with: the status and report
// of a save, and the position a load gives or the report it stopped with.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cube/cube_state.hpp"
#include "program_exit.hpp"
#include "save/file_system.hpp"
#include "save/position_files.hpp"
#include "support/expected_files.hpp"
#include "support/memory_file_system.hpp"
#include "support/program_exit_capture.hpp"

namespace kocka::testing {

// The exit a save ended the program with; nothing when it went through.
inline std::optional<ProgramExit> SaveExit(FileSystem& files, const CubeState& cube) {
  return ExitOf([&] { WritePositionFiles(files, cube); });
}

// What a load of one size gives: the position, or the exit it stopped with.
struct Loaded {
  std::optional<CubeState> position;
  std::optional<ProgramExit> exit;
};

inline Loaded Load(FileSystem& files, int size) {
  CubeState cube(size);
  if (std::optional<ProgramExit> exit = ExitOf([&] { ReadPositionFiles(files, cube); })) {
    return {std::nullopt, std::move(exit)};
  }
  return {cube, std::nullopt};
}

// The faces and the move count: what a set of position files holds.
inline bool SamePosition(const CubeState& a, const CubeState& b) {
  return a.size == b.size && a.faces == b.faces && a.moveCount == b.moveCount;
}

// The set that a load sees is this position, whole.
inline ::testing::AssertionResult LoadsAs(FileSystem& files, const CubeState& cube) {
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

// A whole 2x2 set as a save writes it: each face's cells 1, 2, 3 and 4, the
// move count 1.
inline void PutTwoByTwoSet(MemoryFileSystem& files) {
  for (const std::string& name : expected::PositionFileNames(2)) {
    files.Put(name,
              expected::NumberLines(name == "t2.txt" ? std::vector{1} : std::vector{1, 2, 3, 4}));
  }
}

}  // namespace kocka::testing

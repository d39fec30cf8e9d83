#pragma once
// Saves and loads in a test, with what they end with: the status and report
// of a save, the position a load gives or the report it stopped with, and
// the sets the save tests start from.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "cube/cube_state.hpp"
#include "program_exit.hpp"
#include "save/file_system.hpp"
#include "support/memory_file_system.hpp"

namespace kocka::testing {

// The exit a save ended the program with; nothing when it went through.
std::optional<ProgramExit> SaveExit(FileSystem& files, const CubeState& cube);
// The error number a save stopped with, or 0.
int Save(FileSystem& files, const CubeState& cube);
// The report a save stopped with; empty when it went through.
std::string SaveReport(FileSystem& files, const CubeState& cube);

// What a load of one size gives: the position, or the exit it stopped with.
struct Loaded {
  std::optional<CubeState> position;
  std::optional<ProgramExit> exit;
};
Loaded Load(FileSystem& files, int size);
// Loads into the cube, as far as the load goes; the error number it stopped with, or 0.
int LoadInto(FileSystem& files, CubeState& cube);

// The faces and the move count: what a set of position files holds.
bool SamePosition(const CubeState& a, const CubeState& b);

// The set that a load sees is this position, whole.
::testing::AssertionResult LoadsAs(FileSystem& files, const CubeState& cube);

// A whole 2x2 set as a save writes it: each face's cells 1, 2, 3 and 4, the
// move count 1.
void PutTwoByTwoSet(MemoryFileSystem& files);

// The move count of the old set that PutOldSet saves.
inline constexpr std::int16_t kOldSetCount = 40;

// An old set of the size as a save writes it, of HomeCube(size,
// kOldSetCount), whose second file has the permission bits 0600 and whose
// count file 0664: on any file system, through the seam.
void PutOldSet(FileSystem& files, int size);

// The old 3x3 set, and over it a save that stopped after its commit point,
// right before it moved file `moved` (1 to 7) in, or once it had moved them
// all (8): its marker and the new files still under their hidden names wait
// for the next save. Gives the position that save wrote.
CubeState PutSaveCutShortAfterTheCommitPoint(MemoryFileSystem& files, int moved);

// The same as a save of an earlier version left it: its hidden files of the
// earlier form (".ps3.txt.00000009"), and a marker that names them.
CubeState PutEarlierVersionsSaveCutShort(MemoryFileSystem& files, int moved);

}  // namespace kocka::testing

#pragma once
// Every step of a save or a load of the position files that can fail, and the
// location its runtime error report names. The segment names what the step
// is part of and the file (1 to 7 in the order of the set, 8 the directory
// that holds it, 9 the set's marker); the offset names the step and, for a
// value, which one of its file:
//
//   1xxx  a load; no file changes
//   2xxx  a save before its commit point: the old set stands
//   3xxx  a save that rewrites the files in place, which promises nothing
//   4xxx  a save after its commit point: the new set stands

#include <cstddef>
#include <cstdint>
#include <span>

#include "save/file_error.hpp"
#include "save/file_system.hpp"

namespace kocka {

enum class FileStep : std::uint8_t {
  // a load
  Open,             // a file of the set; the marker
  Read,             // + the value's index; the marker
  CloseRead,        // a file of the set; the marker
  LookForMarker,    // the marker
  LockForLoad,      // the directory, locked shared
  LookForSetOwner,  // the first file: whose another user's marker may be
  // a save, before its commit point
  Examine,             // what stands under a name of the set; the marker an earlier save left
  Create,              // a new file under its hidden name; the new marker
  KeepMode,            // a new file takes the permission bits of the old one
  Write,               // + the value's index; the new marker
  Sync,                // a new file; the new marker
  CloseWritten,        // a new file; the new marker
  Commit,              // the new marker renamed into place: the commit point
  OpenEarlierMarker,   // the marker an earlier save left
  ReadEarlierMarker,   //
  CloseEarlierMarker,  //
  FinishMove,          // a new file of an earlier save renamed over its name
  FinishSync,          // the directory, once those renames are done
  RemoveEarlierMarker,
  LockForSave,    // the directory, locked exclusive
  ListLeftovers,  // the directory, for what saves cut short left
  // a save, after its commit point
  SyncCommit,     // the directory, the new marker in place
  MoveIn,         // a new file renamed over its name
  SyncDirectory,  // the directory, once every new file stands at its name
  RemoveMarker,
  // a save into a directory that refuses new files: the files rewritten in place
  RewriteOpen,
  RewriteWrite,  // + the value's index
  RewriteSync,
  RewriteClose,
  Count  // the number of steps: a new one needs its row in kSteps
};

// The place in the segment of the directory and of the marker.
inline constexpr std::size_t kDirectoryPlace = 7;
inline constexpr std::size_t kMarkerPlace = 8;

// Where the step stands for file (0 to 6, or one of the places above) and,
// for a value, its index in the file.
StepLocation Where(FileStep step, std::size_t file, std::size_t value = 0);

// Ends the program with the report of the step that failed with errno error,
// as FileCallFailed does (file_error.hpp).
[[noreturn]] void StepFailed(int error, FileStep step, std::size_t file);

// Writes the bytes, the rest again after a write that the file took part of;
// a failed write, or one that took nothing, ends the program with the report
// at location.
void WriteWhole(FileSystem& files, FileSystem::Handle handle, std::span<const unsigned char> bytes,
                StepLocation location);

}  // namespace kocka

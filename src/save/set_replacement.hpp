#pragma once
// Puts a set of new files in the place of the old ones together. Before the
// commit each new file stands written and closed under a hidden name, and a
// second hidden name is reserved for each old file. The commit moves each old
// file aside and the new one in, in order, syncs the directory and then
// removes the old files. When a step fails before the directory is synced,
// every file is put back where it stood, so the directory holds the old set.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "save/file_system.hpp"

namespace kocka {

// One file of the set on its way in.
struct Replacement {
  enum class Stage : std::uint8_t { Waiting, MovedAside, MovedIn };

  std::string target;
  std::string fresh;  // the new file, until it stands at target
  std::string aside;  // the reserved name for the old file; empty when there is none
  Stage stage = Stage::Waiting;
};

enum class CommitStep : std::uint8_t { MoveAside, MoveIn, SyncDirectory, PutBack, RemoveOld };

struct CommitFailure {
  CommitStep step;
  std::size_t file;  // which replacement; the size of the set for the directory
  int error;
};

// Commits the set and gives nothing, or the step that failed:
// - a move or the directory sync: the old set stands again;
// - putting an old file back (after such a failure): the rest are put back,
//   and an old file that could not be is kept under its hidden name;
// - removing an old file: the new set stands, and that old file stays under
//   its hidden name.
std::optional<CommitFailure> Commit(FileSystem& files, std::span<Replacement> set);

// Removes the new files and the reserved names that a save which does not
// commit leaves; failures here change nothing more.
void Discard(FileSystem& files, std::span<Replacement> set);

}  // namespace kocka

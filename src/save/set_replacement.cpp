#include "save/set_replacement.hpp"

namespace kocka {

namespace {

// Undoes the moves of a failed commit, the last first; gives the first step
// of it that failed.
std::optional<CommitFailure> PutBack(FileSystem& files, std::span<Replacement> set) {
  std::optional<CommitFailure> failed;
  for (std::size_t file = set.size(); file-- > 0;) {
    Replacement& replacement = set[file];
    if (replacement.stage == Replacement::Stage::Waiting) {
      continue;
    }
    // The old file goes back over the new one; with no old file the new one goes.
    const int error = replacement.aside.empty()
                          ? files.Remove(replacement.target)
                          : files.Rename(replacement.aside, replacement.target);
    if (error != 0 && !failed) {
      failed = CommitFailure{CommitStep::PutBack, file, error};
    }
    // Either way the name aside is not removed: it is gone, or it holds the old file.
    replacement.aside.clear();
    replacement.stage = Replacement::Stage::Waiting;
  }
  return failed;
}

std::optional<CommitFailure> MoveAll(FileSystem& files, std::span<Replacement> set) {
  for (std::size_t file = 0; file < set.size(); ++file) {
    Replacement& replacement = set[file];
    if (!replacement.aside.empty()) {
      if (const int error = files.Rename(replacement.target, replacement.aside)) {
        return CommitFailure{CommitStep::MoveAside, file, error};
      }
      replacement.stage = Replacement::Stage::MovedAside;
    }
    if (const int error = files.Rename(replacement.fresh, replacement.target)) {
      return CommitFailure{CommitStep::MoveIn, file, error};
    }
    replacement.fresh.clear();
    replacement.stage = Replacement::Stage::MovedIn;
  }
  if (const int error = files.SyncDirectory()) {
    return CommitFailure{CommitStep::SyncDirectory, set.size(), error};
  }
  return std::nullopt;
}

}  // namespace

std::optional<CommitFailure> Commit(FileSystem& files, std::span<Replacement> set) {
  if (const std::optional<CommitFailure> failed = MoveAll(files, set)) {
    const std::optional<CommitFailure> undo = PutBack(files, set);
    return undo ? undo : failed;
  }
  std::optional<CommitFailure> failed;
  for (std::size_t file = 0; file < set.size(); ++file) {
    Replacement& replacement = set[file];
    if (!replacement.aside.empty()) {
      const int error = files.Remove(replacement.aside);
      if (error != 0 && !failed) {
        failed = CommitFailure{CommitStep::RemoveOld, file, error};
      }
      replacement.aside.clear();
    }
    replacement.stage = Replacement::Stage::Waiting;
  }
  return failed;
}

void Discard(FileSystem& files, std::span<Replacement> set) {
  for (Replacement& replacement : set) {
    for (std::string* name : {&replacement.fresh, &replacement.aside}) {
      if (!name->empty()) {
        files.Remove(*name);
        name->clear();
      }
    }
  }
}

}  // namespace kocka

#include "save/set_replacement.hpp"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "program_exit.hpp"
#include "save/ending_signals_hold.hpp"
#include "save/hidden_names.hpp"

namespace kocka {

namespace {

// The last line of a complete marker.
constexpr std::string_view kMarkerEnd = "end";
// A marker is far shorter; anything longer is none that a save wrote.
constexpr std::size_t kMarkerLimit = 1024;

// What the marker's temporary name is made from; the marker is this behind a dot.
// Built by appending: GCC 12 at -O3 takes "." + a std::string for an
// overlapping copy (a false -Wrestrict).
std::string MarkerStem(int size) {
  std::string stem = "kocka";
  stem += std::to_string(size);
  stem += ".set";
  return stem;
}

std::string MarkerName(int size) {
  std::string name = ".";
  name += MarkerStem(size);
  return name;
}

// A new file or the new marker of a save of this size, left by a save cut
// short: only of the form this version makes, which no person gives a file.
bool IsLeftoverOf(const SetNames& set, std::string_view name) {
  const std::optional<std::string_view> made_for = MadeFor(name);
  return made_for && (*made_for == MarkerStem(set.size) ||
                      std::count(set.files.begin(), set.files.end(), *made_for) > 0);
}

// A hidden name that a marker may name for file: of this version's form or
// of the form earlier versions made.
bool IsMarkedNameOf(std::string_view name, std::string_view file) {
  return MadeFor(name) == file || EarlierMadeFor(name) == file;
}

// Runs the steps on an open file; when one of them fails or is stopped, the
// file is closed before the program ends with that step's report.
template <typename Steps>
void ClosedOnFailure(FileSystem& files, FileSystem::Handle handle, Steps&& steps) {
  try {
    std::forward<Steps>(steps)();
  } catch (...) {
    files.Close(handle);
    throw;
  }
}

// A directory that cannot be locked at all: a save goes on without the lock.
bool CannotBeLocked(int error) {
  // EACCES: a directory this user may write but not read, which a lock needs open.
  return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EACCES;
}

// A lock on the directory for as long as it lives, when one can be had; a
// lock that another process holds too long, or a lock that fails otherwise,
// ends the program with the report of step.
class DirectoryLock {
 public:
  DirectoryLock(FileSystem& files, FileSystem::LockKind kind, FileStep step) : files_(files) {
    const int error = files.LockDirectory(kind, handle_);
    if (error == ECANCELED) {
      stopped_ = true;
    } else if (error != 0 && !CannotBeLocked(error)) {
      StepFailed(error, step, kDirectoryPlace);
    }
    held_ = error == 0;
  }
  ~DirectoryLock() {
    if (held_) {
      files_.Unlock(handle_);
    }
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  DirectoryLock(DirectoryLock&&) = delete;
  DirectoryLock& operator=(DirectoryLock&&) = delete;

  bool held() const { return held_; }
  // Told to stop waiting for it.
  bool stopped() const { return stopped_; }

 private:
  FileSystem& files_;
  FileSystem::Handle handle_ = -1;
  bool held_ = false;
  bool stopped_ = false;
};

// The hidden names of a complete marker, one for each file of the set.
using MarkedNames = std::array<std::string, kSetFileCount>;

// The steps that read a marker, by who reads it.
struct MarkerSteps {
  FileStep lookFor;
  FileStep open;
  FileStep read;
  FileStep close;
};

constexpr MarkerSteps kLoadMarkerSteps{FileStep::LookForMarker, FileStep::Open, FileStep::Read,
                                       FileStep::CloseRead};
constexpr MarkerSteps kSaveMarkerSteps{FileStep::Examine, FileStep::OpenEarlierMarker,
                                       FileStep::ReadEarlierMarker, FileStep::CloseEarlierMarker};

// "<hidden name> <name>" for each file in order, then the end line.
std::string MarkerText(const SetNames& set, const MarkedNames& hidden) {
  std::string text;
  for (std::size_t file = 0; file < kSetFileCount; ++file) {
    text.append(hidden[file]).append(" ").append(set.files[file]).append("\n");
  }
  text.append(kMarkerEnd).append("\n");
  return text;
}

// The hidden names in a marker's text; nothing when it is not complete, or
// names anything but the hidden files of this set.
std::optional<MarkedNames> ParseMarker(const SetNames& set, std::string_view text) {
  MarkedNames hidden;
  for (std::size_t file = 0; file <= kSetFileCount; ++file) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (file == kSetFileCount) {
      return line == kMarkerEnd && text.empty() ? std::optional(hidden) : std::nullopt;
    }
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || line.substr(space + 1) != set.files[file] ||
        !IsMarkedNameOf(line.substr(0, space), set.files[file])) {
      return std::nullopt;
    }
    hidden[file] = line.substr(0, space);
  }
  return std::nullopt;
}

// What stands at the marker's name.
struct FoundMarker {
  bool exists = false;
  // False: another user's, which this user may neither replace nor remove,
  // and not of the user who owns the set; it counts for nothing.
  bool trusted = true;
  std::optional<MarkedNames> hidden;  // nothing: the marker is not complete, or not trusted
};

// The user who owns the set's first file; nothing when there is none.
using SetOwner = std::function<std::optional<unsigned>()>;

FoundMarker ReadMarker(FileSystem& files, const SetNames& set, const MarkerSteps& steps,
                       const SetOwner& set_owner) {
  const std::string name = MarkerName(set.size);
  FileSystem::Target target;
  if (const int error = files.Examine(name, target)) {
    StepFailed(error, steps.lookFor, kMarkerPlace);
  }
  if (!target.exists) {
    return {};
  }
  if (!target.regular) {
    // No marker, and never opened. A save renames its own over it where it
    // may; a directory, or another user's in a directory with the sticky
    // bit, takes the marker's name as an untrusted marker does.
    if (!target.directory && target.replaceable) {
      return {};
    }
    return {true, false, std::nullopt};
  }
  if (!target.mine && !target.replaceable && set_owner() != target.owner) {
    return {true, false, std::nullopt};
  }
  FileSystem::Handle handle = -1;
  if (const int error = files.OpenForReading(name, handle)) {
    if (error == ENOENT) {  // removed by a save that just ended
      return {};
    }
    StepFailed(error, steps.open, kMarkerPlace);
  }
  std::string text;
  ClosedOnFailure(files, handle, [&] {
    std::array<unsigned char, 256> block{};
    std::size_t count = 0;
    do {
      if (const int error = files.Read(handle, block, count)) {
        StepFailed(error, steps.read, kMarkerPlace);
      }
      text.append(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
    } while (count > 0 && text.size() <= kMarkerLimit);
  });
  if (const int error = files.Close(handle)) {
    StepFailed(error, steps.close, kMarkerPlace);
  }
  return {true, true, ParseMarker(set, text)};
}

// Finishes what a save cut short after its commit point left: every rename
// that its marker names, then the marker. A marker that is not complete
// names nothing to finish, and is removed; one not trusted is left alone.
void FinishEarlierSave(FileSystem& files, const SetNames& set, const FoundMarker& marker) {
  if (!marker.exists || !marker.trusted) {
    return;
  }
  if (marker.hidden) {
    for (std::size_t file = 0; file < kSetFileCount; ++file) {
      // A hidden file that is gone stands at its name already.
      const int error = files.Rename((*marker.hidden)[file], set.files[file]);
      if (error != 0 && error != ENOENT) {
        StepFailed(error, FileStep::FinishMove, file);
      }
    }
    if (const int error = files.SyncDirectory()) {
      StepFailed(error, FileStep::FinishSync, kDirectoryPlace);
    }
  }
  const int error = files.Remove(MarkerName(set.size));
  if (error != 0 && error != ENOENT) {
    StepFailed(error, FileStep::RemoveEarlierMarker, kMarkerPlace);
  }
}

// Removes what saves of this size cut short left, where it can; a listing
// of the directory that fails ends the program. Only the names it removes
// are kept, however many files the directory holds.
void RemoveLeftovers(FileSystem& files, const SetNames& set) {
  std::vector<std::string> names;
  if (const int error =
          files.ListNames([&](std::string_view name) { return IsLeftoverOf(set, name); }, names)) {
    StepFailed(error, FileStep::ListLeftovers, kDirectoryPlace);
  }
  for (const std::string& name : names) {
    files.Remove(name);  // another user's, in a directory with the sticky bit, stays
  }
}

// The hidden files of a save on its way.
struct Staging {
  MarkedNames fresh;   // the new files; an empty name for one not made
  std::string marker;  // the new marker until it stands at its name
};

// Removes the hidden files of a save that stops before its commit point;
// failures here change nothing more.
void Discard(FileSystem& files, Staging& staging) {
  for (std::string& name : staging.fresh) {
    if (!name.empty()) {
      files.Remove(name);
      name.clear();
    }
  }
  if (!staging.marker.empty()) {
    files.Remove(staging.marker);
    staging.marker.clear();
  }
}

// An existing file that the save could not open for writing stops it before
// anything is written.
void CheckTarget(FileSystem& files, const SetNames& set, std::size_t file,
                 FileSystem::Target& target) {
  if (const int error = files.Examine(set.files[file], target)) {
    StepFailed(error, FileStep::Examine, file);
  }
  if (!target.exists) {
    return;
  }
  if (target.directory) {
    StepFailed(EISDIR, FileStep::Examine, file);
  }
  if (!target.regular) {
    StepFailed(FileSystem::kNotARegularFile, FileStep::Examine, file);
  }
  if (!target.writable) {
    StepFailed(EACCES, FileStep::Examine, file);
  }
  // What the moves after the commit point could not replace.
  if (!target.replaceable) {
    StepFailed(EPERM, FileStep::Examine, file);
  }
}

using Targets = std::array<FileSystem::Target, kSetFileCount>;

// Puts the values of file on the disk and closes it.
void WriteAndClose(FileSystem& files, FileSystem::Handle handle, std::size_t file,
                   const ValuesWriter& write, FileStep write_step, FileStep sync_step,
                   FileStep close_step) {
  ClosedOnFailure(files, handle, [&] {
    write(handle, file, write_step);
    if (const int error = files.Sync(handle)) {
      StepFailed(error, sync_step, file);
    }
  });
  if (const int error = files.Close(handle)) {
    StepFailed(error, close_step, file);
  }
}

// A create that staging could not make; any other failure ends the program.
struct RefusedCreate {
  std::size_t file;
  int error;
};

// Writes every new file under its hidden name, synced and closed.
std::optional<RefusedCreate> StageNewFiles(FileSystem& files, const SetNames& set,
                                           const Targets& targets, const ValuesWriter& write,
                                           Staging& staging) {
  for (std::size_t file = 0; file < kSetFileCount; ++file) {
    FileSystem::Handle handle = -1;
    if (const int error = files.CreateTemporary(set.files[file], staging.fresh[file], handle)) {
      staging.fresh[file].clear();
      return RefusedCreate{file, error};
    }
    if (targets[file].exists) {
      ClosedOnFailure(files, handle, [&] {
        if (const int error = files.SetMode(handle, targets[file].mode)) {
          StepFailed(error, FileStep::KeepMode, file);
        }
      });
    }
    WriteAndClose(files, handle, file, write, FileStep::Write, FileStep::Sync,
                  FileStep::CloseWritten);
  }
  return std::nullopt;
}

// Writes the marker of the staged files and renames it into place: the
// commit point.
void Commit(FileSystem& files, const SetNames& set, Staging& staging) {
  FileSystem::Handle handle = -1;
  if (const int error = files.CreateTemporary(MarkerStem(set.size), staging.marker, handle)) {
    staging.marker.clear();
    StepFailed(error, FileStep::Create, kMarkerPlace);
  }
  const std::string text = MarkerText(set, staging.fresh);
  const ValuesWriter write_marker = [&](FileSystem::Handle marker, std::size_t place,
                                        FileStep step) {
    WriteWhole(files, marker,
               std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()),
               Where(step, place));
  };
  WriteAndClose(files, handle, kMarkerPlace, write_marker, FileStep::Write, FileStep::Sync,
                FileStep::CloseWritten);
  if (const int error = files.Rename(staging.marker, MarkerName(set.size))) {
    StepFailed(error, FileStep::Commit, kMarkerPlace);
  }
  staging.marker.clear();
}

// After the commit point: every new file over its name, the count file
// last, then the marker goes.
void MoveIn(FileSystem& files, const SetNames& set, const Staging& staging) {
  if (const int error = files.SyncDirectory()) {
    StepFailed(error, FileStep::SyncCommit, kDirectoryPlace);
  }
  for (std::size_t file = 0; file < kSetFileCount; ++file) {
    if (const int error = files.Rename(staging.fresh[file], set.files[file])) {
      StepFailed(error, FileStep::MoveIn, file);
    }
  }
  if (const int error = files.SyncDirectory()) {
    StepFailed(error, FileStep::SyncDirectory, kDirectoryPlace);
  }
  if (const int error = files.Remove(MarkerName(set.size))) {
    StepFailed(error, FileStep::RemoveMarker, kMarkerPlace);
  }
}

// Every file of the set stands, each writable (CheckTarget refused any other).
bool WholeSet(const Targets& targets) {
  return std::all_of(targets.begin(), targets.end(),
                     [](const FileSystem::Target& target) { return target.exists; });
}

// The fallback once staging fails: a directory that refuses this process
// new files, but holds the whole set, has it rewritten in place.
bool RewritesInPlace(const RefusedCreate& refused, const Targets& targets) {
  const bool refuses_new_files = refused.error == EACCES || refused.error == EPERM;
  return refused.file == 0 && refuses_new_files && WholeSet(targets);
}

// Every file of the set is emptied and written again where it stands, in
// order, the count last.
void RewriteInPlace(FileSystem& files, const SetNames& set, const ValuesWriter& write) {
  for (std::size_t file = 0; file < kSetFileCount; ++file) {
    FileSystem::Handle handle = -1;
    if (const int error = files.OpenForRewriting(set.files[file], handle)) {
      StepFailed(error, FileStep::RewriteOpen, file);
    }
    WriteAndClose(files, handle, file, write, FileStep::RewriteWrite, FileStep::RewriteSync,
                  FileStep::RewriteClose);
  }
}

// Puts the new set in the place of the old one.
SetAccess Replace(FileSystem& files, const SetNames& set, const ValuesWriter& write) {
  // Declared before the lock, so that the lock is given back before a
  // signal held meanwhile is acted on.
  std::optional<EndingSignalsHold> hold;
  const DirectoryLock lock(files, FileSystem::LockKind::Exclusive, FileStep::LockForSave);
  if (lock.stopped()) {
    return SetAccess::Stopped;
  }
  // From the check of the names to the last removal no ending signal cuts in.
  hold.emplace();
  Targets targets{};
  for (std::size_t file = 0; file < kSetFileCount; ++file) {
    CheckTarget(files, set, file, targets[file]);
  }
  const FoundMarker marker = ReadMarker(files, set, kSaveMarkerSteps, [&] {
    return targets[0].exists ? std::optional(targets[0].owner) : std::nullopt;
  });
  FinishEarlierSave(files, set, marker);
  if (lock.held()) {
    RemoveLeftovers(files, set);
  }
  if (!marker.trusted) {
    // No marker of this save could take the place of that one.
    if (!WholeSet(targets)) {
      StepFailed(EPERM, FileStep::Examine, kMarkerPlace);
    }
    RewriteInPlace(files, set, write);
    return SetAccess::Done;
  }
  Staging staging;
  try {
    if (const std::optional<RefusedCreate> refused =
            StageNewFiles(files, set, targets, write, staging)) {
      if (RewritesInPlace(*refused, targets)) {
        RewriteInPlace(files, set, write);
        return SetAccess::Done;
      }
      StepFailed(refused->error, FileStep::Create, refused->file);
    }
    Commit(files, set, staging);
  } catch (...) {
    Discard(files, staging);
    throw;
  }
  MoveIn(files, set, staging);
  return SetAccess::Done;
}

// Reads the set that stands, file by file in order.
SetAccess ReadLocked(FileSystem& files, const SetNames& set, const ValuesReader& read) {
  const DirectoryLock lock(files, FileSystem::LockKind::Shared, FileStep::LockForLoad);
  if (lock.stopped()) {
    return SetAccess::Stopped;
  }
  const FoundMarker marker = ReadMarker(files, set, kLoadMarkerSteps, [&] {
    FileSystem::Target first;
    if (const int error = files.Examine(set.files[0], first)) {
      StepFailed(error, FileStep::LookForSetOwner, 0);
    }
    return first.exists ? std::optional(first.owner) : std::nullopt;
  });
  for (std::size_t file = 0; file < kSetFileCount; ++file) {
    FileSystem::Handle handle = -1;
    int error = ENOENT;
    if (marker.hidden) {
      error = files.OpenForReading((*marker.hidden)[file], handle);
    }
    if (error == ENOENT) {
      error = files.OpenForReading(set.files[file], handle);
    }
    if (error != 0) {
      StepFailed(error, FileStep::Open, file);
    }
    ClosedOnFailure(files, handle, [&] { read(handle, file); });
    if (const int closed = files.Close(handle)) {
      StepFailed(closed, FileStep::CloseRead, file);
    }
  }
  return SetAccess::Done;
}

}  // namespace

// A read told to stop (a break pressed) comes before anything is written, a
// save's read of an earlier marker too: the lock and the hold are given back
// on the way out, every file closed.
SetAccess ReplaceSet(FileSystem& files, const SetNames& set, const ValuesWriter& write) {
  try {
    return Replace(files, set, write);
  } catch (const AccessStopped&) {
    return SetAccess::Stopped;
  }
}

SetAccess ReadSet(FileSystem& files, const SetNames& set, const ValuesReader& read) {
  try {
    return ReadLocked(files, set, read);
  } catch (const AccessStopped&) {
    return SetAccess::Stopped;
  }
}

}  // namespace kocka

/*
 * Simulates a directory in memory, keeping what running programs see apart from what the disk
 * would hold after a power cut. Names point to numbered files; a file has a current entry and the
 * one last synced, and name changes queue in order until SyncDirectory makes them durable. A save
 * therefore needs Sync for contents and SyncDirectory for names, and AfterKill and AfterPowerCut
 * build the state that a stop between such calls leaves behind. File handles refer to the file
 * number, not the name, and each file system call is logged before it can fail.
 */
#include "support/memory_file_system.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "save/hidden_names.hpp"

namespace kocka::testing {

namespace {

constexpr unsigned kOwnerWrite = 0200;

}  // namespace

// Both states start out equal. For a temporary file that means the synced one is empty, so without
// a Sync a power cut leaves at most an empty file under its name.
MemoryFileSystem::FileId MemoryFileSystem::NewFile(const Entry& entry) {
  const FileId id = nextFile_++;
  files_[id] = File{entry, entry};
  return id;
}

FileSystem::Handle MemoryFileSystem::NewHandle(OpenFile file) {
  const Handle handle = nextHandle_++;
  open_[handle] = std::move(file);
  return handle;
}

// Sets the name in both maps and queues no change, so the file counts as already on disk, as if it
// had been there before the test began.
void MemoryFileSystem::Put(const std::string& name, std::string bytes, unsigned mode) {
  const FileId id = NewFile(Entry{std::move(bytes), mode, Kind::File, user_});
  names_[name] = id;
  durableNames_[name] = id;
}

void MemoryFileSystem::PutDirectory(const std::string& name) {
  const FileId id = NewFile(Entry{{}, 0755, Kind::Directory, user_});
  names_[name] = id;
  durableNames_[name] = id;
}

void MemoryFileSystem::PutFifo(const std::string& name) {
  const FileId id = NewFile(Entry{{}, 0644, Kind::Fifo, user_});
  names_[name] = id;
  durableNames_[name] = id;
}

// Changes the synced entry too, so the new owner outlasts a power cut. The name must exist, or
// at() throws.
void MemoryFileSystem::GiveTo(const std::string& name, unsigned owner) {
  File& file = files_.at(names_.at(name));
  file.now.owner = owner;
  file.synced.owner = owner;
}

// The rule of a sticky directory: only the file's owner or user 0 may rename, replace or remove
// it. A name that is not there can be taken by anyone.
bool MemoryFileSystem::MayReplace(const std::string& name) const {
  const auto found = names_.find(name);
  return !sticky_ || found == names_.end() || user_ == 0 ||
         files_.at(found->second).now.owner == user_;
}

std::map<std::string, MemoryFileSystem::Entry> MemoryFileSystem::entries() const {
  std::map<std::string, Entry> entries;
  for (const auto& [name, id] : names_) {
    entries.emplace(name, files_.at(id).now);
  }
  return entries;
}

std::optional<std::string> MemoryFileSystem::Bytes(const std::string& name) const {
  const auto found = names_.find(name);
  if (found == names_.end() || files_.at(found->second).now.kind != Kind::File) {
    return std::nullopt;
  }
  return files_.at(found->second).now.bytes;
}

// Shows an entry in test failures on one line, such as mode 0644, "1\r\n", with line ends spelled
// out so that a missing CR is visible. The owner appears only when it is not the usual player.
void PrintTo(const MemoryFileSystem::Entry& entry, std::ostream* out) {
  if (entry.owner != MemoryFileSystem::kPlayer) {
    *out << "user " << entry.owner << "'s ";
  }
  if (entry.kind != MemoryFileSystem::Kind::File) {
    *out << (entry.kind == MemoryFileSystem::Kind::Directory ? "directory" : "FIFO");
    return;
  }
  *out << "mode 0" << std::oct << entry.mode << std::dec << ", \"";
  for (const char ch : entry.bytes) {
    if (ch == '\r') {
      *out << "\\r";
    } else if (ch == '\n') {
      *out << "\\n";
    } else {
      *out << ch;
    }
  }
  *out << '"';
}

// Builds the file system that a new process finds. Open handles and locks are not carried over,
// nor is the log. With synced false, current contents survive but the older disk state comes
// along, so a power cut after a kill can still lose unsynced work.
MemoryFileSystem MemoryFileSystem::Restarted(std::map<std::string, FileId> names,
                                             bool synced) const {
  MemoryFileSystem after;
  for (const auto& [name, id] : names) {
    const File& file = files_.at(id);
    const Entry& kept = synced ? file.synced : file.now;
    after.files_[id] = File{kept, file.synced};
  }
  after.durableNames_ = synced ? names : durableNames_;
  if (!synced) {
    // The disk still holds what the names were, and the files it names.
    after.unsynced_ = unsynced_;
    // After a rename over an old file, no current name reaches that file, but durableNames_ still
    // does. Without it here, a later AfterPowerCut would look up a number that is gone. Files
    // copied above are left as they are.
    for (const auto& [id, file] : files_) {
      after.files_.try_emplace(id, file);
    }
  }
  after.names_ = std::move(names);
  after.readLimit_ = readLimit_;
  // The counters go on from where they were, so new files cannot take the number of a kept one,
  // and a handle from before the restart does not match a new one.
  after.nextHandle_ = nextHandle_;
  after.nextFile_ = nextFile_;
  after.nextTemporary_ = nextTemporary_;
  after.user_ = user_;
  after.sticky_ = sticky_;
  after.lockRefusal_ = lockRefusal_;
  return after;
}

MemoryFileSystem MemoryFileSystem::AfterKill() const {
  return Restarted(names_, false);
}

// Replays the first reached queued name changes over the durable names; 0 gives the directory as
// last synced, and a number past the end replays them all. Contents come from the last Sync
// whatever the names did: a temporary created, written and renamed without Sync shows up with
// reached 1 as an empty temporary, and with reached 2 as an empty file under the final name.
MemoryFileSystem MemoryFileSystem::AfterPowerCut(std::size_t reached) const {
  std::map<std::string, FileId> names = durableNames_;
  for (std::size_t i = 0; i < std::min(reached, unsynced_.size()); ++i) {
    const NameChange& change = unsynced_[i];
    if (!change.from.empty()) {
      names.erase(change.from);
    }
    if (!change.to.empty()) {
      names[change.to] = change.file;
    }
  }
  return Restarted(std::move(names), true);
}

// File number 0 marks a directory lock, so a lock's handle is refused here like an unknown one; it
// has to go through Unlock, not Close.
MemoryFileSystem::OpenFile* MemoryFileSystem::Find(Handle handle) {
  const auto found = open_.find(handle);
  return found == open_.end() || found->second.file == 0 ? nullptr : &found->second;
}

MemoryFileSystem::File* MemoryFileSystem::ExistingFile(const std::string& name, int& error) {
  const auto found = names_.find(name);
  if (found == names_.end()) {
    error = ENOENT;
    return nullptr;
  }
  File& file = files_.at(found->second);
  error = file.now.kind == Kind::Directory ? EISDIR
          : file.now.kind == Kind::Fifo    ? kNotARegularFile
                                           : 0;
  return error == 0 ? &file : nullptr;
}

// A missing name is not an error: the call gives 0 and leaves exists false.
int MemoryFileSystem::Examine(const std::string& name, Target& target) {
  log_.push_back("examine " + name);
  target = Target{};
  const auto found = names_.find(name);
  if (found != names_.end()) {
    const Entry& entry = files_.at(found->second).now;
    target.exists = true;
    target.directory = entry.kind == Kind::Directory;
    target.regular = entry.kind == Kind::File;
    target.writable = entry.kind != Kind::Directory && (entry.mode & kOwnerWrite) != 0;
    target.replaceable = MayReplace(name);
    target.mine = entry.owner == user_;
    target.owner = entry.owner;
    target.mode = entry.mode;
  }
  return 0;
}

int MemoryFileSystem::OpenForReading(const std::string& name, Handle& handle) {
  log_.push_back("open " + name);
  int error = 0;
  if (ExistingFile(name, error) == nullptr) {
    return error;
  }
  handle = NewHandle(OpenFile{names_.at(name), name});
  return 0;
}

int MemoryFileSystem::Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) {
  count = 0;
  OpenFile* file = Find(handle);
  log_.push_back("read " + (file ? file->name : "?"));
  if (file == nullptr || file->writing) {
    return EBADF;
  }
  const std::string& bytes = files_.at(file->file).now.bytes;
  // With 10 bytes, position 8, a read limit of 4 and a buffer of 16, count is 2. At the end of the
  // file count is 0, still without an error.
  count = std::min({buffer.size(), readLimit_, bytes.size() - file->position});
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(file->position), count, buffer.begin());
  file->position += count;
  return 0;
}

int MemoryFileSystem::CreateTemporary(const std::string& like_name, std::string& name,
                                      Handle& handle) {
  log_.push_back("create " + like_name);
  do {
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "%08d", nextTemporary_++);
    name = HiddenName(like_name, number.data());
  } while (names_.contains(name));  // a name taken is passed over
  const FileId id = NewFile(Entry{{}, kCreatedMode, Kind::File, user_});
  names_[name] = id;
  // Until SyncDirectory, a power cut may forget this name even if the contents were synced.
  unsynced_.push_back({{}, name, id});
  handle = NewHandle(OpenFile{id, name, 0, true});
  return 0;
}

int MemoryFileSystem::OpenForRewriting(const std::string& name, Handle& handle) {
  log_.push_back("rewrite " + name);
  int error = 0;
  File* file = ExistingFile(name, error);
  if (file == nullptr) {
    return error;
  }
  if ((file->now.mode & kOwnerWrite) == 0) {
    return EACCES;
  }
  // Only the current bytes go. Before the next Sync, a kill leaves the file cut short, while a
  // power cut brings the old bytes back.
  file->now.bytes.clear();
  handle = NewHandle(OpenFile{names_.at(name), name, 0, true});
  return 0;
}

int MemoryFileSystem::SetMode(Handle handle, unsigned mode) {
  OpenFile* file = Find(handle);
  log_.push_back("mode " + (file ? file->name : "?"));
  if (file == nullptr) {
    return EBADF;
  }
  files_.at(file->file).now.mode = mode;
  return 0;
}

int MemoryFileSystem::Write(Handle handle, std::span<const unsigned char> bytes,
                            std::size_t& count) {
  count = 0;
  OpenFile* file = Find(handle);
  log_.push_back("write " + (file ? file->name : "?"));
  if (file == nullptr || !file->writing) {
    return EBADF;
  }
  count = bytes.size();
  // Appending needs no position, because both ways to get a writing handle start from an empty
  // file.
  files_.at(file->file).now.bytes.append(bytes.begin(), bytes.end());
  return 0;
}

int MemoryFileSystem::Sync(Handle handle) {
  OpenFile* file = Find(handle);
  log_.push_back("sync " + (file ? file->name : "?"));
  if (file == nullptr) {
    return EBADF;
  }
  File& synced = files_.at(file->file);
  // Takes the mode along with the bytes, so a SetMode has to come before Sync to outlast a power
  // cut.
  synced.synced = synced.now;
  return 0;
}

int MemoryFileSystem::Close(Handle handle) {
  const OpenFile* file = Find(handle);
  log_.push_back("close " + (file ? file->name : "?"));
  return file != nullptr && open_.erase(handle) == 1 ? 0 : EBADF;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  log_.push_back("rename " + from + " " + to);
  const auto source = names_.find(from);
  if (source == names_.end()) {
    return ENOENT;
  }
  const auto target = names_.find(to);
  if (target != names_.end() && files_.at(target->second).now.kind == Kind::Directory) {
    return EISDIR;
  }
  if (!MayReplace(from) || !MayReplace(to)) {
    return EPERM;
  }
  // The number is copied before the erase, which invalidates source. Erasing before setting also
  // keeps the name when from and to are the same. A replaced file stays in files_, since the disk
  // may still name it.
  const FileId moved = source->second;
  names_.erase(source);
  names_[to] = moved;
  unsynced_.push_back({from, to, moved});
  return 0;
}

int MemoryFileSystem::Remove(const std::string& name) {
  log_.push_back("remove " + name);
  const auto found = names_.find(name);
  if (found == names_.end()) {
    return ENOENT;
  }
  if (files_.at(found->second).now.kind == Kind::Directory) {
    return EISDIR;
  }
  if (!MayReplace(name)) {
    return EPERM;
  }
  // Queued before the erase, while found still gives the file's number.
  unsynced_.push_back({name, {}, found->second});
  names_.erase(found);
  return 0;
}

int MemoryFileSystem::SyncDirectory() {
  log_.push_back("sync directory");
  // Makes names durable but not contents; those need their own Sync.
  durableNames_ = names_;
  unsynced_.clear();
  // What no name and no handle reaches can never be seen again.
  std::erase_if(files_, [this](const auto& item) {
    // The queue is empty and both name maps agree by now, so checking names_ and open_ is enough.
    // A removed file that is still open is kept for its handle.
    const FileId id = item.first;
    return std::ranges::none_of(names_, [id](const auto& name) { return name.second == id; }) &&
           std::ranges::none_of(open_, [id](const auto& open) { return open.second.file == id; });
  });
  return 0;
}

int MemoryFileSystem::ListNames(const NameFilter& keep, std::vector<std::string>& names) {
  log_.push_back("list");
  names.clear();
  for (const auto& item : names_) {
    if (keep(item.first)) {
      names.push_back(item.first);
    }
  }
  return 0;
}

int MemoryFileSystem::LockDirectory(LockKind kind, Handle& handle) {
  const bool exclusive = kind == LockKind::Exclusive;
  log_.push_back(exclusive ? "lock exclusive" : "lock shared");
  if (lockRefusal_ != 0) {
    return lockRefusal_;
  }
  // Another lock in the way would wait for ever: this process holds it.
  for (const auto& [held, file] : open_) {
    // Shared locks can stand side by side, but an exclusive one tolerates no other: with a shared
    // lock held, a second shared request succeeds and an exclusive one gets EDEADLK.
    if (file.file == 0 && (exclusive || file.lock == LockKind::Exclusive)) {
      return EDEADLK;
    }
  }
  handle = NewHandle(OpenFile{0, ".", 0, false, kind});
  return 0;
}

int MemoryFileSystem::Unlock(Handle handle) {
  log_.push_back("unlock");
  const auto found = open_.find(handle);
  if (found == open_.end() || found->second.file != 0) {
    return EBADF;
  }
  open_.erase(found);
  return 0;
}

}  // namespace kocka::testing

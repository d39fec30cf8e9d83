#pragma once
// A file system in memory for tests: files are strings of bytes, and every
// call is logged. A FailingFileSystem in front of it makes chosen calls fail.
//
// It also knows what the disk holds, as a power cut would find it on a file
// system such as ext4: each file with the bytes and permission bits it had
// when it was last synced, and the names as the last directory sync left
// them, followed by the changes of names made since, in order, of which any
// first few may have reached the disk as well.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "save/file_system.hpp"

namespace kocka::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  // Files are made as by the owner under a umask of 022.
  static constexpr unsigned kCreatedMode = 0644;
  // The user who runs the game, unless a test says otherwise.
  static constexpr unsigned kPlayer = 1000;

  enum class Kind : std::uint8_t { File, Directory, Fifo };

  struct Entry {
    std::string bytes;
    unsigned mode = kCreatedMode;
    Kind kind = Kind::File;
    unsigned owner = kPlayer;
    bool operator==(const Entry&) const = default;
    friend void PrintTo(const Entry& entry, std::ostream* out);
  };

  // A file, a directory or a FIFO that has stood on the disk for long, synced.
  void Put(const std::string& name, std::string bytes, unsigned mode = kCreatedMode);
  void PutDirectory(const std::string& name);
  void PutFifo(const std::string& name);
  // Gives what stands under the name to another user.
  void GiveTo(const std::string& name, unsigned owner);

  // The user who makes the calls from now on, and owns what they create.
  void RunAs(unsigned user) { user_ = user; }
  // The directory gets the sticky bit: only a name's owner (or root, user 0)
  // may rename over it or remove it.
  void MakeSticky() { sticky_ = true; }
  // Every lock from now on fails with error, as in a directory that cannot
  // be locked (ENOLCK) or one whose lock another process holds (EWOULDBLOCK).
  void RefuseLocks(int error) { lockRefusal_ = error; }

  // Every name with what stands under it, as the process sees them now.
  std::map<std::string, Entry> entries() const;
  // The bytes of a file; nothing when there is no such file.
  std::optional<std::string> Bytes(const std::string& name) const;

  // Every read delivers at most this many bytes.
  void ReadAtMost(std::size_t bytes) { readLimit_ = bytes; }

  // One line per call, such as "open ps2.txt", "rename .ps2.txt.00000001
  // ps2.txt", "sync directory" or "lock exclusive".
  const std::vector<std::string>& log() const { return log_; }
  // Files and locks that are open.
  std::size_t openHandles() const { return open_.size(); }

  // What a kill leaves now: every file as it stands, nothing open, no lock held.
  MemoryFileSystem AfterKill() const;
  // How many changes of names (creates, renames, removes) have not been
  // put onto the disk by a directory sync.
  std::size_t unsyncedNameChanges() const { return unsynced_.size(); }
  // What a power cut leaves now: the names as the last directory sync left
  // them, changed by the first `reached` of the changes since, each file
  // with the bytes and bits it was last synced with; nothing open, no lock held.
  MemoryFileSystem AfterPowerCut(std::size_t reached) const;

  int Examine(const std::string& name, Target& target) override;
  int OpenForReading(const std::string& name, Handle& handle) override;
  int Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) override;
  int CreateTemporary(const std::string& like_name, std::string& name, Handle& handle) override;
  int OpenForRewriting(const std::string& name, Handle& handle) override;
  int SetMode(Handle handle, unsigned mode) override;
  int Write(Handle handle, std::span<const unsigned char> bytes, std::size_t& count) override;
  int Sync(Handle handle) override;
  int Close(Handle handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& name) override;
  int SyncDirectory() override;
  int ListNames(const NameFilter& keep, std::vector<std::string>& names) override;
  int LockDirectory(LockKind kind, Handle& handle) override;
  int Unlock(Handle handle) override;

 private:
  using FileId = int;

  struct File {
    Entry now;     // as the process sees it
    Entry synced;  // as the disk holds it
  };

  // A name made (from empty), removed (to empty) or moved.
  struct NameChange {
    std::string from;
    std::string to;
    FileId file;
  };

  struct OpenFile {
    FileId file = 0;  // 0: a lock on the directory
    std::string name;
    std::size_t position = 0;
    bool writing = false;
    LockKind lock = LockKind::Shared;
  };

  OpenFile* Find(Handle handle);
  // The file of that name, or nothing with the errno of opening it: no such
  // file, a directory, or something else that is no regular file.
  File* ExistingFile(const std::string& name, int& error);
  // This user may rename over the name or remove it, as the sticky bit says.
  bool MayReplace(const std::string& name) const;
  FileId NewFile(const Entry& entry);
  Handle NewHandle(OpenFile file);
  // This file system with nothing open, the disk holding the names given
  // and each file as synced, or as it stands.
  MemoryFileSystem Restarted(std::map<std::string, FileId> names, bool synced) const;

  std::map<FileId, File> files_;
  std::map<std::string, FileId> names_;
  std::map<std::string, FileId> durableNames_;
  std::vector<NameChange> unsynced_;
  std::map<Handle, OpenFile> open_;
  std::size_t readLimit_ = static_cast<std::size_t>(-1);
  std::vector<std::string> log_;
  Handle nextHandle_ = 3;
  FileId nextFile_ = 1;
  int nextTemporary_ = 1;
  unsigned user_ = kPlayer;
  bool sticky_ = false;
  int lockRefusal_ = 0;
};

}  // namespace kocka::testing

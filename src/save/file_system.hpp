#pragma once
// Every file access of the position files goes through this seam, so that a
// test can put an in-memory file system in its place or make one chosen step
// fail. Each call gives 0 on success or the errno value of its failure.

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kocka {

class FileSystem {
 public:
  using Handle = int;

  enum class LockKind : std::uint8_t { Shared, Exclusive };

  // What stands under a name that a save is about to replace.
  struct Target {
    bool exists = false;
    bool directory = false;
    bool writable = false;  // this process may open it for writing
    unsigned mode = 0;      // its read, write and execute bits (0777 at most)
  };

  virtual ~FileSystem() = default;

  // A missing name is no failure: it gives a target that does not exist.
  virtual int Examine(const std::string& name, Target& target) = 0;
  virtual int OpenForReading(const std::string& name, Handle& handle) = 0;
  // Reads at most buffer.size() bytes; a count of 0 is the end of the file.
  virtual int Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) = 0;
  // Creates a new, empty file for writing in the current directory under an
  // unused hidden name made for like_name (hidden_names.hpp), such as
  // ".ps2.txt.k2j4m9xa". It has
  // the permission bits that an ordinary create of like_name would give it.
  // A file that already has the name picked is passed over, never opened.
  virtual int CreateTemporary(const std::string& like_name, std::string& name, Handle& handle) = 0;
  // Opens an existing file for writing and empties it; never creates one.
  virtual int OpenForRewriting(const std::string& name, Handle& handle) = 0;
  virtual int SetMode(Handle handle, unsigned mode) = 0;
  // Writes once; count tells how many bytes the file took.
  virtual int Write(Handle handle, std::span<const unsigned char> bytes, std::size_t& count) = 0;
  // Puts what was written to the file onto the disk.
  virtual int Sync(Handle handle) = 0;
  virtual int Close(Handle handle) = 0;
  // Puts from in the place of to, replacing whatever file was there.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& name) = 0;
  // Puts the names of the current directory onto the disk, so that what the
  // renames did survives a power cut.
  virtual int SyncDirectory() = 0;
  // Every name in the current directory, hidden ones too, but not "." and "..".
  virtual int ListNames(std::vector<std::string>& names) = 0;
  // Locks the current directory against the locks of other processes, a
  // shared lock against an exclusive one and an exclusive one against both,
  // waiting for as long as one stands in the way. Unlock gives it back, as
  // the end of the process does.
  virtual int LockDirectory(LockKind kind, Handle& handle) = 0;
  virtual int Unlock(Handle handle) = 0;
};

// The real file system, through plain POSIX calls.
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem() = default;
  // Picks the temporary names from this seed, so that a test knows them.
  explicit PosixFileSystem(unsigned seed) : names_(seed) {}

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
  int ListNames(std::vector<std::string>& names) override;
  int LockDirectory(LockKind kind, Handle& handle) override;
  int Unlock(Handle handle) override;

 private:
  std::minstd_rand names_{std::random_device{}()};  // picks the temporary names
};

}  // namespace kocka

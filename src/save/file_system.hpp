#pragma once
// Every file access of the position files goes through this seam, so that a
// test can put an in-memory file system in its place or make one chosen step
// fail. Each call gives 0 on success or the errno value of its failure, and
// none of them waits for long: the lock is tried for a while and given up,
// and a name that holds no regular file is never opened for its bytes.

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kocka {

class FileSystem {
 public:
  using Handle = int;

  enum class LockKind : std::uint8_t { Shared, Exclusive };

  // What an open gives for a name that holds neither a regular file nor a
  // directory (a FIFO, a device, a socket, a link to one): refused as a
  // directory is (EISDIR), with an errno of the same group of causes.
  static constexpr int kNotARegularFile = EPERM;

  // What stands under a name.
  struct Target {
    bool exists = false;
    bool directory = false;
    bool regular = false;      // a regular file, or a link to one
    bool writable = false;     // this process may open it for writing
    bool replaceable = false;  // this process may rename over it or remove it
    bool mine = false;         // owned by the user this process runs as
    unsigned owner = 0;        // the user who owns the name itself
    unsigned mode = 0;         // its read, write and execute bits (0777 at most)
  };

  // Which names a listing keeps.
  using NameFilter = std::function<bool(std::string_view name)>;

  virtual ~FileSystem() = default;

  // A missing name is no failure: it gives a target that does not exist.
  virtual int Examine(const std::string& name, Target& target) = 0;
  // Opens a regular file for reading; refuses anything else before it reads
  // a byte (EISDIR, kNotARegularFile), without waiting for it.
  virtual int OpenForReading(const std::string& name, Handle& handle) = 0;
  // Reads at most buffer.size() bytes; a count of 0 is the end of the file.
  // ECANCELED, with nothing read, when it was told to stop (a break
  // pressed), so that a load of a long file ends between two reads.
  virtual int Read(Handle handle, std::span<unsigned char> buffer, std::size_t& count) = 0;
  // Creates a new, empty file for writing in the current directory under an
  // unused hidden name made for like_name (hidden_names.hpp), such as
  // ".ps2.txt.kocka-new.k2j4m9xa". It has the permission bits that an
  // ordinary create of like_name would give it. A file that already has the
  // name picked is passed over, never opened.
  virtual int CreateTemporary(const std::string& like_name, std::string& name, Handle& handle) = 0;
  // Opens an existing regular file for writing and empties it; never
  // creates one, and refuses anything else as OpenForReading does.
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
  // The names in the current directory that keep takes, hidden ones too,
  // but not "." and ".."; no other name is kept in memory.
  virtual int ListNames(const NameFilter& keep, std::vector<std::string>& names) = 0;
  // Locks the current directory against the locks of other processes, a
  // shared lock against an exclusive one and an exclusive one against both.
  // While another process holds one in the way, it tries again for a few
  // seconds, then gives EWOULDBLOCK; ECANCELED when it was told to stop
  // waiting. Unlock gives the lock back, as the end of the process does.
  virtual int LockDirectory(LockKind kind, Handle& handle) = 0;
  virtual int Unlock(Handle handle) = 0;
};

// The real file system, through plain POSIX calls.
class PosixFileSystem final : public FileSystem {
 public:
  // How long a lock that another process holds is waited for.
  static constexpr std::chrono::milliseconds kLockPatience{5000};
  // Asked while the lock is waited for and before each read: true ends the
  // wait or the read (a break pressed).
  using StopWaiting = std::function<bool()>;

  PosixFileSystem() = default;
  explicit PosixFileSystem(StopWaiting stop_waiting,
                           std::chrono::milliseconds lock_patience = kLockPatience)
      : stopWaiting_(std::move(stop_waiting)), lockPatience_(lock_patience) {}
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
  int ListNames(const NameFilter& keep, std::vector<std::string>& names) override;
  int LockDirectory(LockKind kind, Handle& handle) override;
  int Unlock(Handle handle) override;

 private:
  std::minstd_rand names_{std::random_device{}()};  // picks the temporary names
  StopWaiting stopWaiting_;
  std::chrono::milliseconds lockPatience_ = kLockPatience;
};

}  // namespace kocka

// The real file system when the C library's calls fail as they do on file
// systems this machine does not have: a call cut short by a signal (EINTR,
// NFS and FUSE), a lock that cannot be had at all (ENOLCK without a lock
// manager, EOPNOTSUPP, EINVAL), a file whose status cannot be read (EIO on a
// failing network or FUSE file system). This executable defines flock,
// fsync, ftruncate and fstat itself, so the game's code calls these and not
// the C library's; each goes to the kernel unless a test has told it to fail
// first. A call that retried for ever would hang, so each test runs in a
// child with a time limit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "save/file_system.hpp"
#include "support/as_bytes.hpp"
#include "support/child_process.hpp"
#include "support/on_disk_fixture.hpp"
#include "support/open_descriptors.hpp"
#include "support/scratch_directory.hpp"

namespace {

// How many of the next calls of one kind fail, and with what. The calls
// defined below can reach nothing but static storage.
struct Refusal {
  int times = 0;
  int error = 0;

  // True, with errno set, when this call is one to fail.
  bool Refuses() {
    if (times == 0) {
      return false;
    }
    --times;
    errno = error;
    return true;
  }
};

struct Refusals {
  Refusal flock;
  Refusal fsync;
  Refusal ftruncate;
  Refusal fstat;
};

Refusals refusals;

}  // namespace

extern "C" int flock(int fd, int operation) {
  if (refusals.flock.Refuses()) {
    return -1;
  }
  return static_cast<int>(syscall(SYS_flock, fd, operation));
}

extern "C" int fsync(int fd) {
  if (refusals.fsync.Refuses()) {
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int ftruncate(int fd, off_t length) {
  if (refusals.ftruncate.Refuses()) {
    return -1;
  }
  return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}

// Whatever name the C library's headers give fstat (fstat64 with 64-bit
// offsets, __fstat64_time64 with 64-bit times too), this defines that one;
// fstatat is renamed alike, and the C library's fstat does not call it.
extern "C" int fstat(int fd, struct stat* buf) {
  if (refusals.fstat.Refuses()) {
    return -1;
  }
  return fstatat(fd, "", buf, AT_EMPTY_PATH);
}

namespace kocka {
namespace {

using testing::AsBytes;
using testing::GivesInTime;
using testing::kChildTimeLimit;
using testing::OpenDescriptors;

class RefusedCalls : public testing::OnDiskTest {
 protected:
};

// Each call that a signal cut short is made again, and then goes through.
TEST_F(RefusedCalls, CallCutShortBySignalsIsMadeAgain) {
  directory_.Put("old", "1\r\n");
  const auto sync = [this] {
    std::string name;
    FileSystem::Handle handle = -1;
    if (files_.CreateTemporary("new", name, handle) != 0) {
      return -1;
    }
    refusals.fsync = {3, EINTR};
    return files_.Sync(handle);
  };
  EXPECT_TRUE(GivesInTime(0, kChildTimeLimit, sync)) << "Sync";
  EXPECT_TRUE(GivesInTime(0, kChildTimeLimit, [this] {
    refusals.fsync = {3, EINTR};
    return files_.SyncDirectory();
  })) << "SyncDirectory";
  EXPECT_TRUE(GivesInTime(0, kChildTimeLimit, [this] {
    FileSystem::Handle handle = -1;
    refusals.ftruncate = {3, EINTR};
    const int error = files_.OpenForRewriting("old", handle);
    return error != 0 ? error : (handle >= 0 && lseek(handle, 0, SEEK_END) == 0 ? 0 : -1);
  })) << "OpenForRewriting";
  EXPECT_TRUE(GivesInTime(0, kChildTimeLimit, [this] {
    FileSystem::Handle handle = -1;
    refusals.flock = {3, EINTR};
    return files_.LockDirectory(FileSystem::LockKind::Exclusive, handle);
  })) << "LockDirectory";
}

// A directory that cannot be locked at all says so at once, with the
// directory closed again, however long the patience.
TEST_F(RefusedCalls, LockThatCannotBeHadAtAllFailsAtOnceWithTheDirectoryClosed) {
  for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL}) {
    EXPECT_TRUE(GivesInTime(error, kChildTimeLimit, [error] {
      PosixFileSystem files({}, std::chrono::seconds(2 * kChildTimeLimit));
      const std::size_t before = OpenDescriptors();
      FileSystem::Handle handle = -1;
      refusals.flock = {1000000, error};
      const int got = files.LockDirectory(FileSystem::LockKind::Shared, handle);
      return OpenDescriptors() == before && handle == -1 ? got : -1;
    })) << strerrorname_np(error);
  }
}

// A directory whose sync fails (EIO from a failing disk) says so, with the
// directory closed again; one on a file system that cannot sync a directory
// at all (EINVAL) has nothing more to do.
TEST_F(RefusedCalls, DirectorySyncThatFailsSaysSoWithTheDirectoryClosed) {
  for (const std::pair<int, int>& refused : {std::pair{EIO, EIO}, std::pair{EINVAL, 0}}) {
    const int error = refused.first;
    EXPECT_TRUE(GivesInTime(refused.second, kChildTimeLimit, [this, error] {
      const std::size_t before = OpenDescriptors();
      refusals.fsync = {1, error};
      const int got = files_.SyncDirectory();
      return OpenDescriptors() == before ? got : -1;
    })) << strerrorname_np(error);
  }
}

// A file whose status cannot be read is refused with the error, for a load
// and for a rewrite alike, and closed again: it is never taken for a
// regular file.
TEST_F(RefusedCalls, FileWhoseStatusCannotBeReadIsRefusedWithItsErrorAndClosed) {
  directory_.Put("old", "1\r\n");
  EXPECT_TRUE(GivesInTime(EIO, kChildTimeLimit, [this] {
    const std::size_t before = OpenDescriptors();
    FileSystem::Handle handle = -1;
    refusals.fstat = {1, EIO};
    const int error = files_.OpenForReading("old", handle);
    return OpenDescriptors() == before ? error : -1;
  })) << "OpenForReading";
  EXPECT_TRUE(GivesInTime(EIO, kChildTimeLimit, [this] {
    const std::size_t before = OpenDescriptors();
    FileSystem::Handle handle = -1;
    refusals.fstat = {1, EIO};
    const int error = files_.OpenForRewriting("old", handle);
    return OpenDescriptors() == before ? error : -1;
  })) << "OpenForRewriting";
}

}  // namespace
}  // namespace kocka

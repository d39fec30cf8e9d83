// The calls of the real file system one by one, each on its way to success
// and to failure, in a fresh directory of their own. A call that retried a
// failure for ever would hang, so those run in a child with a time limit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "save/file_system.hpp"
#include "support/as_bytes.hpp"
#include "support/child_process.hpp"
#include "support/open_descriptors.hpp"
#include "support/scratch_directory.hpp"

namespace kocka {
namespace {

using testing::AsBytes;
using testing::ChildEnd;
using testing::CurrentDirectoryScope;
using testing::OpenDescriptors;
using testing::RefusableUser;
using testing::RunInChild;
using testing::ScratchDirectory;

// Far more than any of these calls takes, however busy the machine.
constexpr unsigned kTimeLimit = 20;

// The errno that a call made in a child within the time limit gives.
::testing::AssertionResult GivesInTime(int expected, const std::function<int()>& call) {
  const ChildEnd end = RunInChild(call, kTimeLimit);
  if (!end.status) {
    return ::testing::AssertionFailure() << end.failure;
  }
  if (*end.status != expected) {
    return ::testing::AssertionFailure() << "gave " << *end.status << ", not " << expected;
  }
  return ::testing::AssertionSuccess();
}

class PosixFileSystemCalls : public ::testing::Test {
 protected:
  ScratchDirectory directory_;
  CurrentDirectoryScope inDirectory_{directory_.path()};
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemCalls, FullDiskFailsTheWriteAtOnce) {
  ASSERT_TRUE(GivesInTime(ENOSPC, [this] {
    FileSystem::Handle handle = open("/dev/full", O_WRONLY | O_CLOEXEC);
    std::size_t count = 1;
    const int error = files_.Write(handle, AsBytes("1\r\n"), count);
    return count == 0 ? error : -1;
  }));
}

TEST_F(PosixFileSystemCalls, WriteTellsHowMuchTheFileTook) {
  FileSystem::Handle handle = -1;
  std::string name;
  ASSERT_EQ(files_.CreateTemporary("w.txt", name, handle), 0);
  std::size_t count = 0;
  EXPECT_EQ(files_.Write(handle, AsBytes("12\r\n"), count), 0);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(files_.Close(handle), 0);
  EXPECT_EQ(directory_.Bytes(name), "12\r\n");
}

TEST_F(PosixFileSystemCalls, ReadOfADirectoryFailsAtOnce) {
  ASSERT_TRUE(GivesInTime(EISDIR, [] {
    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::array<unsigned char, 16> buffer{};
    std::size_t count = 1;
    PosixFileSystem files;
    const int error = files.Read(directory, buffer, count);
    return count == 0 ? error : -1;
  }));
}

TEST_F(PosixFileSystemCalls, SyncOfWhatCannotBeSyncedFailsAtOnce) {
  ASSERT_TRUE(GivesInTime(EINVAL, [this] {
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0) {
      return -1;
    }
    return files_.Sync(ends[1]);
  }));
}

TEST_F(PosixFileSystemCalls, CloseOfAHandleClosedBeforeFails) {
  FileSystem::Handle handle = -1;
  std::string name;
  ASSERT_EQ(files_.CreateTemporary("c.txt", name, handle), 0);
  EXPECT_EQ(files_.Close(handle), 0);
  EXPECT_EQ(files_.Close(handle), EBADF);
}

TEST_F(PosixFileSystemCalls, MissingFileIsNeitherReadNorRewrittenNorMade) {
  FileSystem::Handle handle = -1;
  EXPECT_EQ(files_.OpenForReading("none.txt", handle), ENOENT);
  EXPECT_EQ(files_.OpenForRewriting("none.txt", handle), ENOENT);
  EXPECT_TRUE(directory_.Names().empty());
}

TEST_F(PosixFileSystemCalls, RewritingEmptiesTheFileAndKeepsItsBits) {
  directory_.Put("t2.txt", "1234\r\n");
  ASSERT_EQ(chmod("t2.txt", 0604), 0);
  FileSystem::Handle handle = -1;
  ASSERT_EQ(files_.OpenForRewriting("t2.txt", handle), 0);
  std::size_t count = 0;
  EXPECT_EQ(files_.Write(handle, AsBytes("7\r\n"), count), 0);
  EXPECT_EQ(files_.Close(handle), 0);
  EXPECT_EQ(directory_.Bytes("t2.txt"), "7\r\n");
  EXPECT_EQ(directory_.Mode("t2.txt"), 0604u);
}

TEST_F(PosixFileSystemCalls, TemporaryIsHiddenNamedAfterItsFileAndFollowsTheUmask) {
  const mode_t umaskBefore = umask(027);
  FileSystem::Handle handle = -1;
  std::string name;
  const int created = files_.CreateTemporary("ps2.txt", name, handle);
  umask(umaskBefore);
  ASSERT_EQ(created, 0);
  EXPECT_EQ(files_.Close(handle), 0);
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(\.ps2\.txt\.kocka-new\.[a-z0-9]{8})"))) << name;
  EXPECT_EQ(directory_.Mode(name), 0640u);
  EXPECT_EQ(directory_.Bytes(name), "");
}

TEST_F(PosixFileSystemCalls, TemporaryPassesOverANameThatIsTaken) {
  // Two file systems with the same seed pick the same names.
  PosixFileSystem earlier(7);
  PosixFileSystem later(7);
  FileSystem::Handle handle = -1;
  std::string taken;
  ASSERT_EQ(earlier.CreateTemporary("d2.txt", taken, handle), 0);
  std::size_t count = 0;
  ASSERT_EQ(earlier.Write(handle, AsBytes("old"), count), 0);
  ASSERT_EQ(earlier.Close(handle), 0);

  std::string name;
  ASSERT_EQ(later.CreateTemporary("d2.txt", name, handle), 0);
  EXPECT_EQ(later.Close(handle), 0);
  EXPECT_NE(name, taken);
  EXPECT_EQ(directory_.Bytes(taken), "old");
}

TEST_F(PosixFileSystemCalls, TemporaryOfANameTooLongFails) {
  FileSystem::Handle handle = -1;
  std::string name;
  EXPECT_EQ(files_.CreateTemporary(std::string(300, 'x'), name, handle), ENAMETOOLONG);
}

TEST_F(PosixFileSystemCalls, RenameReplacesAFileButNotADirectory) {
  directory_.Put("a", "new");
  directory_.Put("b", "old");
  ASSERT_EQ(mkdir("d", 0755), 0);
  EXPECT_EQ(files_.Rename("a", "b"), 0);
  EXPECT_EQ(directory_.Bytes("b"), "new");
  EXPECT_EQ(files_.Rename("b", "d"), EISDIR);
  EXPECT_EQ(files_.Rename("none", "b"), ENOENT);
  EXPECT_EQ(directory_.Names(), (std::set<std::string>{"b", "d"}));
}

TEST_F(PosixFileSystemCalls, RemoveOfWhatIsNotAFileFails) {
  ASSERT_EQ(mkdir("d", 0755), 0);
  EXPECT_EQ(files_.Remove("none"), ENOENT);
  EXPECT_EQ(files_.Remove("d"), EISDIR);
}

TEST_F(PosixFileSystemCalls, DirectorySyncLeavesNoHandleOpen) {
  const std::size_t before = OpenDescriptors();
  EXPECT_EQ(files_.SyncDirectory(), 0);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(PosixFileSystemCalls, ListNamesGivesEveryNameHiddenOnesToo) {
  directory_.Put("a", "1");
  directory_.Put(".ps2.txt.k2j4m9xa", "2");
  ASSERT_EQ(mkdir("d", 0755), 0);
  std::vector<std::string> names{"stale"};
  ASSERT_EQ(files_.ListNames([](std::string_view) { return true; }, names), 0);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{".ps2.txt.k2j4m9xa", "a", "d"}));
  EXPECT_EQ(names.size(), 3u);
}

// Whether another process could lock the directory that way at once.
bool OthersMayLock(FileSystem::LockKind kind) {
  const ChildEnd end = RunInChild(
      [kind] {
        const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int operation = kind == FileSystem::LockKind::Exclusive ? LOCK_EX : LOCK_SH;
        return flock(directory, operation | LOCK_NB) == 0 ? 0 : 1;
      },
      kTimeLimit);
  EXPECT_TRUE(end.status) << end.failure;
  return end.status == 0;
}

TEST_F(PosixFileSystemCalls, DirectoryLockKeepsOthersOutUntilItIsGivenBack) {
  using Kind = FileSystem::LockKind;
  const std::size_t before = OpenDescriptors();
  FileSystem::Handle handle = -1;
  ASSERT_EQ(files_.LockDirectory(Kind::Exclusive, handle), 0);
  EXPECT_FALSE(OthersMayLock(Kind::Shared));
  EXPECT_FALSE(OthersMayLock(Kind::Exclusive));
  ASSERT_EQ(files_.Unlock(handle), 0);
  EXPECT_TRUE(OthersMayLock(Kind::Exclusive));

  ASSERT_EQ(files_.LockDirectory(Kind::Shared, handle), 0);
  EXPECT_TRUE(OthersMayLock(Kind::Shared));
  EXPECT_FALSE(OthersMayLock(Kind::Exclusive));
  ASSERT_EQ(files_.Unlock(handle), 0);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_TRUE(directory_.Names().empty());  // the lock leaves no file behind
}

TEST_F(PosixFileSystemCalls, ExamineTellsWhatStandsUnderAName) {
  directory_.Put("f", "1");
  ASSERT_EQ(chmod("f", 0640), 0);
  ASSERT_EQ(mkdir("d", 0755), 0);
  ASSERT_EQ(symlink("loop", "loop"), 0);

  FileSystem::Target target;
  EXPECT_EQ(files_.Examine("none", target), 0);
  EXPECT_FALSE(target.exists);
  EXPECT_EQ(files_.Examine("f", target), 0);
  EXPECT_TRUE(target.exists && !target.directory && target.writable);
  EXPECT_EQ(target.mode, 0640u);
  EXPECT_EQ(files_.Examine("d", target), 0);
  EXPECT_TRUE(target.exists && target.directory);
  EXPECT_EQ(files_.Examine("loop", target), ELOOP);
  EXPECT_EQ(files_.Examine("f/x", target), ENOTDIR);
}

TEST_F(PosixFileSystemCalls, PermissionBitsRefuseAUserWhomTheyDoNotAllow) {
  const RefusableUser user;
  directory_.Put("f", "1");
  ASSERT_EQ(chmod("f", 0444), 0);
  ASSERT_TRUE(user.Own(".") && user.Own("f"));
  ASSERT_EQ(chmod(".", 0555), 0);

  // 1: the read-only file looked writable; 2: a new file was made.
  const ChildEnd end = user.Run(
      [] {
        PosixFileSystem files;
        FileSystem::Target target;
        if (files.Examine("f", target) != 0 || target.writable) {
          return 1;
        }
        FileSystem::Handle handle = -1;
        std::string name;
        const int created = files.CreateTemporary("f", name, handle);
        return created == 0 ? 2 : created;
      },
      kTimeLimit);
  if (!end.status) {
    GTEST_SKIP() << "no user whom permission bits refuse: " << end.failure;
  }
  EXPECT_EQ(*end.status, EACCES);
  EXPECT_EQ(directory_.Names(), std::set<std::string>{"f"});
}

}  // namespace
}  // namespace kocka

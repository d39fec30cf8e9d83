// The calls of the real file system one by one, each on its way to success
// and to failure, in a fresh directory of their own. A call that retried a
// failure for ever, or waited for a FIFO's other end, would hang, so those
// run in a child with a time limit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "save/file_system.hpp"
#include "support/as_bytes.hpp"
#include "support/child_process.hpp"
#include "support/lock_holder.hpp"
#include "support/on_disk_fixture.hpp"
#include "support/open_descriptors.hpp"
#include "support/scratch_directory.hpp"

namespace kocka {
namespace {

using testing::AsBytes;
using testing::ChildEnd;
using testing::GivesInTime;
using testing::kChildTimeLimit;
using testing::LockHolder;
using testing::OpenDescriptors;
using testing::RefusableUser;
using testing::RunInChild;

// Adds nothing to its base but a suite name. The tests mix files_, directory_ and plain system
// calls with relative names, which meet in one place because the process stands in the fresh
// directory. The calls under test return 0 or an errno, and a handle is a plain descriptor, so one
// from open() can be given to Write or Read.
class PosixFileSystemCalls : public testing::OnDiskTest {
 protected:
};

TEST_F(PosixFileSystemCalls, FullDiskFailsTheWriteAtOnce) {
  ASSERT_TRUE(GivesInTime(ENOSPC, kChildTimeLimit, [this] {
    // Linux refuses every write to /dev/full with ENOSPC, so the full disk needs no disk to be
    // filled.
    FileSystem::Handle handle = open("/dev/full", O_WRONLY | O_CLOEXEC);
    // Starts at 1 so that a 0 afterwards can only have been put there by Write. If the count is
    // left alone the child gives -1, which matches no errno.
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
  // The characters 1 and 2, a carriage return and a line feed: four bytes, with no line end
  // translated on the way.
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(files_.Close(handle), 0);
  EXPECT_EQ(directory_.Bytes(name), "12\r\n");
}

TEST_F(PosixFileSystemCalls, ReadOfADirectoryFailsAtOnce) {
  ASSERT_TRUE(GivesInTime(EISDIR, kChildTimeLimit, [] {
    // A directory can be opened for reading; it is the read that fails with EISDIR. So the open
    // must go through for Read to be put to the test.
    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::array<unsigned char, 16> buffer{};
    std::size_t count = 1;
    PosixFileSystem files;
    const int error = files.Read(directory, buffer, count);
    return count == 0 ? error : -1;
  }));
}

TEST_F(PosixFileSystemCalls, SyncOfWhatCannotBeSyncedFailsAtOnce) {
  ASSERT_TRUE(GivesInTime(EINVAL, kChildTimeLimit, [this] {
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0) {
      return -1;
    }
    // A pipe has no storage to sync, so fsync gives EINVAL at once and for good. The -1 above
    // keeps a pipe that could not be made from passing as that answer.
    return files_.Sync(ends[1]);
  }));
}

TEST_F(PosixFileSystemCalls, CloseOfAHandleClosedBeforeFails) {
  FileSystem::Handle handle = -1;
  std::string name;
  ASSERT_EQ(files_.CreateTemporary("c.txt", name, handle), 0);
  EXPECT_EQ(files_.Close(handle), 0);
  // Nothing may open a descriptor between the two closes: the kernel hands out the lowest free
  // number, so a newcomer could get this one and be closed in its place, with 0 for an answer.
  EXPECT_EQ(files_.Close(handle), EBADF);
}

TEST_F(PosixFileSystemCalls, MissingFileIsNeitherReadNorRewrittenNorMade) {
  FileSystem::Handle handle = -1;
  EXPECT_EQ(files_.OpenForReading("none.txt", handle), ENOENT);
  EXPECT_EQ(files_.OpenForRewriting("none.txt", handle), ENOENT);
  // Shows that opening for rewriting does not create: a file made on the way to ENOENT would be
  // listed here.
  EXPECT_TRUE(directory_.Names().empty());
}

TEST_F(PosixFileSystemCalls, RewritingEmptiesTheFileAndKeepsItsBits) {
  directory_.Put("t2.txt", "1234\r\n");
  // 0604 is a mode that a newly made file would hardly get (0666 under a umask of 022 gives 0644),
  // so a file replaced instead of emptied would show in the last check.
  ASSERT_EQ(chmod("t2.txt", 0604), 0);
  FileSystem::Handle handle = -1;
  ASSERT_EQ(files_.OpenForRewriting("t2.txt", handle), 0);
  std::size_t count = 0;
  // Shorter than the old content on purpose. Were the file not emptied first, the three new bytes
  // would cover only the start of the six old ones and leave "7\r\n4\r\n".
  EXPECT_EQ(files_.Write(handle, AsBytes("7\r\n"), count), 0);
  EXPECT_EQ(files_.Close(handle), 0);
  EXPECT_EQ(directory_.Bytes("t2.txt"), "7\r\n");
  EXPECT_EQ(directory_.Mode("t2.txt"), 0604u);
}

TEST_F(PosixFileSystemCalls, TemporaryIsHiddenNamedAfterItsFileAndFollowsTheUmask) {
  // The umask belongs to the whole process. It is put back before the first ASSERT, which leaves
  // the test at once on failure and would otherwise let 027 leak into later tests.
  const mode_t umask_before = umask(027);
  FileSystem::Handle handle = -1;
  std::string name;
  const int created = files_.CreateTemporary("ps2.txt", name, handle);
  umask(umask_before);
  ASSERT_EQ(created, 0);
  EXPECT_EQ(files_.Close(handle), 0);
  // For ps2.txt: a dot, the file's own name, ".kocka-new." and eight small letters or digits. The
  // leading dot is what hides it.
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(\.ps2\.txt\.kocka-new\.[a-z0-9]{8})"))) << name;
  // 0666 without the bits of 027 leaves 0640. A temporary made with a fixed private mode such as
  // 0600 would fail here.
  EXPECT_EQ(directory_.Mode(name), 0640u);
  EXPECT_EQ(directory_.Bytes(name), "");
}

TEST_F(PosixFileSystemCalls, TemporaryPassesOverANameThatIsTaken) {
  // Two file systems with the same seed pick the same names.
  PosixFileSystem earlier(7);
  // With the same seed its first pick is the name that the earlier one has just used, so the clash
  // is certain and not left to chance. It has to find the name taken and go on to another.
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
  // The content, and not just the differing name, is checked: opening the taken file and emptying
  // it before moving on would lose "old".
  EXPECT_EQ(directory_.Bytes(taken), "old");
}

TEST_F(PosixFileSystemCalls, TemporaryOfANameTooLongFails) {
  // 300 characters are past the 255 that a name may have on the usual Linux file systems. Another
  // random ending cannot cure that, so the error must come back instead of a further try.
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
  // By now "a" is gone and "b" holds its content. The two renames that fail must leave "b" where
  // it is, which the list of names at the end confirms.
  EXPECT_EQ(files_.Rename("b", "d"), EISDIR);
  EXPECT_EQ(files_.Rename("none", "b"), ENOENT);
  EXPECT_EQ(directory_.Names(), (std::set<std::string>{"b", "d"}));
}

TEST_F(PosixFileSystemCalls, RemoveOfWhatIsNotAFileFails) {
  ASSERT_EQ(mkdir("d", 0755), 0);
  EXPECT_EQ(files_.Remove("none"), ENOENT);
  // On Linux, unlink answers EISDIR for a directory. Remove must not fall back on removing an
  // empty directory, which "d" is.
  EXPECT_EQ(files_.Remove("d"), EISDIR);
}

TEST_F(PosixFileSystemCalls, DirectorySyncLeavesNoHandleOpen) {
  // Compared with a count taken beforehand and not with a fixed number, since the test process has
  // descriptors of its own. SyncDirectory hands no handle back, so whatever it opens it must close
  // itself.
  const std::size_t before = OpenDescriptors();
  EXPECT_EQ(files_.SyncDirectory(), 0);
  EXPECT_EQ(OpenDescriptors(), before);
}

// With no descriptor left to open, each call that opens one says so: a
// directory that could not be opened was not synced, nor locked.
TEST_F(PosixFileSystemCalls, EveryCallThatNeedsADescriptorFailsWithoutOne) {
  directory_.Put("old", "1\r\n");
  // Each entry wraps one call so that all have the same shape and give their errno. Their handles
  // and names are local, as no call here is meant to get as far as giving one.
  const std::vector<std::pair<const char*, std::function<int()>>> calls{
      {"OpenForReading",
       [&] {
         FileSystem::Handle handle = -1;
         return files_.OpenForReading("old", handle);
       }},
      {"OpenForRewriting",
       [&] {
         FileSystem::Handle handle = -1;
         return files_.OpenForRewriting("old", handle);
       }},
      {"CreateTemporary",
       [&] {
         std::string name;
         FileSystem::Handle handle = -1;
         return files_.CreateTemporary("new", name, handle);
       }},
      {"SyncDirectory", [&] { return files_.SyncDirectory(); }},
      {"ListNames",
       [&] {
         std::vector<std::string> names;
         return files_.ListNames([](std::string_view) { return true; }, names);
       }},
      {"LockDirectory",
       [&] {
         FileSystem::Handle handle = -1;
         return files_.LockDirectory(FileSystem::LockKind::Exclusive, handle);
       }},
  };
  for (const auto& [what, make_call] : calls) {
    const auto& call = make_call;  // clang 14 cannot capture a structured binding
    // The limit is lowered inside the child, so the test process and the calls that follow keep
    // theirs.
    EXPECT_TRUE(GivesInTime(EMFILE, kChildTimeLimit, [&call] {
      rlimit limit{};
      getrlimit(RLIMIT_NOFILE, &limit);
      // Lowering the soft limit does not close what is open already; it makes the next open fail
      // with EMFILE. A limit that could not be set gives -1, so the call does not run under the
      // old one and pass for a failure.
      limit.rlim_cur = 0;
      return setrlimit(RLIMIT_NOFILE, &limit) == 0 ? call() : -1;
    })) << what;
  }
}

TEST_F(PosixFileSystemCalls, ListNamesGivesEveryNameTheFilterTakesHiddenOnesToo) {
  directory_.Put("a", "1");
  directory_.Put(".ps2.txt.k2j4m9xa", "2");
  directory_.Put("b", "3");
  ASSERT_EQ(mkdir("d", 0755), 0);
  // Holds an entry beforehand to show that ListNames replaces the content of the vector and does
  // not add to it.
  std::vector<std::string> names{"stale"};
  ASSERT_EQ(files_.ListNames([](std::string_view) { return true; }, names), 0);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{".ps2.txt.k2j4m9xa", "a", "b", "d"}));
  // The set above would hide a name given twice; the size does not. The entries "." and ".." must
  // be missing as well, or there would be six.
  EXPECT_EQ(names.size(), 4u);
  // Each name is offered to the filter once, and only what it takes is kept.
  std::multiset<std::string> offered;
  // The filter writes down what it is offered before it decides. It takes the hidden name and "b"
  // and refuses "a" and "d". The multiset keeps repeats, so a name offered twice would show, as
  // would "." or "..".
  ASSERT_EQ(files_.ListNames(
                [&](std::string_view name) {
                  offered.emplace(name);
                  return name.starts_with(".") || name == "b";
                },
                names),
            0);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{".ps2.txt.k2j4m9xa", "b"}));
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(offered, (std::multiset<std::string>{".ps2.txt.k2j4m9xa", "a", "b", "d"}));
}

// Whether another process could lock the directory that way at once.
bool OthersMayLock(FileSystem::LockKind kind) {
  // The child opens the directory anew because a flock lock belongs to the open file, not to the
  // process: a descriptor inherited from the test would share its lock and find nothing in the
  // way. LOCK_NB makes it answer instead of wait, and a lock it does get ends with the child.
  const ChildEnd end = RunInChild(
      [kind] {
        const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int operation = kind == FileSystem::LockKind::Exclusive ? LOCK_EX : LOCK_SH;
        return flock(directory, operation | LOCK_NB) == 0 ? 0 : 1;
      },
      kChildTimeLimit);
  EXPECT_TRUE(end.status) << end.failure;
  // An empty status, from a child that did not end properly, is not equal to 0 and so counts as
  // "may not"; the expectation above has then failed the test already.
  return end.status == 0;
}

TEST_F(PosixFileSystemCalls, DirectoryLockKeepsOthersOutUntilItIsGivenBack) {
  using Kind = FileSystem::LockKind;
  const std::size_t before = OpenDescriptors();
  FileSystem::Handle handle = -1;
  ASSERT_EQ(files_.LockDirectory(Kind::Exclusive, handle), 0);
  // An exclusive lock shuts out both kinds, while the shared one below lets in other shared locks
  // and shuts out only exclusive ones. Asking for both kinds each time tells the two apart.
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

// Far less than the time limit, far more than one try of the lock takes.
constexpr std::chrono::milliseconds kShortPatience{300};

TEST_F(PosixFileSystemCalls, LockThatAnotherProcessHoldsIsGivenUpAfterAWhile) {
  using Kind = FileSystem::LockKind;
  PosixFileSystem files({}, kShortPatience);
  // These are the pairs that clash. Shared with shared is the one that does not, and it is tried
  // after the loop with the same short patience.
  for (const auto& [held, wanted] : {std::pair{LockHolder::Kind::Exclusive, Kind::Shared},
                                     std::pair{LockHolder::Kind::Exclusive, Kind::Exclusive},
                                     std::pair{LockHolder::Kind::Shared, Kind::Exclusive}}) {
    SCOPED_TRACE(static_cast<int>(wanted));
    const LockHolder other(".", held);
    // Counted after the holder is set up, so that descriptors it may keep in this process are not
    // taken for a leak by LockDirectory.
    const std::size_t before = OpenDescriptors();
    FileSystem::Handle handle = -1;
    EXPECT_EQ(files.LockDirectory(wanted, handle), EWOULDBLOCK);
    EXPECT_EQ(OpenDescriptors(), before) << "the directory left open";
  }
  // A shared lock goes with another shared one.
  const LockHolder reader(".", LockHolder::Kind::Shared);
  FileSystem::Handle handle = -1;
  ASSERT_EQ(files.LockDirectory(Kind::Shared, handle), 0);
  EXPECT_EQ(files.Unlock(handle), 0);
}

// A lock that another process holds is looked at again every few hundredths
// of a second, so that one given back is had soon and a break pressed
// meanwhile ends the wait soon.
TEST_F(PosixFileSystemCalls, LockHeldElsewhereIsLookedAtOftenThroughThePatience) {
  int looks = 0;
  PosixFileSystem files(
      [&looks] {
        // Counts the looks and says "go on" each time, so the patience alone ends the wait, hence
        // EWOULDBLOCK and not ECANCELED.
        ++looks;
        return false;
      },
      std::chrono::seconds(2));
  const LockHolder other(".", LockHolder::Kind::Exclusive);
  FileSystem::Handle handle = -1;
  EXPECT_EQ(files.LockDirectory(FileSystem::LockKind::Exclusive, handle), EWOULDBLOCK);
  // About a hundred at one look every 20 ms; a machine however busy makes ten.
  EXPECT_GE(looks, 10);
}

TEST_F(PosixFileSystemCalls, LockGivenBackWhileItIsWaitedForIsHad) {
  // The other process gives the lock back long before the patience ends.
  PosixFileSystem files({}, std::chrono::seconds(kChildTimeLimit));
  const LockHolder other(".", LockHolder::Kind::Exclusive, std::chrono::milliseconds(200));
  FileSystem::Handle handle = -1;
  ASSERT_EQ(files.LockDirectory(FileSystem::LockKind::Exclusive, handle), 0);
  // A return of 0 is not enough: another process asks for a shared lock, and its refusal proves
  // that the exclusive one is really held after the wait.
  EXPECT_FALSE(OthersMayLock(FileSystem::LockKind::Shared));
  EXPECT_EQ(files.Unlock(handle), 0);
}

TEST_F(PosixFileSystemCalls, WaitForALockEndsWhenItIsToldToStop) {
  // Told to stop at its third look, long before the patience ends.
  int asked = 0;
  PosixFileSystem files([&asked] { return ++asked == 3; }, std::chrono::seconds(kChildTimeLimit));
  FileSystem::Handle handle = -1;
  // The free lock has to come first. The question is put only while a lock stands in the way, so
  // the counter must still be 0 afterwards; a question asked here would also bring the stop at the
  // third look forward.
  ASSERT_EQ(files.LockDirectory(FileSystem::LockKind::Shared, handle), 0);
  ASSERT_EQ(files.Unlock(handle), 0);
  EXPECT_EQ(asked, 0) << "asked while no lock stood in the way";

  const LockHolder other(".", LockHolder::Kind::Exclusive);
  const std::size_t before = OpenDescriptors();
  // ECANCELED tells a wait that was stopped from one whose patience ran out, which gives
  // EWOULDBLOCK.
  EXPECT_EQ(files.LockDirectory(FileSystem::LockKind::Shared, handle), ECANCELED);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(OpenDescriptors(), before) << "the directory left open";
}

// Asked before every read: told to stop, a read gives ECANCELED and reads
// nothing, so that a load of a file of gigabytes (here 3 GiB of zero bytes,
// sparse) ends between two reads.
TEST_F(PosixFileSystemCalls, ReadEndsWhenItIsToldToStop) {
  // The question before read number 1000 is the one answered with "stop", so 999 reads succeed. At
  // 512 bytes each they cover 511,488 bytes, nowhere near the end of the file.
  constexpr int kStopAt = 1000;
  int asked = 0;
  PosixFileSystem files([&asked] { return ++asked == kStopAt; });
  directory_.Put("long", "");
  // The shift is done in off_t: 3 shifted by 30 is 3,221,225,472, too much for a 32-bit int.
  // Truncating upwards allots no blocks, so the file takes next to no room.
  ASSERT_EQ(truncate(directory_.PathOf("long").c_str(), off_t{3} << 30), 0);
  FileSystem::Handle handle = -1;
  ASSERT_EQ(files.OpenForReading("long", handle), 0);
  std::array<unsigned char, 512> block{};
  std::size_t count = 0;
  int error = 0;
  int reads = 0;
  while ((error = files.Read(handle, block, count)) == 0) {
    // At the end of the file Read would give 0 with a short count, and the loop would never end.
    // This check gets out of it.
    ASSERT_EQ(count, block.size());
    ++reads;
  }
  EXPECT_EQ(error, ECANCELED);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(reads, kStopAt - 1);
  // Exactly as many questions as calls to Read: opening the file asks none, and the read that is
  // stopped asks once.
  EXPECT_EQ(asked, kStopAt);
  EXPECT_EQ(files.Close(handle), 0);
}

// Makes a socket at the name, as a server would.
void PutSocket(const std::string& name) {
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and one byte is held back, so the path stays terminated even if a long
  // name is cut.
  std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // The name made by bind outlives the socket. What is left is a socket in the directory with
  // nobody behind it, which is all the test needs.
  close(server);
}

TEST_F(PosixFileSystemCalls, OnlyARegularFileIsOpenedAndNothingElseIsWaitedFor) {
  directory_.Put("file", "1\r\n");
  ASSERT_EQ(symlink("file", "link"), 0);
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
  ASSERT_EQ(symlink("/dev/null", "null"), 0);
  ASSERT_EQ(mkdir("d", 0755), 0);
  PutSocket("socket");
  // The expected error also tells what Examine should say: 0 means a regular file, EISDIR a
  // directory, and EPERM neither. Links are followed, so "link" counts as the file and "zero" and
  // "null" as the devices they lead to.
  struct Case {
    const char* name;
    int error;
  };
  for (const Case& test :
       {Case{"file", 0}, Case{"link", 0}, Case{"fifo", EPERM}, Case{"zero", EPERM},
        Case{"null", EPERM}, Case{"socket", EPERM}, Case{"d", EISDIR}}) {
    SCOPED_TRACE(test.name);
    FileSystem::Target target;
    ASSERT_EQ(files_.Examine(test.name, target), 0);
    EXPECT_EQ(target.regular, test.error == 0);
    EXPECT_EQ(target.directory, test.error == EISDIR);
    // In a child, so that an open that waits for a FIFO's writer fails the test.
    using Open = int (PosixFileSystem::*)(const std::string&, FileSystem::Handle&);
    for (const Open open : {&PosixFileSystem::OpenForReading, &PosixFileSystem::OpenForRewriting}) {
      EXPECT_TRUE(GivesInTime(test.error, kChildTimeLimit, [&] {
        // Counted in the child, where the opening happens. A refused open must close whatever it
        // opened to find out the type; a descriptor left over turns the answer into -1.
        const std::size_t before = OpenDescriptors();
        FileSystem::Handle handle = -1;
        const int error = (files_.*open)(test.name, handle);
        if (error == 0) {
          files_.Close(handle);
        }
        return OpenDescriptors() == before ? error : -1;
      }));
    }
  }
  EXPECT_EQ(directory_.Bytes("file"), "") << "the rewrite empties a regular file";
  // A FIFO that has a reader is refused all the same before a byte is written.
  const int reader = open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  FileSystem::Handle handle = -1;
  EXPECT_EQ(files_.OpenForRewriting("fifo", handle), FileSystem::kNotARegularFile);
  std::array<char, 4> buffer{};
  // A read of 0 means that no byte is waiting and no writer is left. A byte written would be
  // returned, and a writing end still open would give -1 with EAGAIN.
  EXPECT_EQ(read(reader, buffer.data(), buffer.size()), 0);
  close(reader);
}

TEST_F(PosixFileSystemCalls, EveryCallThatGoesThroughSaysSoWhateverErrnoHeldBefore) {
  directory_.Put("old", "1\r\n");
  // A call that returned errno without first looking whether it had failed would hand back this
  // EIO.
  const auto stale = [] { errno = EIO; };
  std::string name;
  FileSystem::Handle handle = -1;
  FileSystem::Target target;
  std::size_t count = 0;
  std::array<unsigned char, 8> buffer{};
  // The entries are steps of one story and must stay in this order. They share handle and name by
  // reference: CreateTemporary sets both, SetMode, Write and Sync use the handle, and Rename uses
  // the name. "renamed" is then rewritten and removed, so only "old" remains at the end.
  const std::vector<std::pair<const char*, std::function<int()>>> calls{
      {"Examine", [&] { return files_.Examine("old", target); }},
      {"Examine of a missing name", [&] { return files_.Examine("none", target); }},
      {"OpenForReading", [&] { return files_.OpenForReading("old", handle); }},
      {"Read", [&] { return files_.Read(handle, buffer, count); }},
      {"Close", [&] { return files_.Close(handle); }},
      {"CreateTemporary", [&] { return files_.CreateTemporary("new", name, handle); }},
      {"SetMode", [&] { return files_.SetMode(handle, 0600); }},
      {"Write", [&] { return files_.Write(handle, AsBytes("2\r\n"), count); }},
      {"Sync", [&] { return files_.Sync(handle); }},
      {"Close of the new file", [&] { return files_.Close(handle); }},
      {"Rename", [&] { return files_.Rename(name, "renamed"); }},
      {"OpenForRewriting", [&] { return files_.OpenForRewriting("renamed", handle); }},
      {"Close of the rewritten file", [&] { return files_.Close(handle); }},
      {"Remove", [&] { return files_.Remove("renamed"); }},
      {"SyncDirectory", [&] { return files_.SyncDirectory(); }},
      {"ListNames",
       [&] {
         std::vector<std::string> names;
         return files_.ListNames([](std::string_view) { return true; }, names);
       }},
      {"LockDirectory",
       [&] { return files_.LockDirectory(FileSystem::LockKind::Exclusive, handle); }},
      {"Unlock", [&] { return files_.Unlock(handle); }},
  };
  for (const auto& [what, call] : calls) {
    stale();
    EXPECT_EQ(call(), 0) << what;
  }
  EXPECT_EQ(directory_.Names(), std::set<std::string>{"old"});
}

TEST_F(PosixFileSystemCalls, ExamineTellsWhatStandsUnderAName) {
  directory_.Put("f", "1");
  ASSERT_EQ(chmod("f", 0640), 0);
  ASSERT_EQ(mkdir("d", 0755), 0);
  // A link to itself: following it never arrives, and the kernel gives up with ELOOP.
  ASSERT_EQ(symlink("loop", "loop"), 0);

  FileSystem::Target target;
  EXPECT_EQ(files_.Examine("none", target), 0);
  // A missing name is an answer, not an error: Examine gives 0 and exists is false. An error is
  // kept for a name that cannot be looked up, such as the loop, or "f/x" where "f" is no
  // directory.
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
  // The user is made owner of both, so the owner's bits decide: 0444 lets it only read the file,
  // and 0555 lets it make no name in the directory. Root would pass over these bits, hence the
  // other user.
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
        // Making a temporary needs write permission on the directory, not on the file it is named
        // after. EACCES is 13 on Linux, so it cannot be mistaken for the codes 1 and 2.
        const int created = files.CreateTemporary("f", name, handle);
        return created == 0 ? 2 : created;
      },
      kChildTimeLimit);
  if (!end.status) {
    GTEST_SKIP() << "no user whom permission bits refuse: " << end.failure;
  }
  EXPECT_EQ(*end.status, EACCES);
  EXPECT_EQ(directory_.Names(), std::set<std::string>{"f"});
}

TEST_F(PosixFileSystemCalls, ExamineTellsWhetherTheStickyBitKeepsANameFromThisUser) {
  // Another user's file and this user's own, in a directory of a third's.
  const RefusableUser user;
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can give files to two other users";
  }
  directory_.Put("others", "1");
  directory_.Put("own", "2");
  ASSERT_TRUE(user.Own("own"));
  struct Case {
    mode_t directoryMode;
    const char* name;
    bool replaceable;
    bool mine;
  };
  // In a sticky directory a name may be replaced only by the owner of the file or of the
  // directory, or by root. So under 01777 "others" is out of reach and "own" is not, while under
  // 0777 both can be replaced. Ownership does not change with the mode, so mine is the same in
  // both.
  for (const Case& test : {Case{01777, "others", false, false}, Case{01777, "own", true, true},
                           Case{0777, "others", true, false}, Case{0777, "own", true, true}}) {
    SCOPED_TRACE(std::string(test.name) + (test.directoryMode == 01777 ? ", sticky" : ""));
    ASSERT_EQ(chmod(".", test.directoryMode), 0);
    // 1: it could not be examined; 2 and 3: replaceable or mine is wrong.
    const ChildEnd end = user.Run(
        [&] {
          PosixFileSystem files;
          FileSystem::Target target;
          if (files.Examine(test.name, target) != 0 || !target.exists) {
            return 1;
          }
          // Code 2 is looked at first, so a case where both fields are wrong shows only as 2.
          return target.replaceable != test.replaceable ? 2 : target.mine != test.mine ? 3 : 0;
        },
        kChildTimeLimit);
    ASSERT_TRUE(end.status) << end.failure;
    EXPECT_EQ(*end.status, 0);
  }
  // Root may replace anything: the sticky bit does not keep it out.
  FileSystem::Target target;
  ASSERT_EQ(files_.Examine("own", target), 0);
  EXPECT_TRUE(target.replaceable);
  EXPECT_FALSE(target.mine);
  EXPECT_EQ(target.owner, 65534u);
  ASSERT_EQ(chmod(".", 0755), 0);
}

}  // namespace
}  // namespace kocka

// A directory that several users save into, with the sticky bit as /tmp has
// it: a user may not rename over nor remove another user's files there. A
// save never leaves a set it could not finish, and a marker that another
// user left, which the set's owner may not remove, never locks that owner
// out: it counts only when its user owns the set as well.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "save/hidden_names.hpp"
#include "save/position_files.hpp"
#include "support/as_bytes.hpp"
#include "support/child_process.hpp"
#include "support/expected_files.hpp"
#include "support/home_cube.hpp"
#include "support/memory_file_system.hpp"
#include "support/on_disk_fixture.hpp"
#include "support/saved_position.hpp"
#include "support/scratch_directory.hpp"

namespace kocka {
namespace {

using testing::HomeCube;
using testing::kChildTimeLimit;
using testing::kOldSetCount;
using testing::LoadsAs;
using testing::MemoryFileSystem;
using testing::PutOldSet;
using testing::PutSaveCutShortAfterTheCommitPoint;
using testing::Save;
using testing::SaveReport;
using Entries = std::map<std::string, MemoryFileSystem::Entry>;

// The player, who owns the set, and another user of the directory.
constexpr unsigned kOwner = MemoryFileSystem::kPlayer;
constexpr unsigned kOther = 2000;

// The owner's 3x3 set and, over it, a save cut short after its commit point
// before any file moved in, whose marker and new files are the other user's
// (left by an earlier version, or put there on purpose): in a directory with
// the sticky bit, where the owner may remove none of them. Gives the
// position that marker names.
CubeState PutOthersMarkerOverTheSet(MemoryFileSystem& files) {
  const CubeState others = PutSaveCutShortAfterTheCommitPoint(files, 1);
  files.GiveTo(".kocka3.set", kOther);
  for (const auto& item : files.entries()) {
    if (MadeFor(item.first)) {
      files.GiveTo(item.first, kOther);
    }
  }
  files.MakeSticky();
  return others;
}

TEST(SharedDirectory, AnotherUsersMarkerThatTheOwnerMayNotRemoveCountsForNothing) {
  MemoryFileSystem files;
  const CubeState others = PutOthersMarkerOverTheSet(files);
  ASSERT_FALSE(LoadsAs(files, others));                    // not the other user's position...
  EXPECT_TRUE(LoadsAs(files, HomeCube(3, kOldSetCount)));  // ...but the owner's set

  // The owner's saves go through, rewriting the set in place, since no
  // marker of theirs can take the place of that one.
  for (const std::int16_t count : {std::int16_t{7}, std::int16_t{8}}) {
    SCOPED_TRACE(count);
    const std::size_t calls_before = files.log().size();
    ASSERT_EQ(Save(files, HomeCube(3, count)), 0);
    EXPECT_TRUE(LoadsAs(files, HomeCube(3, count)));
    for (std::size_t i = calls_before; i < files.log().size(); ++i) {
      EXPECT_FALSE(files.log()[i].starts_with("create ")) << files.log()[i];
    }
  }
  // What is the other user's stays theirs.
  EXPECT_EQ(files.entries().at(".kocka3.set").owner, kOther);
  EXPECT_EQ(files.openHandles(), 0u);
}

TEST(SharedDirectory, AnotherUsersMarkerOverASetThatIsNotWholeStopsTheSaveBeforeAnything) {
  MemoryFileSystem files;
  PutOthersMarkerOverTheSet(files);
  files.Remove("t3.txt");
  const Entries before = files.entries();
  EXPECT_EQ(SaveReport(files, HomeCube(3, 7)), "Runtime error 005 at 2009:0010!\r\n");
  EXPECT_EQ(files.entries(), before);
  EXPECT_EQ(files.openHandles(), 0u);
}

// Another user's FIFO or directory at the marker's name, which the owner may
// not remove: no marker, never opened. The load reads the set, and the save,
// which can put no marker there, rewrites the set in place; with a set that
// is not whole it stops before it writes anything.
TEST(SharedDirectory, AnotherUsersFifoOrDirectoryAtTheMarkersNameIsNoMarker) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
    MemoryFileSystem files;
    PutOldSet(files, 3);
    if (fifo) {
      files.PutFifo(".kocka3.set");
    } else {
      files.PutDirectory(".kocka3.set");
    }
    files.GiveTo(".kocka3.set", kOther);
    files.MakeSticky();
    MemoryFileSystem not_whole = files;
    const std::size_t calls_before = files.log().size();
    EXPECT_TRUE(LoadsAs(files, HomeCube(3, kOldSetCount)));
    for (const std::int16_t count : {std::int16_t{7}, std::int16_t{8}}) {
      SCOPED_TRACE(count);
      ASSERT_EQ(Save(files, HomeCube(3, count)), 0);
      EXPECT_TRUE(LoadsAs(files, HomeCube(3, count)));
    }
    for (std::size_t i = calls_before; i < files.log().size(); ++i) {
      EXPECT_NE(files.log()[i], "open .kocka3.set");
      EXPECT_FALSE(files.log()[i].starts_with("create ")) << files.log()[i];
    }
    EXPECT_EQ(files.entries().at(".kocka3.set").owner, kOther);
    EXPECT_EQ(files.openHandles(), 0u);

    not_whole.Remove("t3.txt");
    const Entries before = not_whole.entries();
    EXPECT_EQ(SaveReport(not_whole, HomeCube(3, 7)), "Runtime error 005 at 2009:0010!\r\n");
    EXPECT_EQ(not_whole.entries(), before);
  }
}

TEST(SharedDirectory, MarkerOfTheSetsOwnerCountsForAnotherUserToo) {
  MemoryFileSystem files;
  const CubeState cut = PutSaveCutShortAfterTheCommitPoint(files, 4);  // a mix at the names
  files.MakeSticky();
  files.RunAs(kOther);
  EXPECT_TRUE(LoadsAs(files, cut));
  // The other user's save stops before it writes anything: it could not
  // rename over the owner's files.
  const Entries before = files.entries();
  EXPECT_EQ(SaveReport(files, HomeCube(3, 7)), "Runtime error 005 at 2001:0010!\r\n");
  EXPECT_EQ(files.entries(), before);
  // The owner's next save finishes it.
  files.RunAs(kOwner);
  EXPECT_EQ(Save(files, HomeCube(3, 7)), 0);
  EXPECT_EQ(testing::Load(files, 3).position->moveCount, 7);
  EXPECT_FALSE(files.Bytes(".kocka3.set"));
}

TEST(SharedDirectory, AnotherUsersSaveOverTheSetIsRefusedBeforeItWritesAnything) {
  MemoryFileSystem files;
  PutOldSet(files, 3);
  for (const std::string& name : expected::PositionFileNames(3)) {
    files.Put(name, *files.Bytes(name), 0666);  // writable to all
  }
  files.MakeSticky();
  files.RunAs(kOther);
  const Entries before = files.entries();
  EXPECT_EQ(SaveReport(files, HomeCube(3, 7)), "Runtime error 005 at 2001:0010!\r\n");
  EXPECT_EQ(files.entries(), before);  // no marker that the owner could not remove
  files.RunAs(kOwner);
  EXPECT_TRUE(LoadsAs(files, HomeCube(3, kOldSetCount)));
}

TEST(SharedDirectory, WithoutTheStickyBitEveryMarkerCountsAndTheNextSaveFinishesIt) {
  MemoryFileSystem files;
  const CubeState others = PutSaveCutShortAfterTheCommitPoint(files, 4);
  files.GiveTo(".kocka3.set", kOther);
  EXPECT_TRUE(LoadsAs(files, others));
  ASSERT_EQ(Save(files, HomeCube(3, 7)), 0);
  EXPECT_EQ(files.entries().size(), 7u);
  EXPECT_TRUE(LoadsAs(files, HomeCube(3, 7)));
}

TEST(SharedDirectory, RootMayFinishAnyonesMarker) {
  MemoryFileSystem files;
  const CubeState others = PutOthersMarkerOverTheSet(files);
  files.RunAs(0);
  EXPECT_TRUE(LoadsAs(files, others));
  ASSERT_EQ(Save(files, HomeCube(3, 7)), 0);
  EXPECT_EQ(files.entries().size(), 7u);
}

// The same on the real file system, with two real users besides root.
class SharedDirectoryOnDisk : public testing::OnDiskTest {
 protected:
  static constexpr uid_t kFirst = 65534;  // nobody, who owns the set
  static constexpr uid_t kSecond = 65533;

  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "two users besides this one need root to be started";
    }
    ASSERT_EQ(chmod(".", 01777), 0);  // as /tmp is
  }

  // Runs body as the user in a child; its result, or -1.
  static int AsUser(uid_t user, const std::function<int()>& body) {
    const testing::ChildEnd end = testing::RunInChild(
        [&] {
          if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) {
            return -2;
          }
          return body();
        },
        kChildTimeLimit);
    EXPECT_TRUE(end.status) << end.failure;
    return end.status.value_or(-1);
  }

  // The move count a load as the user sees, or minus the error number.
  static int CountLoadedBy(uid_t user) {
    return AsUser(user, [] {
      PosixFileSystem files;
      const testing::Loaded loaded = testing::Load(files, 2);
      return loaded.position ? loaded.position->moveCount : -loaded.exit->status;
    });
  }
};

TEST_F(SharedDirectoryOnDisk, AnotherUsersMarkerLocksTheOwnerOutOfNothing) {
  // The owner's set, writable to all.
  ASSERT_EQ(AsUser(kFirst,
                   [] {
                     PosixFileSystem files;
                     const int status = Save(files, HomeCube(2, 8));
                     for (const std::string& name : expected::PositionFileNames(2)) {
                       chmod(name.c_str(), 0666);
                     }
                     return status;
                   }),
            0);
  const testing::DirectoryContents owners = directory_.Contents();
  // The other user's save is refused before it writes anything: it could
  // not rename over the owner's files.
  EXPECT_EQ(AsUser(kSecond,
                   [] {
                     PosixFileSystem files;
                     return Save(files, HomeCube(2, 9));
                   }),
            5);
  EXPECT_EQ(directory_.Contents(), owners);
  // What the other user's save of an earlier version left after its commit
  // point: its new files and a marker that names them, all the other user's.
  ASSERT_EQ(AsUser(kSecond,
                   [] {
                     PosixFileSystem files;
                     std::string marker;
                     for (const std::string& name : expected::PositionFileNames(2)) {
                       std::string hidden;
                       FileSystem::Handle handle = -1;
                       std::size_t count = 0;
                       if (files.CreateTemporary(name, hidden, handle) != 0 ||
                           files.Write(handle, testing::AsBytes("9\r\n"), count) != 0 ||
                           files.Close(handle) != 0) {
                         return 1;
                       }
                       marker.append(hidden).append(" ").append(name).append("\n");
                     }
                     marker += "end\n";
                     FileSystem::Handle handle = -1;
                     std::string hidden;
                     std::size_t count = 0;
                     return files.CreateTemporary("kocka2.set", hidden, handle) == 0 &&
                                    files.Write(handle, testing::AsBytes(marker), count) == 0 &&
                                    files.Close(handle) == 0 &&
                                    files.Rename(hidden, ".kocka2.set") == 0
                                ? 0
                                : 1;
                   }),
            0);
  // The owner still loads their own set, and saves: in place, as no marker
  // of theirs can take that one's place.
  EXPECT_EQ(CountLoadedBy(kFirst), 8);
  EXPECT_EQ(AsUser(kFirst,
                   [] {
                     PosixFileSystem files;
                     return Save(files, HomeCube(2, 10));
                   }),
            0);
  EXPECT_EQ(CountLoadedBy(kFirst), 10);
  struct stat marker {};
  ASSERT_EQ(lstat(".kocka2.set", &marker), 0);
  EXPECT_EQ(marker.st_uid, kSecond);
}

}  // namespace
}  // namespace kocka

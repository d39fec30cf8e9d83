// Saves and loads on the real file system where something would make them
// wait for ever: a lock that another process holds, a FIFO or a device at a
// name of the set or the marker's, a directory of a great many files. Each
// ends within seconds with a report the manual names and the old set whole;
// those that would hang run in a child with a time limit.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "save/file_system.hpp"
#include "save/position_files.hpp"
#include "support/child_process.hpp"
#include "support/expected_files.hpp"
#include "support/failing_file_system.hpp"
#include "support/home_cube.hpp"
#include "support/lock_holder.hpp"
#include "support/on_disk_fixture.hpp"
#include "support/program_exit_capture.hpp"
#include "support/saved_position.hpp"
#include "support/scratch_directory.hpp"

namespace kocka {
namespace {

using testing::ChildEnd;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::HomeCube;
using testing::kChildTimeLimit;
using testing::kOldSetCount;
using testing::LoadsAs;
using testing::LockHolder;
using testing::RunInChild;
using testing::Save;
using testing::SaveReport;
using Contents = testing::DirectoryContents;

// How long these tests let a lock be waited for: far less than the time
// limit, far more than a try of the lock takes.
constexpr std::chrono::milliseconds kShortPatience{300};

bool Blocked(int signal_number) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal_number) == 1;
}

// The report a load stopped with; empty when it went through.
std::string LoadReport(FileSystem& files, int size) {
  const testing::Loaded loaded = testing::Load(files, size);
  return loaded.exit ? loaded.exit->report : std::string();
}

class WaitsOnDisk : public testing::OnDiskTest {
 protected:
  WaitsOnDisk() : OnDiskTest(kShortPatience) {}

  // The old 2x2 set, and what the directory then holds.
  Contents PutOldSet() {
    testing::PutOldSet(files_, 2);
    return directory_.Contents();
  }
};

TEST_F(WaitsOnDisk, LockThatAnotherProcessHoldsEndsTheSaveAndTheLoadWithTheOldSet) {
  const Contents old = PutOldSet();
  // Asked each time the lock is found in the way.
  int waits = 0;
  bool held_while_waiting = false;
  PosixFileSystem files(
      [&] {
        ++waits;
        held_while_waiting = held_while_waiting || Blocked(SIGTERM) || Blocked(SIGINT);
        return false;
      },
      kShortPatience);
  {
    const LockHolder other(".", LockHolder::Kind::Exclusive);
    EXPECT_EQ(SaveReport(files, HomeCube(2, 9)), "Runtime error 100 at 2008:00E0!\r\n");
    EXPECT_EQ(directory_.Contents(), old);
    EXPECT_EQ(LoadReport(files, 2), "Runtime error 100 at 1008:0050!\r\n");
  }
  EXPECT_GT(waits, 0);
  EXPECT_FALSE(held_while_waiting) << "the ending signals held while the lock was waited for";
  {
    // Another game that loads keeps a save out, but not a load.
    const LockHolder reader(".", LockHolder::Kind::Shared);
    EXPECT_TRUE(LoadsAs(files, HomeCube(2, kOldSetCount)));
    EXPECT_EQ(SaveReport(files, HomeCube(2, 9)), "Runtime error 100 at 2008:00E0!\r\n");
    EXPECT_EQ(directory_.Contents(), old);
  }
  ASSERT_EQ(Save(files, HomeCube(2, 9)), 0);
  EXPECT_TRUE(LoadsAs(files, HomeCube(2, 9)));
}

TEST_F(WaitsOnDisk, BreakWhileTheLockIsWaitedForEndsTheSaveAndTheLoadWithNothingDone) {
  const Contents old = PutOldSet();
  // The break comes while the lock is waited for, long before the patience ends.
  int waits = 0;
  PosixFileSystem files([&] { return ++waits % 2 == 0; }, std::chrono::seconds(kChildTimeLimit));
  const LockHolder other(".", LockHolder::Kind::Exclusive);
  std::optional<SetAccess> saved;
  EXPECT_FALSE(testing::ExitOf([&] { saved = WritePositionFiles(files, HomeCube(2, 9)); }));
  EXPECT_EQ(saved, SetAccess::Stopped);
  EXPECT_EQ(directory_.Contents(), old);
  CubeState cube(2);
  std::optional<SetAccess> loaded;
  EXPECT_FALSE(testing::ExitOf([&] { loaded = ReadPositionFiles(files, cube); }));
  EXPECT_EQ(loaded, SetAccess::Stopped);
  EXPECT_EQ(cube.moveCount, 0);
  EXPECT_EQ(waits, 4);
}

// A save and a load in a child, where a wait for ever fails the test: 0 when
// they stop with these reports, 1 otherwise (standard error says with what).
::testing::AssertionResult ReportsInTime(int size, const std::string& saved,
                                         const std::string& loaded) {
  const ChildEnd end = RunInChild(
      [&] {
        PosixFileSystem files({}, kShortPatience);
        const std::string save = SaveReport(files, HomeCube(size, 9));
        const std::string load = LoadReport(files, size);
        if (save != saved || load != loaded) {
          std::fprintf(stderr, "the save: %s, the load: %s\n", save.c_str(), load.c_str());
          return 1;
        }
        return 0;
      },
      kChildTimeLimit);
  if (!end.status) {
    return ::testing::AssertionFailure() << end.failure;
  }
  if (*end.status != 0) {
    return ::testing::AssertionFailure() << "other reports, or none";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(WaitsOnDisk, FifoOrDeviceAtANameIsRefusedBeforeAByteIsReadOrWritten) {
  const Contents old = PutOldSet();
  struct Case {
    std::string_view what;
    std::string name;
    std::function<int(const char*)> put;
    std::string saved;
    std::string loaded;
  };
  const auto fifo = [](const char* name) { return mkfifo(name, 0644); };
  const auto zero = [](const char* name) { return symlink("/dev/zero", name); };
  const auto tty = [](const char* name) { return symlink("/dev/tty", name); };
  const std::vector<Case> cases{
      {"a FIFO at a face's name", "z2.txt", fifo, "Runtime error 005 at 2003:0010!\r\n",
       "Runtime error 005 at 1003:0010!\r\n"},
      {"a link to /dev/zero at the count's name", "t2.txt", zero,
       "Runtime error 005 at 2007:0010!\r\n", "Runtime error 005 at 1007:0010!\r\n"},
      {"a link to a terminal at the first name", "ps2.txt", tty,
       "Runtime error 005 at 2001:0010!\r\n", "Runtime error 005 at 1001:0010!\r\n"},
      // No marker: passed over by the load, and the save's own marker takes its place.
      {"a FIFO at the marker's name", ".kocka2.set", fifo, "", ""},
      {"a link to /dev/zero at the marker's name", ".kocka2.set", zero, "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    for (const std::string& name : directory_.Names()) {
      directory_.Remove(name);
    }
    directory_.Put(old);
    directory_.Remove(test.name);
    ASSERT_EQ(test.put(test.name.c_str()), 0);
    const Contents before = directory_.Contents();
    EXPECT_TRUE(ReportsInTime(2, test.saved, test.loaded));
    if (test.saved.empty()) {
      EXPECT_FALSE(directory_.Names().contains(test.name)) << "still there after the save";
    } else {
      EXPECT_EQ(directory_.Contents(), before);
    }
  }
}

TEST_F(WaitsOnDisk, FifoThatTakesAFilesPlaceDuringARewriteInPlaceStopsIt) {
  PutOldSet();
  // The directory refuses the first new file, so the set is rewritten in
  // place; right before the third file's turn a FIFO takes its place.
  const auto refuse = [](FailingFileSystem& files) {
    files.Fail(FileCall::CreateTemporary, 1, EACCES);
  };
  const Contents before = directory_.Contents();
  FailingFileSystem recording(files_);
  refuse(recording);
  ASSERT_EQ(Save(recording, HomeCube(2, 9)), 0);
  const auto& calls = recording.sequence();
  int rewrites = 0;
  const auto third = std::ranges::find_if(calls, [&](const FailingFileSystem::Call& call) {
    return call.kind == FileCall::OpenForRewriting && ++rewrites == 3;
  });
  ASSERT_NE(third, calls.end());
  const int nth = static_cast<int>(third - calls.begin()) + 1;
  directory_.Put(before);

  const ChildEnd end = RunInChild(
      [&] {
        PosixFileSystem files;
        FailingFileSystem failing(files);
        refuse(failing);
        failing.Before(nth, [] {
          unlink("z2.txt");
          mkfifo("z2.txt", 0644);
        });
        return SaveReport(failing, HomeCube(2, 9)) == "Runtime error 005 at 3003:0010!\r\n" ? 0 : 1;
      },
      kChildTimeLimit);
  ASSERT_TRUE(end.status) << end.failure;
  EXPECT_EQ(*end.status, 0) << "another report, or none";
  EXPECT_EQ(directory_.Contents().at("z2.txt"), "<not a file>");
}

// A name made by appending: GCC 12 at -O3 takes "f" + a std::string for an
// overlapping copy (a false -Wrestrict).
std::string OtherName(int i) {
  std::string name = "f";
  name += std::to_string(i);
  return name;
}

TEST_F(WaitsOnDisk, SaveInADirectoryOfManyFilesKeepsOnlyTheNamesItRemoves) {
  PutOldSet();
  constexpr int kOthers = 20000;
  for (int i = 0; i < kOthers; ++i) {
    directory_.Put(OtherName(i), "");
  }
  directory_.Put(".ps2.txt.kocka-new.k2j4m9xa", "9\r\n");
  directory_.Put(".kocka2.set.kocka-new.0a1b2c3d", "");
  FailingFileSystem counting(files_);
  ASSERT_EQ(Save(counting, HomeCube(2, 9)), 0);
  EXPECT_EQ(counting.namesListed(), 2u);
  const std::set<std::string> names = directory_.Names();
  EXPECT_EQ(names.size(), kOthers + 7u);
  EXPECT_FALSE(names.contains(".ps2.txt.kocka-new.k2j4m9xa"));
  EXPECT_TRUE(names.contains(OtherName(kOthers - 1)));
  EXPECT_TRUE(LoadsAs(files_, HomeCube(2, 9)));
}

}  // namespace
}  // namespace kocka

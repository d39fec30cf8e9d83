// Saves and loads on the real file system, in a fresh directory of their
// own: a save that fails at a step or is refused by permission bits, hidden
// files left by an earlier save, two games saving into one directory at
// once, and files that a load leaves open.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "program_exit.hpp"
#include "save/file_system.hpp"
#include "save/position_files.hpp"
#include "support/as_bytes.hpp"
#include "support/child_process.hpp"
#include "support/expected_files.hpp"
#include "support/failing_file_system.hpp"
#include "support/home_cube.hpp"
#include "support/memory_file_system.hpp"
#include "support/on_disk_fixture.hpp"
#include "support/open_descriptors.hpp"
#include "support/recorded_calls.hpp"
#include "support/saved_position.hpp"
#include "support/scratch_directory.hpp"

namespace kocka {
namespace {

using testing::AsBytes;
using testing::ChildEnd;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::HomeCube;
using testing::kChildTimeLimit;
using testing::LoadInto;
using testing::LoadsAs;
using testing::OpenDescriptors;
using testing::RecordCallKinds;
using testing::RecordCalls;
using testing::Recording;
using testing::RefusableUser;
using testing::RunInChildrenAtOnce;
using testing::SamePosition;
using testing::Save;
using testing::SaveExit;
using Contents = testing::DirectoryContents;

class PositionFilesOnDisk : public testing::OnDiskTest {
 protected:
  // Saves the old set, with permission bits of its own, and gives what the
  // directory then holds.
  Contents PutOldSet() {
    testing::PutOldSet(files_, 2);
    return directory_.Contents();
  }
};

TEST_F(PositionFilesOnDisk, SavedSetLoadsBackAndLeavesNothingElse) {
  CubeState saved = HomeCube(2, 17);
  saved.face(FaceId::Top).at(2, 1) = -300;
  ASSERT_EQ(Save(files_, saved), 0);
  EXPECT_EQ(directory_.Names(), expected::PositionFileSet(2));
  EXPECT_EQ(directory_.Bytes("h2.txt"), "2\r\n2\r\n-300\r\n2\r\n");
  EXPECT_EQ(directory_.Bytes("t2.txt"), "17\r\n");

  CubeState loaded(2);
  ASSERT_EQ(LoadInto(files_, loaded), 0);
  EXPECT_EQ(loaded.faces, saved.faces);
  EXPECT_EQ(loaded.moveCount, 17);
}

// A file over 2 GiB, its values first and a hole after them, loads as any
// other: a 32-bit build without 64-bit file offsets could not even open it.
TEST_F(PositionFilesOnDisk, FileOverTwoGibibytesLoadsItsValues) {
  CubeState saved = HomeCube(2, 17);
  saved.face(FaceId::Top).at(2, 1) = -300;
  ASSERT_EQ(Save(files_, saved), 0);
  constexpr off_t kThreeGibibytes = off_t{3} * 1024 * 1024 * 1024;
  ASSERT_EQ(truncate("ps2.txt", kThreeGibibytes), 0) << std::strerror(errno);
  CubeState loaded(2);
  ASSERT_EQ(LoadInto(files_, loaded), 0);
  EXPECT_EQ(loaded.faces, saved.faces);
  EXPECT_EQ(loaded.moveCount, 17);
}

TEST_F(PositionFilesOnDisk, NewFilesFollowTheUmaskAndOldFilesKeepTheirBits) {
  const mode_t umask_before = umask(027);
  const int first = Save(files_, HomeCube(2, 1));
  ASSERT_EQ(chmod("p2.txt", 0600), 0);
  ASSERT_EQ(chmod("t2.txt", 0666), 0);
  ASSERT_EQ(unlink("z2.txt"), 0);
  const int second = Save(files_, HomeCube(2, 2));
  umask(umask_before);

  ASSERT_EQ(first, 0);
  ASSERT_EQ(second, 0);
  EXPECT_EQ(directory_.Mode("ps2.txt"), 0640u);
  EXPECT_EQ(directory_.Mode("z2.txt"), 0640u);
  EXPECT_EQ(directory_.Mode("p2.txt"), 0600u);
  EXPECT_EQ(directory_.Mode("t2.txt"), 0666u);
}

TEST_F(PositionFilesOnDisk, FailedStepLeavesTheOldSetByteForByteOrTheNewOne) {
  const Contents old = PutOldSet();
  // Every call of a save that goes through, in turn.
  const Recording calls = RecordCallKinds(files_, testing::SaveOf(HomeCube(2, 9)));
  for (const testing::RecordedCall& call : calls) {
    SCOPED_TRACE("call " + std::to_string(call.nth) + " of kind " +
                 std::to_string(static_cast<int>(call.kind)));
    for (const std::string& name : directory_.Names()) {
      directory_.Remove(name);
    }
    directory_.Put(old);
    ASSERT_EQ(chmod("p2.txt", 0600), 0);
    ASSERT_EQ(chmod("t2.txt", 0664), 0);
    FailingFileSystem failing(files_);
    failing.Fail(call.kind, call.nth, EIO);
    const std::optional<ProgramExit> exit = SaveExit(failing, HomeCube(2, 9));
    if (testing::GoesThrough(call.kind)) {
      EXPECT_FALSE(exit) << exit->report;
    } else {
      ASSERT_TRUE(exit) << "the save went through";
      if (exit->report.at(exit->report.find(" at ") + 4) == '2') {
        EXPECT_EQ(directory_.Contents(), old) << exit->report;
        EXPECT_EQ(directory_.Mode("p2.txt"), 0600u);
        continue;
      }
    }
    EXPECT_TRUE(LoadsAs(files_, HomeCube(2, 9)));
    // The next save finishes what this one left and clears it away.
    ASSERT_EQ(Save(files_, HomeCube(2, 10)), 0);
    EXPECT_EQ(directory_.Names(), expected::PositionFileSet(2));
    EXPECT_EQ(directory_.Mode("p2.txt"), 0600u);
    EXPECT_TRUE(LoadsAs(files_, HomeCube(2, 10)));
  }
}

TEST_F(PositionFilesOnDisk, MarkerThatCannotBeRemovedLeavesTheNewSetForTheNextSave) {
  PutOldSet();
  // The call of a save over the old set on any file system, named by its
  // step in one in memory.
  testing::MemoryFileSystem memory;
  testing::PutOldSet(memory, 2);
  const testing::RecordedCall removal =
      testing::CallOf(RecordCalls(memory, testing::SaveOf(HomeCube(2, 9))), "remove .kocka2.set");
  FailingFileSystem failing(files_);
  testing::FailAt(failing, removal, EIO);
  EXPECT_EQ(SaveExit(failing, HomeCube(2, 9))->report, "Runtime error 101 at 4009:0040!\r\n");
  std::set<std::string> names = expected::PositionFileSet(2);
  names.insert(".kocka2.set");
  EXPECT_EQ(directory_.Names(), names);
  EXPECT_EQ(directory_.Bytes("t2.txt"), "9\r\n");
  EXPECT_TRUE(LoadsAs(files_, HomeCube(2, 9)));
  ASSERT_EQ(Save(files_, HomeCube(2, 10)), 0);
  EXPECT_EQ(directory_.Names(), expected::PositionFileSet(2));
}

TEST_F(PositionFilesOnDisk, HiddenFilesOfAnEarlierSaveAreNeverReadAndGoWithTheNextSave) {
  PutOldSet();
  // An earlier save killed on its way left files under the very names that
  // a file system with the same seed picks next; one of them of the other size.
  PosixFileSystem earlier(11);
  for (const char* name : {"ps2.txt", "ps2.txt", "ps2.txt", "t2.txt", "ps3.txt"}) {
    FileSystem::Handle handle = -1;
    std::string stale;
    ASSERT_EQ(earlier.CreateTemporary(name, stale, handle), 0);
    std::size_t count = 0;
    ASSERT_EQ(earlier.Write(handle, AsBytes("55\r\n"), count), 0);
    ASSERT_EQ(earlier.Close(handle), 0);
  }
  Contents other_size;
  for (const auto& [name, bytes] : directory_.Contents()) {
    if (name.starts_with(".ps3.txt.")) {
      other_size[name] = bytes;
    }
  }
  ASSERT_EQ(directory_.Names().size(), 12u);
  EXPECT_TRUE(LoadsAs(files_, HomeCube(2, testing::kOldSetCount)));

  PosixFileSystem later(11);
  ASSERT_EQ(Save(later, HomeCube(2, 9)), 0);
  EXPECT_TRUE(LoadsAs(later, HomeCube(2, 9)));
  Contents after = directory_.Contents();
  std::erase_if(after, [](const auto& item) { return !item.first.starts_with("."); });
  EXPECT_EQ(after, other_size);
}

// A cube whose every cell and move count is the value: a load that mixes
// the files of two saves shows itself.
CubeState UniformCube(int value) {
  CubeState cube(2);
  for (Face& face : cube.faces) {
    for (int row = 1; row <= 2; ++row) {
      for (int column = 1; column <= 2; ++column) {
        face.at(row, column) = static_cast<ColourCode>(value);
      }
    }
  }
  cube.moveCount = static_cast<std::int16_t>(value);
  return cube;
}

TEST_F(PositionFilesOnDisk, TwoGamesSavingAtOnceEndWithOneWholeSet) {
  constexpr int kSaves = 25;
  constexpr int kLoads = 2000;
  constexpr int kFirstGame = 1000;
  constexpr int kSecondGame = 2000;
  ASSERT_EQ(Save(files_, UniformCube(1)), 0);
  // Each game saves its own positions, one after another; a third one loads
  // meanwhile, and must see one whole set every time.
  const auto saves = [](int first) {
    return [first] {
      PosixFileSystem files;
      for (int save = 0; save < kSaves; ++save) {
        if (const int status = Save(files, UniformCube(first + save))) {
          return status;
        }
      }
      return 0;
    };
  };
  const auto loads = [] {
    PosixFileSystem files;
    for (int load = 0; load < kLoads; ++load) {
      const testing::Loaded loaded = testing::Load(files, 2);
      if (loaded.exit) {
        return loaded.exit->status;
      }
      if (!SamePosition(*loaded.position, UniformCube(loaded.position->moveCount))) {
        return 1;
      }
    }
    return 0;
  };
  const std::vector<ChildEnd> ends =
      RunInChildrenAtOnce({saves(kFirstGame), saves(kSecondGame), loads}, kChildTimeLimit);
  for (const ChildEnd& end : ends) {
    ASSERT_TRUE(end.status) << end.failure;
    EXPECT_EQ(*end.status, 0) << "0: no error; 1: a load of a mixed set; else the error number";
  }
  EXPECT_EQ(directory_.Names(), expected::PositionFileSet(2));
  const testing::Loaded last = testing::Load(files_, 2);
  ASSERT_TRUE(last.position) << last.exit->report;
  EXPECT_TRUE(SamePosition(*last.position, UniformCube(kFirstGame + kSaves - 1)) ||
              SamePosition(*last.position, UniformCube(kSecondGame + kSaves - 1)))
      << "the move count " << last.position->moveCount;
}

TEST_F(PositionFilesOnDisk, DirectoryInTheWayStopsTheSaveAndTheLoad) {
  ASSERT_EQ(Save(files_, HomeCube(2, 3)), 0);
  ASSERT_EQ(unlink("l2.txt"), 0);
  ASSERT_EQ(mkdir("l2.txt", 0755), 0);
  const Contents before = directory_.Contents();

  EXPECT_EQ(Save(files_, HomeCube(2, 4)), 5);
  EXPECT_EQ(directory_.Contents(), before);
  CubeState loaded(2);
  EXPECT_EQ(LoadInto(files_, loaded), 5);
}

TEST_F(PositionFilesOnDisk, FailedLoadClosesEveryFileItOpened) {
  ASSERT_EQ(Save(files_, HomeCube(2, 3)), 0);
  const std::size_t before = OpenDescriptors();
  CubeState loaded(2);
  directory_.Put("z2.txt", "1\r\nabc\r\n");
  EXPECT_EQ(LoadInto(files_, loaded), 106);
  EXPECT_EQ(OpenDescriptors(), before);
  directory_.Put("z2.txt", "1\r\n");
  directory_.Put("t2.txt", "$\r\n");
  EXPECT_EQ(LoadInto(files_, loaded), 106);
  EXPECT_EQ(OpenDescriptors(), before);
  ASSERT_EQ(unlink("t2.txt"), 0);
  ASSERT_EQ(mkdir("t2.txt", 0755), 0);
  EXPECT_EQ(LoadInto(files_, loaded), 5);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(PositionFilesOnDisk, MissingSetStopsTheLoad) {
  CubeState loaded(3);
  EXPECT_EQ(LoadInto(files_, loaded), 2);
}

// Saves as a user whom permission bits refuse, into a directory that is
// theirs, holding a set that is theirs.
class PositionFilesRefused : public PositionFilesOnDisk {
 protected:
  void SetUp() override {
    old_ = PutOldSet();
    ASSERT_TRUE(user_.Own(".")) << "cannot give the directory away";
    for (const std::string& name : expected::PositionFileNames(2)) {
      ASSERT_TRUE(user_.Own(name)) << name;
    }
  }
  // Saves as the user, with the directory in that mode for the while; gives
  // the exit status, or nothing when no such user can run the save.
  std::optional<int> SaveAsTheUser(mode_t directory_mode) {
    EXPECT_EQ(chmod(".", directory_mode), 0);
    const ChildEnd end = user_.Run(
        [] {
          PosixFileSystem files;
          return Save(files, HomeCube(2, 9));
        },
        kChildTimeLimit);
    EXPECT_EQ(chmod(".", 0755), 0);
    skipped_ = end.failure;
    return end.status;
  }

  RefusableUser user_;
  Contents old_;
  std::string skipped_;  // why no user whom permission bits refuse could save
};

TEST_F(PositionFilesRefused, ReadOnlyFileStopsTheSaveBeforeAnythingIsWritten) {
  ASSERT_EQ(chmod("d2.txt", 0444), 0);
  for (const mode_t directory_mode : {0755, 0555}) {
    SCOPED_TRACE(directory_mode);
    const std::optional<int> status = SaveAsTheUser(directory_mode);
    if (!status) {
      GTEST_SKIP() << skipped_;
    }
    EXPECT_EQ(status, 5);
    EXPECT_EQ(directory_.Contents(), old_);
  }
}

TEST_F(PositionFilesRefused, DirectoryThatRefusesNewFilesHasTheSetRewrittenInPlace) {
  const std::optional<int> status = SaveAsTheUser(0555);
  if (!status) {
    GTEST_SKIP() << skipped_;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(directory_.Names(), expected::PositionFileSet(2));
  EXPECT_EQ(directory_.Bytes("t2.txt"), "9\r\n");
  EXPECT_EQ(directory_.Mode("p2.txt"), 0600u);
  CubeState loaded(2);
  ASSERT_EQ(LoadInto(files_, loaded), 0);
  EXPECT_EQ(loaded.faces, HomeCube(2, 9).faces);
}

// Written to but not read, the directory can be neither locked nor synced:
// the save goes through without either, and leaves nothing behind.
TEST_F(PositionFilesRefused, DirectoryThePlayerMayNotReadTakesTheWholeNewSet) {
  const std::optional<int> status = SaveAsTheUser(0333);
  if (!status) {
    GTEST_SKIP() << skipped_;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(directory_.Names(), expected::PositionFileSet(2));
  EXPECT_EQ(directory_.Bytes("t2.txt"), "9\r\n");
}

TEST_F(PositionFilesRefused, DirectoryThatRefusesNewFilesWithoutTheWholeSetStopsTheSave) {
  ASSERT_EQ(unlink("t2.txt"), 0);
  old_.erase("t2.txt");
  const std::optional<int> status = SaveAsTheUser(0555);
  if (!status) {
    GTEST_SKIP() << skipped_;
  }
  EXPECT_EQ(status, 5);
  EXPECT_EQ(directory_.Contents(), old_);
}

}  // namespace
}  // namespace kocka

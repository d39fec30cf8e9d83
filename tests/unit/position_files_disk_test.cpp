// Saves and loads on the real file system, in a fresh directory of their
// own: a save that fails at a step or is refused by permission bits, hidden
// files left by an earlier save, and files that a load leaves open.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "program_exit.hpp"
#include "save/file_system.hpp"
#include "save/position_files.hpp"
#include "support/child_process.hpp"
#include "support/expected_files.hpp"
#include "support/failing_file_system.hpp"
#include "support/home_cube.hpp"
#include "support/open_descriptors.hpp"
#include "support/program_exit_capture.hpp"
#include "support/scratch_directory.hpp"

namespace kocka {
namespace {

using testing::ChildEnd;
using testing::CurrentDirectoryScope;
using testing::ExitStatusOf;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::HomeCube;
using testing::OpenDescriptors;
using testing::RefusableUser;
using testing::ScratchDirectory;
using Contents = testing::DirectoryContents;

// Far more than a save takes, however busy the machine.
constexpr unsigned kTimeLimit = 20;

int Save(FileSystem& files, const CubeState& cube) {
  return ExitStatusOf([&] { WritePositionFiles(files, cube); });
}
int Load(FileSystem& files, CubeState& cube) {
  return ExitStatusOf([&] { ReadPositionFiles(files, cube); });
}

class PositionFilesOnDisk : public ::testing::Test {
 protected:
  // Saves the old set, with permission bits of its own, and gives what the
  // directory then holds.
  Contents PutOldSet() {
    EXPECT_EQ(Save(files_, HomeCube(2, 8)), 0);
    EXPECT_EQ(chmod("p2.txt", 0600), 0);
    return directory_.Contents();
  }

  ScratchDirectory directory_;
  CurrentDirectoryScope inDirectory_{directory_.path()};
  PosixFileSystem files_;
};

TEST_F(PositionFilesOnDisk, SavedSetLoadsBackAndLeavesNothingElse) {
  CubeState saved = HomeCube(2, 17);
  saved.face(FaceId::Top).at(2, 1) = -300;
  ASSERT_EQ(Save(files_, saved), 0);
  EXPECT_EQ(directory_.Names(), expected::PositionFileSet(2));
  EXPECT_EQ(directory_.Bytes("h2.txt"), "2\r\n2\r\n-300\r\n2\r\n");
  EXPECT_EQ(directory_.Bytes("t2.txt"), "17\r\n");

  CubeState loaded(2);
  ASSERT_EQ(Load(files_, loaded), 0);
  EXPECT_EQ(loaded.faces, saved.faces);
  EXPECT_EQ(loaded.moveCount, 17);
}

TEST_F(PositionFilesOnDisk, NewFilesFollowTheUmaskAndOldFilesKeepTheirBits) {
  const mode_t umaskBefore = umask(027);
  const int first = Save(files_, HomeCube(2, 1));
  ASSERT_EQ(chmod("p2.txt", 0600), 0);
  ASSERT_EQ(chmod("t2.txt", 0666), 0);
  ASSERT_EQ(unlink("z2.txt"), 0);
  const int second = Save(files_, HomeCube(2, 2));
  umask(umaskBefore);

  ASSERT_EQ(first, 0);
  ASSERT_EQ(second, 0);
  EXPECT_EQ(directory_.Mode("ps2.txt"), 0640u);
  EXPECT_EQ(directory_.Mode("z2.txt"), 0640u);
  EXPECT_EQ(directory_.Mode("p2.txt"), 0600u);
  EXPECT_EQ(directory_.Mode("t2.txt"), 0666u);
}

TEST_F(PositionFilesOnDisk, FailedStepLeavesTheOldSetByteForByteAndNoOtherFile) {
  const Contents old = PutOldSet();
  struct Case {
    FileCall call;
    int nth;
  };
  // A 2x2 save over an old set: 7 checks, two creates, closes and renames
  // per file (its new file and the name reserved for its old one), 25
  // writes, 7 syncs, then the directory sync.
  std::vector<Case> cases{
      {FileCall::Examine, 7},      {FileCall::CreateTemporary, 1}, {FileCall::CreateTemporary, 14},
      {FileCall::SetMode, 4},      {FileCall::Write, 1},           {FileCall::Write, 25},
      {FileCall::Sync, 7},         {FileCall::Close, 2},           {FileCall::Close, 13},
      {FileCall::SyncDirectory, 1}};
  for (int nth = 1; nth <= 14; ++nth) {
    cases.push_back({FileCall::Rename, nth});  // every step of the moves, part of the way
  }
  for (const Case& test : cases) {
    SCOPED_TRACE("call " + std::to_string(static_cast<int>(test.call)) + " number " +
                 std::to_string(test.nth));
    FailingFileSystem failing(files_);
    failing.Fail(test.call, test.nth, EIO);
    EXPECT_NE(Save(failing, HomeCube(2, 9)), 0);
    EXPECT_EQ(directory_.Contents(), old);
    EXPECT_EQ(directory_.Mode("p2.txt"), 0600u);
  }
}

TEST_F(PositionFilesOnDisk, OldFileThatCannotBeRemovedStaysHiddenBesideTheNewSet) {
  PutOldSet();
  FailingFileSystem failing(files_);
  failing.Fail(FileCall::Remove, 7, EIO);  // the old count
  EXPECT_EQ(Save(failing, HomeCube(2, 9)), 101);
  std::set<std::string> hidden;
  for (const auto& [name, bytes] : directory_.Contents()) {
    if (name.starts_with(".")) {
      hidden.insert(name);
      EXPECT_EQ(bytes, "8\r\n");
    }
  }
  EXPECT_EQ(hidden.size(), 1u);
  EXPECT_EQ(directory_.Bytes("t2.txt"), "9\r\n");
}

TEST_F(PositionFilesOnDisk, HiddenFilesOfAnEarlierSaveAreNeitherInTheWayNorRead) {
  PutOldSet();
  // An earlier save killed on its way left files under the very names that
  // a file system with the same seed picks next.
  PosixFileSystem earlier(11);
  for (const char* name : {"ps2.txt", "ps2.txt", "ps2.txt", "t2.txt"}) {
    FileSystem::Handle handle = -1;
    std::string stale;
    ASSERT_EQ(earlier.CreateTemporary(name, stale, handle), 0);
    std::size_t count = 0;
    ASSERT_EQ(earlier.Write(handle, {reinterpret_cast<const unsigned char*>("55\r\n"), 4}, count),
              0);
    ASSERT_EQ(earlier.Close(handle), 0);
  }
  Contents stale;
  for (const auto& [name, bytes] : directory_.Contents()) {
    if (name.starts_with(".")) {
      stale[name] = bytes;
    }
  }
  ASSERT_EQ(stale.size(), 4u);

  PosixFileSystem later(11);
  ASSERT_EQ(Save(later, HomeCube(2, 9)), 0);
  CubeState loaded(2);
  ASSERT_EQ(Load(later, loaded), 0);
  EXPECT_EQ(loaded.faces, HomeCube(2, 9).faces);
  EXPECT_EQ(loaded.moveCount, 9);
  Contents after = directory_.Contents();
  std::erase_if(after, [](const auto& item) { return !item.first.starts_with("."); });
  EXPECT_EQ(after, stale);
}

TEST_F(PositionFilesOnDisk, DirectoryInTheWayStopsTheSaveAndTheLoad) {
  ASSERT_EQ(Save(files_, HomeCube(2, 3)), 0);
  ASSERT_EQ(unlink("l2.txt"), 0);
  ASSERT_EQ(mkdir("l2.txt", 0755), 0);
  const Contents before = directory_.Contents();

  EXPECT_EQ(Save(files_, HomeCube(2, 4)), 5);
  EXPECT_EQ(directory_.Contents(), before);
  CubeState loaded(2);
  EXPECT_EQ(Load(files_, loaded), 5);
}

TEST_F(PositionFilesOnDisk, FailedLoadClosesEveryFileItOpened) {
  ASSERT_EQ(Save(files_, HomeCube(2, 3)), 0);
  const std::size_t before = OpenDescriptors();
  CubeState loaded(2);
  directory_.Put("z2.txt", "1\r\nabc\r\n");
  EXPECT_EQ(Load(files_, loaded), 106);
  EXPECT_EQ(OpenDescriptors(), before);
  directory_.Put("z2.txt", "1\r\n");
  directory_.Put("t2.txt", "$\r\n");
  EXPECT_EQ(Load(files_, loaded), 106);
  EXPECT_EQ(OpenDescriptors(), before);
  ASSERT_EQ(unlink("t2.txt"), 0);
  ASSERT_EQ(mkdir("t2.txt", 0755), 0);
  EXPECT_EQ(Load(files_, loaded), 5);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(PositionFilesOnDisk, MissingSetStopsTheLoad) {
  CubeState loaded(3);
  EXPECT_EQ(Load(files_, loaded), 2);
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
  std::optional<int> SaveAsTheUser(mode_t directoryMode) {
    EXPECT_EQ(chmod(".", directoryMode), 0);
    const ChildEnd end = user_.Run(
        [] {
          PosixFileSystem files;
          return Save(files, HomeCube(2, 9));
        },
        kTimeLimit);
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
  for (const mode_t directoryMode : {0755, 0555}) {
    SCOPED_TRACE(directoryMode);
    const std::optional<int> status = SaveAsTheUser(directoryMode);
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
  ASSERT_EQ(Load(files_, loaded), 0);
  EXPECT_EQ(loaded.faces, HomeCube(2, 9).faces);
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

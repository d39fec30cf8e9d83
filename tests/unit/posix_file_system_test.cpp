// Saves and loads on the real file system, in a fresh directory of their own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "program_exit.hpp"
#include "save/file_system.hpp"
#include "save/position_files.hpp"
#include "support/failing_file_system.hpp"
#include "support/game_with_files.hpp"
#include "support/program_exit_capture.hpp"

namespace kocka {
namespace {

namespace fs = std::filesystem;
using testing::ExitStatusOf;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::GameWithFiles;

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "kocka-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(directory_);
  }

  static std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static std::string Bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static unsigned Mode(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(stat(name.c_str(), &status), 0) << name;
    return static_cast<unsigned>(status.st_mode & 0777);
  }
  static int Save(Game& game, int size) {
    return ExitStatusOf([&] { WritePositionFiles(game, size); });
  }
  static int Load(Game& game, int size) {
    return ExitStatusOf([&] { ReadPositionFiles(game, size); });
  }

  const std::set<std::string> kSet2{"ps2.txt", "p2.txt", "z2.txt", "l2.txt",
                                    "h2.txt",  "d2.txt", "t2.txt"};
  PosixFileSystem files_;

 private:
  fs::path home_;
  fs::path directory_;
};

TEST_F(PosixFiles, SavedSetLoadsBackAndLeavesNothingElse) {
  GameWithFiles saving(files_);
  FillHomeColours(saving.game.cube2);
  saving.game.cube2.face(FaceId::Top).at(2, 1) = -300;
  saving.game.cube2.moveCount = 17;
  ASSERT_EQ(Save(saving.game, 2), 0);
  EXPECT_EQ(Names(), kSet2);
  EXPECT_EQ(Bytes("h2.txt"), "2\r\n2\r\n-300\r\n2\r\n");
  EXPECT_EQ(Bytes("t2.txt"), "17\r\n");

  GameWithFiles loading(files_);
  ASSERT_EQ(Load(loading.game, 2), 0);
  EXPECT_EQ(loading.game.cube2.faces, saving.game.cube2.faces);
  EXPECT_EQ(loading.game.cube2.moveCount, 17);
}

TEST_F(PosixFiles, NewFilesFollowTheUmaskAndOldFilesKeepTheirBits) {
  GameWithFiles setup(files_);
  const mode_t umaskBefore = umask(027);
  const int first = Save(setup.game, 2);
  ASSERT_EQ(chmod("p2.txt", 0600), 0);
  ASSERT_EQ(chmod("t2.txt", 0666), 0);
  ASSERT_EQ(unlink("z2.txt"), 0);
  const int second = Save(setup.game, 2);
  umask(umaskBefore);

  ASSERT_EQ(first, 0);
  ASSERT_EQ(second, 0);
  EXPECT_EQ(Mode("ps2.txt"), 0640u);
  EXPECT_EQ(Mode("z2.txt"), 0640u);
  EXPECT_EQ(Mode("p2.txt"), 0600u);
  EXPECT_EQ(Mode("t2.txt"), 0666u);
}

TEST_F(PosixFiles, FailedSaveRemovesItsNewFilesAndKeepsTheOldOnes) {
  GameWithFiles setup(files_);
  FillHomeColours(setup.game.cube2);
  setup.game.cube2.moveCount = 8;
  ASSERT_EQ(Save(setup.game, 2), 0);
  struct Case {
    FileCall call;
    int nth;
    int error;
    int number;
  };
  for (const Case& test :
       {Case{FileCall::Write, 10, ENOSPC, 101}, Case{FileCall::Close, 7, EIO, 101},
        Case{FileCall::Rename, 1, EXDEV, 101}}) {
    SCOPED_TRACE(static_cast<int>(test.call));
    FailingFileSystem failing(files_);
    failing.Fail(test.call, test.nth, test.error);
    GameWithFiles other(failing);
    EXPECT_EQ(Save(other.game, 2), test.number);
    EXPECT_EQ(Names(), kSet2);
    EXPECT_EQ(Bytes("ps2.txt"), "1\r\n1\r\n1\r\n1\r\n");
    EXPECT_EQ(Bytes("t2.txt"), "8\r\n");
  }
}

TEST_F(PosixFiles, DirectoryInTheWayStopsTheSaveAndTheLoad) {
  GameWithFiles setup(files_);
  setup.game.cube2.moveCount = 3;
  ASSERT_EQ(Save(setup.game, 2), 0);
  ASSERT_EQ(unlink("l2.txt"), 0);
  ASSERT_EQ(mkdir("l2.txt", 0755), 0);
  setup.game.cube2.moveCount = 4;

  EXPECT_EQ(Save(setup.game, 2), 5);
  EXPECT_EQ(Names(), kSet2);
  EXPECT_EQ(Bytes("t2.txt"), "3\r\n");
  EXPECT_EQ(Load(setup.game, 2), 5);
}

TEST_F(PosixFiles, ReadOnlyFileOrDirectoryStopsTheSave) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permission bits do not stop root";
  }
  GameWithFiles setup(files_);
  ASSERT_EQ(Save(setup.game, 2), 0);
  ASSERT_EQ(chmod("d2.txt", 0444), 0);
  EXPECT_EQ(Save(setup.game, 2), 5);
  ASSERT_EQ(chmod("d2.txt", 0644), 0);
  ASSERT_EQ(chmod(".", 0555), 0);
  EXPECT_EQ(Save(setup.game, 2), 5);
  ASSERT_EQ(chmod(".", 0755), 0);
  EXPECT_EQ(Names(), kSet2);
}

TEST_F(PosixFiles, MissingSetStopsTheLoad) {
  GameWithFiles setup(files_);
  EXPECT_EQ(Load(setup.game, 3), 2);
}

}  // namespace
}  // namespace kocka

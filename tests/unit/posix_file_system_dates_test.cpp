// The real file system's calls on a file dated after January 2038, past what
// a 32-bit time_t holds: a 32-bit build without 64-bit times fails to examine
// it with EOVERFLOW.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/time_types.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "save/file_system.hpp"
#include "support/on_disk_fixture.hpp"
#include "support/scratch_directory.hpp"

namespace kocka {
namespace {

// 1 January 2040, 00:00 UTC.
constexpr std::int64_t kAfter2038 = 2'208'988'800;

// Dates a file through the kernel's 64-bit call, whatever time_t this build
// has; gives 0 or the errno of the failure.
int SetTimes(const std::string& name, std::int64_t seconds) {
  const std::array<__kernel_timespec, 2> times{{{seconds, 0}, {seconds, 0}}};
#ifdef SYS_utimensat_time64
  const long done = syscall(SYS_utimensat_time64, AT_FDCWD, name.c_str(), times.data(), 0);
#else
  static_assert(sizeof(long) == sizeof(std::int64_t), "utimensat takes a 32-bit time here");
  const long done = syscall(SYS_utimensat, AT_FDCWD, name.c_str(), times.data(), 0);
#endif
  return done == 0 ? 0 : errno;
}

class PosixFileSystemAfter2038 : public testing::OnDiskTest {
 protected:
  void SetUp() override {
    directory_.Put("f", "1");
    directory_.MakeDirectory("d");
    for (const char* name : {"f", "d"}) {
      if (const int error = SetTimes(name, kAfter2038); error != 0) {
        GTEST_SKIP() << "this file system cannot date a file after 2038: errno " << error;
      }
    }
  }
};

TEST_F(PosixFileSystemAfter2038, ExamineTellsWhatStandsUnderTheName) {
  FileSystem::Target target;
  EXPECT_EQ(files_.Examine("f", target), 0);
  EXPECT_TRUE(target.exists && !target.directory && target.writable);
  EXPECT_EQ(files_.Examine("d", target), 0);
  EXPECT_TRUE(target.exists && target.directory);
}

}  // namespace
}  // namespace kocka

#pragma once
// A test on the real file system: a fresh directory of its own, the current
// one while the test runs, and the game's file system to call there.

#include <gtest/gtest.h>

#include <chrono>

#include "save/file_system.hpp"
#include "support/scratch_directory.hpp"

namespace kocka::testing {

class OnDiskTest : public ::testing::Test {
 protected:
  // Waits as long for a lock that another process holds as the game, or as
  // long as a test says.
  explicit OnDiskTest(std::chrono::milliseconds lock_patience = PosixFileSystem::kLockPatience)
      : files_({}, lock_patience) {}

  ScratchDirectory directory_;
  CurrentDirectoryScope inDirectory_{directory_.path()};
  PosixFileSystem files_;
};

}  // namespace kocka::testing

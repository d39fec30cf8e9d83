// The page's file system: a directory in memory kept whole in a store. Its
// block of bytes reads back as it was written and a damaged one is no
// directory; a save through it keeps its promise when the program is cut
// off after any number of the store's writes; every lock reads the store
// anew, and only a save writes to it.

#include "save/stored_file_system.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "support/home_cube.hpp"
#include "support/saved_position.hpp"

namespace kocka {
namespace {

using testing::HomeCube;
using testing::LoadsAs;
using testing::Save;
using Files = StoredFileSystem::Files;

// The store as the page keeps it: one block of bytes. A program cut off
// after a number of writes never gets to write more (its later writes are
// lost, though it goes on as if they were kept).
struct MemoryStore {
  std::string bytes;
  int writes = 0;
  std::optional<int> cutAfterWrites;
  int lockError = 0;
  int locks = 0;
  int unlocks = 0;

  StoredFileSystem::Store Store() {
    return {
        .lock =
            [this](FileSystem::LockKind) {
              locks += lockError == 0 ? 1 : 0;
              return lockError;
            },
        .unlock = [this] { ++unlocks; },
        .read =
            [this](std::string& read) {
              read = bytes;
              return 0;
            },
        .write =
            [this](std::string_view written) {
              if (!cutAfterWrites || writes < *cutAfterWrites) {
                bytes = written;
              }
              ++writes;
              return 0;
            },
    };
  }
};

// The parts, each but the last ended by a zero byte.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (const std::string_view part : parts) {
    joined.append(part).push_back('\0');
  }
  joined.pop_back();
  return joined;
}

TEST(StoredDirectory, ReadsBackAsItWasWritten) {
  const Files directories[] = {
      {},
      {{"t3.txt", ""}},
      {{"ps2.txt", "1\r\n2\r\n"}, {".kocka2.set", "a b\nend\n"}, {"x y", Joined({"", "", "12"})}},
  };
  for (const Files& directory : directories) {
    EXPECT_EQ(StoredFileSystem::Parsed(StoredFileSystem::Serialised(directory)), directory);
  }
  EXPECT_EQ(StoredFileSystem::Serialised({{"a", "xy"}, {"b", ""}}),
            Joined({"a", "2", "xyb", "0", ""}));
}

TEST(StoredDirectory, DamagedBlockIsNoDirectory) {
  const std::string damaged_blocks[] = {
      "a",                        // a name without its end
      Joined({"a", ""}),          // no size
      Joined({"a", "2"}),         // a size without its end
      Joined({"a", "x", ""}),     // a size that is no number
      Joined({"a", "5", "abc"}),  // fewer bytes than its size
      Joined({"", "1", "x"}),     // no name
      Joined({"a/b", "1", "x"}),  // a name in another directory
      Joined({"a", "-1", "x"}),   // a size below zero
  };
  for (const std::string& damaged : damaged_blocks) {
    EXPECT_EQ(StoredFileSystem::Parsed(damaged), std::nullopt) << damaged;
  }
}

TEST(StoredDirectory, SavedSetLoadsInTheNextProgram) {
  MemoryStore store;
  StoredFileSystem first(store.Store());
  ASSERT_EQ(Save(first, HomeCube(3, 40)), 0);
  ASSERT_EQ(Save(first, HomeCube(2, 7)), 0);
  StoredFileSystem next(store.Store());
  EXPECT_TRUE(LoadsAs(next, HomeCube(3, 40)));
  EXPECT_TRUE(LoadsAs(next, HomeCube(2, 7)));
  EXPECT_EQ(store.locks, store.unlocks);
}

// Cut off after each number of the store's writes, from none to all of
// them: the old set before the first (the directory's sync after the commit
// point), the new set from there on; and the next save leaves nothing but
// the two sets' files.
TEST(StoredDirectory, SaveCutOffAfterAnyWriteLeavesTheOldSetOrTheNew) {
  MemoryStore whole;
  {
    StoredFileSystem files(whole.Store());
    ASSERT_EQ(Save(files, HomeCube(3, 40)), 0);
  }
  const std::string old_block = whole.bytes;
  const int before = whole.writes;
  {
    StoredFileSystem files(whole.Store());
    ASSERT_EQ(Save(files, HomeCube(3, 41)), 0);
  }
  const int writes = whole.writes - before;
  ASSERT_GE(writes, 2) << "the commit point and the end of the save";

  for (int kept = 0; kept <= writes; ++kept) {
    SCOPED_TRACE(::testing::Message() << kept << " of " << writes << " writes kept");
    MemoryStore store{.bytes = old_block, .cutAfterWrites = kept};
    {
      StoredFileSystem cut(store.Store());
      ASSERT_EQ(Save(cut, HomeCube(3, 41)), 0);
    }
    store.cutAfterWrites.reset();
    StoredFileSystem next(store.Store());
    EXPECT_TRUE(LoadsAs(next, HomeCube(3, kept == 0 ? 40 : 41)));
    ASSERT_EQ(Save(next, HomeCube(2, 1)), 0);
    ASSERT_EQ(Save(next, HomeCube(3, 42)), 0);
    const std::optional<Files> left = StoredFileSystem::Parsed(store.bytes);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size(), 14U) << "leftovers of the cut save stay";
  }
}

TEST(StoredDirectory, EachLockReadsTheStoreAnew) {
  MemoryStore store;
  StoredFileSystem game(store.Store());
  ASSERT_EQ(Save(game, HomeCube(3, 40)), 0);
  {
    StoredFileSystem other_tab(store.Store());
    ASSERT_EQ(Save(other_tab, HomeCube(3, 12)), 0);
  }
  EXPECT_TRUE(LoadsAs(game, HomeCube(3, 12)));
}

TEST(StoredDirectory, LoadWritesNothing) {
  MemoryStore store;
  StoredFileSystem files(store.Store());
  ASSERT_EQ(Save(files, HomeCube(3, 40)), 0);
  const int writes = store.writes;
  EXPECT_TRUE(LoadsAs(files, HomeCube(3, 40)));
  EXPECT_EQ(store.writes, writes);
}

// A lock that another tab holds too long ends the save with its report,
// nothing written and no lock given back that was never had.
TEST(StoredDirectory, LockHeldElsewhereEndsTheSaveWithTheOldSet) {
  MemoryStore store;
  StoredFileSystem files(store.Store());
  ASSERT_EQ(Save(files, HomeCube(3, 40)), 0);
  const MemoryStore before = store;
  store.lockError = EWOULDBLOCK;
  EXPECT_NE(Save(files, HomeCube(3, 41)), 0);
  EXPECT_EQ(store.bytes, before.bytes);
  EXPECT_EQ(store.unlocks, before.unlocks);
  store.lockError = 0;
  EXPECT_TRUE(LoadsAs(files, HomeCube(3, 40)));
}

}  // namespace
}  // namespace kocka

// A save killed, or cut off by a power cut, right before any of its steps:
// the next load sees the whole old set or the whole new one (the old one
// before the commit point, the new one once it holds), and the save after
// that leaves nothing but the files of the sets.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "save/hidden_names.hpp"
#include "save/position_files.hpp"
#include "support/case_name.hpp"
#include "support/expected_files.hpp"
#include "support/failing_file_system.hpp"
#include "support/home_cube.hpp"
#include "support/memory_file_system.hpp"
#include "support/recorded_calls.hpp"
#include "support/saved_position.hpp"

namespace kocka {
namespace {

using testing::CallOf;
using testing::FailAt;
using testing::FailingFileSystem;
using testing::HomeCube;
using testing::Load;
using testing::Loaded;
using testing::MemoryFileSystem;
using testing::RecordCalls;
using testing::Recording;
using testing::SamePosition;
using testing::Save;
using testing::SaveOf;

// The 2x2 set beside the 3x3 one, which no 3x3 save may touch.
void PutOtherSize(MemoryFileSystem& files) {
  for (const std::string& name : expected::PositionFileNames(2)) {
    files.Put(name, "2\r\n");
  }
}

// Where the save under test starts: what the directory holds, and the set
// that a load sees there (nothing: no set at all).
struct Start {
  std::string name;
  std::function<void(MemoryFileSystem&)> put;
  std::optional<CubeState> old;
  bool locked = true;  // false: the directory cannot be locked at all

  friend void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }
};

// Each start twice: with the lock, and where every lock fails.
std::vector<Start> Starts() {
  std::vector<Start> starts{
      {"FirstSave", [](MemoryFileSystem&) {}, std::nullopt},
      {"OverAnOldSet", [](MemoryFileSystem& files) { ASSERT_EQ(Save(files, HomeCube(3, 40)), 0); },
       HomeCube(3, 40)},
      {"OverASaveCutShortAfterItsCommitPoint",
       [](MemoryFileSystem& files) {
         ASSERT_EQ(Save(files, HomeCube(3, 40)), 0);
         MemoryFileSystem clean = files;
         const Recording calls = RecordCalls(clean, SaveOf(HomeCube(3, 41)));
         FailingFileSystem failing(files);
         // The third new file stays hidden.
         FailAt(failing, CallOf(calls, "rename <new z3.txt> z3.txt"), EIO);
         ASSERT_EQ(Save(failing, HomeCube(3, 41)), 101);
       },
       HomeCube(3, 41)},
      {"OverTheLeftoversOfASaveCutShortBeforeIt",
       [](MemoryFileSystem& files) {
         ASSERT_EQ(Save(files, HomeCube(3, 40)), 0);
         files.Put(".ps3.txt.kocka-new.k2j4m9xa", "9\r\n");
         files.Put(".kocka3.set.kocka-new.0a1b2c3d", "");
       },
       HomeCube(3, 40)},
  };
  const std::size_t locked = starts.size();
  for (std::size_t i = 0; i < locked; ++i) {
    Start without = starts[i];
    without.name += "WithoutALock";
    without.locked = false;
    starts.push_back(without);
  }
  return starts;
}

// The hidden files of a 3x3 save cut short: new files and a new marker.
bool IsLeftover(const std::string& name) {
  const std::optional<std::string_view> made_for = MadeFor(name);
  return made_for && (*made_for == "kocka3.set" ||
                      expected::PositionFileSet(3).contains(std::string(*made_for)));
}

const CubeState kNew = HomeCube(3, 5);
const CubeState kNext = HomeCube(3, 77);

// What the disk holds at a moment of the save: its state after a kill, or
// after a power cut with some of the changes of names reaching the disk.
struct Moment {
  int call;                            // the save was cut off right before this call
  std::optional<std::size_t> reached;  // nothing: killed
  MemoryFileSystem disk;
};

std::string NameOf(const Moment& moment) {
  return (moment.reached ? "a power cut with " + std::to_string(*moment.reached) +
                               " unsynced changes of names on the disk"
                         : std::string("a kill")) +
         " before call " + std::to_string(moment.call);
}

// The set that a load sees is this one, whole: a position, or no set at all.
::testing::AssertionResult Sees(MemoryFileSystem& files, const std::optional<CubeState>& set) {
  const Loaded loaded = Load(files, 3);
  if (set) {
    if (loaded.exit) {
      return ::testing::AssertionFailure() << "the load stopped: " << loaded.exit->report;
    }
    if (!SamePosition(*loaded.position, *set)) {
      return ::testing::AssertionFailure()
             << "the load gave the count " << loaded.position->moveCount << " or other faces";
    }
    return ::testing::AssertionSuccess();
  }
  if (!loaded.exit || loaded.exit->report != "Runtime error 002 at 1001:0010!\r\n") {
    return ::testing::AssertionFailure() << "a load of no set went further";
  }
  for (const std::string& name : expected::PositionFileNames(3)) {
    if (files.Bytes(name)) {
      return ::testing::AssertionFailure() << name << " stands without its set";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SeesEither(MemoryFileSystem& files, const std::optional<CubeState>& old,
                                      const CubeState& saved) {
  if (Sees(files, saved)) {
    return ::testing::AssertionSuccess();
  }
  return Sees(files, old) << ", and neither the new set";
}

class SaveCutShort : public ::testing::TestWithParam<Start> {};

TEST_P(SaveCutShort, NextLoadSeesAWholeSetAndTheNextSaveClearsAwayTheRest) {
  const Start& start = GetParam();
  MemoryFileSystem before;
  PutOtherSize(before);
  start.put(before);
  if (!start.locked) {
    before.RefuseLocks(ENOLCK);
  }
  const auto other_size = [](const MemoryFileSystem& files) {
    auto entries = files.entries();
    std::erase_if(entries, [](const auto& item) { return !item.first.ends_with("2.txt"); });
    return entries;
  };

  // A save that runs to its end, to count its calls and find its commit
  // point: the marker's rename into place, and the directory sync after it.
  MemoryFileSystem whole = before;
  const std::size_t logged = whole.log().size();
  FailingFileSystem counting(whole);
  ASSERT_EQ(Save(counting, kNew), 0);
  const int calls = counting.calls();
  int commit = 0;
  for (std::size_t i = logged; i < whole.log().size(); ++i) {
    if (whole.log()[i].starts_with("rename .kocka3.set.")) {
      commit = static_cast<int>(i - logged) + 1;
    }
  }
  ASSERT_GT(commit, 0);
  ASSERT_EQ(whole.log()[logged + static_cast<std::size_t>(commit)], "sync directory");

  std::vector<Moment> moments;
  MemoryFileSystem memory = before;
  FailingFileSystem files(memory);
  const auto take = [&](int call) {
    moments.push_back({call, std::nullopt, memory.AfterKill()});
    for (std::size_t reached = 0; reached <= memory.unsyncedNameChanges(); ++reached) {
      moments.push_back({call, reached, memory.AfterPowerCut(reached)});
    }
  };
  for (int call = 1; call <= calls; ++call) {
    files.Before(call, [&take, call] { take(call); });
  }
  ASSERT_EQ(Save(files, kNew), 0);
  take(calls + 1);

  for (Moment& moment : moments) {
    SCOPED_TRACE(NameOf(moment));
    MemoryFileSystem& disk = moment.disk;
    if (moment.call <= commit) {
      EXPECT_TRUE(Sees(disk, start.old));
    } else if (!moment.reached || moment.call > commit + 1) {
      EXPECT_TRUE(Sees(disk, kNew));  // killed after the commit point, or once it held
    } else {
      EXPECT_TRUE(SeesEither(disk, start.old, kNew));
    }
    ASSERT_EQ(Save(disk, kNext), 0);
    std::set<std::string> names = expected::PositionFileSet(3);
    names.merge(expected::PositionFileSet(2));
    std::set<std::string> left;
    for (const auto& item : disk.entries()) {
      // Without the lock, what a save cut short left stays.
      if (start.locked || !IsLeftover(item.first)) {
        left.insert(item.first);
      }
    }
    EXPECT_EQ(left, names);
    EXPECT_EQ(other_size(disk), other_size(before));
    EXPECT_TRUE(Sees(disk, kNext));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStepOfASave, SaveCutShort, ::testing::ValuesIn(Starts()),
                         testing::CaseName{});

}  // namespace
}  // namespace kocka

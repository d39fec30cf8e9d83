// A signal that ends the program, arriving at any point of a save, is held
// until the save is over: the directory then holds what the save leaves
// without a signal, and the signal is acted on right after, before the save
// returns.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "save/position_files.hpp"
#include "signal_table.hpp"
#include "support/failing_file_system.hpp"
#include "support/home_cube.hpp"
#include "support/memory_file_system.hpp"
#include "support/recorded_calls.hpp"
#include "support/saved_position.hpp"
#include "support/scratch_directory.hpp"

namespace kocka {
namespace {

using testing::CallOf;
using testing::CurrentDirectoryScope;
using testing::FailAt;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::HomeCube;
using testing::MemoryFileSystem;
using testing::RecordCalls;
using testing::Recording;
using testing::Save;
using testing::SaveOf;
using testing::ScratchDirectory;

// What the test's handler saw; a handler reaches nothing but static storage.
volatile std::sig_atomic_t signals_delivered = 0;
volatile std::sig_atomic_t calls_after_delivery = 0;

void CountDelivery(int /*signal*/) {
  signals_delivered = signals_delivered + 1;
}

// The failures planned for a save.
using Plan = std::function<void(FailingFileSystem&)>;

// A save after which the next call of this many would be a late one.
constexpr int kCallsWatched = 400;

// Raises the signal right before call nth of the save, and counts the calls
// that the save makes once the signal has been acted on.
void RaiseBefore(FailingFileSystem& files, int nth, int signal_number) {
  files.Before(nth, [signal_number] { raise(signal_number); });
  for (int later = nth + 1; later <= nth + kCallsWatched; ++later) {
    files.Before(later, [] {
      if (signals_delivered != 0) {
        calls_after_delivery = calls_after_delivery + 1;
      }
    });
  }
}

bool Blocked(int signal_number) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal_number) == 1;
}

class SignalDuringASave : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    struct sigaction action {};
    action.sa_handler = CountDelivery;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(GetParam(), &action, &previous_), 0);
  }
  void TearDown() override { sigaction(GetParam(), &previous_, nullptr); }

  // Saves with the signal raised before call nth, which the save holds
  // unless it comes before the lock is had: then it is acted on at once.
  // Gives the save's status.
  int SaveWithSignal(FileSystem& inner, const CubeState& cube, int nth, const Plan& plan,
                     bool held = true) {
    FailingFileSystem files(inner);
    plan(files);
    RaiseBefore(files, nth, GetParam());
    signals_delivered = 0;
    calls_after_delivery = 0;
    const int status = Save(files, cube);
    EXPECT_EQ(signals_delivered, 1) << "not acted on before the save returned";
    if (held) {
      EXPECT_EQ(calls_after_delivery, 0) << "acted on while the save ran";
    } else {
      EXPECT_EQ(calls_after_delivery, files.calls() - nth) << "held while the lock was waited for";
    }
    EXPECT_FALSE(Blocked(GetParam())) << "still held after the save";
    return status;
  }

 private:
  struct sigaction previous_ {};
};

TEST_P(SignalDuringASave, WaitsForAWholeSetAtAnyPointOfTheSave) {
  MemoryFileSystem old;
  ASSERT_EQ(Save(old, HomeCube(3, 40)), 0);
  MemoryFileSystem clean = old;
  const Recording clean_calls = RecordCalls(clean, SaveOf(HomeCube(3, 5)));
  struct Case {
    std::string what;
    Plan plan;
    int status;
  };
  // The sync of the third new file before the commit point, the move of the
  // fourth one after it.
  const std::array<Case, 4> cases{{
      {"a save that goes through", [](FailingFileSystem&) {}, 0},
      {"a save in a directory that cannot be locked",
       [](FailingFileSystem& files) { files.Fail(FileCall::LockDirectory, 1, ENOLCK); }, 0},
      {"a save that fails before its commit point",
       [&](FailingFileSystem& files) {
         FailAt(files, CallOf(clean_calls, "sync <new z3.txt>"), EIO);
       },
       101},
      {"a save that fails after its commit point",
       [&](FailingFileSystem& files) {
         FailAt(files, CallOf(clean_calls, "rename <new l3.txt> l3.txt"), EIO);
       },
       101},
  }};
  for (const Case& test : cases) {
    // What the save leaves when no signal comes, and how many calls it makes.
    MemoryFileSystem after = old;
    FailingFileSystem unsignalled(after);
    test.plan(unsignalled);
    ASSERT_EQ(Save(unsignalled, HomeCube(3, 5)), test.status);
    const int calls = unsignalled.calls();
    // The lock comes first: a signal before it is no save's to hold.
    ASSERT_EQ(unsignalled.sequence().front().kind, FileCall::LockDirectory);
    for (int nth = 1; nth <= calls; ++nth) {
      SCOPED_TRACE(test.what + ", before call " + std::to_string(nth));
      MemoryFileSystem memory = old;
      EXPECT_EQ(SaveWithSignal(memory, HomeCube(3, 5), nth, test.plan, nth > 1), test.status);
      EXPECT_EQ(memory.entries(), after.entries());
    }
  }
}

TEST_P(SignalDuringASave, WaitsOnTheRealFileSystemToo) {
  using Contents = testing::DirectoryContents;
  const ScratchDirectory directory;
  const CurrentDirectoryScope in_directory(directory.path());
  PosixFileSystem posix;
  ASSERT_EQ(Save(posix, HomeCube(2, 40)), 0);
  const Contents old = directory.Contents();
  FailingFileSystem counting(posix);
  ASSERT_EQ(Save(counting, HomeCube(2, 5)), 0);
  const Contents saved = directory.Contents();
  // From the marker's rename into place, the commit point (the save's first
  // rename), to the end: the renames, the directory syncs, the marker's
  // removal and the unlock.
  const std::vector<FailingFileSystem::Call>& calls = counting.sequence();
  const auto commit = std::ranges::find_if(
      calls, [](const FailingFileSystem::Call& call) { return call.kind == FileCall::Rename; });
  ASSERT_NE(commit, calls.end());
  for (auto nth = static_cast<int>(commit - calls.begin()) + 1; nth <= counting.calls(); ++nth) {
    SCOPED_TRACE("before call " + std::to_string(nth));
    directory.Put(old);
    EXPECT_EQ(SaveWithSignal(posix, HomeCube(2, 5), nth, [](FailingFileSystem&) {}), 0);
    EXPECT_EQ(directory.Contents(), saved);
  }
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalDuringASave,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

// The signals of the thread's mask, 1 to the last real-time one.
std::vector<int> MaskedSignals() {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  std::vector<int> masked;
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    if (sigismember(&mask, signal_number) == 1) {
      masked.push_back(signal_number);
    }
  }
  return masked;
}

TEST(SignalsAroundASave, TheMaskIsTheOneBeforePlusTheTablesHeldOnesOnceTheLockIsHad) {
  // One held before the save, which is none of the save's.
  sigset_t user;
  sigemptyset(&user);
  sigaddset(&user, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &user, nullptr), 0);
  const std::vector<int> before = MaskedSignals();
  std::vector<int> held = before;
  for (const SignalRow& row : kSignalTable) {
    if (row.heldBySave) {
      held.push_back(row.signal);
    }
  }
  std::ranges::sort(held);

  MemoryFileSystem memory;
  ASSERT_EQ(Save(memory, HomeCube(3, 40)), 0);
  FailingFileSystem files(memory);
  std::vector<std::vector<int>> masks;  // before each call
  for (int nth = 1; nth <= kCallsWatched; ++nth) {
    files.Before(nth, [&masks] { masks.push_back(MaskedSignals()); });
  }
  ASSERT_EQ(Save(files, HomeCube(3, 5)), 0);
  const std::vector<int> after = MaskedSignals();
  pthread_sigmask(SIG_UNBLOCK, &user, nullptr);

  ASSERT_EQ(masks.size(), static_cast<std::size_t>(files.calls()));
  EXPECT_EQ(masks.front(), before) << "held before the lock was had";
  for (std::size_t call = 1; call < masks.size(); ++call) {
    EXPECT_EQ(masks[call], held) << "before call " << call + 1;
  }
  EXPECT_EQ(after, before);
}

// A save holds the four signals that end the game with a status, and no
// other: a stop, a crash or a continue during a save acts at once.
TEST(SignalsAroundASave, HoldsTheEndingSignalsAndNoOther) {
  const std::vector<int> before = MaskedSignals();
  MemoryFileSystem memory;
  FailingFileSystem files(memory);
  std::vector<int> during;
  files.Before(2, [&during] { during = MaskedSignals(); });
  ASSERT_EQ(Save(files, HomeCube(3, 5)), 0);
  std::vector<int> added;
  std::ranges::set_difference(during, before, std::back_inserter(added));
  std::vector<int> ending{SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  std::ranges::sort(ending);
  EXPECT_EQ(added, ending);
}

TEST(SignalsAroundASave, OneHeldBeforeTheSaveStaysHeld) {
  sigset_t hang_up;
  sigemptyset(&hang_up);
  sigaddset(&hang_up, SIGHUP);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &hang_up, nullptr), 0);
  MemoryFileSystem files;
  const int status = Save(files, CubeState(2));
  const bool held = Blocked(SIGHUP);
  const bool term_held = Blocked(SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &hang_up, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(held);
  EXPECT_FALSE(term_held);
}

}  // namespace
}  // namespace kocka

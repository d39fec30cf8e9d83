// The runtime error report of a failed file step, and the locations that
// tell the failed steps apart.

#include "save/file_error.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "program_exit.hpp"
#include "save/position_files.hpp"
#include "support/expected_files.hpp"
#include "support/failing_file_system.hpp"
#include "support/memory_file_system.hpp"
#include "support/program_exit_capture.hpp"
#include "support/recorded_calls.hpp"
#include "support/saved_position.hpp"

namespace kocka {
namespace {

using testing::CallOf;
using testing::ExitOf;
using testing::FailAt;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::FileOperation;
using testing::GoesThrough;
using testing::LoadOf;
using testing::MemoryFileSystem;
using testing::PutTwoByTwoSet;
using testing::RecordCalls;
using testing::RecordedCall;
using testing::Recording;
using testing::SaveOf;

TEST(FileErrorStop, ReportsNumberAndLocationAndExitsWithTheNumber) {
  struct Case {
    int number;
    StepLocation location;
    std::string_view report;
  };
  constexpr std::array kCases{
      Case{2, {0x1001, 0x0010}, "Runtime error 002 at 1001:0010!\r\n"},
      Case{5, {0x0000, 0x0000}, "Runtime error 005 at 0000:0000!\r\n"},
      Case{101, {0xABCD, 0x00EF}, "Runtime error 101 at ABCD:00EF!\r\n"},
      Case{106, {0xFFFF, 0x0a0b}, "Runtime error 106 at FFFF:0A0B!\r\n"},
  };
  for (const Case& test : kCases) {
    const std::optional<ProgramExit> exit =
        ExitOf([&] { FileErrorStop(test.number, test.location); });
    ASSERT_TRUE(exit) << "FileErrorStop returned";
    EXPECT_EQ(exit->status, test.number);
    EXPECT_EQ(exit->report, test.report);
  }
}

// Every cause the game has a number for, in either kind of step, and what
// the others get in each.
TEST(ErrorNumber, FollowsTheDosNumbersAndElseWhatTheStepDid) {
  struct Case {
    int error;
    int openOrRead;
    int writeOrClose;
  };
  constexpr std::array kCases{
      Case{ENOENT, 2, 2},          Case{ENOTDIR, 3, 3},       Case{ENAMETOOLONG, 3, 3},
      Case{ELOOP, 3, 3},           Case{EMFILE, 4, 4},        Case{ENFILE, 4, 4},
      Case{EACCES, 5, 5},          Case{EPERM, 5, 5},         Case{EISDIR, 5, 5},
      Case{EROFS, 5, 5},           Case{ETXTBSY, 5, 5},       Case{ENOSPC, 101, 101},
      Case{EDQUOT, 101, 101},      Case{EFBIG, 101, 101},     Case{EIO, 100, 101},
      Case{EWOULDBLOCK, 100, 101}, Case{EOVERFLOW, 100, 101}, Case{ENXIO, 100, 101},
  };
  for (const Case& test : kCases) {
    EXPECT_EQ(ErrorNumber(test.error, StepGroup::OpenOrRead), test.openOrRead) << test.error;
    EXPECT_EQ(ErrorNumber(test.error, StepGroup::WriteOrClose), test.writeOrClose) << test.error;
  }
}

// The 2x2 set, whose every value fits in one line of three bytes ("1\r\n"
// to "4\r\n"), read three bytes at a time: each value of a load is a read
// of its own.
void PutSetReadInParts(MemoryFileSystem& files) {
  PutTwoByTwoSet(files);
  files.ReadAtMost(3);
}

// The set, and a save of it that stopped right after its commit point: its
// marker and seven new files wait for the next save to finish them.
void PutSetAfterTheCommitPoint(MemoryFileSystem& files) {
  PutSetReadInParts(files);
  MemoryFileSystem clean = files;
  const RecordedCall sync =
      CallOf(RecordCalls(clean, SaveOf(CubeState(2))),
             {.line = "sync directory", .after = "rename <new kocka2.set> .kocka2.set"});
  FailingFileSystem failing(files);
  FailAt(failing, sync, EIO);
  ExitOf([&] { WritePositionFiles(failing, CubeState(2)); });
}

// That, in a directory with the sticky bit, the marker another user's.
void PutOthersMarkerAfterTheCommitPoint(MemoryFileSystem& files) {
  PutSetAfterTheCommitPoint(files);
  files.MakeSticky();
  files.GiveTo(".kocka2.set", 2000);
}

using Directory = std::function<void(MemoryFileSystem&)>;
using Plan = std::function<void(FailingFileSystem&)>;

// The report that the operation stops with on the directory when the plan
// fails what it fails and the call fails with EIO.
std::string ReportOf(const Directory& directory, const Plan& plan, const FileOperation& operation,
                     const RecordedCall& call) {
  MemoryFileSystem memory;
  directory(memory);
  FailingFileSystem files(memory);
  if (plan) {
    plan(files);
  }
  files.Fail(call.kind, call.nth, EIO);
  if (const std::optional<ProgramExit> exit = ExitOf([&] { operation(files); })) {
    return exit->report;
  }
  ADD_FAILURE() << "no step failed for \"" << call.step << "\"";
  return {};
}

TEST(FileErrorStop, EveryStepOfALoadOrASaveHasItsOwnLocation) {
  // A way through a load or a save, and the part of its calls that no
  // other way makes: from the first call of one step (empty: from the
  // start) to the first of another (empty: to the end), the first call of
  // each step where the way repeats a step on one file.
  struct Way {
    std::string_view what;
    Directory directory;
    FileOperation run;
    Plan plan;  // what fails first, to take the operation this way
    std::string_view from;
    std::string_view to;
    bool firstOfEachStep;
  };
  const auto refuse_new_files = [](FailingFileSystem& files) {
    files.Fail(FileCall::CreateTemporary, 1, EACCES);
  };
  const std::array ways{
      Way{"a load", PutSetReadInParts, LoadOf(2), {}, {}, {}, false},
      Way{"a load through a marker",
          PutSetAfterTheCommitPoint,
          LoadOf(2),
          {},
          "open .kocka2.set",
          "open <new ps2.txt>",
          true},
      Way{"a load past another user's marker",
          PutOthersMarkerAfterTheCommitPoint,
          LoadOf(2),
          {},
          "examine ps2.txt",
          "open ps2.txt",
          true},
      Way{"a save", PutSetReadInParts, SaveOf(CubeState(2)), {}, {}, {}, false},
      Way{"a save that finishes an earlier one",
          PutSetAfterTheCommitPoint,
          SaveOf(CubeState(2)),
          {},
          "open .kocka2.set",
          "list",
          true},
      Way{"a rewrite in place",
          PutSetReadInParts,
          SaveOf(CubeState(2)),
          refuse_new_files,
          "rewrite ps2.txt",
          {},
          false},
  };
  const std::regex form("Runtime error [0-9]{3} at ([0-9A-F]{4}:[0-9A-F]{4})!\r\n");
  std::map<std::string, std::string> locations;  // each with the step that has it
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    MemoryFileSystem clean;
    way.directory(clean);
    const Recording calls = RecordCalls(clean, way.run, way.plan);
    bool within = way.from.empty();
    std::set<std::string> steps;
    for (const RecordedCall& call : calls) {
      within = within || call.step == way.from;
      if (!way.to.empty() && call.step == way.to) {
        break;
      }
      if (!within || GoesThrough(call.kind) || call.step == "(failed)" ||
          (way.firstOfEachStep && !steps.insert(call.step).second)) {
        continue;
      }
      const std::string report = ReportOf(way.directory, way.plan, way.run, call);
      std::smatch match;
      ASSERT_TRUE(std::regex_match(report, match, form)) << report;
      const std::string step = std::string(way.what) + ": \"" + call.step + "\", call " +
                               std::to_string(call.nth) + " of its kind";
      const auto [taken, fresh] = locations.emplace(match[1], step);
      EXPECT_TRUE(fresh) << match[1] << " for " << step << " and for " << taken->second;
    }
  }
}

}  // namespace
}  // namespace kocka

// The runtime error report of a failed file step, and the locations that
// tell the failed steps apart.

#include "save/file_error.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <functional>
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
#include "support/saved_position.hpp"

namespace kocka {
namespace {

using testing::ExitOf;
using testing::FailingFileSystem;
using testing::FileCall;
using testing::MemoryFileSystem;
using testing::PutTwoByTwoSet;

TEST(FileErrorStop, ReportsNumberAndLocationAndExitsWithTheNumber) {
  struct Case {
    int number;
    StepLocation location;
    std::string_view report;
  };
  constexpr std::array cases{
      Case{2, {0x1001, 0x0010}, "Runtime error 002 at 1001:0010!\r\n"},
      Case{5, {0x0000, 0x0000}, "Runtime error 005 at 0000:0000!\r\n"},
      Case{101, {0xABCD, 0x00EF}, "Runtime error 101 at ABCD:00EF!\r\n"},
      Case{106, {0xFFFF, 0x0a0b}, "Runtime error 106 at FFFF:0A0B!\r\n"},
  };
  for (const Case& test : cases) {
    const std::optional<ProgramExit> exit =
        ExitOf([&] { FileErrorStop(test.number, test.location); });
    ASSERT_TRUE(exit) << "FileErrorStop returned";
    EXPECT_EQ(exit->status, test.number);
    EXPECT_EQ(exit->report, test.report);
  }
}

// Every set file of a 2x2 cube holds the value 1 on each line, so that reads
// of at most three bytes take exactly one line each.
// The set, read three bytes at a time, so that a load makes many reads.
void PutSetReadInParts(MemoryFileSystem& files) {
  PutTwoByTwoSet(files);
  files.ReadAtMost(3);
}

// The set, and a save of it that stopped right after its commit point: its
// marker and seven new files wait for the next save to finish them.
void PutSetAfterTheCommitPoint(MemoryFileSystem& files) {
  PutSetReadInParts(files);
  FailingFileSystem failing(files);
  failing.Fail(FileCall::SyncDirectory, 1, EIO);
  ExitOf([&] { WritePositionFiles(failing, CubeState(2)); });
}

struct Failure {
  FileCall call;
  int nth;
  int error;
};

using Operation = std::function<void(FileSystem&, CubeState&)>;
using Directory = std::function<void(MemoryFileSystem&)>;

// Makes the steps fail, runs the operation on the directory and gives the
// report it stopped with.
std::string ReportOf(const Directory& directory, const std::vector<Failure>& failures,
                     const Operation& operation) {
  MemoryFileSystem memory;
  directory(memory);
  FailingFileSystem files(memory);
  for (const Failure& failure : failures) {
    files.Fail(failure.call, failure.nth, failure.error);
  }
  CubeState cube(2);
  if (const std::optional<ProgramExit> exit = ExitOf([&] { operation(files, cube); })) {
    return exit->report;
  }
  ADD_FAILURE() << "no step failed for call " << static_cast<int>(failures.back().call)
                << " number " << failures.back().nth;
  return {};
}

TEST(FileErrorStop, EveryStepOfALoadOrASaveHasItsOwnLocation) {
  struct Steps {
    FileCall call;
    int last;  // how often the operation makes that call
    int first = 1;
  };
  const Operation load = [](FileSystem& files, CubeState& cube) { ReadPositionFiles(files, cube); };
  const Operation save = [](FileSystem& files, CubeState& cube) {
    WritePositionFiles(files, cube);
  };
  struct Way {
    std::string_view what;
    Directory directory;
    Operation run;
    std::vector<Failure> before;  // what fails first, to take the operation this way
    std::vector<Steps> steps;
  };
  // A 2x2 save creates, writes, syncs and closes seven new files and its
  // marker, renames the marker into place and the new files over their
  // names, syncs the directory after each and removes the marker. The next
  // one over a marker reads it, finishes its seven renames, syncs the
  // directory and removes it, before it does the same.
  const std::array ways{
      Way{"a load",
          PutSetReadInParts,
          load,
          {},
          {{FileCall::OpenForReading, 7}, {FileCall::Read, 25}, {FileCall::Close, 7}}},
      Way{"a load through a marker",
          PutSetAfterTheCommitPoint,
          load,
          {},
          {{FileCall::Examine, 1},
           {FileCall::OpenForReading, 1},
           {FileCall::Read, 1},
           {FileCall::Close, 1}}},
      Way{"a save",
          PutSetReadInParts,
          save,
          {},
          {{FileCall::Examine, 7},
           {FileCall::CreateTemporary, 8},
           {FileCall::SetMode, 7},
           {FileCall::Write, 26},
           {FileCall::Sync, 8},
           {FileCall::Close, 8},
           {FileCall::Rename, 8},
           {FileCall::SyncDirectory, 2},
           {FileCall::Remove, 1}}},
      Way{"a save that finishes an earlier one",
          PutSetAfterTheCommitPoint,
          save,
          {},
          {{FileCall::Examine, 8, 8},
           {FileCall::OpenForReading, 1},
           {FileCall::Read, 1},
           {FileCall::Close, 1},
           {FileCall::Rename, 7},
           {FileCall::SyncDirectory, 1},
           {FileCall::Remove, 1}}},
      Way{"a rewrite in place",
          PutSetReadInParts,
          save,
          {{FileCall::CreateTemporary, 1, EACCES}},
          {{FileCall::OpenForRewriting, 7},
           {FileCall::Write, 25},
           {FileCall::Sync, 7},
           {FileCall::Close, 7}}},
  };
  const std::regex form("Runtime error [0-9]{3} at ([0-9A-F]{4}:[0-9A-F]{4})!\r\n");
  std::set<std::string> locations;
  int failures = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    for (const Steps& steps : way.steps) {
      for (int nth = steps.first; nth <= steps.last; ++nth) {
        std::vector<Failure> plan = way.before;
        plan.push_back({steps.call, nth, EIO});
        const std::string report = ReportOf(way.directory, plan, way.run);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(report, match, form)) << report;
        EXPECT_TRUE(locations.insert(match[1]).second)
            << match[1] << " again, for call " << static_cast<int>(steps.call) << " number " << nth;
        ++failures;
      }
    }
  }
  EXPECT_EQ(locations.size(), static_cast<std::size_t>(failures));
}

}  // namespace
}  // namespace kocka

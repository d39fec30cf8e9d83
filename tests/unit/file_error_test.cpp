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

#include "program_exit.hpp"
#include "save/position_files.hpp"
#include "support/game_with_files.hpp"
#include "support/memory_file_system.hpp"
#include "support/program_exit_capture.hpp"

namespace kocka {
namespace {

using testing::ExitOf;
using testing::FileCall;
using testing::GameWithFiles;
using testing::MemoryFileSystem;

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
void PutTwoByTwoSet(MemoryFileSystem& files) {
  for (const char* name : {"ps2.txt", "p2.txt", "z2.txt", "l2.txt", "h2.txt", "d2.txt"}) {
    files.Put(name, "1\r\n1\r\n1\r\n1\r\n");
  }
  files.Put("t2.txt", "1\r\n");
  files.ReadAtMost(3);
}

// Makes one step fail, runs the operation and gives the report it stopped with.
std::string ReportOf(FileCall call, int nth, const std::function<void(Game&)>& operation) {
  MemoryFileSystem files;
  PutTwoByTwoSet(files);
  files.Fail(call, nth, EIO);
  GameWithFiles setup(files);
  if (const std::optional<ProgramExit> exit = ExitOf([&] { operation(setup.game); })) {
    return exit->report;
  }
  ADD_FAILURE() << "no step failed for call " << static_cast<int>(call) << " number " << nth;
  return {};
}

TEST(FileErrorStop, EveryStepOfALoadOrASaveHasItsOwnLocation) {
  struct Steps {
    FileCall call;
    int count;  // how often a 2x2 load or save makes that call
  };
  const auto load = [](Game& game) { ReadPositionFiles(game, 2); };
  const auto save = [](Game& game) { WritePositionFiles(game, 2); };
  struct Operation {
    std::function<void(Game&)> run;
    std::vector<Steps> steps;
  };
  const std::array operations{
      Operation{load, {{FileCall::OpenForReading, 7}, {FileCall::Read, 25}, {FileCall::Close, 7}}},
      Operation{save,
                {{FileCall::Examine, 7},
                 {FileCall::CreateTemporary, 7},
                 {FileCall::SetMode, 7},
                 {FileCall::Write, 25},
                 {FileCall::Sync, 7},
                 {FileCall::Close, 7},
                 {FileCall::Rename, 7}}},
  };
  const std::regex form("Runtime error [0-9]{3} at ([0-9A-F]{4}:[0-9A-F]{4})!\r\n");
  std::set<std::string> locations;
  int failures = 0;
  for (const Operation& operation : operations) {
    for (const Steps& steps : operation.steps) {
      for (int nth = 1; nth <= steps.count; ++nth) {
        const std::string report = ReportOf(steps.call, nth, operation.run);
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

#pragma once
// The file system calls of a load or a save, recorded once in a run where
// nothing fails, so that a test names the call it makes fail by the step
// that makes it ("write <new t3.txt>"; "sync directory" after "rename <new
// t3.txt> t3.txt") and not by a number that every new call before it would
// change.

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cube/cube_state.hpp"
#include "save/file_system.hpp"
#include "support/failing_file_system.hpp"
#include "support/memory_file_system.hpp"

namespace kocka::testing {

struct RecordedCall {
  FileCall kind;
  int nth;           // among the calls of its kind, from the start of the run
  std::string step;  // as the memory file system logs it, hidden names as "<new ps3.txt>"
};

using Recording = std::vector<RecordedCall>;

// The calls whose failure a save or a load goes through, as it would
// without them; every other call that fails ends it with a report.
inline constexpr std::array kFailuresGoneThrough{
    FileCall::Unlock,  // the lock is given back whatever the call says
};
inline bool GoesThrough(FileCall call) {
  return std::ranges::count(kFailuresGoneThrough, call) > 0;
}
using FileOperation = std::function<void(FileSystem&)>;

// A line of the memory file system's log with each hidden name of the game's
// form written as "<new " and the name it was made for, then ">".
std::string NamedStep(std::string_view line);
// The log since `from` so, line by line.
std::vector<std::string> NamedSteps(const MemoryFileSystem& files, std::size_t from = 0);

// Runs the operation on the files, where whatever the plan makes fail
// fails, and gives its calls in order; an exit it ends with is no failure.
Recording RecordCalls(MemoryFileSystem& files, const FileOperation& operation,
                      const std::function<void(FailingFileSystem&)>& plan = {});
// The same on any file system, without the steps.
Recording RecordCallKinds(FileSystem& files, const FileOperation& operation);

// A call named by the step that makes it: the line the memory file system
// logs for it, hidden names as "<new ps3.txt>". Where a run logs that line
// in more than one step ("sync directory" at the commit point and again
// after the moves), `after` names the step it follows: the call is the first
// of the line after the first call of that step. A step that makes its call
// again and again (a write for each value, a read for each block) names
// which of them, from 1, counted after `after` where there is one.
struct StepCall {
  std::string_view line;
  std::string_view after = {};
  int repeat = 0;  // 0: the one call of the line (after `after`)
};

// The call so named; a test failure and the first call when there is none,
// or when the line stands more than once and the name does not say which.
RecordedCall CallOf(const Recording& calls, const StepCall& step);
RecordedCall CallOf(const Recording& calls, std::string_view line);

// Plans the call to fail with error; 0: the write takes one byte fewer instead.
void FailAt(FailingFileSystem& files, const RecordedCall& call, int error);

// How often the run made each kind of call.
std::map<FileCall, int> Totals(const Recording& calls);

// A save and a load of the cube's size as a FileOperation.
FileOperation SaveOf(const CubeState& cube);
FileOperation LoadOf(int size);

}  // namespace kocka::testing

/*
 * Turns one run of a save or load into a list of its file system calls, which tests then search by
 * step. RecordCalls runs the operation through a FailingFileSystem and pairs the calls it saw with
 * the lines the memory file system logged meanwhile. CallOf finds a call in that list, and FailAt
 * plans its failure for a later run, which has to make the same calls up to that point for the
 * number to fit.
 */
#include "support/recorded_calls.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "save/hidden_names.hpp"
#include "save/position_files.hpp"
#include "support/program_exit_capture.hpp"

namespace kocka::testing {

// Goes word by word and keeps the spaces as they are, so a line without hidden names comes back
// unchanged. The letters of a hidden name are dropped, which lets steps of different runs compare
// equal.
std::string NamedStep(std::string_view line) {
  std::string named;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    if (const std::optional<std::string_view> made_for = MadeFor(word)) {
      named.append("<new ").append(*made_for).append(">");
    } else {
      named.append(word);
    }
    if (space == std::string_view::npos) {
      break;
    }
    named += ' ';
    line.remove_prefix(space + 1);
  }
  return named;
}

std::vector<std::string> NamedSteps(const MemoryFileSystem& files, std::size_t from) {
  std::vector<std::string> steps;
  for (std::size_t i = from; i < files.log().size(); ++i) {
    steps.push_back(NamedStep(files.log()[i]));
  }
  return steps;
}

namespace {

// Each call of the run with its number among those of its kind.
Recording Numbered(const FailingFileSystem& failing) {
  Recording calls;
  std::map<FileCall, int> counts;
  for (const FailingFileSystem::Call& call : failing.sequence()) {
    // A kind not met before starts at 0 in the map, so its first call gets number 1.
    calls.push_back({call.kind, ++counts[call.kind], {}});
  }
  return calls;
}

}  // namespace

Recording RecordCalls(MemoryFileSystem& files, const FileOperation& operation,
                      const std::function<void(FailingFileSystem&)>& plan) {
  const std::size_t from = files.log().size();
  FailingFileSystem failing(files);
  if (plan) {
    plan(failing);
  }
  // A ProgramExit is caught and dropped here, so the calls made before it are still recorded.
  ExitOf([&] { operation(failing); });
  Recording calls = Numbered(failing);
  // One line of the log for each call that reached the files.
  std::size_t line = from;
  // Calls and log lines advance separately: a call that was not passed on left no line, so it
  // takes none. With calls A, B (failed), C, the second new line belongs to C.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!failing.sequence()[i].passedOn) {
      calls[i].step = "(failed)";
    } else if (line < files.log().size()) {
      calls[i].step = NamedStep(files.log()[line++]);
    }
  }
  EXPECT_EQ(line, files.log().size()) << "a call that the failing file system did not see";
  return calls;
}

Recording RecordCallKinds(FileSystem& files, const FileOperation& operation) {
  FailingFileSystem failing(files);
  ExitOf([&] { operation(failing); });
  return Numbered(failing);
}

RecordedCall CallOf(const Recording& calls, const StepCall& step) {
  auto from = calls.begin();
  if (!step.after.empty()) {
    // The search below starts at this call itself, not after it, so a step named as both line and
    // after finds this one first.
    from = std::ranges::find(calls, step.after, &RecordedCall::step);
    if (from == calls.end()) {
      ADD_FAILURE() << "no call of the step \"" << step.after << "\"";
      return calls.empty() ? RecordedCall{FileCall::Examine, 1, {}} : calls.front();
    }
  }
  std::vector<RecordedCall> found;
  std::copy_if(from, calls.end(), std::back_inserter(found),
               [&](const RecordedCall& call) { return call.step == step.line; });
  if (step.repeat == 0 && step.after.empty() && found.size() > 1) {
    ADD_FAILURE() << found.size() << " calls of the step \"" << step.line
                  << "\": name the one by the step it follows or by its repeat";
  } else if (const auto index = static_cast<std::size_t>(std::max(step.repeat, 1) - 1);
             index < found.size()) {
    return found[index];
  } else {
    ADD_FAILURE() << "no call " << std::max(step.repeat, 1) << " of the step \"" << step.line
                  << "\"" << (step.after.empty() ? "" : " after \"") << step.after
                  << (step.after.empty() ? "" : "\"");
  }
  return calls.empty() ? RecordedCall{FileCall::Examine, 1, {}} : calls.front();
}

RecordedCall CallOf(const Recording& calls, std::string_view line) {
  return CallOf(calls, StepCall{line});
}

void FailAt(FailingFileSystem& files, const RecordedCall& call, int error) {
  if (error == 0) {
    // A short write is planned by number alone, so the call has to be a write.
    files.ShortWrite(call.nth);
  } else {
    files.Fail(call.kind, call.nth, error);
  }
}

std::map<FileCall, int> Totals(const Recording& calls) {
  std::map<FileCall, int> totals;
  for (const RecordedCall& call : calls) {
    ++totals[call.kind];
  }
  return totals;
}

FileOperation SaveOf(const CubeState& cube) {
  // The cube is captured by value, so the operation can run again, or after the caller's cube has
  // changed, and still save the same position.
  return [cube](FileSystem& files) { WritePositionFiles(files, cube); };
}

FileOperation LoadOf(int size) {
  return [size](FileSystem& files) {
    CubeState cube(size);
    ReadPositionFiles(files, cube);
  };
}

}  // namespace kocka::testing

#pragma once
// Runs code that may end the program and gives the ProgramExit it threw, so
// that a test can look at the status and the report in-process.

#include <optional>
#include <utility>

#include "program_exit.hpp"

namespace kocka::testing {

// The exit that the operation ended the program with; nothing when it returned.
template <typename Operation>
std::optional<ProgramExit> ExitOf(Operation&& operation) {
  try {
    std::forward<Operation>(operation)();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

// The exit status the operation ended the program with, or 0 when it returned.
template <typename Operation>
int ExitStatusOf(Operation&& operation) {
  const std::optional<ProgramExit> exit = ExitOf(std::forward<Operation>(operation));
  return exit ? exit->status : 0;
}

}  // namespace kocka::testing

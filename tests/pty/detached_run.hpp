#pragma once
// Runs a program with no terminal at all: a session of its own that has no
// controlling terminal, standard input from /dev/null, standard output and
// standard error into pipes.

#include <string>

#include "pty/exit_status.hpp"
#include "pty/pty_session.hpp"

namespace kocka::pty {

struct DetachedResult {
  ExitStatus status;
  std::string standardOutput;
  std::string standardError;
};

// A program still running at timeout is killed, and the result says so.
DetachedResult RunDetached(const std::string& program, Milliseconds timeout = kPatience);

}  // namespace kocka::pty

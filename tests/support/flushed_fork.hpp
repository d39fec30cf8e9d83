#pragma once
// fork() for the tests and their harness: the output streams of this process
// are flushed first, so that a child that flushes or exits never writes out
// again what they held (the test runner's line not yet ended, say).

#include <unistd.h>

#include <cstdio>

namespace kocka::testing {

inline pid_t FlushedFork() {
  std::fflush(nullptr);  // std::cout and std::cerr too, synced with C's streams
  return fork();
}

}  // namespace kocka::testing

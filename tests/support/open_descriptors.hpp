#pragma once
// How many file descriptors this process holds open: the same count before
// and after a call shows that the call left none behind.

#include <cstddef>
#include <filesystem>

namespace kocka::testing {

inline std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace kocka::testing

#pragma once
// The runtime error report that a failed step of a load or a save ends the
// game with, as the player sees it.

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace kocka::expected {

// "Runtime error 101 at 2001:0040!\r\n": the error number in three digits,
// the location of the step.
inline std::string Report(int number, std::string_view location) {
  std::array<char, 8> digits{};
  std::snprintf(digits.data(), digits.size(), "%03d", number);
  return std::string("Runtime error ") + digits.data() + " at " + std::string(location) + "!\r\n";
}

}  // namespace kocka::expected

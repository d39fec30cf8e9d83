#pragma once
// How a failed step of the position files ends the program: the errno of the
// failure becomes one of the game's error numbers, and the runtime error
// report names the number and the step.

#include <cstdint>
#include <string>

namespace kocka {

// Where a step stands, shown as two groups of four hexadecimal digits.
struct StepLocation {
  std::uint16_t segment;
  std::uint16_t offset;

  bool operator==(const StepLocation&) const = default;
};

// An errno that the game has no number for is numbered after what the step did.
enum class StepGroup : std::uint8_t { OpenOrRead, WriteOrClose };

inline constexpr int kShortWriteError = 101;  // the disk took fewer bytes than it was given
inline constexpr int kNotANumberError = 106;  // a value's text is not a number

int ErrorNumber(int error, StepGroup group);

// "Runtime error 002 at 2001:0050!" and CR LF.
std::string RuntimeErrorReport(int number, StepLocation location);

// Ends the program with the report on standard output and number as exit status.
[[noreturn]] void FileErrorStop(int number, StepLocation location);

}  // namespace kocka

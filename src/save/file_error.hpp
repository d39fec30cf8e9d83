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

inline constexpr int kShortWriteError = 101;  // a write took no byte, yet gave no error
inline constexpr int kNotANumberError = 106;  // a value's text is not a number

int ErrorNumber(int error, StepGroup group);

// "Runtime error 002 at 2001:0050!" and CR LF.
std::string RuntimeErrorReport(int number, StepLocation location);

// Ends the program with the report on standard output and number as exit status.
[[noreturn]] void FileErrorStop(int number, StepLocation location);

// Thrown where a read was told to stop (ECANCELED: a break pressed): the save
// or the load that made it ends as stopped, with nothing written, and the
// break ends the program.
struct AccessStopped {};

// Ends the step that a call failed with errno error: ECANCELED stops the
// access (AccessStopped), ENOMEM is memory run out (std::bad_alloc, which
// ends the program with status 1 as any lack of memory does), and any other
// error ends the program with its number's report at location.
[[noreturn]] void FileCallFailed(int error, StepGroup group, StepLocation location);

}  // namespace kocka

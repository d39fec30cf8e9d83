/*
 * Maps an errno to a game error number, formats the report and throws it as a ProgramExit.
 * FileCallFailed is the entry for failed calls and sorts out the two causes that get no number.
 */
#include "save/file_error.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <new>

#include "program_exit.hpp"

namespace kocka {

namespace {

struct ErrorRow {
  int error;
  int number;
};

// The DOS numbers for the causes that have one.
constexpr auto kErrorNumbers = std::to_array<ErrorRow>({
    {ENOENT, 2},   // file not found
    {ENOTDIR, 3},  // path not found
    {ENAMETOOLONG, 3},
    {ELOOP, 3},
    {EMFILE, 4},  // too many open files
    {ENFILE, 4},
    {EACCES, 5},  // access denied
    {EPERM, 5},
    {EISDIR, 5},
    {EROFS, 5},
    {ETXTBSY, 5},
    {ENOSPC, 101},  // disk full
    {EDQUOT, 101},
    {EFBIG, 101},
});

constexpr int kOtherOpenOrReadError = 100;
constexpr int kOtherWriteOrCloseError = 101;

}  // namespace

// The table wins over the group: ENOSPC gives 101 even for an open. An unlisted EIO gives 100 on a
// read and 101 on a write.
int ErrorNumber(int error, StepGroup group) {
  for (const ErrorRow& row : kErrorNumbers) {
    if (row.error == error) {
      return row.number;
    }
  }
  return group == StepGroup::OpenOrRead ? kOtherOpenOrReadError : kOtherWriteOrCloseError;
}

// The longest text an int and two 16-bit values can produce fits the 64 bytes, so length never
// exceeds the buffer.
std::string RuntimeErrorReport(int number, StepLocation location) {
  std::array<char, 64> text{};
  const int length = std::snprintf(text.data(), text.size(), "Runtime error %03d at %04X:%04X!\r\n",
                                   number, static_cast<unsigned>(location.segment),
                                   static_cast<unsigned>(location.offset));
  return std::string(text.data(), static_cast<std::size_t>(length));
}

void FileErrorStop(int number, StepLocation location) {
  throw ProgramExit{number, RuntimeErrorReport(number, location)};
}

}  // namespace kocka

namespace kocka {

// Both checks must precede the numbering, which would otherwise report them as 100 or 101.
void FileCallFailed(int error, StepGroup group, StepLocation location) {
  if (error == ECANCELED) {
    throw AccessStopped{};
  }
  if (error == ENOMEM) {
    throw std::bad_alloc();
  }
  FileErrorStop(ErrorNumber(error, group), location);
}

}  // namespace kocka

/*
 * Turns two termios snapshots into a readable difference: each pair of fields goes through one
 * helper, which appends a line only where the values differ.
 */
#include "pty/tty_modes.hpp"

#include <cstdio>

namespace kocka::pty {

namespace {

// Flags, speeds and control characters all widen to unsigned long, so one hexadecimal format
// serves them; 3 against 0 reads "0x3 before, 0 after".
void Compare(std::string& out, const char* name, unsigned long before, unsigned long after) {
  if (before != after) {
    char line[96];
    std::snprintf(line, sizeof line, "%s: %#lx before, %#lx after\n", name, before, after);
    out += line;
  }
}

}  // namespace

std::string ModeDifferences(const termios& before, const termios& after) {
  std::string out;
  Compare(out, "c_iflag", before.c_iflag, after.c_iflag);
  Compare(out, "c_oflag", before.c_oflag, after.c_oflag);
  Compare(out, "c_cflag", before.c_cflag, after.c_cflag);
  Compare(out, "c_lflag", before.c_lflag, after.c_lflag);
  Compare(out, "c_line", before.c_line, after.c_line);
  Compare(out, "input speed", cfgetispeed(&before), cfgetispeed(&after));
  Compare(out, "output speed", cfgetospeed(&before), cfgetospeed(&after));
  for (int i = 0; i < NCCS; ++i) {
    const std::string name = "c_cc[" + std::to_string(i) + "]";
    Compare(out, name.c_str(), before.c_cc[i], after.c_cc[i]);
  }
  return out;
}

}  // namespace kocka::pty

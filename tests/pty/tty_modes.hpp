#pragma once
// Comparing a terminal's modes (termios) before and after a program ran.

#include <termios.h>

#include <string>

namespace kocka::pty {

// Each field in which the two differ, with both values; empty when they match.
std::string ModeDifferences(const termios& before, const termios& after);

}  // namespace kocka::pty

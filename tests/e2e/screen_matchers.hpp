#pragma once
// Checks of an emulated screen against the texts a screen should show, in
// the colours every screen draws its texts in: bright white on black.

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "e2e/pty_names.hpp"
#include "support/expected_screens.hpp"

namespace kocka::e2e {

// Bright white text on a background of its own: a cube's cell.
struct ColouredText {
  int column;
  int row;
  std::string text;
  int background;  // an ANSI palette index, 0 to 7
};

// The line's text at its place, each character bright white on black.
::testing::AssertionResult ShowsLine(const EmulatedScreen& screen, const TextLine& line);
// These lines and nothing else: every other cell a blank on black, the black
// set by the program rather than the terminal's default background.
::testing::AssertionResult ShowsOnly(const EmulatedScreen& screen, std::span<const TextLine> lines);
// The same with coloured texts beside the lines; a coloured text covers a
// line where the two meet.
::testing::AssertionResult ShowsOnly(const EmulatedScreen& screen, std::span<const TextLine> lines,
                                     std::span<const ColouredText> coloured);
// The same, as a condition to wait for.
bool Showing(const EmulatedScreen& screen, std::span<const TextLine> lines);

}  // namespace kocka::e2e

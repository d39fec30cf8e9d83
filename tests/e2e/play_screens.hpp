#pragma once
// Reading the hint's steps off the terminal: the presses that undo the
// scramble, which the game makes up anew for each new game.

#include <optional>
#include <vector>

#include "e2e/pty_names.hpp"
#include "support/expected_screens.hpp"

namespace kocka::e2e {

// The steps that the hint screen of a cube size lists, top to bottom;
// nothing unless exactly that screen is drawn in full, bright white on black.
std::optional<std::vector<HintStep>> ReadHint(const EmulatedScreen& screen, int size);

}  // namespace kocka::e2e

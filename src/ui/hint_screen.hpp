#pragma once
// The hint: the key presses that undo the last scramble, last entry first.

#include "console/console.hpp"
#include "cube/new_game.hpp"

namespace kocka {

// Lists the presses that undo the scramble of that size, then waits for a line.
void HintScreen(Console& console, const ScrambleCounts& counts, int size);

}  // namespace kocka

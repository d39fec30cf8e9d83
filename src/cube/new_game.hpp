#pragma once
// A new game: the cube in its home colours, scrambled by a short random run
// of key moves that the scramble counts record; and the hint that undoes it.

#include "game.hpp"

namespace kocka {

// Fills and scrambles the cube of the size and writes its scramble counts
// (a..f for 3x3, a..d for 2x2); the move count stays as it is.
void NewGame(Game& game, int size);
// Lists the key presses that undo the last scramble and waits for a line.
void HintScreen(Game& game, int size);
// How many scramble entries a size uses.
int ScrambleEntries(int size);

}  // namespace kocka

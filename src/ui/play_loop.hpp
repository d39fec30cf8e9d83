#pragma once
// A game in progress: the net, or the congratulation once the cube is solved;
// one key per pass, until ESC.

#include "ui/game.hpp"

namespace kocka {

void PlayLoop(Game& game, int size);
// A new scrambled cube of the size, no moves counted yet, played until ESC.
void PlayNewGame(Game& game, int size);

}  // namespace kocka

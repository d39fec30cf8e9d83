#pragma once
// The dialogs that save a cube's position to its files and load it back.

#include "ui/game.hpp"

namespace kocka {

// Chooses the size to save; leaves "0" in the last key.
void SaveMenu(Game& game);
// Asks before the size's position is written; "a" writes it. Leaves "0".
void SaveConfirm(Game& game, int size);
// Chooses the size to load; leaves the key it read unless a game was played.
void LoadMenu(Game& game);
// Reads the size's position and plays on from it; a load stopped by a break
// while it waited for the directory's lock plays nothing.
void LoadGame(Game& game, int size);

}  // namespace kocka

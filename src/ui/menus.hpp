#pragma once
// The program's start, the main menu, the controls screen and the size prompt.

#include "ui/game.hpp"

namespace kocka {

class Console;

// The program's colours, a clear screen, the main menu; gives the exit status.
int RunProgram(Game& game);
// The colours the program starts in, and every screen with them: bright white on black.
void UseStartColours(Console& console);

// Until a turn leaves ESC in the last key.
void MainMenu(Game& game);
// "2" or "3" starts a new game of that size.
void SizePrompt(Game& game);
// The game keys; ESC comes back as "[" so that the main menu goes on.
void ControlsScreen(Game& game);

}  // namespace kocka

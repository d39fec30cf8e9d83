#pragma once
// The program's run on its terminal, whatever way it ends: the last screen
// stays shown, the terminal is put back, and only then is the report or the
// failure written out.

#include <functional>

#include "console/console.hpp"
#include "term/terminal.hpp"

namespace kocka {

// Runs the program on a console of the terminal's size (up to the console's
// bound) and gives the exit status: what the program returns; the status of
// a ProgramExit, its report on standard output; or 1 for any other
// exception, one line on standard error that says what it was. When the
// window is sized anew before the first key press
// (Terminal::StartSizeChanged), the program starts again on a console of
// the new size.
int RunOnTerminal(Terminal& terminal, const std::function<int(Console&)>& program);

// From here, a failure that nothing catches (std::terminate, as when memory
// runs out even for the exception that would report it) ends the program as
// RunOnTerminal ends one: the terminal put back, one line on standard
// error, status 1. For the start of main, before anything can fail.
void EndUncaughtFailuresCleanly();

}  // namespace kocka

// kocka: a colour puzzle cube for the terminal.

#include <cstdio>
#include <string>

#include "console/console.hpp"
#include "cube/random_source.hpp"
#include "save/file_system.hpp"
#include "term/program_run.hpp"
#include "term/terminal.hpp"
#include "ui/game.hpp"
#include "ui/menus.hpp"

int main() {
  kocka::EndUncaughtFailuresCleanly();
  std::string error;
  const auto terminal = kocka::Terminal::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "kocka: %s\n", error.c_str());
    return 1;
  }
  return kocka::RunOnTerminal(*terminal, [&terminal](kocka::Console& console) {
    kocka::TimeSeededRandom random;
    // A break pressed while a save or a load waits for the directory's lock
    // ends the wait; the console then shows it.
    kocka::PosixFileSystem files([&terminal] { return terminal->BreakPending(); });
    kocka::Game game(console, random, files);
    return kocka::RunProgram(game);
  });
}

// kocka: a colour puzzle cube for the terminal.

#include <cstdio>
#include <exception>
#include <string>

#include "console/console.hpp"
#include "cube/random_source.hpp"
#include "game.hpp"
#include "program_exit.hpp"
#include "save/file_system.hpp"
#include "term/terminal.hpp"
#include "ui/menus.hpp"

int main() {
  std::string error;
  const auto terminal = kocka::Terminal::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "kocka: %s\n", error.c_str());
    return 1;
  }
  kocka::Console console(terminal->columns(), terminal->rows(), *terminal);
  kocka::TimeSeededRandom random;
  kocka::PosixFileSystem files;
  kocka::Game game(console, random, files);
  try {
    const int status = kocka::RunProgram(game);
    terminal->Show(console.screen());
    terminal->Restore();
    return status;
  } catch (const kocka::ProgramExit& exit) {
    terminal->Show(console.screen());
    terminal->Restore();
    if (!exit.report.empty()) {
      std::fwrite(exit.report.data(), 1, exit.report.size(), stdout);
      std::fflush(stdout);
    }
    return exit.status;
  } catch (const std::exception& failure) {
    terminal->Restore();
    std::fprintf(stderr, "kocka: %s\n", failure.what());
    return 1;
  }
}

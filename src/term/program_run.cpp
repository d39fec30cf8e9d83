#include "term/program_run.hpp"

#include <cstdio>
#include <exception>

#include "program_exit.hpp"

namespace kocka {

int RunOnTerminal(Terminal& terminal, const std::function<int(Console&)>& program) {
  while (true) {
    Console console(terminal.columns(), terminal.rows(), terminal);
    try {
      const int status = program(console);
      terminal.Show(console.screen());
      terminal.Restore();
      return status;
    } catch (const Terminal::StartSizeChanged&) {
      continue;  // nothing has happened yet that the new start would miss
    } catch (const ProgramExit& exit) {
      terminal.Show(console.screen());
      terminal.Restore();
      if (!exit.report.empty()) {
        std::fwrite(exit.report.data(), 1, exit.report.size(), stdout);
        std::fflush(stdout);
      }
      return exit.status;
    } catch (const std::exception& failure) {
      terminal.Restore();
      std::fprintf(stderr, "kocka: %s\n", failure.what());
      return 1;
    }
  }
}

}  // namespace kocka

#include "term/program_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include "program_exit.hpp"

namespace kocka {

namespace {

// What the one line on standard error says of a failure.
const char* FailureText(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
    return "out of memory";
  }
  return failure.what();
}

// Allocates nothing: memory may be what ran out.
[[noreturn]] void EndTheFailure() {
  RestoreTerminalAtOnce();
  // Without an exception, only one that could not be made calls this here.
  const char* text = "out of memory";
  if (const std::exception_ptr failure = std::current_exception()) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& known) {
      text = FailureText(known);
    } catch (...) {
      text = "an unknown failure";
    }
  }
  for (const char* part : {"kocka: ", text, "\n"}) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, part, std::strlen(part));
  }
  _exit(1);
}

}  // namespace

void EndUncaughtFailuresCleanly() {
  std::set_terminate(EndTheFailure);
}

int RunOnTerminal(Terminal& terminal, const std::function<int(Console&)>& program) {
  while (true) {
    std::optional<Console> console;
    try {
      console.emplace(terminal.columns(), terminal.rows(), terminal);
      const int status = program(*console);
      terminal.Show(console->screen());
      terminal.Restore();
      return status;
    } catch (const Terminal::StartSizeChanged&) {
      continue;  // nothing has happened yet that the new start would miss
    } catch (const ProgramExit& exit) {
      terminal.Show(console->screen());
      terminal.Restore();
      if (!exit.report.empty()) {
        std::fwrite(exit.report.data(), 1, exit.report.size(), stdout);
        std::fflush(stdout);
      }
      return exit.status;
    } catch (const std::exception& failure) {
      terminal.Restore();
      std::fprintf(stderr, "kocka: %s\n", FailureText(failure));
      return 1;
    }
  }
}

}  // namespace kocka

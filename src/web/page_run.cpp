/*
 * Runs the program on a new console and turns its return, a ProgramExit or a standard exception
 * into an exit status.
 */
#include "web/page_run.hpp"

#include <exception>
#include <new>
#include <optional>
#include <string>

#include "program_exit.hpp"

namespace kocka {

int RunOnPage(PageDevice& page, const std::function<int(Console&)>& program) {
  // Declared outside the try so that the ProgramExit handler can still show its last screen.
  std::optional<Console> console;
  try {
    console.emplace(PageDevice::kColumns, PageDevice::kRows, page);
    const int status = program(*console);
    page.Show(console->screen());
    page.End({});
    return status;
  } catch (const ProgramExit& exit) {
    page.Show(console->screen());
    page.End(exit.report);
    return exit.status;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base, which would otherwise take it.
    page.End("kocka: out of memory\n");
    return 1;
  } catch (const std::exception& failure) {
    page.End(std::string("kocka: ") + failure.what() + "\n");
    return 1;
  }
}

}  // namespace kocka

#pragma once
// The program's run on the page, whatever way it ends: the last screen stays
// shown, and the report of a ProgramExit is written below it, as on a tty.

#include <functional>

#include "console/console.hpp"
#include "web/page_device.hpp"

namespace kocka {

// Runs the program on a console of the page's size and gives the exit
// status: what the program returns; the status of a ProgramExit, its report
// written to the page; or 1 for any other exception, one line on the page
// that says what it was.
int RunOnPage(PageDevice& page, const std::function<int(Console&)>& program);

}  // namespace kocka

#pragma once
// The game on a pseudo-terminal as the measuring programs time it: its main
// menu on the screen, and a lone ESC there that ends it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "pty/pty_session.hpp"
#include "support/expected_screens.hpp"

namespace kocka::bench {

// Whether the game shows its main menu's texts.
inline bool MenuShowing(const pty::PtySession& session) {
  return std::all_of(expected::kMainMenuScreen.begin(), expected::kMainMenuScreen.end(),
                     [&](const expected::TextLine& line) {
                       return session.screen().Text(line.column, line.row,
                                                    static_cast<int>(line.text.size())) ==
                              line.text;
                     });
}

// From ESC written to the terminal until the game has ended, in
// microseconds; the game waits at its main menu, its frame complete.
// Nothing, and a line on standard error, when it did not end with status 0.
inline std::optional<double> LoneEscMicroseconds(pty::PtySession& session) {
  const pty::Clock::time_point typed = pty::Clock::now();
  session.Type("\x1b");
  if (session.WaitForExit() != pty::ExitStatus::Exited(0)) {
    std::fprintf(stderr, "ESC did not end the game with status 0\n");
    return std::nullopt;
  }
  return std::chrono::duration<double, std::micro>(session.endSeenAt() - typed).count();
}

}  // namespace kocka::bench

#pragma once
// Whether a game on a pseudo-terminal shows its main menu's texts.

#include <algorithm>

#include "e2e/pty_session.hpp"
#include "support/expected_screens.hpp"

namespace kocka::bench {

inline bool MenuShowing(const e2e::PtySession& session) {
  return std::all_of(
      e2e::kMainMenuScreen.begin(), e2e::kMainMenuScreen.end(), [&](const e2e::TextLine& line) {
        return session.screen().Text(line.column, line.row, static_cast<int>(line.text.size())) ==
               line.text;
      });
}

}  // namespace kocka::bench

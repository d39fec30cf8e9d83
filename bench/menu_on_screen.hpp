#pragma once
// Whether a game on a pseudo-terminal shows its main menu's texts.

#include <algorithm>

#include "pty/pty_session.hpp"
#include "support/expected_screens.hpp"

namespace kocka::bench {

inline bool MenuShowing(const pty::PtySession& session) {
  return std::all_of(expected::kMainMenuScreen.begin(), expected::kMainMenuScreen.end(),
                     [&](const expected::TextLine& line) {
                       return session.screen().Text(line.column, line.row,
                                                    static_cast<int>(line.text.size())) ==
                              line.text;
                     });
}

}  // namespace kocka::bench

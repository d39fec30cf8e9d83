#pragma once
// A whole game on a pseudo-terminal, in a directory of its own: a load of
// the 3x3 cube, 120 keys, the hint, two saves, a 2x2 game, a load, and the
// end; the peak memory after each step.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_on_terminal.hpp"
#include "play_session.hpp"
#include "pty/pty_session.hpp"

namespace kocka::bench {

struct GameStep {
  const char* what;
  std::string keys;
};

inline std::vector<GameStep> WholeGameSteps() {
  const std::string keys = GameKeys(3).substr(0, 120);
  return {
      {"started", ""},
      {"a load", "lt"},
      {"120 keys", keys},
      {"the hint", "-\r"},
      {"a save",
       "\x1b"
       "a"},
      {"another save",
       "st"
       "a"},
      {"a 2x2 game",
       "n2"
       "y\x1b"
       "k"},
      {"a load", "lt"},
      {"the end",
       "\x1b"
       "k"},
  };
}

// The game's peak memory (KiB) after each step, the first at its main menu;
// nothing when the game did not keep to the script. The game starts from a
// directory with a 3x3 position saved.
inline std::optional<std::vector<long>> WholeGamePeaks(const std::string& program) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "kocka-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    return std::nullopt;
  }
  const fs::path directory = pattern;
  const auto settled = [](pty::PtySession& session) {
    return session.WaitQuiet(std::chrono::milliseconds(30));
  };
  std::optional<std::vector<long>> peaks;
  {
    // The position that the first load finds.
    pty::PtySession saving({.program = program, .workingDirectory = directory.string()});
    if (saving.WaitUntil([&] { return MenuShowing(saving); })) {
      saving.Type("n3");
      settled(saving);
      saving.Type("\x1b");
      settled(saving);
      saving.Type("a");
      settled(saving);
      saving.Type("\x1b");
      saving.WaitForExit();
    }
  }
  {
    pty::PtySession session({.program = program, .workingDirectory = directory.string()});
    if (session.WaitUntil([&] { return MenuShowing(session); })) {
      peaks.emplace();
      for (const GameStep& step : WholeGameSteps()) {
        for (char key : step.keys) {
          session.Type(std::string(1, key));
          settled(session);
        }
        settled(session);
        if (!session.Running()) {
          std::fprintf(stderr, "the game ended at %s:\n%s", step.what,
                       session.screen().Text().c_str());
          peaks.reset();
          break;
        }
        peaks->push_back(session.PeakMemoryKiB());
      }
      session.Type("\x1b");
      if (peaks && session.WaitForExit() != pty::ExitStatus::Exited(0)) {
        peaks.reset();
      }
    }
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return peaks;
}

}  // namespace kocka::bench

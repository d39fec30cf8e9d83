#pragma once
// A whole game on a scripted 80 x 50 console with a scripted random source
// and files in memory, in the colours the program starts with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_system.hpp"
#include "support/scripted_device.hpp"
#include "support/scripted_random.hpp"
#include "ui/game.hpp"
#include "ui/menus.hpp"

namespace kocka::testing {

struct ScriptedGame {
  explicit ScriptedGame(std::string keys = {}) : device(std::move(keys)) {
    UseStartColours(console);
  }

  const Screen& screen() const { return console.screen(); }
  const Screen& frame(std::size_t index) const { return device.frames().at(index); }
  const Screen& lastFrame() const { return device.frames().back(); }

  // Adds the keys to the script and runs the program from its main menu;
  // gives its exit status.
  int RunWith(const std::string& keys) {
    device.AddKeys(keys);
    return RunProgram(game);
  }

  ScriptedDevice device;
  Console console{80, 50, device};
  ScriptedRandom random;
  MemoryFileSystem files;
  Game game{console, random, files};
};

class GameTest : public ::testing::Test, protected ScriptedGame {};

}  // namespace kocka::testing

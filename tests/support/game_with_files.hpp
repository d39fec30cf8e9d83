#pragma once
// A Game for tests of the position files: a scripted console, a random
// source that gives 0, and a chosen file system.

#include "game.hpp"
#include "support/scripted_device.hpp"
#include "support/scripted_random.hpp"
#include "ui/console.hpp"

namespace kocka::testing {

struct GameWithFiles {
  explicit GameWithFiles(FileSystem& files) : game(console, random, files) {}

  ScriptedDevice device;
  Console console{80, 50, device};
  ScriptedRandom random;
  Game game;
};

}  // namespace kocka::testing

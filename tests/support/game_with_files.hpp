#pragma once
// A Game for tests of the position files: a scripted console, a random
// source that always gives 0, and a chosen file system.

#include "game.hpp"
#include "support/scripted_device.hpp"
#include "ui/console.hpp"

namespace kocka::testing {

class ZeroRandom final : public RandomSource {
 public:
  void Seed() override {}
  int Next0To2() override { return 0; }
};

struct GameWithFiles {
  explicit GameWithFiles(FileSystem& files) : game(console, random, files) {}

  ScriptedDevice device;
  Console console{80, 50, device};
  ZeroRandom random;
  Game game;
};

}  // namespace kocka::testing

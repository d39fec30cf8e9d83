#pragma once
// A whole game on a scripted 80 x 50 console with a scripted random source.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.hpp"
#include "support/scripted_device.hpp"
#include "support/scripted_random.hpp"

namespace kocka::testing {

class GameTest : public ::testing::Test {
 protected:
  ScriptedDevice device;
  Console console{80, 50, device};
  ScriptedRandom random;
  Game game{console, random};

  const Screen& screen() const { return console.screen(); }
  const Screen& frame(std::size_t index) const { return device.frames().at(index); }
  const Screen& lastFrame() const { return device.frames().back(); }
};

}  // namespace kocka::testing

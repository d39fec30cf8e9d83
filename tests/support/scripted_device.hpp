#pragma once
// A console device for tests: keys come from a script, and running out of
// them throws, so that no test can hang waiting for a key.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"

namespace kocka::testing {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the test's key script ran out") {}
};

class ScriptedDevice final : public ConsoleDevice {
 public:
  explicit ScriptedDevice(std::string keys = {}) : keys_(std::move(keys)) {}

  void AddKeys(std::string_view keys) { keys_ += keys; }
  // Ctrl-Break is pressed once the script has delivered this many keys.
  void BreakAfter(std::size_t keys) { breakAfter_ = keys; }

  void Show(const Screen& screen) override { frames_.push_back(screen); }
  std::optional<unsigned char> ReadKey() override {
    if (BreakPending()) {
      return std::nullopt;
    }
    if (next_ == keys_.size()) {
      throw ScriptEnded();
    }
    return static_cast<unsigned char>(keys_[next_++]);
  }
  bool BreakPending() const override { return breakAfter_ && next_ >= *breakAfter_; }

  std::size_t keysRead() const { return next_; }
  std::size_t shows() const { return frames_.size(); }
  // The screen as it stood at each wait for a key, oldest first.
  const std::vector<Screen>& frames() const { return frames_; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  std::vector<Screen> frames_;
  std::optional<std::size_t> breakAfter_;
};

}  // namespace kocka::testing

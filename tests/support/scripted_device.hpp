#pragma once
// A console device whose keys come from a script: the tests', the
// benchmarks' and the screenshot's. Running out of keys throws, so that no
// test can hang waiting for a key, unless the script says which key comes
// for ever after. Each shown screen is kept, or handed to a watcher instead.

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"

namespace kocka::testing {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the key script ran out") {}
};

class ScriptedDevice final : public ConsoleDevice {
 public:
  // Sees each screen at a wait for a key, with the number of keys read so far.
  using Watcher = std::function<void(const Screen& screen, std::size_t keys_read)>;

  explicit ScriptedDevice(std::string keys = {}) : keys_(std::move(keys)) {}

  void AddKeys(std::string_view keys) { keys_ += keys; }
  // Ctrl-Break is pressed once the script has delivered this many keys.
  void BreakAfter(std::size_t keys) { breakAfter_ = keys; }
  // Once the script is over, this key comes at every wait instead of the throw.
  void ThenAlways(char key) { thenAlways_ = key; }
  // Each screen goes to the watcher instead of into frames().
  void Watch(Watcher watcher) { watcher_ = std::move(watcher); }

  void Show(const Screen& screen) override {
    if (watcher_) {
      watcher_(screen, next_);
    } else {
      frames_.push_back(screen);
    }
  }
  std::optional<unsigned char> ReadKey() override {
    if (BreakPending()) {
      return std::nullopt;
    }
    if (next_ == keys_.size()) {
      if (!thenAlways_) {
        throw ScriptEnded();
      }
      return static_cast<unsigned char>(*thenAlways_);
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
  std::optional<char> thenAlways_;
  Watcher watcher_;
};

}  // namespace kocka::testing

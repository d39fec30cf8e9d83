#pragma once
// A random source that gives the draws a script asks for: then zeros, or the
// same draws again and again.

#include <cstddef>
#include <vector>

#include "cube/random_source.hpp"

namespace kocka::testing {

class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  // These draws over and over, for a session of any length.
  static ScriptedRandom Repeating(std::vector<int> draws) {
    ScriptedRandom random;
    random.SetDraws(std::move(draws));
    random.repeat_ = true;
    return random;
  }

  void SetDraws(std::vector<int> draws) {
    draws_ = std::move(draws);
    next_ = 0;
  }
  void Seed() override { ++seeds_; }
  int Next0To2() override {
    if (repeat_ && next_ == draws_.size() && !draws_.empty()) {
      next_ = 0;
    }
    return next_ < draws_.size() ? draws_[next_++] : 0;
  }

  int seeds() const { return seeds_; }
  std::size_t drawsTaken() const { return next_; }

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
  int seeds_ = 0;
  bool repeat_ = false;
};

}  // namespace kocka::testing

#pragma once
// A random source that gives the draws a test asks for, then zeros.

#include <cstddef>
#include <vector>

#include "cube/random_source.hpp"

namespace kocka::testing {

class ScriptedRandom final : public RandomSource {
 public:
  void SetDraws(std::vector<int> draws) {
    draws_ = std::move(draws);
    next_ = 0;
  }
  void Seed() override { ++seeds_; }
  int Next0To2() override { return next_ < draws_.size() ? draws_[next_++] : 0; }

  int seeds() const { return seeds_; }
  std::size_t drawsTaken() const { return next_; }

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
  int seeds_ = 0;
};

}  // namespace kocka::testing

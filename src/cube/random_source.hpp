#pragma once
// The random source of the new-game scramble: uniform integers 0..2, seeded
// from the time of day at every new game. Tests script their own.

#include <chrono>
#include <cstdint>
#include <random>

namespace kocka {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Seed() = 0;
  virtual int Next0To2() = 0;
};

class TimeSeededRandom final : public RandomSource {
 public:
  void Seed() override {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    engine_.seed(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  }
  int Next0To2() override { return std::uniform_int_distribution<int>(0, 2)(engine_); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace kocka

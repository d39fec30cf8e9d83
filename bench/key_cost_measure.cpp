// The processor time per key of a 3x3 game in a window of the size given,
// in-process: a game of 400 keys played as many times as asked. Run under
// callgrind for a count of instructions that a busy machine does not move.
//
//   key_cost_measure [columns rows [games]]   80 x 50 and 5 games unless given

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "key_cost.hpp"
#include "median.hpp"

int main(int argc, char** argv) {
  const int columns = argc > 2 ? std::atoi(argv[1]) : 80;
  const int rows = argc > 2 ? std::atoi(argv[2]) : 50;
  const int games = argc > 3 ? std::atoi(argv[3]) : 5;
  const std::string keys = kocka::bench::GameKeys(3);
  std::vector<double> per_key;
  per_key.reserve(static_cast<std::size_t>(games));
  for (int game = 0; game < games; ++game) {
    per_key.push_back(kocka::bench::CpuPerKey(columns, rows, keys));
  }
  std::printf("%dx%d: %.2f us of processor time per key (median of %d games)\n", columns, rows,
              kocka::bench::Median(per_key), games);
  return 0;
}

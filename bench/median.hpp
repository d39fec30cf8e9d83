#pragma once
// The median of a run of measurements: what the figures report, as one slow
// run on a busy machine moves it less than the mean.

#include <algorithm>
#include <vector>

namespace kocka::bench {

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace kocka::bench

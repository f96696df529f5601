// Helpers shared by the benchmark programs that compare runs interleaved in rounds.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quorvantile::bench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Reports the one-minute load average next to the figures: on a shared machine it says how much
// the absolute times are worth.
inline void reportLoadAverage(benchmark::State& state) {
  double load[3] = {0.0, 0.0, 0.0};
  if (getloadavg(load, 3) > 0) state.counters["load1"] = load[0];
}

}  // namespace quorvantile::bench

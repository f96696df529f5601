#include "profiler/frame_profiler.h"

#include <algorithm>

namespace quorvantile {

void ProfilerSeries::push(double ms) {
  last_ms = ms;
  if (sample_count < kHistorySize) {
    history[sample_count] = ms;
    ++sample_count;
  } else {
    history[next_index] = ms;
    next_index = (next_index + 1) % kHistorySize;
  }
  // The sum is taken afresh from the held samples, in the scan the maximum needs anyway: a running sum
  // that subtracts the samples leaving the ring keeps their rounding errors, and a stage that takes no
  // time then averages a hair below zero.
  sum_ms = 0.0;
  max_ms = 0.0;
  for (std::size_t i = 0; i < sample_count; ++i) {
    sum_ms += history[i];
    max_ms = std::max(max_ms, history[i]);
  }
}

double ProfilerSeries::averageMs() const {
  return sample_count == 0 ? 0.0 : sum_ms / static_cast<double>(sample_count);
}

void FrameProfiler::beginFrame() { current_frame_ms.fill(0.0); }

void FrameProfiler::addCurrentMs(ProfilerMetric metric, double ms) { current_frame_ms[index(metric)] += ms; }

void FrameProfiler::finalizeMetric(ProfilerMetric metric) {
  series[index(metric)].push(current_frame_ms[index(metric)]);
}

void FrameProfiler::finalizeFrame() {
  for (std::size_t i = 0; i < kProfilerMetricCount; ++i) {
    finalizeMetric(static_cast<ProfilerMetric>(i));
  }
}

}  // namespace quorvantile

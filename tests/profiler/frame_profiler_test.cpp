/*
 * Checks ProfilerSeries, a fixed-size ring of millisecond samples that keeps a running sum,
 * maximum, last value and count, and FrameProfiler, which collects per-metric times between
 * beginFrame and finalizeFrame and then pushes each metric's frame total into its series.
 * ScopedMetricTimer adds the time its scope lasts to the current frame's total for one metric, so
 * nested timers each count the time they cover.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "profiler/frame_profiler.h"

namespace quorvantile {
namespace {

TEST(ProfilerSeries, RingKeepsTheLastSamplesWithTheirSumAndMaximum) {
  ProfilerSeries series;
  EXPECT_EQ(series.averageMs(), 0.0);
  EXPECT_EQ(series.max_ms, 0.0);

  // 181 pushes into a ring of 180: the last one wraps to slot 0, leaving next_index at 1.
  for (int i = 1; i <= 181; ++i) {
    series.push(static_cast<double>(i));
  }
  EXPECT_EQ(series.sample_count, 180u);
  EXPECT_EQ(series.next_index, 1u);
  EXPECT_EQ(series.history[0], 181.0);  // the oldest sample, 1, was overwritten
  EXPECT_EQ(series.history[1], 2.0);
  // The held samples are 2..181, summing to 183 × 180 / 2 = 16470, an average of 91.5.
  EXPECT_DOUBLE_EQ(series.sum_ms, (2.0 + 181.0) * 180.0 / 2.0);
  EXPECT_EQ(series.max_ms, 181.0);
  EXPECT_EQ(series.last_ms, 181.0);
  EXPECT_DOUBLE_EQ(series.averageMs(), (2.0 + 181.0) / 2.0);
}

TEST(ProfilerSeries, MaximumFallsWhenTheLargestSampleLeavesTheRing) {
  ProfilerSeries series;
  series.push(500.0);
  // The 500 and 179 ones fill the ring exactly.
  for (int i = 0; i < 179; ++i) series.push(1.0);
  EXPECT_EQ(series.max_ms, 500.0);
  // This push overwrites the 500 in slot 0, so the maximum has to be found again among the held
  // samples.
  series.push(2.0);
  EXPECT_EQ(series.max_ms, 2.0);
  EXPECT_EQ(series.next_index, 1u);
  EXPECT_DOUBLE_EQ(series.sum_ms, 179.0 + 2.0);
}

// A stage that took time and then none for a whole ring averages exactly 0, never a rounding error
// below it (which the panel prints as "-0.00"); while samples are held, the sum is theirs.
TEST(ProfilerSeries, SumAndAverageAreThoseOfTheHeldSamplesAndNeverNegative) {
  struct Case {
    std::vector<double> burst;
  };
  // Fractions that binary doubles can't hold exactly, so taking them back out of a running sum can
  // leave a tiny residue.
  for (const Case& c : {Case{{0.3, 0.6, 0.1}}, {{0.1, 0.2, 0.3}}, {{0.7, 0.1, 0.2}}, {{1.1, 2.2, 3.3, 0.01}}}) {
    ProfilerSeries series;
    for (const double ms : c.burst) series.push(ms);
    EXPECT_DOUBLE_EQ(series.sum_ms, std::accumulate(c.burst.begin(), c.burst.end(), 0.0));
    // Two full rings of zeros push every burst sample out of the ring.
    for (std::size_t i = 0; i < 2 * ProfilerSeries::kHistorySize; ++i) {
      series.push(0.0);
      ASSERT_GE(series.sum_ms, 0.0) << c.burst[0] << " after " << i + 1 << " zeros";
      ASSERT_GE(series.averageMs(), 0.0) << c.burst[0] << " after " << i + 1 << " zeros";
    }
    EXPECT_EQ(series.sum_ms, 0.0) << c.burst[0];
    EXPECT_EQ(series.averageMs(), 0.0) << c.burst[0];
  }
}

TEST(FrameProfiler, StagesAccumulateWithinAFrameAndUntimedStagesRecordZero) {
  FrameProfiler profiler;
  profiler.beginFrame();
  profiler.addCurrentMs(ProfilerMetric::ArenaUpdateLocal, 1.5);
  profiler.addCurrentMs(ProfilerMetric::ArenaUpdateLocal, 2.0);
  profiler.finalizeFrame();
  EXPECT_EQ(profiler.metric(ProfilerMetric::ArenaUpdateLocal).last_ms, 3.5);
  // Present was never timed yet still gets a sample of 0 this frame.
  EXPECT_EQ(profiler.metric(ProfilerMetric::Present).sample_count, 1u);
  EXPECT_EQ(profiler.metric(ProfilerMetric::Present).last_ms, 0.0);

  profiler.beginFrame();
  // beginFrame starts each metric's current total again from 0.
  EXPECT_EQ(profiler.currentMs(ProfilerMetric::ArenaUpdateLocal), 0.0);
  profiler.finalizeFrame();
  EXPECT_EQ(profiler.metric(ProfilerMetric::ArenaUpdateLocal).last_ms, 0.0);
  // The 0 of this frame doesn't lower the 3.5 still held in the ring.
  EXPECT_EQ(profiler.metric(ProfilerMetric::ArenaUpdateLocal).max_ms, 3.5);
}

TEST(ScopedMetricTimer, NestedStagesAreCountedInBoth) {
  FrameProfiler profiler;
  profiler.beginFrame();
  {
    ScopedMetricTimer outer(profiler, ProfilerMetric::AppUpdate);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    {
      ScopedMetricTimer inner(profiler, ProfilerMetric::ArenaUpdateLocal);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }
  const double inner = profiler.currentMs(ProfilerMetric::ArenaUpdateLocal);
  const double outer = profiler.currentMs(ProfilerMetric::AppUpdate);
  EXPECT_GE(inner, 3.0);
  // The outer timer spans both sleeps, so it covers the inner 3 ms plus its own 2 ms.
  EXPECT_GE(outer, inner + 2.0);
  EXPECT_EQ(profiler.currentMs(ProfilerMetric::RenderCpu), 0.0);
}

}  // namespace
}  // namespace quorvantile

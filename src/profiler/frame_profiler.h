#pragma once

// Frame timings: how long each stage of a frame took, on the monotonic clock, with the last 180
// frames of each stage kept for the profiler panel. Fixed storage; nothing allocates per frame.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quorvantile {

enum class ProfilerMetric : std::uint64_t {
  FrameTotal = 0,
  NetworkPump = 1,
  AppUpdate = 2,
  ArenaUpdateLocal = 3,
  ArenaUpdateSecondary = 4,
  ArenaPlaybackStep = 5,
  AudioUpdate = 6,
  BackgroundUpdate = 7,
  RenderCpu = 8,
  RenderGui = 9,
  RenderArenaPrimary = 10,
  RenderArenaSecondary = 11,
  Present = 12,
  Count = 13,
};

inline constexpr std::size_t kProfilerMetricCount = static_cast<std::size_t>(ProfilerMetric::Count);

// One metric's history: a ring of the last kHistorySize samples in milliseconds.
struct ProfilerSeries {
  static constexpr std::size_t kHistorySize = 180;

  std::array<double, kHistorySize> history{};
  // The slot the next sample overwrites once the ring is full (0 until then).
  std::size_t next_index = 0;
  std::size_t sample_count = 0;
  double sum_ms = 0.0;
  double max_ms = 0.0;
  double last_ms = 0.0;

  void push(double ms);
  double averageMs() const;
};

class FrameProfiler {
 public:
  void beginFrame();
  void addCurrentMs(ProfilerMetric metric, double ms);
  // Pushes the metric's total of the frame into its history.
  void finalizeMetric(ProfilerMetric metric);
  // Pushes every metric, in enumeration order.
  void finalizeFrame();
  const ProfilerSeries& metric(ProfilerMetric metric) const { return series[index(metric)]; }
  double currentMs(ProfilerMetric metric) const { return current_frame_ms[index(metric)]; }

  std::array<ProfilerSeries, kProfilerMetricCount> series{};
  // Running totals of the frame in progress.
  std::array<double, kProfilerMetricCount> current_frame_ms{};

 private:
  static std::size_t index(ProfilerMetric metric) { return static_cast<std::size_t>(metric); }
};

// Adds the time from its creation to its destruction to one metric of the frame in progress; a stage
// timed several times in a frame accumulates.
class ScopedMetricTimer {
 public:
  ScopedMetricTimer(FrameProfiler& profiler, ProfilerMetric metric)
      : profiler_(profiler), metric_(metric), start_(std::chrono::steady_clock::now()) {}
  ~ScopedMetricTimer() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    profiler_.addCurrentMs(
        metric_,
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1'000'000.0);
  }
  ScopedMetricTimer(const ScopedMetricTimer&) = delete;
  ScopedMetricTimer& operator=(const ScopedMetricTimer&) = delete;

 private:
  FrameProfiler& profiler_;
  ProfilerMetric metric_;
  std::chrono::steady_clock::time_point start_;
};

// Runs `stage`, timed into `metric` when a profiler is given.
template <typename Stage>
void timeStage(FrameProfiler* profiler, ProfilerMetric metric, Stage&& stage) {
  if (profiler == nullptr) {
    stage();
    return;
  }
  ScopedMetricTimer timer(*profiler, metric);
  stage();
}

}  // namespace quorvantile

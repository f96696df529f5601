// What a frame cap costs: an empty frame loop capped with SetTargetFPS(60) against the same loop
// uncapped and paced by plain sleeps to the same 60 Hz deadlines, in one window.
//
// Each iteration is one round of 300 frames of each loop (the order alternates between rounds).
// `cpu_ratio` is the median over rounds of the capped loop's process CPU time (every thread, the
// software rasteriser's included) over the sleep-paced loop's; `frame_ms` is the median of
// GetFrameTime over the capped loop's frames and `sleep_frame_ms` that of the sleep-paced loop.
//
// Run under an X server, e.g. (one line)
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1
//       build/bench/quorvantile_platform_bench --benchmark_filter=CappedEmptyLoop
#include "bench_support.h"
#include "raylib.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using quorvantile::bench::median;
using quorvantile::bench::reportLoadAverage;

constexpr int kFramesPerLoop = 300;
constexpr int kFps = 60;

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void emptyFrame() {
  BeginDrawing();
  ClearBackground(Color{12, 16, 24, 255});
  EndDrawing();
}

struct LoopResult {
  double cpu_seconds;
  double median_frame_seconds;
};

LoopResult cappedLoop() {
  SetTargetFPS(kFps);
  emptyFrame();  // the first capped frame starts the deadlines
  std::vector<double> frame_times;
  const double cpu_start = processCpuSeconds();
  for (int i = 0; i < kFramesPerLoop; ++i) {
    emptyFrame();
    frame_times.push_back(GetFrameTime());
  }
  const double cpu = processCpuSeconds() - cpu_start;
  SetTargetFPS(0);
  return LoopResult{cpu, median(frame_times)};
}

LoopResult sleepPacedLoop() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFps));
  std::vector<double> frame_times;
  const double cpu_start = processCpuSeconds();
  auto deadline = Clock::now();
  auto previous = deadline;
  for (int i = 0; i < kFramesPerLoop; ++i) {
    emptyFrame();
    deadline += period;
    std::this_thread::sleep_until(deadline);
    const auto now = Clock::now();
    frame_times.push_back(std::chrono::duration<double>(now - previous).count());
    previous = now;
  }
  return LoopResult{processCpuSeconds() - cpu_start, median(frame_times)};
}

void BM_CappedEmptyLoopVersusSleepPaced(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetTraceLogLevel(LOG_WARNING);
  InitWindow(1280, 720, "frame pacing");
  if (!IsWindowReady()) {
    state.SkipWithError("no window (needs an X server, e.g. xvfb-run)");
    return;
  }
  ClearWindowState(FLAG_VSYNC_HINT);
  std::vector<double> ratios;
  std::vector<double> capped_frames;
  std::vector<double> sleep_frames;
  bool capped_first = true;
  for (auto _ : state) {
    LoopResult capped{};
    LoopResult paced{};
    if (capped_first) {
      capped = cappedLoop();
      paced = sleepPacedLoop();
    } else {
      paced = sleepPacedLoop();
      capped = cappedLoop();
    }
    capped_first = !capped_first;
    state.SetIterationTime(capped.cpu_seconds);
    ratios.push_back(capped.cpu_seconds / paced.cpu_seconds);
    capped_frames.push_back(capped.median_frame_seconds);
    sleep_frames.push_back(paced.median_frame_seconds);
  }
  state.counters["cpu_ratio"] = median(ratios);
  state.counters["frame_ms"] = median(capped_frames) * 1000.0;
  state.counters["sleep_frame_ms"] = median(sleep_frames) * 1000.0;
  reportLoadAverage(state);
  CloseWindow();
}
// The reported time is the capped loop's process CPU time for its 300 frames.
BENCHMARK(BM_CappedEmptyLoopVersusSleepPaced)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

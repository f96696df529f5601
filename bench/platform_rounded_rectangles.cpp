// Main-thread cost of rounded rectangles, the HUD's most common shape: twenty 75x45 chips per frame,
// each filled and outlined as the input display draws its keys. Only the drawing calls are timed, in
// the main thread's own CPU time (manual time), not the buffer swap or the software rasteriser.
#include "raylib.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>

namespace {

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// range(0): segments per corner, as the caller asks for them (0 chooses them from the radius).
void BM_TwentyRoundedChipsPerFrame(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetTraceLogLevel(LOG_WARNING);
  InitWindow(1280, 720, "platform benchmark");
  if (!IsWindowReady()) {
    state.SkipWithError("no window (needs an X server, e.g. xvfb-run)");
    return;
  }
  ClearWindowState(FLAG_VSYNC_HINT);
  SetTargetFPS(0);
  const int segments = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BeginDrawing();
    ClearBackground(Color{12, 16, 24, 255});
    const double start = threadSeconds();
    for (int i = 0; i < 20; ++i) {
      const Rectangle chip{40.0f + static_cast<float>(i % 10) * 85.0f, 40.0f + static_cast<float>(i / 10) * 60.0f,
                           75.0f, 45.0f};
      DrawRectangleRounded(chip, 0.3f, segments, Color{40, 60, 90, 230});
      DrawRectangleRoundedLinesEx(chip, 0.3f, segments, 2.0f, Color{200, 220, 255, 255});
    }
    const double stop = threadSeconds();
    EndDrawing();
    state.SetIterationTime(stop - start);
  }
  CloseWindow();
}
BENCHMARK(BM_TwentyRoundedChipsPerFrame)->Arg(8)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

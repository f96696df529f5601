// Frame time of the batched renderer: 10,000 textured quads per frame through the immediate-mode
// API, as the projectile renderer submits them, presented without vsync or a frame cap.
#include "raylib.h"
#include "rlgl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_TenThousandTexturedQuadsPerFrame(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetTraceLogLevel(LOG_WARNING);
  InitWindow(1280, 720, "platform benchmark");
  if (!IsWindowReady()) {
    state.SkipWithError("no window (needs an X server, e.g. xvfb-run)");
    return;
  }
  ClearWindowState(FLAG_VSYNC_HINT);
  SetTargetFPS(0);
  Image image = GenImageColor(64, 64, WHITE);
  Texture2D texture = LoadTextureFromImage(image);
  UnloadImage(image);
  const int quads = static_cast<int>(state.range(0));
  float phase = 0.0f;
  for (auto _ : state) {
    BeginDrawing();
    ClearBackground(Color{12, 16, 24, 255});
    rlSetTexture(texture.id);
    rlBegin(RL_QUADS);
    for (int i = 0; i < quads; ++i) {
      const float x = static_cast<float>((i * 37) % 1260) + phase;
      const float y = static_cast<float>((i * 53) % 700);
      const float u = static_cast<float>(i % 4) * 0.25f;
      rlColor4ub(255, static_cast<unsigned char>(i), 128, 220);
      rlTexCoord2f(u, 0.0f);
      rlVertex2f(x, y);
      rlTexCoord2f(u, 0.25f);
      rlVertex2f(x, y + 12.0f);
      rlTexCoord2f(u + 0.25f, 0.25f);
      rlVertex2f(x + 12.0f, y + 12.0f);
      rlTexCoord2f(u + 0.25f, 0.0f);
      rlVertex2f(x + 12.0f, y);
    }
    rlEnd();
    rlSetTexture(0);
    EndDrawing();
    phase = phase > 10.0f ? 0.0f : phase + 0.5f;
  }
  state.SetItemsProcessed(state.iterations() * quads);
  UnloadTexture(texture);
  CloseWindow();
}
// The empty frame (clear and present only) shows what the quads themselves add.
BENCHMARK(BM_TenThousandTexturedQuadsPerFrame)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The platform layer against SDL2's own OpenGL renderer, drawing the same frames in the same process.
//
// Both draw into their own 1280x720 window without vsync or a frame cap. Each benchmark iteration is one
// round: a block of frames through one renderer, then the same block through the other (the order
// alternates between rounds so neither always runs first on a warmer machine). The reported time is the
// platform layer's median wall time per frame; `ratio` is the median over rounds of the ratio of the two
// renderers' median frame times, which stays meaningful on a machine shared with other work, where
// absolute times wander.
//
// Workloads:
//   full-window fill with one blended layer: a vertical gradient over the window, then a translucent
//                                            dimming layer over it (what the title screen draws)
//   empty frame:                             clear and present only
//   10,000 textured quads:                   one batch of small tinted quads from one texture
//
// Run under an X server, e.g. (one line)
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1
//       build/bench/quorvantile_platform_bench --benchmark_filter=VersusSdl
#include "bench_support.h"
#include "raylib.h"
#include "rlgl.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using quorvantile::bench::median;
using quorvantile::bench::reportLoadAverage;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFramesPerBlock = 5;
constexpr int kQuads = 10000;
constexpr float kQuadSize = 12.0f;

constexpr Color kClear{12, 16, 24, 255};
constexpr Color kGradientTop{24, 31, 48, 255};
constexpr Color kGradientBottom{8, 11, 18, 255};
constexpr Color kDimming{2, 5, 10, 140};

// Where quad i of the textured workload lies and how it is tinted; both renderers draw the same set.
struct QuadPlacement {
  float x, y, u;
  Uint8 green;
};

QuadPlacement quadPlacement(int i) {
  return QuadPlacement{static_cast<float>((i * 37) % 1260), static_cast<float>((i * 53) % 700),
                       static_cast<float>(i % 4) * 0.25f, static_cast<Uint8>(i)};
}

enum class Workload {
  BlendedFill,
  EmptyFrame,
  TexturedQuads
};

// The platform layer's window and GL context, made current again before each of its blocks because
// SDL's renderer makes its own context current.
struct PlatformSide {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Texture2D texture{};

  void frame(Workload workload) const {
    BeginDrawing();
    ClearBackground(kClear);
    if (workload == Workload::BlendedFill) {
      DrawRectangleGradientV(0, 0, kWidth, kHeight, kGradientTop, kGradientBottom);
      DrawRectangle(0, 0, kWidth, kHeight, kDimming);
    } else if (workload == Workload::TexturedQuads) {
      rlSetTexture(texture.id);
      rlBegin(RL_QUADS);
      for (int i = 0; i < kQuads; ++i) {
        const QuadPlacement q = quadPlacement(i);
        rlColor4ub(255, q.green, 128, 220);
        rlTexCoord2f(q.u, 0.0f);
        rlVertex2f(q.x, q.y);
        rlTexCoord2f(q.u, 0.25f);
        rlVertex2f(q.x, q.y + kQuadSize);
        rlTexCoord2f(q.u + 0.25f, 0.25f);
        rlVertex2f(q.x + kQuadSize, q.y + kQuadSize);
        rlTexCoord2f(q.u + 0.25f, 0.0f);
        rlVertex2f(q.x + kQuadSize, q.y);
      }
      rlEnd();
      rlSetTexture(0);
    }
    EndDrawing();
  }
};

// SDL2's renderer on its OpenGL driver, in a window of its own.
struct SdlSide {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  bool open() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    // The platform layer asked for a 3.3 core context; SDL's GL renderer wants the defaults.
    SDL_GL_ResetAttributes();
    window = SDL_CreateWindow("SDL renderer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                              SDL_WINDOW_OPENGL);
    if (window == nullptr) return false;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) return false;
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(white, nullptr, SDL_MapRGBA(white->format, 255, 255, 255, 255));
    texture = SDL_CreateTextureFromSurface(renderer, white);
    SDL_FreeSurface(white);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < kQuads; ++i) {
      const QuadPlacement q = quadPlacement(i);
      const SDL_Color tint{255, q.green, 128, 220};
      const int first = static_cast<int>(vertices.size());
      vertices.push_back(SDL_Vertex{{q.x, q.y}, tint, {q.u, 0.0f}});
      vertices.push_back(SDL_Vertex{{q.x, q.y + kQuadSize}, tint, {q.u, 0.25f}});
      vertices.push_back(SDL_Vertex{{q.x + kQuadSize, q.y + kQuadSize}, tint, {q.u + 0.25f, 0.25f}});
      vertices.push_back(SDL_Vertex{{q.x + kQuadSize, q.y}, tint, {q.u + 0.25f, 0.0f}});
      for (int corner : {0, 1, 2, 0, 2, 3}) indices.push_back(first + corner);
    }
    return texture != nullptr;
  }

  void close() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
  }

  void frame(Workload workload) const {
    SDL_SetRenderDrawColor(renderer, kClear.r, kClear.g, kClear.b, kClear.a);
    SDL_RenderClear(renderer);
    if (workload == Workload::BlendedFill) {
      const SDL_Color top{kGradientTop.r, kGradientTop.g, kGradientTop.b, kGradientTop.a};
      const SDL_Color bottom{kGradientBottom.r, kGradientBottom.g, kGradientBottom.b, kGradientBottom.a};
      const float w = static_cast<float>(kWidth);
      const float h = static_cast<float>(kHeight);
      const SDL_Vertex gradient[4] = {{{0.0f, 0.0f}, top, {0.0f, 0.0f}},
                                      {{0.0f, h}, bottom, {0.0f, 0.0f}},
                                      {{w, h}, bottom, {0.0f, 0.0f}},
                                      {{w, 0.0f}, top, {0.0f, 0.0f}}};
      const int corners[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(renderer, nullptr, gradient, 4, corners, 6);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, kDimming.r, kDimming.g, kDimming.b, kDimming.a);
      SDL_RenderFillRect(renderer, nullptr);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    } else if (workload == Workload::TexturedQuads) {
      SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                         static_cast<int>(indices.size()));
    }
    SDL_RenderPresent(renderer);
  }
};

// The median wall time of a block of frames, each timed from its start to its present.
double secondsPerFrame(const std::function<void()>& frame) {
  std::vector<double> times;
  for (int i = 0; i < kFramesPerBlock; ++i) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return median(times);
}

// Both windows, opened once for every workload and left open until the program ends: closing and
// reopening the platform layer's window between benchmarks would also restart SDL's video subsystem
// under the renderer's feet.
struct SideBySide {
  PlatformSide platform;
  SdlSide sdl;
  const char* error = nullptr;
};

SideBySide openSideBySide() {
  SideBySide both;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetTraceLogLevel(LOG_WARNING);
  InitWindow(kWidth, kHeight, "platform layer");
  if (!IsWindowReady()) {
    both.error = "no window (needs an X server, e.g. xvfb-run)";
    return both;
  }
  ClearWindowState(FLAG_VSYNC_HINT);
  SetTargetFPS(0);
  both.platform.window = SDL_GL_GetCurrentWindow();
  both.platform.context = SDL_GL_GetCurrentContext();
  Image image = GenImageColor(64, 64, WHITE);
  both.platform.texture = LoadTextureFromImage(image);
  UnloadImage(image);
  if (!both.sdl.open()) {
    both.error = "SDL's OpenGL renderer did not open";
    return both;
  }
  SDL_GL_SetSwapInterval(0);
  return both;
}

void runVersusSdl(benchmark::State& state, Workload workload) {
  static SideBySide both = openSideBySide();
  if (both.error != nullptr) {
    state.SkipWithError(both.error);
    return;
  }
  const auto platformBlock = [&] {
    SDL_GL_MakeCurrent(both.platform.window, both.platform.context);
    return secondsPerFrame([&] { both.platform.frame(workload); });
  };
  const auto sdlBlock = [&] { return secondsPerFrame([&] { both.sdl.frame(workload); }); };
  // One untimed block each, so neither side pays for first-use costs inside a round.
  platformBlock();
  sdlBlock();

  std::vector<double> ratios;
  std::vector<double> sdl_times;
  bool platform_first = true;
  for (auto _ : state) {
    double platform_time = 0.0;
    double sdl_time = 0.0;
    if (platform_first) {
      platform_time = platformBlock();
      sdl_time = sdlBlock();
    } else {
      sdl_time = sdlBlock();
      platform_time = platformBlock();
    }
    platform_first = !platform_first;
    state.SetIterationTime(platform_time);
    ratios.push_back(platform_time / sdl_time);
    sdl_times.push_back(sdl_time);
  }
  state.counters["ratio"] = median(ratios);
  state.counters["sdl_ms"] = median(sdl_times) * 1000.0;
  reportLoadAverage(state);
}

void BM_VersusSdlBlendedFill(benchmark::State& state) { runVersusSdl(state, Workload::BlendedFill); }
void BM_VersusSdlEmptyFrame(benchmark::State& state) { runVersusSdl(state, Workload::EmptyFrame); }
void BM_VersusSdlTenThousandTexturedQuads(benchmark::State& state) { runVersusSdl(state, Workload::TexturedQuads); }

BENCHMARK(BM_VersusSdlBlendedFill)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersusSdlEmptyFrame)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersusSdlTenThousandTexturedQuads)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

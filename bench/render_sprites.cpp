// The renderers' cost on the main thread and per frame, under Xvfb with Mesa's software rasteriser:
//  - one arena with 2,000 live bullets drawn through the projectile renderer (one batch), timed in the
//    main thread's own CPU time (manual time) around the drawing calls only, not the buffer swap;
//  - a whole practice-round frame with two crowded arenas at 1280x720, backdrop off: both arenas
//    stepped, the match screen drawn and the frame presented, in wall time;
//  - the tunnel backdrop of the two arena panels, in wall time per frame, against the flat fill.
// The window runs without vsync or a frame cap. "quads" counts the atlas quads submitted per frame.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "arena_draw.h"
#include "background_shader.h"
#include "projectile_renderer.h"
#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/pattern_runtime.h"
#include "raylib.h"
#include "screen_draw.h"
#include "screen_layout.h"

namespace quorvantile {
namespace {

constexpr Rectangle kPanel{34, 56, 472.5f, 630};

bool openWindow(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetTraceLogLevel(LOG_WARNING);
  InitWindow(1280, 720, "render benchmark");
  if (!IsWindowReady()) {
    state.SkipWithError("no window (needs an X server, e.g. xvfb-run)");
    return false;
  }
  ClearWindowState(FLAG_VSYNC_HINT);
  SetTargetFPS(0);
  return true;
}

bool loadSprites(benchmark::State& state, ProjectileRenderer& sprites) {
  std::string error;
  if (!sprites.init(std::filesystem::path(QV_ASSET_DIR), error)) {
    state.SkipWithError(("sprite pack not loaded: " + error).c_str());
    return false;
  }
  return true;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A deterministic crowd of live bullets of every kind but the barnacle, from 8 emitters.
std::vector<ProjectileInstance> bulletCrowd(std::size_t count) {
  std::vector<ProjectileInstance> bullets(count);
  std::uint32_t seed = 20260407;
  const auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (std::size_t i = 0; i < count; ++i) {
    ProjectileInstance& bullet = bullets[i];
    bullet.active = true;
    bullet.faction = i % 5 == 0 ? LiveFaction::Player : LiveFaction::Enemy;
    bullet.visual_kind = static_cast<ProjectileVisualKind>(i % 4);
    bullet.source_emitter_id = static_cast<std::uint32_t>(i % 8);
    bullet.pattern_controlled = i % 3 == 0;
    bullet.body.position = {next() * 480.0f, next() * 640.0f};
    bullet.body.radius = 3.0f + 4.0f * next();
    const float angle = next() * 6.2831853f;
    bullet.body.velocity = {std::cos(angle) * 150.0f, std::sin(angle) * 150.0f};
  }
  return bullets;
}

ArenaScene sceneOf(const std::vector<ProjectileInstance>& bullets) {
  ArenaScene scene;
  scene.player.body.position = {240, 560};
  scene.player.body.radius = 3;
  scene.player_render_radius = 14;
  scene.projectiles = bullets;
  return scene;
}

template <typename Draw>
void timeMainThread(benchmark::State& state, Draw draw) {
  for (auto _ : state) {
    BeginDrawing();
    ClearBackground(Color{12, 16, 24, 255});
    const double start = threadSeconds();
    draw();
    const double stop = threadSeconds();
    EndDrawing();
    state.SetIterationTime(stop - start);
  }
}

// The projectile renderer alone: 2,000 prepared instances, one texture bind and one quad batch.
void BM_ProjectileBatch2000(benchmark::State& state) {
  if (!openWindow(state)) return;
  ProjectileRenderer sprites;
  if (loadSprites(state, sprites)) {
    const std::vector<ProjectileInstance> bullets = bulletCrowd(2000);
    std::vector<ProjectileBatchInstance> batch;
    for (const ProjectileInstance& bullet : bullets) {
      batch.push_back(projectileBatchInstance(bullet, arenaScreenMapping(kPanel)));
    }
    timeMainThread(state, [&] { sprites.draw(batch); });
    state.counters["quads"] = static_cast<double>(batch.size());
    sprites.shutdown();
  }
  CloseWindow();
}
BENCHMARK(BM_ProjectileBatch2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The arena drawing of one arena with 2,000 live bullets: the batch built from the simulation's
// bullets and drawn through the renderer (range 1), or every bullet as a shape (range 0).
void BM_ArenaWith2000Bullets(benchmark::State& state) {
  if (!openWindow(state)) return;
  ProjectileRenderer sprites;
  const bool with_sprites = state.range(0) != 0;
  if (!with_sprites || loadSprites(state, sprites)) {
    const std::vector<ProjectileInstance> bullets = bulletCrowd(2000);
    const ArenaScene scene = sceneOf(bullets);
    timeMainThread(state, [&] { drawArenaScene(scene, kPanel, sprites, false, 1.0f); });
    state.counters["quads"] = with_sprites ? 2000.0 : 0.0;
    state.SetLabel(with_sprites ? "sprites" : "shapes");
    sprites.shutdown();
  }
  CloseWindow();
}
BENCHMARK(BM_ArenaWith2000Bullets)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

// An arena at the highest rank with a pattern preset running, its player firing, after 20 seconds.
LiveGameState crowdedArena(std::uint64_t seed) {
  LiveGameState arena(makeDefaultLiveGameConfig());
  arena.setRandomSeed(seed);
  arena.reset(kArenaWorldWidth, kArenaWorldHeight);
  arena.setRank(LiveGameState::kMaxRank);
  arena.setEnemyPatternPreset(pattern::Preset::FanVortex);
  LiveGameInput firing{};
  firing.firing = true;
  for (int frame = 0; frame < 1200; ++frame) {
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, firing);
  }
  return arena;
}

// A whole practice-round frame at 1280x720 with both arenas crowded and the backdrop off: one step
// of each arena, the match screen through the renderers, and the frame presented. Wall time.
void BM_PracticeFrameTwoCrowdedArenas(benchmark::State& state) {
  if (!openWindow(state)) return;
  ProjectileRenderer sprites;
  if (loadSprites(state, sprites)) {
    LiveGameState one = crowdedArena(11);
    LiveGameState two = crowdedArena(12);
    LiveGameInput firing{};
    firing.firing = true;
    double quads = 0.0;
    for (auto _ : state) {
      one.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, firing);
      two.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, firing);
      MatchScreenInputs inputs;
      inputs.practice = true;
      inputs.time_seconds = GetTime();
      inputs.fps = GetFPS();
      inputs.primary = &one;
      inputs.secondary = &two;
      inputs.sprites = &sprites;
      BeginDrawing();
      ClearBackground(Color{12, 16, 24, 255});
      drawMatchScreen(inputs, 1280, 720);
      EndDrawing();
      quads += static_cast<double>(one.projectiles().size() + two.projectiles().size());
    }
    state.counters["quads"] = benchmark::Counter(quads, benchmark::Counter::kAvgIterations);
    sprites.shutdown();
  }
  CloseWindow();
}
BENCHMARK(BM_PracticeFrameTwoCrowdedArenas)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The two arena panels of the practice screen filled by a backdrop preset (tunnel or the flat fill
// of preset off) and presented, in wall time per frame.
void BM_BackdropTwoPanels(benchmark::State& state) {
  if (!openWindow(state)) return;
  BackgroundShader shader;
  shader.setCoordinateFlipY(false);
  shader.setUseOrigin(true);
  if (!shader.init()) {
    state.SkipWithError("background shader did not build");
  } else {
    const auto preset = static_cast<BackgroundPreset>(state.range(0));
    shader.setPreset(preset);
    const MatchLayout layout = computeMatchLayout(1280, 720, true, false);
    const BackgroundPainter painter = [&](const Rectangle& panel) { return shader.draw(panel); };
    for (auto _ : state) {
      shader.update(static_cast<float>(GetTime()), 1280, 720);
      BeginDrawing();
      ClearBackground(Color{12, 16, 24, 255});
      drawArenaBackdrop(layout.primary_panel, kPrimaryArenaStyle, painter);
      drawArenaBackdrop(layout.secondary_panel, kSecondaryArenaStyle, painter);
      EndDrawing();
    }
    state.SetLabel(std::string(BackgroundShader::presetLabel(preset)));
    shader.shutdown();
  }
  CloseWindow();
}
BENCHMARK(BM_BackdropTwoPanels)
    ->Arg(static_cast<int>(BackgroundPreset::Off))
    ->Arg(static_cast<int>(BackgroundPreset::Tunnel))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
}  // namespace quorvantile

// Main-thread cost of the HUD: the bullet telegraph over a crowded arena, and every HUD piece of
// two arenas. Only the drawing calls are timed, in the main thread's own CPU time (manual time), not
// the buffer swap, so the figures leave out the software rasteriser's threads; the window runs
// without vsync or a frame cap.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hud/arena_hud.h"
#include "hud/bullet_telegraph.h"
#include "raylib.h"

namespace quorvantile {
namespace {

constexpr TelegraphTarget kTarget{{240, 520}, 12, 480, 640};

// A deterministic crowd of live enemy bullets: `aimed` fast shots fired at the player from the
// upper half (as the enemies' guns fire them), `scattered` fast shots in all directions, and the rest
// slow shots and pattern bullets, which the telegraph skips early.
std::vector<ProjectileInstance> crowdedArena(std::size_t count, std::size_t aimed, std::size_t scattered) {
  std::vector<ProjectileInstance> bullets(count);
  std::uint32_t seed = 12345;
  const auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (std::size_t i = 0; i < count; ++i) {
    ProjectileInstance& bullet = bullets[i];
    bullet.active = true;
    bullet.faction = LiveFaction::Enemy;
    bullet.lifetime_seconds = 4.0f;
    bullet.body.position = {next() * 480.0f, next() * 640.0f};
    bullet.body.radius = 5.0f;
    const float angle = next() * 6.2831853f;
    if (i < aimed) {
      bullet.body.position.y *= 0.5f;
      const LiveVec2 to_player = kTarget.player_position - bullet.body.position;
      bullet.body.velocity = to_player * (290.0f / std::sqrt(to_player.lengthSquared()));
    } else if (i < aimed + scattered) {
      bullet.body.velocity = {std::cos(angle) * 290.0f, std::sin(angle) * 290.0f};
    } else if (i % 2 == 0) {
      bullet.body.velocity = {std::cos(angle) * 80.0f, std::sin(angle) * 80.0f};
    } else {
      bullet.pattern_controlled = true;
      bullet.body.velocity = {std::cos(angle) * 200.0f, std::sin(angle) * 200.0f};
    }
  }
  return bullets;
}

bool openWindow(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetTraceLogLevel(LOG_WARNING);
  InitWindow(1280, 720, "hud benchmark");
  if (!IsWindowReady()) {
    state.SkipWithError("no window (needs an X server, e.g. xvfb-run)");
    return false;
  }
  ClearWindowState(FLAG_VSYNC_HINT);
  SetTargetFPS(0);
  return true;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Draw>
void timeDrawing(benchmark::State& state, Draw draw) {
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

// The selection alone with every bullet a fast candidate in a random direction: the worst case for
// the quick rejection and the 54-step re-run.
void BM_TelegraphSelectionAllFast(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<ProjectileInstance> bullets = crowdedArena(count, 0, count);
  TelegraphPrediction prediction;
  std::size_t telegraphed = 0;
  for (auto _ : state) {
    telegraphed = 0;
    for (const ProjectileInstance& bullet : bullets) {
      telegraphed += telegraphMayThreaten(kTarget, bullet) && predictProjectileTelegraph(kTarget, bullet, prediction);
    }
    benchmark::DoNotOptimize(telegraphed);
  }
  state.counters["telegraphed"] = static_cast<double>(telegraphed);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TelegraphSelectionAllFast)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The whole overlay of one arena, drawing included: 2,000 live bullets with `range(0)` aimed shots
// and 100 fast shots scattered in all directions.
void BM_TelegraphOverlayCrowdedArena(benchmark::State& state) {
  if (!openWindow(state)) return;
  const std::vector<ProjectileInstance> bullets = crowdedArena(2000, static_cast<std::size_t>(state.range(0)), 100);
  const Rectangle panel{34, 56, 472.5f, 630};
  TelegraphPrediction prediction;
  std::size_t ribbons = 0;
  for (const ProjectileInstance& bullet : bullets) ribbons += predictProjectileTelegraph(kTarget, bullet, prediction);
  timeDrawing(state, [&] { drawProjectileTelegraphs(kTarget, bullets, panel, nullptr); });
  state.counters["ribbons"] = static_cast<double>(ribbons);
  CloseWindow();
}
BENCHMARK(BM_TelegraphOverlayCrowdedArena)->Arg(0)->Arg(8)->Arg(24)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every HUD piece of two arenas as the practice screen draws them: warning banners and attack-power
// bars (from the loaded skin with range(0) = 1, as rounded rectangles with 0), the cooldown notice,
// and with range(1) = 1 the input panel with both columns (a switch that is off by default).
void BM_WholeHudTwoArenas(benchmark::State& state) {
  if (!openWindow(state)) return;
  MeterRenderer meters;
  std::string error;
  const bool skinned = state.range(0) != 0;
  const bool input_panel = state.range(1) != 0;
  if (skinned && !meters.init(std::filesystem::path(QV_SOURCE_ASSET_ROOT), error)) {
    state.SkipWithError(("skin not loaded: " + error).c_str());
    CloseWindow();
    return;
  }
  const Rectangle primary{81, 56, 472.5f, 630};
  const Rectangle secondary{726.5f, 56, 472.5f, 630};
  const InputDisplayLayout inputs = resolveInputDisplayLayout(primary, secondary, 56, 686);
  InputDisplaySnapshot held;
  held.move_x = -1.0f;
  held.active[static_cast<std::size_t>(InputDisplayControl::Left)] = true;
  held.active[static_cast<std::size_t>(InputDisplayControl::Fire)] = true;
  const ArenaWarning warning{30, "top_rain"};
  timeDrawing(state, [&] {
    for (const Rectangle& panel : {primary, secondary}) {
      drawArenaWarning(warning, panel, &meters, "WARNING", 1.25);
      drawAttackPowerBar(AttackPowerGauge{0.45f, 13, 2, {panel.x + 236, panel.y + 520}}, panel, &meters);
    }
    if (input_panel) {
      drawInputDisplayPanel(inputs, "INPUTS", {"P1", held}, {"P2", InputDisplaySnapshot{}});
    }
    drawCooldownNotice(CooldownFeedbackNotice{1, 2.4f}, primary, {primary.x + 236, primary.y + 520}, 12);
  });
  meters.shutdown();
  CloseWindow();
}
BENCHMARK(BM_WholeHudTwoArenas)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvantile

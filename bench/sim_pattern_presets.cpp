// Time per LiveGameState::update of an arena running each bullet-pattern preset at rank 255,
// after 20 seconds of warm-up so that the pattern's projectiles fill the arena. The player holds
// still without firing; the "projectiles" counter is the live count per update.

#include <quorvantile/sim/live_game_state.h>
#include <quorvantile/sim/pattern_runtime.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace quorvantile;

constexpr float kStep = kFixedStepSeconds;
constexpr float kWidth = kArenaWorldWidth;
constexpr float kHeight = kArenaWorldHeight;
constexpr int kWarmUpFrames = 1200;

void BM_PatternPresetUpdate(benchmark::State& state) {
  const auto preset = static_cast<pattern::Preset>(state.range(0));
  LiveGameState arena(makeDefaultLiveGameConfig());
  arena.setRandomSeed(20261212);
  arena.reset(kWidth, kHeight);
  arena.setRank(LiveGameState::kMaxRank);
  // Chosen after the rank so the preset is built for rank 255.
  arena.setEnemyPatternPreset(preset);
  const LiveGameInput idle{};
  for (int frame = 0; frame < kWarmUpFrames; ++frame) {
    arena.update(kStep, kWidth, kHeight, idle);
  }
  double live_projectiles = 0.0;
  for (auto _ : state) {
    arena.update(kStep, kWidth, kHeight, idle);
    live_projectiles += static_cast<double>(arena.projectiles().size());
  }
  state.SetLabel(std::string(pattern::presetName(preset)));
  state.counters["projectiles"] = benchmark::Counter(live_projectiles, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PatternPresetUpdate)
    ->ArgName("preset")
    ->Arg(static_cast<int>(pattern::Preset::FanVortex))
    ->Arg(static_cast<int>(pattern::Preset::OrbitSplit))
    ->Arg(static_cast<int>(pattern::Preset::DriftSandbox))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

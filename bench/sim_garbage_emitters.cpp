// Time per LiveGameState::update of an arena at rank 255 kept under garbage: three emitters of each
// pattern alive at once (attacks at bonus level 2 arrive in a steady stream), with every shot they
// fire in flight. Enemy waves are switched off so that the figure is the garbage's own cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "quorvantile/sim/live_game_state.h"

namespace {

using namespace quorvantile;

constexpr std::uint32_t kRank = 255;
constexpr std::uint32_t kBonusLevel = 2;
// An emitter lives 249 frames at this rank (a carrier less, when it reaches the end of its path):
// one new attack per pattern every 83 frames keeps about three of each alive.
constexpr std::uint64_t kAttackSpacingFrames = 83;
constexpr std::uint64_t kWarmUpFrames = 600;

LiveGameState garbageArena() {
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.enemy_spawn_rules.clear();
  LiveGameState arena(std::move(config));
  arena.setRandomSeed(20261212);
  arena.reset(kArenaWorldWidth, kArenaWorldHeight);
  arena.setRank(kRank);
  return arena;
}

// Steps the arena once, first sending the next round of attacks when one is due.
void stepUnderGarbage(LiveGameState& arena, const std::vector<GarbageEmitterPattern>& patterns) {
  const std::uint64_t frame = arena.simulationFrame();
  if (frame % kAttackSpacingFrames == 0) {
    for (GarbageEmitterPattern pattern : patterns) {
      arena.scheduleGarbageAttack(static_cast<std::uint32_t>(frame), 1, pattern, kBonusLevel);
    }
  }
  LiveGameInput input;
  input.move_x = (frame / 90) % 2 == 0 ? 1.0f : -1.0f;
  arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, input);
}

void runGarbageBenchmark(benchmark::State& state, const std::vector<GarbageEmitterPattern>& patterns) {
  LiveGameState arena = garbageArena();
  for (std::uint64_t frame = 0; frame < kWarmUpFrames; ++frame) {
    stepUnderGarbage(arena, patterns);
  }
  std::size_t emitters = 0;
  std::size_t projectiles = 0;
  for (auto _ : state) {
    stepUnderGarbage(arena, patterns);
    emitters += arena.garbageEmitters().size();
    projectiles += arena.projectiles().size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["emitters"] = benchmark::Counter(static_cast<double>(emitters), benchmark::Counter::kAvgIterations);
  state.counters["projectiles"] =
      benchmark::Counter(static_cast<double>(projectiles), benchmark::Counter::kAvgIterations);
}

const std::vector<GarbageEmitterPattern> kAllPatterns = {
    GarbageEmitterPattern::Fan,     GarbageEmitterPattern::RankBurst,       GarbageEmitterPattern::TwinOrbit,
    GarbageEmitterPattern::TopRain, GarbageEmitterPattern::BarnacleCarrier, GarbageEmitterPattern::AlternatingGapRing};

void BM_GarbageEmittersEveryPattern(benchmark::State& state) { runGarbageBenchmark(state, kAllPatterns); }
BENCHMARK(BM_GarbageEmittersEveryPattern);

// The same stream with one pattern only, to see which pattern costs what.
void BM_GarbageEmittersOnePattern(benchmark::State& state) {
  runGarbageBenchmark(state, {static_cast<GarbageEmitterPattern>(state.range(0))});
}
BENCHMARK(BM_GarbageEmittersOnePattern)->ArgName("pattern")->DenseRange(0, 5);

}  // namespace

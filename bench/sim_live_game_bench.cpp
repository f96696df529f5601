// Time per LiveGameState::update of a default arena under a busy scripted session (moving,
// firing, abilities), with its enemies, shots and pickups alive, and the cost of the state hash.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"

namespace {

using namespace quorvantile;

// A repeating 600-frame session: sweeps left and right, fires most of the time, focuses now and
// then and presses each ability slot once per cycle.
std::vector<LiveGameInput> scriptedSession() {
  std::vector<LiveGameInput> inputs(600);
  for (std::size_t frame = 0; frame < inputs.size(); ++frame) {
    LiveGameInput& input = inputs[frame];
    input.move_x = (frame / 75) % 2 == 0 ? 1.0f : -1.0f;
    input.move_y = (frame / 150) % 2 == 0 ? -0.4f : 0.4f;
    input.firing = frame % 50 < 44;
    input.focused = frame % 120 > 100;
    input.ability_triggered[0] = frame == 130;
    input.ability_triggered[1] = frame == 420;
    input.ability_triggered[2] = frame == 260;
    input.garbage_triggered = frame == 500;
  }
  return inputs;
}

LiveGameState startedArena(PlayerPrimaryShotKind shot, std::uint32_t rank) {
  return startArena(ArenaStart{.shot = shot, .seed = 20261212, .rank = rank});
}

void BM_LiveGameUpdate(benchmark::State& state) {
  const auto shot = static_cast<PlayerPrimaryShotKind>(state.range(0));
  LiveGameState arena = startedArena(shot, static_cast<std::uint32_t>(state.range(1)));
  const std::vector<LiveGameInput> inputs = scriptedSession();
  std::size_t frame = 0;
  // Warm up until waves, shots and pickups are in flight.
  for (; frame < 900; ++frame) {
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, inputs[frame % inputs.size()]);
  }
  std::size_t live_projectiles = 0;
  std::size_t live_enemies = 0;
  std::size_t live_pickups = 0;
  for (auto _ : state) {
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, inputs[frame % inputs.size()]);
    ++frame;
    live_projectiles += arena.projectiles().size();
    live_enemies += arena.enemies().size();
    live_pickups += arena.pickups().size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["projectiles"] =
      benchmark::Counter(static_cast<double>(live_projectiles), benchmark::Counter::kAvgIterations);
  state.counters["enemies"] = benchmark::Counter(static_cast<double>(live_enemies), benchmark::Counter::kAvgIterations);
  state.counters["pickups"] = benchmark::Counter(static_cast<double>(live_pickups), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LiveGameUpdate)->ArgNames({"shot", "rank"})->Args({0, 1})->Args({1, 1})->Args({2, 1})->Args({0, 120});

void BM_LiveGameStateHash(benchmark::State& state) {
  LiveGameState arena = startedArena(PlayerPrimaryShotKind::Straight, 1);
  const std::vector<LiveGameInput> inputs = scriptedSession();
  for (std::size_t frame = 0; frame < 900; ++frame) {
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, inputs[frame % inputs.size()]);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(arena.deterministicStateHash());
  }
}
BENCHMARK(BM_LiveGameStateHash);

// One fixed step of a practice round: both arenas, the garbage exchange and the rank rule, with
// player one's session mirrored for player two.
void BM_PracticeRoundStep(benchmark::State& state) {
  LiveGameState one = startedArena(PlayerPrimaryShotKind::Straight, 1);
  LiveGameState two = startedArena(PlayerPrimaryShotKind::Straight, 1);
  const std::vector<LiveGameInput> inputs = scriptedSession();
  std::size_t frame = 0;
  for (; frame < 900; ++frame) {
    stepPracticeArenas(one, two, inputs[frame % inputs.size()], inputs[(frame + 300) % inputs.size()], true);
  }
  for (auto _ : state) {
    stepPracticeArenas(one, two, inputs[frame % inputs.size()], inputs[(frame + 300) % inputs.size()], true);
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PracticeRoundStep);

}  // namespace

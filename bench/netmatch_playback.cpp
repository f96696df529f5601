// One frame of a hundred-arena networked match on the client: 99 remote arenas each deliver an input
// frame and a hash sample, two of them are on screen and replayed (90 frames behind, with their
// hashes kept and compared), the rest only queue. Also the cost of the per-frame hash the history of
// the controlled arena takes after each local step, on a busy arena.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <vector>

#include "network_match.h"
#include "network_playback.h"
#include "quorvantile/sim/match_rules.h"
#include "quorvantile/sim/pattern_runtime_fwd.h"

namespace {

using namespace quorvantile;

constexpr shared::ArenaId kFirstArena = 100;
constexpr std::uint32_t kRemoteArenas = 99;
// A match long enough to measure, short enough that no unviewed arena reaches its queue bound.
constexpr std::int64_t kMeasuredFrames = 3000;
constexpr std::uint32_t kWarmUpFrames = 120;

shared::ArenaInputFrame scriptedInput(shared::ArenaId arena_id, std::uint32_t frame) {
  shared::ArenaInputFrame input;
  input.arena_id = arena_id;
  input.frame_index = frame;
  input.move_x = static_cast<std::int8_t>((frame / 40 + arena_id) % 3) - 1;
  input.move_y = (frame / 70) % 2 == 0 ? -1 : 1;
  input.firing = frame % 50 < 42;
  input.focused = frame % 90 > 75;
  input.ability_triggered = {frame % 200 == 60, frame % 300 == 150, frame % 250 == 100};
  return input;
}

shared::ArenaBootstrap bootstrapOf(shared::ArenaId arena_id, pattern::Preset preset) {
  shared::ArenaBootstrap bootstrap;
  bootstrap.arena_id = arena_id;
  bootstrap.enemy_pattern_preset = static_cast<std::uint8_t>(preset);
  bootstrap.random_seed = 1000 + arena_id;
  for (std::size_t slot = 0; slot < kPlayerAbilitySlotCount; ++slot) {
    bootstrap.equipped_player_abilities[slot] = static_cast<std::uint8_t>(kDefaultPlayerAbilityLoadout[slot]);
  }
  return bootstrap;
}

// The client's side of one frame: the session's events for every remote arena go through the
// handlers, then the playback pass replays the viewed arenas and checks their samples.
void deliverFrame(NetworkMatch& match, std::uint32_t frame, std::uint32_t sample_every) {
  for (shared::ArenaId arena = kFirstArena + 1; arena <= kFirstArena + kRemoteArenas; ++arena) {
    match.handleArenaInputFrame(scriptedInput(arena, frame));
    if (frame % sample_every != 0) continue;
    // The samples' hashes are not the arenas' (no server copy here): every comparison runs and
    // mismatches, so the measured frame includes the desync report of both viewed arenas.
    match.handleArenaHashSample({arena, frame, frame, frame});
  }
}

void BM_HundredArenaMatchFrame(benchmark::State& state) {
  const auto sample_every = static_cast<std::uint32_t>(state.range(1));
  NetworkMatch match;
  match.handleArenaAssignment({kFirstArena, kFirstArena});
  // The client plays arena 100 and has chosen to watch 101 and 102 of the 99 others.
  std::vector<shared::ArenaId> visible;
  for (shared::ArenaId arena = kFirstArena + 1; arena <= kFirstArena + kRemoteArenas; ++arena) visible.push_back(arena);
  match.handleSpectateNotice({kFirstArena + 1, visible});
  match.views().setPlayerPrimaryView(kFirstArena + 1);
  match.startMatch(0);
  for (shared::ArenaId arena = kFirstArena; arena <= kFirstArena + kRemoteArenas; ++arena) {
    match.handleArenaBootstrap(
        bootstrapOf(arena, state.range(0) != 0 ? pattern::Preset::FanVortex : pattern::Preset::Off));
  }
  std::uint32_t frame = 0;
  for (; frame < NetworkMatch::kPlaybackDelayFrames + kWarmUpFrames; ++frame) {
    deliverFrame(match, frame, sample_every);
    match.runPlaybackPass(nullptr);
  }
  match.takeNotices();
  for (auto _ : state) {
    deliverFrame(match, frame++, sample_every);
    match.runPlaybackPass(nullptr);
    benchmark::DoNotOptimize(match.takeNotices());
  }
  const ArenaPlaybackState& viewed = *match.findArenaPlaybackState(kFirstArena + 1);
  state.counters["viewed_frame"] = static_cast<double>(viewed.next_frame_to_simulate);
  state.counters["samples_compared"] = static_cast<double>(viewed.hash_samples_compared);
  state.counters["projectiles"] = static_cast<double>(viewed.sim.projectiles().size());
}
// Arenas without enemy bullet patterns (a few dozen bullets, as the test server starts them) and with the
// fan-vortex patterns (several hundred); a hash sample for every arena every frame, or every 60th frame
// (the test server's default).
BENCHMARK(BM_HundredArenaMatchFrame)
    ->ArgNames({"patterns", "sample_every"})
    ->ArgsProduct({{0, 1}, {1, 60}})
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

// The per-frame cost of keeping the controlled arena's hash history: one state hash per local step,
// measured on an arena in the middle of a busy match.
void BM_ControlledArenaHashPerStep(benchmark::State& state) {
  LiveGameState arena = startArena(
      ArenaStart{.preset = state.range(1) != 0 ? pattern::Preset::FanVortex : pattern::Preset::Off, .seed = 20261212});
  std::uint32_t frame = 0;
  for (; frame < static_cast<std::uint32_t>(state.range(0)); ++frame) {
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight,
                 netplay::decodeArenaInputFrame(scriptedInput(kFirstArena, frame)));
  }
  ArenaHashHistory history;
  for (auto _ : state) {
    history.record(frame, arena.deterministicStateHash());
    benchmark::DoNotOptimize(history.find(frame));
  }
  state.counters["projectiles"] = static_cast<double>(arena.projectiles().size());
  state.counters["enemies"] = static_cast<double>(arena.enemies().size());
}
BENCHMARK(BM_ControlledArenaHashPerStep)
    ->ArgNames({"frame", "patterns"})
    ->ArgsProduct({{300, 1800}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The rebuild of an arena taken from this client when the server's play of it goes on from a frame
// before the client's last: ten minutes of an arena flown here (a busy pattern preset), then a bot
// plays on from `back` frames before the client's next frame. Measured: the rebuild itself, done when
// the bot's first input arrives (a copy of the newest checkpoint at or before that frame, or the
// arena's start when the frame lies further back than the checkpoints reach), and the replay's
// catching up, which runs within the playback's step budget over the following frames; the counters
// say how many rendered frames the catching up takes, how many steps it replays, what the rebuild
// allocates, and what one local step of that arena costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "common/allocation_counter.h"
#include "netmatch_test_support.h"
#include "network_match.h"
#include "network_playback.h"
#include "quorvantile/sim/match_rules.h"
#include "quorvantile/sim/pattern_runtime_fwd.h"

namespace {

using namespace quorvantile;

constexpr shared::ArenaId kArena = 7;
constexpr std::uint32_t kTenMinutes = 10 * 60 * 60;
// Far more rendered frames than the slowest catching up here takes (the replay of ten minutes from the
// arena's start, at the playback's step budget), so a replay that never catches up ends the row.
constexpr std::uint32_t kMaxCatchUpFrames = 60 * 60 * 60;

// The client's input of a frame, or (player 1) the bot's, which fires when the client does not.
shared::ArenaInputFrame input(std::uint32_t frame, std::uint32_t player) {
  shared::ArenaInputFrame input = testing_support::scriptedInputFrame(kArena, frame);
  if (player == 1) input.firing = !input.firing;
  return input;
}

void BM_RebuildOfATenMinuteArenaTakenAway(benchmark::State& state) {
  const auto back = static_cast<std::uint32_t>(state.range(0));
  double catch_up_frames = 0;
  double replayed_steps = 0;
  double behind_target_at_rebuild = 0;
  for (auto _ : state) {
    NetworkMatch match;
    LiveGameState local{makeDefaultLiveGameConfig()};
    testing_support::TestArenaHost host(local);
    shared::ArenaBootstrap bootstrap;
    bootstrap.arena_id = kArena;
    bootstrap.random_seed = 2026;
    bootstrap.enemy_pattern_preset = static_cast<std::uint8_t>(pattern::Preset::FanVortex);
    match.handleArenaAssignment({kArena, kArena}, &host);
    match.handleArenaBootstrap(bootstrap, &host);
    match.startMatch(0);
    for (std::uint32_t frame = 0; frame + 1 < kTenMinutes; ++frame) {
      match.stepControlledArena(*host.localArena(), netplay::decodeArenaInputFrame(input(frame, 0)), true);
      match.takeRequests();
    }
    // One local step of the arena at ten minutes, for scale.
    const auto step_started = std::chrono::steady_clock::now();
    match.stepControlledArena(*host.localArena(), netplay::decodeArenaInputFrame(input(kTenMinutes - 1, 0)), true);
    state.counters["one_step_us"] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - step_started).count();
    match.takeRequests();
    match.handleArenaAssignment({0, kArena}, &host);
    const std::uint32_t from = kTenMinutes - back;

    const testing_support::AllocationCounter rebuild_allocations;
    const auto started = std::chrono::steady_clock::now();
    match.handleArenaInputFrame(input(from, 1));
    const auto rebuilt = std::chrono::steady_clock::now();
    const testing_support::AllocationTotals made = rebuild_allocations.sinceStart();
    state.counters["rebuild_allocs"] = static_cast<double>(made.allocations);
    state.counters["rebuild_bytes"] = static_cast<double>(made.bytes);
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(kArena);
    if (record.awaiting_server_play) state.SkipWithError("the bot's first input did not decide the handover");
    const std::uint32_t first_replayed = record.next_frame_to_simulate;
    const auto target = [&record] {
      return netplay::playbackTargetFrame(record.highest_frame_received, record.startFrame(),
                                          NetworkMatch::kPlaybackDelayFrames);
    };
    // Negative when the replay starts ahead of its target: the frames played here count as received,
    // so the target is 90 frames behind the client's next frame, and a copy from just before the
    // server's first frame lies past it.
    behind_target_at_rebuild = static_cast<double>(target()) - static_cast<double>(first_replayed);
    // The server's play goes on, one input each rendered frame, until the replay has caught up: it has
    // reached its playback target and replayed the server's first frame, so that the view shows the
    // server's play as it shows any arena's. A replay that starts ahead of its target replays the
    // copy's frames only as the target passes them.
    std::uint32_t frames = 0;
    std::uint32_t newest = from;
    while (record.next_frame_to_simulate < target() || record.next_frame_to_simulate <= from) {
      if (frames == kMaxCatchUpFrames) {
        state.SkipWithError("the replay did not catch up with the server's play");
        break;
      }
      match.handleArenaInputFrame(input(++newest, 1));
      match.runPlaybackPass(nullptr);
      ++frames;
    }
    const auto caught_up = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(rebuilt - started).count());
    state.counters["catch_up_ms"] = std::chrono::duration<double, std::milli>(caught_up - started).count();
    catch_up_frames = frames;
    replayed_steps = record.next_frame_to_simulate - first_replayed;
    match.takeNotices();
  }
  state.counters["catch_up_frames"] = catch_up_frames;
  state.counters["replayed_steps"] = replayed_steps;
  state.counters["behind_target_at_rebuild"] = behind_target_at_rebuild;
}
// 5 frames back: a round trip of a normal link; 200: a slow one, still within the checkpoints' reach;
// 1200: twenty seconds back, further than they reach, so the arena is replayed from its start.
BENCHMARK(BM_RebuildOfATenMinuteArenaTakenAway)
    ->ArgName("back")
    ->Arg(5)
    ->Arg(200)
    ->Arg(1200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

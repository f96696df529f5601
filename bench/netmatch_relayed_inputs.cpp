// What a relayed input allocates in steady play: a five-arena match in which the client flies one
// arena and watches two of the four bots' arenas. Each frame the local arena steps and the server
// relays every arena's input, the client's own included; then the playback pass replays the viewed
// arenas. Counted: the heap allocations of the input handler per relayed input, and, apart, those of
// the views alone noting the same inputs (which arenas are of the current match).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <variant>

#include "common/allocation_counter.h"
#include "netmatch_test_support.h"
#include "network_match.h"

namespace {

using namespace quorvantile;

constexpr shared::ArenaId kFlownArena = 1;
constexpr shared::ArenaId kArenas = 5;
constexpr std::uint32_t kWarmUpFrames = NetworkMatch::kPlaybackDelayFrames + 300;
constexpr std::int64_t kMeasuredFrames = 600;

void BM_RelayedInputAllocations(benchmark::State& state) {
  NetworkMatch match;
  LiveGameState local{makeDefaultLiveGameConfig()};
  testing_support::TestArenaHost host(local);
  match.handleArenaAssignment({kFlownArena, kFlownArena}, &host);
  match.handleSpectateNotice({2, {2, 3, 4, 5}});
  match.views().setPlayerPrimaryView(2);
  match.startMatch(0);
  for (shared::ArenaId arena = 1; arena <= kArenas; ++arena) {
    match.handleArenaBootstrap(testing_support::bootstrapFor(arena, 100 + arena), &host);
  }
  if (!match.controlledArenaReady()) {
    state.SkipWithError("the match did not start the local arena");
    return;
  }
  // The same inputs noted by views of their own.
  ArenaViews views;
  views.noteStartNotice();
  for (shared::ArenaId arena = 1; arena <= kArenas; ++arena) views.noteArenaBootstrapped(arena);

  std::uint64_t relayed = 0;
  testing_support::AllocationTotals in_match;
  testing_support::AllocationTotals in_views;
  std::uint32_t frame = 0;
  const auto playFrame = [&](bool counted) {
    match.stepControlledArena(local, netplay::decodeArenaInputFrame(testing_support::scriptedInputFrame(1, frame)),
                              true);
    shared::ArenaInputFrame own;
    for (const MatchRequest& request : match.takeRequests()) {
      if (const auto* input = std::get_if<shared::ArenaInputFrame>(&request)) own = *input;
    }
    for (shared::ArenaId arena = 1; arena <= kArenas; ++arena) {
      const shared::ArenaInputFrame input =
          arena == kFlownArena ? own : testing_support::scriptedInputFrame(arena, frame);
      const testing_support::AllocationCounter match_counter;
      match.handleArenaInputFrame(input);
      const testing_support::AllocationTotals made = match_counter.sinceStart();
      const testing_support::AllocationCounter views_counter;
      views.noteArenaPlayed(arena);
      const testing_support::AllocationTotals noted = views_counter.sinceStart();
      if (!counted) continue;
      relayed += 1;
      in_match.allocations += made.allocations;
      in_match.bytes += made.bytes;
      in_views.allocations += noted.allocations;
    }
    match.runPlaybackPass(&local);
    match.takeNotices();
    ++frame;
  };
  while (frame < kWarmUpFrames) playFrame(false);
  for (auto _ : state) playFrame(true);
  const double inputs = relayed == 0 ? 1.0 : static_cast<double>(relayed);
  state.counters["relayed_inputs"] = static_cast<double>(relayed);
  state.counters["match_allocs_per_input"] = static_cast<double>(in_match.allocations) / inputs;
  state.counters["match_bytes_per_input"] = static_cast<double>(in_match.bytes) / inputs;
  state.counters["views_allocs_per_input"] = static_cast<double>(in_views.allocations) / inputs;
  state.counters["viewed_frame"] = static_cast<double>(match.findArenaPlaybackState(2)->next_frame_to_simulate);
}
BENCHMARK(BM_RelayedInputAllocations)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

// What a rebuild of an arena taken from this client costs in the input handler four hours into the
// arena, beside the copy of the kept inputs it once made: the client's four hours of inputs (the most it
// keeps) are handed over for the frames from the newest copy of the arena up to the server's frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <optional>

#include "netmatch_test_support.h"
#include "network_playback.h"
#include "own_play.h"
#include "quorvantile/sim/match_rules.h"

namespace {

using namespace quorvantile;

constexpr std::uint32_t kKept = static_cast<std::uint32_t>(OwnPlay::kMaxInputs);
// The server goes on five frames before the client's next: a round trip of a normal link.
constexpr std::uint32_t kServerFrom = kKept - 5;

void fill(OwnPlay& play, LiveGameState& arena) {
  for (std::uint32_t frame = 0; frame < kKept; ++frame) {
    play.keepInput(testing_support::scriptedInputFrame(7, frame));
    // The copies of the last few seconds only: the state they copy does not change what is measured.
    if (frame + 300 >= kKept) {
      arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, LiveGameInput{});
      play.keepCheckpoint(frame + 1, arena);
    }
  }
}

void BM_KeptPlayTakenForARebuildAtFourHours(benchmark::State& state) {
  LiveGameState arena = testing_support::startedArena(3);
  std::optional<OwnPlay> play;
  std::optional<OwnPlay::PlayBefore> before;
  for (auto _ : state) {
    state.PauseTiming();
    before.reset();
    play.emplace();
    fill(*play, arena);
    state.ResumeTiming();
    before = play->takePlayBefore(kServerFrom, 0);
    benchmark::DoNotOptimize(before->inputs.size());
  }
  state.counters["inputs_taken"] = static_cast<double>(before->inputs.size());
}
BENCHMARK(BM_KeptPlayTakenForARebuildAtFourHours)->Iterations(5)->Unit(benchmark::kMillisecond);

// The former way, for comparison: every kept input from the copy's frame on copied into a new queue,
// then the kept ones freed.
void BM_KeptInputsCopiedForARebuildAtFourHours(benchmark::State& state) {
  const std::uint32_t from = kServerFrom - kServerFrom % OwnPlay::kCheckpointIntervalFrames;
  std::size_t copied = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::deque<shared::ArenaInputFrame> kept;
    for (std::uint32_t frame = 0; frame < kKept; ++frame) kept.push_back(testing_support::scriptedInputFrame(7, frame));
    state.ResumeTiming();
    std::deque<shared::ArenaInputFrame> inputs;
    for (const shared::ArenaInputFrame& own : kept) {
      if (netplay::frameAtOrBefore(from, own.frame_index) && netplay::frameBefore(own.frame_index, kServerFrom)) {
        inputs.push_back(own);
      }
    }
    kept = {};
    copied = inputs.size();
    benchmark::DoNotOptimize(copied);
  }
  state.counters["inputs_taken"] = static_cast<double>(copied);
}
BENCHMARK(BM_KeptInputsCopiedForARebuildAtFourHours)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

// What a long session keeps: 1,000 matches, each with a fresh arena id that this client flies for ten
// seconds (600 frames); the next match's assignment hands the arena over, and the server, its match
// over, never plays it again. The counters give the heap in use (glibc's own count) and the resident
// set after a number of matches, and what the heap grew per match over the first 250 matches (while
// the match's records, 256 at most, fill up: each keeps its arena's replay) and over the last half of
// the session (the records all in use, a flat session grows by nothing there).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "netmatch_test_support.h"
#include "network_match.h"
#include "quorvantile/sim/pattern_runtime_fwd.h"

namespace {

using namespace quorvantile;

constexpr std::uint32_t kMatches = 1000;
constexpr std::uint32_t kFramesFlown = 600;
constexpr std::uint32_t kReportedAfter[] = {1, 10, 100, 250, 500, 1000};

double heapInUseMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One match: its notice, then the assignment of a fresh arena and its bootstrap (which starts the local
// arena), and the arena flown for kFramesFlown frames.
void playMatch(NetworkMatch& match, testing_support::TestArenaHost& host, shared::ArenaId arena) {
  match.startMatch(0);
  match.handleArenaAssignment({arena, arena}, &host);
  shared::ArenaBootstrap bootstrap = testing_support::bootstrapFor(arena, 7000 + arena);
  bootstrap.enemy_pattern_preset = static_cast<std::uint8_t>(pattern::Preset::FanVortex);
  match.handleArenaBootstrap(bootstrap, &host);
  LiveGameState* local = host.localArena();
  if (local == nullptr) return;
  for (std::uint32_t frame = 0; frame < kFramesFlown; ++frame) {
    const shared::ArenaInputFrame input = testing_support::scriptedInputFrame(arena, frame);
    match.stepControlledArena(*local, netplay::decodeArenaInputFrame(input), true);
    match.takeRequests();
  }
  match.runPlaybackPass(local);
  match.takeNotices();
}

void BM_MemoryOverMatchesWithFreshArenaIds(benchmark::State& state) {
  for (auto _ : state) {
    NetworkMatch match;
    LiveGameState local{makeDefaultLiveGameConfig()};
    testing_support::TestArenaHost host(local);
    const double heap_at_start = heapInUseMegabytes();
    const double resident_at_start = residentMegabytes();
    double heap_at_half = 0;
    double heap_at_250 = 0;
    for (std::uint32_t played = 1; played <= kMatches; ++played) {
      playMatch(match, host, 1000 + played);
      if (!match.controlledArenaReady()) {
        state.SkipWithError("the match did not fly its arena");
        return;
      }
      if (played == 250) heap_at_250 = heapInUseMegabytes();
      if (played == kMatches / 2) heap_at_half = heapInUseMegabytes();
      for (const std::uint32_t reported : kReportedAfter) {
        if (played != reported) continue;
        const std::string after = std::to_string(reported);
        state.counters["heap_mb_after_" + after] = heapInUseMegabytes() - heap_at_start;
        state.counters["rss_mb_after_" + after] = residentMegabytes() - resident_at_start;
      }
    }
    state.counters["heap_kb_per_match_first_250"] = (heap_at_250 - heap_at_start) * 1024.0 / 250.0;
    state.counters["heap_kb_per_match_last_half"] =
        (heapInUseMegabytes() - heap_at_half) * 1024.0 / static_cast<double>(kMatches - kMatches / 2);
    state.counters["records"] = static_cast<double>(match.playbacks().size());
    // For scale: what one copy of the arena at the end of a flight holds.
    const double heap_before_copy = heapInUseMegabytes();
    const LiveGameState copy = host.localArena()->snapshot();
    state.counters["heap_kb_of_one_arena_copy"] = (heapInUseMegabytes() - heap_before_copy) * 1024.0;
    benchmark::DoNotOptimize(copy.simulationFrame());
  }
}
BENCHMARK(BM_MemoryOverMatchesWithFreshArenaIds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

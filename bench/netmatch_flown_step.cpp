// What the flown arena's step allocates: a busy arena (the fan-vortex patterns) flown for twenty
// seconds, then 600 steps through NetworkMatch::stepControlledArena, each counted alone. Every 30th
// step the match keeps a copy of the arena for a handover; the counters give the heap allocations and
// bytes of the average step, of those copy steps and of the others, and the time of each kind.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "common/allocation_counter.h"
#include "netmatch_test_support.h"
#include "network_match.h"
#include "quorvantile/sim/pattern_runtime_fwd.h"

namespace {

using namespace quorvantile;
using testing_support::AllocationTotals;

constexpr shared::ArenaId kArena = 7;
constexpr std::uint32_t kWarmUpSteps = 20 * 60;
constexpr std::int64_t kMeasuredSteps = 600;
// The match keeps a copy of the flown arena at every local frame that is a multiple of this (half a
// second), after the step that reaches it.
constexpr std::uint64_t kCopyIntervalFrames = 30;

// Allocations, bytes and time summed over steps of one kind.
struct StepTotals {
  double steps = 0;
  double allocations = 0;
  double bytes = 0;
  double microseconds = 0;

  void add(const AllocationTotals& made, double step_microseconds) {
    steps += 1;
    allocations += static_cast<double>(made.allocations);
    bytes += static_cast<double>(made.bytes);
    microseconds += step_microseconds;
  }
  void report(benchmark::State& state, const char* prefix) const {
    const double divisor = steps == 0 ? 1 : steps;
    state.counters[std::string(prefix) + "allocs_per_step"] = allocations / divisor;
    state.counters[std::string(prefix) + "bytes_per_step"] = bytes / divisor;
    state.counters[std::string(prefix) + "us_per_step"] = microseconds / divisor;
  }
};

void BM_FlownArenaStepAllocations(benchmark::State& state) {
  NetworkMatch match;
  LiveGameState local{makeDefaultLiveGameConfig()};
  testing_support::TestArenaHost host(local);
  shared::ArenaBootstrap bootstrap = testing_support::bootstrapFor(kArena, 2026);
  bootstrap.enemy_pattern_preset = static_cast<std::uint8_t>(pattern::Preset::FanVortex);
  match.handleArenaAssignment({kArena, kArena}, &host);
  match.handleArenaBootstrap(bootstrap, &host);
  match.startMatch(0);
  if (host.localArena() == nullptr) {
    state.SkipWithError("the match did not start the local arena");
    return;
  }
  std::uint32_t frame = 0;
  const auto step = [&] {
    match.stepControlledArena(local, netplay::decodeArenaInputFrame(testing_support::scriptedInputFrame(kArena, frame)),
                              true);
    ++frame;
  };
  while (frame < kWarmUpSteps) {
    step();
    match.takeRequests();
  }

  StepTotals all_steps;
  StepTotals copy_steps;
  StepTotals other_steps;
  for (auto _ : state) {
    const testing_support::AllocationCounter counter;
    const auto started = std::chrono::steady_clock::now();
    step();
    const double microseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
    const AllocationTotals made = counter.sinceStart();
    all_steps.add(made, microseconds);
    (local.simulationFrame() % kCopyIntervalFrames == 0 ? copy_steps : other_steps).add(made, microseconds);
    benchmark::DoNotOptimize(match.takeRequests());
  }
  all_steps.report(state, "");
  copy_steps.report(state, "copy_step_");
  other_steps.report(state, "other_step_");
  state.counters["copy_steps"] = copy_steps.steps;
  state.counters["projectiles"] = static_cast<double>(local.projectiles().size());
}
BENCHMARK(BM_FlownArenaStepAllocations)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

// Cost of the bullet-pattern runtime's three hooks on a crowded frame: a preset's graph at rank
// 255 with its list held at about 2,000 live pattern projectiles, moved the way the arena moves
// them. The "projectiles" counter is the live count the frames ran with.

#include <quorvantile/sim/live_game_state.h>
#include <quorvantile/sim/pattern_runtime.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace quorvantile::pattern {
namespace {

constexpr float kStep = 0.016666668f;
constexpr float kWidth = kArenaWorldWidth;
constexpr float kHeight = kArenaWorldHeight;
constexpr std::size_t kCrowd = 2000;

struct CrowdedFrame {
  explicit CrowdedFrame(Preset preset) : runtime(makeRuntime(preset, 255)) {
    // A deterministic crowd spread over the arena, all steered by the graph.
    std::mt19937 placement{11};
    for (std::size_t i = 0; i < kCrowd; ++i) {
      Runtime::SpawnCommand command;
      command.position = {static_cast<float>(placement() % 480u), static_cast<float>(placement() % 640u)};
      command.velocity = {static_cast<float>(placement() % 200u) - 100.0f, static_cast<float>(placement() % 200u)};
      command.radius = 6.0f;
      command.tag = runtime->graph().emitters.front().tag;
      command.field_sensitivity = 1.0f;
      Runtime::appendSpawn(projectiles, command);
    }
  }

  void step() {
    runtime->beginFrame(frame, kStep, kWidth, kHeight, player, rng, projectiles);
    for (ProjectileInstance& p : projectiles) {
      p.lifetime_seconds -= kStep;
      const LiveVec2 f = runtime->sampleField(p);
      p.body.velocity.x = p.field_sensitivity * f.x * kStep + p.body.velocity.x;
      p.body.velocity.y = p.body.velocity.y + f.y * p.field_sensitivity * kStep;
      p.body.position.x = p.body.velocity.x * kStep + p.body.position.x;
      p.body.position.y = p.body.position.y + p.body.velocity.y * kStep;
      p.age_frames += 1;
    }
    runtime->postIntegrate(frame, kStep, kWidth, kHeight, player, rng, projectiles);
    ++frame;
  }

  // Keeps the crowd at its size: the oldest projectiles make room for the new ones, and those
  // that left wrap round to the other side.
  void keepCrowd() {
    if (projectiles.size() > kCrowd) {
      projectiles.erase(projectiles.begin(), projectiles.begin() + static_cast<long>(projectiles.size() - kCrowd));
    }
    for (ProjectileInstance& p : projectiles) {
      p.active = true;
      p.body.position.x = p.body.position.x < 0.0f ? p.body.position.x + kWidth : p.body.position.x;
      p.body.position.x = p.body.position.x > kWidth ? p.body.position.x - kWidth : p.body.position.x;
      p.body.position.y = p.body.position.y > kHeight ? p.body.position.y - kHeight : p.body.position.y;
      p.body.position.y = p.body.position.y < 0.0f ? p.body.position.y + kHeight : p.body.position.y;
    }
  }

  std::unique_ptr<Runtime> runtime;
  std::mt19937 rng{5};
  std::vector<ProjectileInstance> projectiles;
  LiveVec2 player{240.0f, 524.8f};
  std::uint64_t frame = 0;
};

void BM_PatternHooksCrowdedFrame(benchmark::State& state) {
  CrowdedFrame crowd(static_cast<Preset>(state.range(0)));
  double live = 0.0;
  for (auto _ : state) {
    crowd.step();
    state.PauseTiming();
    live += static_cast<double>(crowd.projectiles.size());
    crowd.keepCrowd();
    state.ResumeTiming();
  }
  state.SetLabel(std::string(presetName(static_cast<Preset>(state.range(0)))));
  state.counters["projectiles"] = live / static_cast<double>(state.iterations());
}

BENCHMARK(BM_PatternHooksCrowdedFrame)
    ->Arg(static_cast<int>(Preset::FanVortex))
    ->Arg(static_cast<int>(Preset::OrbitSplit))
    ->Arg(static_cast<int>(Preset::DriftSandbox))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvantile::pattern

#pragma once

// Small helpers shared by the bullet-pattern runtime tests: a runtime driven frame by frame
// with its own generator and projectile list, and plain nodes to build graphs from.

#include <quorvantile/sim/pattern_runtime.h>

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "live_game_test_support.h"

namespace quorvantile::pattern::testing {

using quorvantile::testing::kArenaHeight;
using quorvantile::testing::kArenaWidth;
using quorvantile::testing::kStep;

// One-shot emitter firing every `period` frames straight down at a fixed speed.
inline EmitterNode simpleEmitter(std::uint32_t period) {
  EmitterNode emitter;
  emitter.period_frames = period;
  emitter.probability = 1.0f;
  emitter.shot_count = 1;
  emitter.symmetry_count = 1;
  emitter.static_point = {100.0f, 50.0f};
  emitter.angle_mode = AngleMode::Fixed;
  emitter.base_angle = 1.5707964f;
  emitter.speed_a = 100.0f;
  emitter.speed_b = 100.0f;
  emitter.projectile_radius = 4.0f;
  emitter.tag = 1;
  emitter.field_sensitivity = 1.0f;
  return emitter;
}

inline Graph graphWithEmitter(EmitterNode emitter) {
  Graph graph;
  graph.name = "test";
  graph.emitters.push_back(std::move(emitter));
  return graph;
}

// A live pattern projectile at `position`, as the arena would hold it after numbering.
inline ProjectileInstance patternProjectile(LiveVec2 position, LiveVec2 velocity, std::uint32_t tag) {
  std::vector<ProjectileInstance> list;
  Runtime::SpawnCommand command;
  command.position = position;
  command.velocity = velocity;
  command.radius = 4.0f;
  command.tag = tag;
  command.field_sensitivity = 1.0f;
  Runtime::appendSpawn(list, command);
  list.front().id = 77;
  return list.front();
}

struct Harness {
  explicit Harness(Graph graph) : runtime(std::move(graph)) {}

  // beginFrame for one frame; returns how many projectiles it appended.
  std::size_t begin(std::uint64_t frame) {
    const std::size_t before = projectiles.size();
    runtime.beginFrame(frame, kStep, kArenaWidth, kArenaHeight, player, rng, projectiles);
    return projectiles.size() - before;
  }

  std::size_t post(std::uint64_t frame) {
    const std::size_t before = projectiles.size();
    runtime.postIntegrate(frame, kStep, kArenaWidth, kArenaHeight, player, rng, projectiles);
    return projectiles.size() - before;
  }

  // Frames in [first, last] on which beginFrame fired anything.
  std::vector<std::uint64_t> firingFrames(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> frames;
    for (std::uint64_t frame = first; frame <= last; ++frame) {
      if (begin(frame) != 0) {
        frames.push_back(frame);
      }
    }
    return frames;
  }

  Runtime runtime;
  std::mt19937 rng{1};
  std::vector<ProjectileInstance> projectiles;
  LiveVec2 player{240.0f, 520.0f};
};

// How many generator outputs separate `after` from `before` (up to `limit`), or -1.
inline int drawsBetween(std::mt19937 before, const std::mt19937& after, int limit = 64) {
  for (int n = 0; n <= limit; ++n) {
    if (before == after) {
      return n;
    }
    before();
  }
  return -1;
}

}  // namespace quorvantile::pattern::testing

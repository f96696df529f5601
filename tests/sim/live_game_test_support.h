#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile::testing {

inline constexpr float kArenaWidth = kArenaWorldWidth;
inline constexpr float kArenaHeight = kArenaWorldHeight;
inline constexpr float kStep = kFixedStepSeconds;

// An arena started the way the application starts one: default configuration, seed, reset.
inline LiveGameState makeArena(std::uint64_t seed = 1, LiveGameConfig config = makeDefaultLiveGameConfig()) {
  LiveGameState arena(std::move(config));
  arena.setRandomSeed(seed);
  arena.reset(kArenaWidth, kArenaHeight);
  return arena;
}

inline void step(LiveGameState& arena, const LiveGameInput& input = {}, int frames = 1) {
  for (int i = 0; i < frames; ++i) {
    arena.update(kStep, kArenaWidth, kArenaHeight, input);
  }
}

inline LiveGameInput moving(float x, float y) {
  LiveGameInput input;
  input.move_x = x;
  input.move_y = y;
  return input;
}

inline LiveGameInput firing() {
  LiveGameInput input;
  input.firing = true;
  return input;
}

inline LiveGameInput triggering(std::size_t slot) {
  LiveGameInput input;
  input.ability_triggered[slot] = true;
  return input;
}

// Projectiles created in the last update have moved exactly once.
inline int newProjectiles(const LiveGameState& arena, bool option_shots) {
  int count = 0;
  for (const ProjectileInstance& p : arena.projectiles()) {
    if (p.age_frames == 1 && p.player_option_projectile == option_shots && p.faction == LiveFaction::Player) {
      ++count;
    }
  }
  return count;
}

// Values only the state dump shows: the number after "<key>" in the dump, or -1 when absent.
inline long long dumpValue(const LiveGameState& arena, const std::string& key) {
  const std::string dump = arena.deterministicStateDump();
  const std::size_t at = dump.find(key);
  if (at == std::string::npos) {
    return -1;
  }
  return std::stoll(dump.substr(at + key.size()));
}

inline bool hasPendingHit(const LiveGameState& arena) { return dumpValue(arena, " pending_hit=") == 1; }

// Stands still until an enemy bullet reaches the ship; returns the update count before contact.
inline int stepToContact(LiveGameState& arena) {
  for (int frame = 0; frame < 2000; ++frame) {
    step(arena);
    if (hasPendingHit(arena)) {
      return frame;
    }
  }
  ADD_FAILURE() << "no contact";
  return -1;
}
inline long long pendingEnemySpawns(const LiveGameState& arena) {
  return dumpValue(arena, "pending_enemy_spawns count=");
}
inline long long firstSpawnTimer(const LiveGameState& arena) { return dumpValue(arena, "\n  rule=0 remaining="); }

// A busy arena's input of a frame: sweeping both ways, firing most frames, a dodge roll every four
// seconds.
inline LiveGameInput busyInput(int frame) {
  LiveGameInput input = moving(frame % 80 < 40 ? 1.0f : -1.0f, frame % 150 < 75 ? -1.0f : 1.0f);
  input.firing = frame % 5 != 0;
  input.ability_triggered[0] = frame % 240 == 120;
  return input;
}

// An arena with bullet patterns, waves of enemies and, from frame 160 for a few seconds, a garbage
// emitter, `frames` frames into its play on busyInput.
inline LiveGameState makeBusyArena(std::uint64_t seed, pattern::Preset preset, int frames) {
  LiveGameState arena = makeArena(seed);
  arena.setEnemyPatternPreset(preset);
  arena.reset(kArenaWidth, kArenaHeight);
  for (int frame = 0; frame < frames; ++frame) {
    if (frame == 100) arena.scheduleGarbageAttack(160, 9, GarbageEmitterPattern::TopRain, 2);
    step(arena, busyInput(frame));
  }
  return arena;
}

inline int countEffects(const LiveGameState& arena, LiveEffectKind kind) {
  int count = 0;
  for (const LiveEffectInstance& effect : arena.effects()) {
    count += effect.kind == kind ? 1 : 0;
  }
  return count;
}

}  // namespace quorvantile::testing

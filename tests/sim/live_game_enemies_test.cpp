#include <gtest/gtest.h>

#include <math.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "live_game_test_support.h"

namespace quorvantile {
namespace {

using testing::firstSpawnTimer;
using testing::kArenaHeight;
using testing::kArenaWidth;
using testing::makeArena;
using testing::pendingEnemySpawns;
using testing::step;

// Steps until an enemy bullet is in the arena (one fired from outside it is culled at once).
const ProjectileInstance& stepToEnemyBullet(LiveGameState& arena) {
  for (int frame = 0; frame < 400; ++frame) {
    step(arena);
    for (const ProjectileInstance& p : arena.projectiles()) {
      if (p.faction == LiveFaction::Enemy && p.age_frames == 1) {
        return p;
      }
    }
  }
  ADD_FAILURE() << "no enemy bullet";
  return arena.projectiles()[0];
}

// Steps until the first wave has entered (its first enemy appears in the same update as the plan).
void stepToFirstWave(LiveGameState& arena, const LiveGameInput& input = {}) {
  for (int frame = 0; frame < 400 && arena.enemies().empty(); ++frame) {
    step(arena, input);
  }
  ASSERT_FALSE(arena.enemies().empty());
}

enum class Side {
  Top,
  Left,
  Right,
  Bottom
};

Side sideOf(LiveVec2 p) {
  if (p.y < 0.0f) return Side::Top;
  if (p.y > kArenaHeight) return Side::Bottom;
  return p.x < 0.0f ? Side::Left : Side::Right;
}

TEST(LiveGameEnemiesTest, WavePlanFollowsTheRecordedDrawSequence) {
  std::set<int> pulls_seen;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    LiveGameState arena = makeArena(seed);
    stepToFirstWave(arena);
    ASSERT_EQ(arena.simulationFrame(), 16u) << "cleared screen: the wave comes 15 frames after the first update";

    // The same stream through the standard distributions, which use the same algorithms here.
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    std::uniform_int_distribution<std::uint32_t>(228, 288)(rng);  // timer armed at reset
    const int entry = std::uniform_int_distribution<int>(0, 2)(rng);
    const int exit = (entry + std::uniform_int_distribution<int>(1, 2)(rng)) % 3;
    const float outside = 18.0f + 28.0f;
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    LiveVec2 start;
    if (entry == 0) {
      start = {uniform(outside, kArenaWidth - outside), -outside};
    } else {
      start.x = entry == 1 ? -outside : kArenaWidth + outside;
      start.y = uniform(outside, 0.5f * kArenaHeight);
    }
    LiveVec2 end;
    if (exit == 0) {
      end = {uniform(outside, kArenaWidth - outside), kArenaHeight + outside};
    } else {
      end.x = exit == 1 ? -outside : kArenaWidth + outside;
      end.y = uniform(0.6666667f * kArenaHeight, kArenaHeight - outside);
    }
    LiveVec2 waypoint;
    waypoint.x = uniform(0.25f * kArenaWidth, 0.75f * kArenaWidth);
    waypoint.y = uniform(0.25f * kArenaHeight, 0.75f * kArenaHeight);
    const float speed_factor = uniform(1.15f, 1.35f);
    const std::uint32_t count = std::uniform_int_distribution<std::uint32_t>(5, 10)(rng);
    const std::uint32_t next_delay = std::uniform_int_distribution<std::uint32_t>(228, 288)(rng);

    const ActorInstance& first = arena.enemies()[0];
    EXPECT_EQ(first.id, 2u) << seed;
    EXPECT_EQ(first.path_start.x, start.x) << seed;
    EXPECT_EQ(first.path_start.y, start.y) << seed;
    EXPECT_EQ(first.path_end.x, end.x) << seed;
    EXPECT_EQ(first.path_end.y, end.y) << seed;
    EXPECT_EQ(first.path_duration_frames, LiveGameState::secondsToFramesCeil(4.2f / speed_factor)) << seed;
    EXPECT_EQ(pendingEnemySpawns(arena), static_cast<long long>(count) - 1) << seed;
    EXPECT_EQ(firstSpawnTimer(arena), next_delay) << seed;

    // The waypoint is pulled 35 % toward the chord's middle while the path would bend by more than
    // 1.15 rad (at most 8 times); the control point makes the curve pass through it half-way.
    const LiveVec2 mid{(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f};
    auto unit = [](LiveVec2 from, LiveVec2 to) {
      const LiveVec2 d = to - from;
      const float length = ::sqrtf(d.x * d.x + d.y * d.y);
      return length > 0.0001f ? d / length : LiveVec2{0.0f, 1.0f};
    };
    int pulls = 0;
    for (; pulls < 8; ++pulls) {
      const LiveVec2 in = unit(start, waypoint);
      const LiveVec2 out = unit(waypoint, end);
      const float dot = in.x * out.x + in.y * out.y;
      if (dot > 1.0f || (dot > -1.0f && ::acosf(dot) <= 1.15f)) break;
      waypoint += (mid - waypoint) * 0.35f;
    }
    pulls_seen.insert(pulls);
    EXPECT_EQ(first.path_control.x, waypoint.x + waypoint.x - mid.x) << seed;
    EXPECT_EQ(first.path_control.y, waypoint.y + waypoint.y - mid.y) << seed;
  }
  EXPECT_GT(pulls_seen.size(), 1u) << "paths both with and without pulls";
}

TEST(LiveGameEnemiesTest, ExitSideNeverEqualsEntrySideAndBothExitsOccur) {
  std::set<std::pair<Side, Side>> seen;
  for (std::uint64_t seed = 1; seed <= 120; ++seed) {
    LiveGameState arena = makeArena(seed);
    stepToFirstWave(arena);
    const ActorInstance& enemy = arena.enemies()[0];
    const Side entry = sideOf(enemy.path_start);
    const Side exit = sideOf(enemy.path_end);
    ASSERT_NE(entry, Side::Bottom);
    ASSERT_NE(exit, Side::Top);
    ASSERT_NE(entry, exit) << seed;
    seen.insert({entry, exit});
  }
  EXPECT_EQ(seen.size(), 6u) << "top, left and right entries each leave by both of their exits";
}

TEST(LiveGameEnemiesTest, EnemiesFollowTheirPathAndLeaveWithoutCountingAKill) {
  LiveGameState arena = makeArena(9);
  const LiveGameInput corner = testing::moving(-1.0f, 1.0f);
  stepToFirstWave(arena, corner);
  const ActorInstance entered = arena.enemies()[0];
  EXPECT_EQ(entered.path_age_frames, 1u);
  EXPECT_TRUE(entered.path_active);
  EXPECT_EQ(entered.health, 2);
  const std::uint64_t id = entered.id;
  const std::uint32_t duration = entered.path_duration_frames;
  for (std::uint32_t age = 2; age < duration; ++age) {
    step(arena, corner);
    ASSERT_EQ(arena.enemies()[0].id, id);
    ASSERT_EQ(arena.enemies()[0].path_age_frames, age);
  }
  const ActorInstance last = arena.enemies()[0];
  EXPECT_NEAR(last.body.position.x,
              (last.path_start.x * (1.0f / (duration * duration)) +
               last.path_control.x * (2.0f * (duration - 1) / (duration * duration))) +
                  last.path_end.x * ((duration - 1.0f) * (duration - 1.0f) / (duration * duration)),
              0.05f);
  step(arena, corner);  // the path ends: the enemy has left and is culled in the same update
  EXPECT_TRUE(arena.enemies().empty() || arena.enemies()[0].id != id);
  step(arena, corner, 120);
  EXPECT_EQ(arena.stats().enemy_kills, 0u);
}

TEST(LiveGameEnemiesTest, WaveSizeBoundsFromTheRule) {
  struct Case {
    std::uint8_t min;
    std::uint8_t max;
    std::uint32_t lo;
    std::uint32_t hi;
  };
  for (auto [min, max, lo, hi] : {Case{0, 0, 1, 1}, {0, 3, 1, 3}, {6, 2, 6, 6}, {4, 4, 4, 4}}) {
    LiveGameConfig config = makeDefaultLiveGameConfig();
    config.enemy_spawn_rules[0].wave_enemy_count_min = min;
    config.enemy_spawn_rules[0].wave_enemy_count_max = max;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
      LiveGameState arena = makeArena(seed, config);
      stepToFirstWave(arena);
      const long long count = pendingEnemySpawns(arena) + 1;
      EXPECT_GE(count, lo) << int(min) << ".." << int(max);
      EXPECT_LE(count, hi) << int(min) << ".." << int(max);
    }
  }
}

TEST(LiveGameEnemiesTest, WaveEntriesArriveEveryStaggerFrames) {
  // Entries wait 0, 8, 16, ... frames, but every waiting entry already counts down in the update
  // that plans the wave, so the second enemy follows the first after 7 updates and the rest every 8.
  LiveGameState arena = makeArena(3);
  const LiveGameInput corner = testing::moving(-1.0f, 1.0f);
  stepToFirstWave(arena, corner);
  const long long count = pendingEnemySpawns(arena) + 1;
  ASSERT_GE(count, 5);
  for (long long entered = 1; entered < count; ++entered) {
    step(arena, corner, entered == 1 ? 6 : 7);
    ASSERT_EQ(arena.enemies().size(), static_cast<std::size_t>(entered));
    step(arena, corner);
    ASSERT_EQ(arena.enemies().size(), static_cast<std::size_t>(entered + 1));
    EXPECT_EQ(arena.enemies().back().path_age_frames, 1u);
  }
  EXPECT_EQ(pendingEnemySpawns(arena), 0);
}

TEST(LiveGameEnemiesTest, DelayDrawOfZeroPlansAnotherWaveInTheSameFrame) {
  // Intervals of 0 to 1/60 s draw delays of 0 or 1 frame; one-enemy waves make every planned wave
  // enter at once. The waves planned in the first wave frame follow the draw recording: the timer
  // at reset, then per wave two side draws, five floats, the count and the next delay.
  LiveGameConfig config = makeDefaultLiveGameConfig();
  EnemySpawnRule& rule = config.enemy_spawn_rules[0];
  rule.wave_interval_min_seconds = 0.0f;
  rule.wave_interval_max_seconds = 1.0f / 60.0f;
  rule.wave_enemy_count_min = 1;
  rule.wave_enemy_count_max = 1;
  int most_waves = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    std::uniform_int_distribution<std::uint32_t>(0, 1)(rng);  // the timer armed at reset
    std::size_t waves = 0;
    std::uint32_t delay = 0;
    do {
      ++waves;
      std::uniform_int_distribution<int>(0, 2)(rng);
      std::uniform_int_distribution<int>(1, 2)(rng);
      for (int i = 0; i < 5; ++i) std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
      std::uniform_int_distribution<std::uint32_t>(1, 1)(rng);
      delay = std::uniform_int_distribution<std::uint32_t>(0, 1)(rng);
    } while (delay == 0);

    LiveGameState arena = makeArena(seed, config);
    step(arena);
    // A timer armed with 0 or 1 frame plans in the first update; with 1 it counts down to 0 first.
    EXPECT_EQ(arena.enemies().size(), waves) << seed;
    EXPECT_EQ(firstSpawnTimer(arena), delay) << seed;
    most_waves = std::max(most_waves, static_cast<int>(waves));
  }
  EXPECT_GE(most_waves, 3) << "some seed plans several waves in one frame";
}

TEST(LiveGameEnemiesTest, SpawnIndicatorsGrowByTheShareOfTheirDurationAndThenReleaseTheirProjectile) {
  // A barnacle carrier announces each hazard with an indicator; its radius grows from 0.35 of the
  // hazard's radius (at least 2) to the full radius as age / duration, a ratio of frame counts.
  LiveGameState arena = makeArena(3);
  ASSERT_TRUE(arena.scheduleGarbageAttack(0, 7, GarbageEmitterPattern::BarnacleCarrier, 0));
  int grown = 0;
  int released = 0;
  for (int frame = 0; frame < 400; ++frame) {
    const std::vector<AreaSpawnIndicatorInstance> before(arena.spawnIndicators().begin(),
                                                         arena.spawnIndicators().end());
    step(arena);
    for (const AreaSpawnIndicatorInstance& indicator : arena.spawnIndicators()) {
      const float initial = std::max(0.35f * indicator.final_radius, 2.0f);
      ASSERT_EQ(indicator.initial_radius, initial);
      ASSERT_LT(indicator.age_frames, indicator.duration_frames);
      const float share = static_cast<float>(indicator.age_frames) / static_cast<float>(indicator.duration_frames);
      ASSERT_EQ(indicator.current_radius, share * (indicator.final_radius - initial) + initial) << frame;
      grown += indicator.current_radius > initial ? 1 : 0;
    }
    // The oldest indicator leaves in the update in which its age would reach its duration, and its
    // projectile becomes live in that same update.
    if (!before.empty() && before.front().age_frames + 1 >= before.front().duration_frames) {
      ++released;
      bool hazard_born = false;
      for (const ProjectileInstance& p : arena.projectiles()) {
        hazard_born |= p.visual_kind == ProjectileVisualKind::HazardBarnacle && p.age_frames == 1;
      }
      EXPECT_TRUE(hazard_born) << frame;
    }
  }
  EXPECT_GT(grown, 40);
  EXPECT_GT(released, 0);
}

TEST(LiveGameEnemiesTest, StaggerTooLongToCountStopsAtTheLargestFrameCount) {
  // 10^9 s between entries is more than 32 bits of frames: every later entry waits the largest
  // count (less the one frame counted down at once) instead of wrapping round to an early one.
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.enemy_spawn_rules[0].wave_spawn_stagger_seconds = 1.0e9f;
  config.enemy_spawn_rules[0].wave_enemy_count_min = 4;
  config.enemy_spawn_rules[0].wave_enemy_count_max = 4;
  LiveGameState arena = makeArena(2, config);
  stepToFirstWave(arena);
  const std::string dump = arena.deterministicStateDump();
  const std::size_t section = dump.find("pending_enemy_spawns count=3");
  ASSERT_NE(section, std::string::npos) << dump;
  std::size_t at = section;
  for (int entry = 0; entry < 3; ++entry) {
    at = dump.find("\n  rule=0 remaining=", at + 1);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(dump.substr(at, 31), "\n  rule=0 remaining=4294967294 ") << entry;
  }
}

TEST(LiveGameEnemiesTest, EnemyGunCadenceAndBulletSpeedScaleWithRank) {
  // Followed as the formulas give them in single precision: the gun reaches 44 frames at rank 68.
  struct Case {
    std::uint32_t rank;
    std::uint32_t cooldown;
    float speed;
  };
  for (auto [rank, cooldown, speed] : {Case{1, 60, 290.0f},
                                       {2, 60, 290.0f * 1.004f},
                                       {67, 45, 290.0f * 1.264f},
                                       {68, 44, 290.0f * 1.268f},
                                       {71, 44, 290.0f * 1.28f},
                                       {255, 44, 290.0f * 1.28f}}) {
    LiveGameState arena = makeArena(5);
    arena.setRank(rank);
    stepToFirstWave(arena);
    EXPECT_EQ(arena.enemies()[0].weapon_cooldown_frames, cooldown) << rank;
    const ProjectileInstance& bullet = stepToEnemyBullet(arena);
    EXPECT_EQ(bullet.visual_kind, ProjectileVisualKind::TinyOrb);
    EXPECT_NEAR(std::hypot(bullet.body.velocity.x, bullet.body.velocity.y), speed, 0.01f) << rank;
  }
}

TEST(LiveGameEnemiesTest, EnemyBulletsAreAimedAtThePlayer) {
  LiveGameState arena = makeArena(11);
  const ProjectileInstance& bullet = stepToEnemyBullet(arena);
  const LiveVec2 to_player = arena.player().body.position - bullet.body.position;
  const float cross = to_player.x * bullet.body.velocity.y - to_player.y * bullet.body.velocity.x;
  EXPECT_NEAR(cross / (std::sqrt(to_player.lengthSquared()) * 290.0f), 0.0f, 1e-4f);
  EXPECT_GT(to_player.x * bullet.body.velocity.x + to_player.y * bullet.body.velocity.y, 0.0f);
}

TEST(LiveGameEnemiesTest, PathDurationFollowsRankSpeedUp) {
  for (auto [rank, lo, hi] : {std::tuple{1u, 187u, 220u}, {76u, 140u, 158u}, {255u, 140u, 158u}}) {
    std::uint32_t shortest = UINT32_MAX;
    std::uint32_t longest = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      LiveGameState arena = makeArena(seed);
      arena.setRank(rank);
      stepToFirstWave(arena);
      shortest = std::min(shortest, arena.enemies()[0].path_duration_frames);
      longest = std::max(longest, arena.enemies()[0].path_duration_frames);
    }
    EXPECT_GE(shortest, lo) << rank;
    EXPECT_LE(longest, hi) << rank;
    EXPECT_LT(shortest, longest) << rank;
  }
}

}  // namespace
}  // namespace quorvantile

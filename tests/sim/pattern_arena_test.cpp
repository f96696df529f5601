// The bullet-pattern runtime inside an arena's update: volleys, numbering, movement order,
// rebuilding on reset and on a preset change.

#include "live_game_test_support.h"

#include <quorvantile/sim/pattern_runtime.h>

#include <gtest/gtest.h>

#include <set>

namespace quorvantile {
namespace {

using testing::makeArena;
using testing::step;

// Only projectiles driven by the pattern runtime are copied; ordinary enemy and player shots are
// skipped.
std::vector<ProjectileInstance> patternProjectiles(const LiveGameState& arena) {
  std::vector<ProjectileInstance> found;
  for (const ProjectileInstance& p : arena.projectiles()) {
    if (p.pattern_controlled) {
      found.push_back(p);
    }
  }
  return found;
}

// The preset is set before the reset because the reset builds the pattern runtime; seed 3 differs
// from makeArena's default.
LiveGameState arenaWithPreset(pattern::Preset preset, std::uint64_t seed = 3) {
  LiveGameState arena(makeDefaultLiveGameConfig());
  arena.setEnemyPatternPreset(preset);
  arena.setRandomSeed(seed);
  arena.reset(testing::kArenaWidth, testing::kArenaHeight);
  return arena;
}

TEST(PatternArena, OffMakesNoPatternProjectiles) {
  LiveGameState arena = arenaWithPreset(pattern::Preset::Off);
  step(arena, {}, 600);
  EXPECT_TRUE(patternProjectiles(arena).empty());
  EXPECT_EQ(arena.enemyPatternPreset(), pattern::Preset::Off);
}

// FanVortex fires its first volley of nine on frame 3. Each bullet has age 1 because it moves in
// the same update that created it, and ids are consecutive in list order.
TEST(PatternArena, VolleyIsNumberedAndMovesInItsOwnFrame) {
  LiveGameState arena = arenaWithPreset(pattern::Preset::FanVortex);
  step(arena, {}, 3);  // frames 0, 1, 2
  EXPECT_TRUE(patternProjectiles(arena).empty());
  step(arena);  // frame 3
  const std::vector<ProjectileInstance> volley = patternProjectiles(arena);
  ASSERT_EQ(volley.size(), 9u);
  std::set<std::uint64_t> ids;
  for (const ProjectileInstance& p : volley) {
    EXPECT_NE(p.id, 0u);
    ids.insert(p.id);
    EXPECT_EQ(p.age_frames, 1u);
    EXPECT_GT(p.body.position.y, 96.0f);  // already moved down from the emitter
    EXPECT_EQ(p.faction, LiveFaction::Enemy);
  }
  EXPECT_EQ(ids.size(), 9u);
  for (std::size_t i = 1; i < volley.size(); ++i) {
    EXPECT_EQ(volley[i].id, volley[i - 1].id + 1) << "numbered in list order";
  }
}

// Changing the preset without a reset still builds a runtime: nine bullets after four frames, then
// at least 90 after thirty more.
TEST(PatternArena, PresetChosenMidGameStartsFiring) {
  LiveGameState arena = makeArena(5);
  step(arena, {}, 1000);
  arena.setEnemyPatternPreset(pattern::Preset::FanVortex);
  step(arena, {}, 4);
  EXPECT_EQ(patternProjectiles(arena).size(), 9u);
  step(arena, {}, 30);
  EXPECT_GE(patternProjectiles(arena).size(), 90u);
}

// Ring size comes from the rank when the runtime is built. Setting rank 255 alone keeps rings of
// 4, giving 2 × 4 × 3 = 24 bullets. Choosing the preset again rebuilds with rings of 16, giving 2
// × 16 × 3 = 96.
TEST(PatternArena, OrbitSplitRingsUseTheRankAtBuildTime) {
  struct Case {
    bool rebuild_after_rank;
    std::size_t ring;
  };
  for (const Case& c : {Case{false, 4}, Case{true, 16}}) {
    LiveGameState arena = arenaWithPreset(pattern::Preset::OrbitSplit);
    arena.setRank(255);  // the runtime was built at reset with the starting rank
    if (c.rebuild_after_rank) {
      arena.setEnemyPatternPreset(pattern::Preset::OrbitSplit);
    }
    step(arena, {}, 6);  // frames 0..5; the rings fire on frame 5
    // On frame 5 both anchors lie inside the splitting disc, so each bullet of the two rings has
    // already become three.
    EXPECT_EQ(patternProjectiles(arena).size(), 2 * c.ring * 3) << c.rebuild_after_rank;
  }
}

// Split children appear with tag 2 and age 0, so they do not move until the next update; trigger
// bit 0 and a parent id are set.
TEST(PatternArena, SplitChildrenStartMovingNextFrame) {
  LiveGameState arena = arenaWithPreset(pattern::Preset::OrbitSplit);
  bool seen = false;
  for (int frame = 0; frame < 900 && !seen; ++frame) {
    step(arena);
    for (const ProjectileInstance& p : arena.projectiles()) {
      if (p.tag == 2 && p.age_frames == 0) {
        seen = true;
        EXPECT_NE(p.id, 0u);
        EXPECT_NE(p.parent_id, 0u);
        EXPECT_EQ(p.trigger_mask & 1u, 1u);
        EXPECT_TRUE(p.active);
      }
      // A split parent is gone in the same frame's cull.
      EXPECT_EQ(p.flags & pattern::kFlagSplitApplied, 0u);
    }
  }
  EXPECT_TRUE(seen);
}

// After 400 frames of moving right, a reset must leave the replayed arena matching a fresh one,
// checked by hash on every later frame for each preset.
TEST(PatternArena, ResetRebuildsTheRuntime) {
  for (const pattern::Preset preset :
       {pattern::Preset::FanVortex, pattern::Preset::OrbitSplit, pattern::Preset::DriftSandbox}) {
    LiveGameState fresh = arenaWithPreset(preset, 9);
    LiveGameState replayed = arenaWithPreset(preset, 9);
    step(replayed, testing::moving(1.0f, 0.0f), 400);
    replayed.reset(testing::kArenaWidth, testing::kArenaHeight);
    for (int frame = 0; frame < 400; ++frame) {
      step(fresh);
      step(replayed);
      ASSERT_EQ(fresh.deterministicStateHash(), replayed.deterministicStateHash())
          << pattern::presetName(preset) << " frame " << frame;
    }
    // The check that pattern bullets exist shows the hash comparison covered live pattern state.
    EXPECT_FALSE(patternProjectiles(fresh).empty()) << pattern::presetName(preset);
  }
}

}  // namespace
}  // namespace quorvantile

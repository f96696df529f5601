/*
 * Drives seeded arenas through scripted inputs and checks projectile, graze, scoring, pickup and
 * effect rules frame by frame. Most tests record stats, attack power or projectile ids before a
 * step, call step, and then compare the change with the recent audio frame or the new stats. That
 * ties each assertion to the single update that caused it. sessionInput gives a repeatable busy
 * session that several tests share. The other tests tune the default configuration so that one
 * rule decides what the arena reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "live_game_test_support.h"

namespace quorvantile {
namespace {

using testing::countEffects;
using testing::hasPendingHit;
using testing::kArenaHeight;
using testing::kArenaWidth;
using testing::makeArena;
using testing::moving;
using testing::step;

// A lively session: sweeps, fires most of the time and uses its abilities.
LiveGameInput sessionInput(int frame) {
  // Horizontal direction flips every 70 frames and the vertical drift every 160. For example,
  // frame 100 gives 100/70 = 1 (odd, so x = -1) and 100/160 = 0 (even, so y = -0.3).
  LiveGameInput input = moving((frame / 70) % 2 == 0 ? 1.0f : -1.0f, (frame / 160) % 2 == 0 ? -0.3f : 0.3f);
  // Fires on 34 of every 40 frames and pauses for the last 6.
  input.firing = frame % 40 < 34;
  // Each slot fires on its own period: slot 0 at frames 100, 500, 900 and so on, slot 1 at 700 and
  // 2000, slot 2 at 300 and 1100.
  input.ability_triggered[0] = frame % 400 == 100;
  input.ability_triggered[1] = frame % 1300 == 700;
  input.ability_triggered[2] = frame % 800 == 300;
  return input;
}

TEST(LiveGameProjectilesTest, LongSessionKeepsTheScoringRules) {
  // 3600 frames is one minute of simulation time at the fixed 1/60 s step.
  LiveGameState arena = makeArena(2026);
  // Ids of every projectile ever seen with its graze flag set, so distinct grazed projectiles can
  // be counted.
  std::set<std::uint64_t> grazed;
  std::uint64_t kills_seen = 0;
  std::uint64_t destroyed_seen = 0;
  for (int frame = 0; frame < 3600; ++frame) {
    // Copied before the step so the deltas below compare two different frames; after is a
    // reference into the arena and already shows the new frame.
    const LiveGameStats before = arena.stats();
    step(arena, sessionInput(frame));
    const LiveGameStats& after = arena.stats();
    const LiveGameAudioFrame& audio = arena.recentAudioFrame();
    for (const ProjectileInstance& p : arena.projectiles()) {
      if (p.grazed_by_player) grazed.insert(p.id);
      // Only enemy projectiles may carry the graze flag.
      ASSERT_TRUE(p.faction == LiveFaction::Enemy || !p.grazed_by_player);
    }
    // Attack power stays at or below its cap of 28 for a whole minute of grazes and power pickups.
    ASSERT_LE(arena.playerAttackPowerValue(), 28u);
    // Each kill this frame needs an enemy-destroyed audio event; the audio count may be larger, so
    // the check is one-sided.
    ASSERT_LE(after.enemy_kills - before.enemy_kills, audio.enemy_destroyed_count) << frame;
    // Score may drop only in frames where hit_count rises, which is where the hit penalty applies.
    if (after.hit_count == before.hit_count) {
      ASSERT_GE(after.score, before.score) << "score falls only when a hit lands, frame " << frame;
    }
    kills_seen += after.enemy_kills - before.enemy_kills;
    destroyed_seen += audio.enemy_destroyed_count;
    for (const PickupInstance& pickup : arena.pickups()) {
      ASSERT_TRUE(pickup.active);
      // Pickups fall no faster than 2.5 times the default drift speed of 52, that is 130 units per
      // second.
      ASSERT_LE(pickup.body.velocity.y, 52.0f * 2.5f);
    }
  }
  // Grazed projectiles are counted once each, however long they stay near the ship.
  EXPECT_GE(arena.stats().grazed_projectiles, grazed.size());
  // The seed and input must really produce grazes and more than ten kills, or the per-frame
  // invariants above would pass without testing anything.
  EXPECT_GT(grazed.size(), 0u);
  EXPECT_GT(kills_seen, 10u);
  EXPECT_GE(destroyed_seen, kills_seen);
}

TEST(LiveGameProjectilesTest, ShotKillsTakeTwoHitsAndScoreTheKillScore) {
  // Unboosted shots do 1 damage to enemies of health 2. With grazes and score pickups worth
  // nothing at rank 60, a frame's score grows by 1 plus 100 per kill.
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.scoring.graze_score = 0;
  config.pickups.score_bonus = 0;
  LiveGameState arena = makeArena(23, config);
  // Rank 60 pays exactly 1 passive point per frame (60 points per second spread over 60 frames),
  // which is the 1 in the score formula below.
  arena.setRank(60);
  std::uint32_t hits = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    const std::uint64_t score = arena.stats().score;
    const std::uint32_t kills = arena.stats().enemy_kills;
    const std::uint32_t landed = arena.stats().hit_count;
    // Sweeps left and right every 50 frames so the shots meet different enemies.
    LiveGameInput input = moving((frame / 50) % 2 == 0 ? 1.0f : -1.0f, 0.0f);
    input.firing = true;
    step(arena, input);
    hits += arena.recentAudioFrame().enemy_hit_count;
    for (const ActorInstance& enemy : arena.enemies()) {
      // Enemies spawn with health 2 and have 1 after one shot; the second shot removes them from
      // the list, so 0 is never observed.
      ASSERT_TRUE(enemy.health == 1 || enemy.health == 2) << frame;
    }
    // Frames with a player hit are skipped so the hit penalty never enters the formula.
    if (arena.stats().hit_count == landed) {
      // For example, two kills in a frame raise the score by 1 + 200 = 201.
      ASSERT_EQ(arena.stats().score, score + 1 + 100 * (arena.stats().enemy_kills - kills)) << frame;
    }
  }
  EXPECT_GT(arena.stats().enemy_kills, 10u);
  // At least two enemy hits per kill, since each unboosted shot takes one point from a health of
  // 2.
  EXPECT_GE(hits, 2 * arena.stats().enemy_kills);
}

TEST(LiveGameProjectilesTest, EachProjectileGrazesOnce) {
  // Drifting slowly near the middle, many bullets pass within the graze band for several frames;
  // each adds to the count only in the frame its flag is first set.
  LiveGameState arena = makeArena(8);
  for (int frame = 0; frame < 2400; ++frame) {
    // Ids already flagged before this step; a flag kept from earlier frames must not be counted
    // again.
    std::set<std::uint64_t> before;
    for (const ProjectileInstance& p : arena.projectiles()) {
      if (p.grazed_by_player) before.insert(p.id);
    }
    const std::uint32_t counted = arena.stats().grazed_projectiles;
    step(arena, moving(frame % 120 < 60 ? 0.4f : -0.4f, 0.0f));
    std::uint32_t newly = 0;
    for (const ProjectileInstance& p : arena.projectiles()) {
      // Counts projectiles whose flag was set in this step only.
      newly += p.grazed_by_player && !before.count(p.id) ? 1 : 0;
    }
    ASSERT_EQ(arena.stats().grazed_projectiles - counted, newly) << frame;
  }
  const std::uint32_t grazes = arena.stats().grazed_projectiles;
  EXPECT_GT(grazes, 5u);
  // Requires each graze to add at least one point of attack power, up to the cap of 28.
  EXPECT_GE(arena.playerAttackPowerValue(), std::min<std::uint32_t>(grazes, 28u));
}

TEST(LiveGameProjectilesTest, AttackPowerSectionsAndCap) {
  struct Case {
    std::uint32_t add;
    std::uint32_t power;
    std::uint32_t index;
    float fraction;
  };
  // The cases run in order on one arena, so each power is the running sum, capped at 28. They
  // imply sections of 4, 6, 8 and 10 points (0–3, 4–9, 10–17, 18–27), with 28 as a full section 4.
  // For example, 27 is 9 points into the section that starts at 18: 9/10 = 0.9. Adding 0xFFFFFFFF
  // at the cap still gives 28, so the sum saturates instead of wrapping.
  const Case cases[] = {
      {0, 0, 0, 0.0f},   {3, 3, 0, 0.75f}, {1, 4, 1, 0.0f},  {5, 9, 1, 5.0f / 6.0f},     {1, 10, 2, 0.0f},
      {17, 27, 3, 0.9f}, {1, 28, 4, 1.0f}, {5, 28, 4, 1.0f}, {0xFFFFFFFFu, 28, 4, 1.0f},
  };
  LiveGameState arena = makeArena();
  for (const Case& c : cases) {
    arena.addAttackPower(c.add);
    EXPECT_EQ(arena.playerAttackPowerValue(), c.power) << c.add;
    EXPECT_EQ(arena.playerAttackPowerSectionIndex(), c.index) << c.power;
    EXPECT_FLOAT_EQ(arena.playerAttackPowerSectionFraction(), c.fraction) << c.power;
    // The meter fraction covers the whole bar: power divided by the cap of 28.
    EXPECT_FLOAT_EQ(arena.playerAttackPowerMeterFraction(), static_cast<float>(c.power) / 28.0f) << c.power;
  }
}

TEST(LiveGameProjectilesTest, AttackPowerPickupValueByRank) {
  struct Case {
    std::uint32_t rank;
    std::uint32_t value;
  };
  // The pickup value rises every 8 ranks, from 1 for ranks 1–8 to 4 from rank 25, and stays at 4
  // up to rank 255.
  for (auto [rank, value] : {Case{1, 1}, {2, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {24, 3}, {25, 4}, {255, 4}}) {
    LiveGameState arena = makeArena();
    arena.setRank(rank);
    EXPECT_EQ(arena.attackPowerPickupValue(), value) << rank;
  }
}

// With a huge collection reach every pickup is collected in the update that drops it; the kind
// shows in what changed: a huge score bonus, the attack power (grazes add none here), or else
// the cooldowns.
TEST(LiveGameProjectilesTest, PickupKindsAndTheCooldownCut) {
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.pickups.collection_padding = 5000.0f;
  config.pickups.score_bonus = 1000000;
  // Without graze power, a rise in attack power within a collecting frame marks a power pickup.
  config.scoring.graze_attack_power = 0;
  LiveGameState arena = makeArena(4, config);
  step(arena, testing::triggering(1));  // bomb: slot 1 cools for 1200 frames
  int score_pickups = 0;
  int power_pickups = 0;
  int cooldown_pickups = 0;
  // Stops after three Cooldown pickups, or after 6000 frames.
  for (int frame = 1; frame < 6000 && cooldown_pickups < 3; ++frame) {
    const std::uint64_t score = arena.stats().score;
    const std::uint32_t power = arena.playerAttackPowerValue();
    // Converts the remaining bomb cooldown from seconds back to whole frames at 60 per second.
    const auto bomb_frames = static_cast<std::uint32_t>(std::lround(arena.playerAbilityCooldownRemaining(1) * 60.0f));
    step(arena, sessionInput(frame));
    const std::uint32_t collected = arena.recentAudioFrame().pickup_collected_count;
    if (collected != 1) {
      ASSERT_EQ(collected, 0u) << "one kill per frame in this session";
      continue;
    }
    const auto bomb_after = static_cast<std::uint32_t>(std::lround(arena.playerAbilityCooldownRemaining(1) * 60.0f));
    // A score jump of at least the full bonus marks a score pickup.
    if (arena.stats().score >= score + 1000000) {
      ++score_pickups;
    } else if (arena.playerAttackPowerValue() > power) {
      ++power_pickups;
      // At rank 1 a power pickup is worth 1, as AttackPowerPickupValueByRank shows.
      EXPECT_EQ(arena.playerAttackPowerValue() - power, 1u);
    } else {
      ++cooldown_pickups;
      // The timer first counts down one frame, then the pickup keeps 95% of it, rounded down. For
      // example, 1000 frames left gives floor(999 × 0.95) = 949. A timer already at 0 stays at 0.
      const std::uint32_t decremented = bomb_frames > 0 ? bomb_frames - 1 : 0;
      EXPECT_EQ(bomb_after, static_cast<std::uint32_t>(std::floor(static_cast<float>(decremented) * 0.95f))) << frame;
      // With a 5000-unit reach the dropped pickup is collected in the same update, so none is left
      // on the field.
      EXPECT_TRUE(arena.pickups().empty());
    }
    // Once the bomb is ready it is fired again, so later Cooldown pickups still have a running
    // timer to cut.
    if (bomb_after == 0) {
      step(arena, testing::triggering(1));
    }
  }
  EXPECT_GT(score_pickups, 0);
  EXPECT_GT(power_pickups, 0);
  EXPECT_EQ(cooldown_pickups, 3);
}

// The bomb cooldown (slot 1) just before and just after the first Cooldown pickup of the session,
// recognised as a collection that moves neither the huge score bonus nor the attack power.
struct CooldownCut {
  // -1 means no value was found; the test requires before > 1, so an unset cut fails.
  long long before = -1;
  long long after = -1;
};

CooldownCut firstCooldownPickup(float reduction_fraction) {
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.pickups.collection_padding = 5000.0f;
  config.pickups.score_bonus = 1000000;
  config.pickups.cooldown_reduction_fraction = reduction_fraction;
  config.scoring.graze_attack_power = 0;
  LiveGameState arena = makeArena(4, config);
  step(arena, testing::triggering(1));  // bomb: 1200 frames
  for (int frame = 1; frame < 3000; ++frame) {
    // Reads the exact frame count of slot 1 from the state dump, which avoids rounding through the
    // seconds accessor.
    const long long before = testing::dumpValue(arena, " slot1=");
    const std::uint64_t score = arena.stats().score;
    const std::uint32_t power = arena.playerAttackPowerValue();
    step(arena, sessionInput(frame));
    // Same classification as in PickupKindsAndTheCooldownCut: a collection that adds neither the
    // score bonus nor attack power.
    if (arena.recentAudioFrame().pickup_collected_count == 1 && arena.stats().score < score + 1000000 &&
        arena.playerAttackPowerValue() == power) {
      return {before, testing::dumpValue(arena, " slot1=")};
    }
  }
  // Reports the failure and returns the -1 defaults, which then also fail the before > 1 check.
  ADD_FAILURE() << "no Cooldown pickup";
  return {};
}

TEST(LiveGameProjectilesTest, CooldownPickupKeepsItsShareOfEachCooldown) {
  // The kept share is 1 - fraction clamped to 0..1, and a NaN fraction keeps nothing.
  struct Case {
    float fraction;
    float keep;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Fractions at or below 0 keep the whole timer and fractions at or above 1 keep none. For
  // example, 0.5 with 600 frames left gives floor(599 × 0.5) = 299.
  for (auto [fraction, keep] :
       {Case{0.05f, 0.95f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {nan, 0.0f}}) {
    const CooldownCut cut = firstCooldownPickup(fraction);
    // More than one frame must be left so the decremented value is positive and the kept share can
    // be seen.
    ASSERT_GT(cut.before, 1) << fraction;
    const float decremented = static_cast<float>(cut.before - 1);  // the timers run before collisions
    EXPECT_EQ(cut.after, static_cast<long long>(std::floor(decremented * keep))) << fraction;
  }
}

TEST(LiveGameProjectilesTest, PickupsRiseThenFallToTheirSpeedCap) {
  LiveGameState arena = makeArena(12);
  // Runs the busy session until the first pickup appears.
  for (int frame = 0; frame < 6000 && arena.pickups().empty(); ++frame) {
    step(arena, sessionInput(frame));
  }
  ASSERT_FALSE(arena.pickups().empty());
  // The newest pickup has just dropped: it moves with negative y velocity, drifts sideways within
  // ±18 and has the default radius 9.
  PickupInstance pickup = arena.pickups().back();
  EXPECT_EQ(pickup.body.radius, 9.0f);
  EXPECT_GE(pickup.body.velocity.x, -18.0f);
  EXPECT_LE(pickup.body.velocity.x, 18.0f);
  EXPECT_LT(pickup.body.velocity.y, 0.0f);
  EXPECT_GE(pickup.id, 2u);
  const std::uint64_t id = pickup.id;
  for (int frame = 0; frame < 120; ++frame) {
    const float vy = pickup.body.velocity.y;
    step(arena, moving(0.0f, -1.0f));  // stay away at the top
    bool found = false;
    for (const PickupInstance& p : arena.pickups()) {
      if (p.id == id) {
        // Each update adds 190 × 1/60 ≈ 3.17 to the vertical speed until it reaches 130, then
        // holds; the horizontal speed does not change.
        EXPECT_EQ(p.body.velocity.y, std::min(190.0f * 0.016666668f + vy, 130.0f));
        EXPECT_EQ(p.body.velocity.x, pickup.body.velocity.x);
        pickup = p;
        found = true;
      }
    }
    // Stops once the pickup is no longer listed.
    if (!found) break;
  }
}

TEST(LiveGameProjectilesTest, EffectsExpireWhenTheirLongestLayerEnds) {
  LiveGameState arena = makeArena(31);
  // Steps until a projectile reaches the ship; a negative return means none did.
  ASSERT_GE(testing::stepToContact(arena), 0);
  // After these 12 updates the hit has been counted and its effect is 1 frame old, so it was made
  // in the last of them.
  step(arena, {}, 12);
  ASSERT_EQ(arena.stats().hit_count, 1u);
  ASSERT_EQ(countEffects(arena, LiveEffectKind::PlayerHit), 1);
  for (const LiveEffectInstance& effect : arena.effects()) {
    if (effect.kind != LiveEffectKind::PlayerHit) continue;
    ASSERT_EQ(effect.layers.size(), 3u);
    EXPECT_EQ(effect.layers[0].kind, LiveEffectLayerKind::FilledCircle);
    EXPECT_EQ(effect.layers[0].color_rgba, 0xFFC44A5Cu);
    EXPECT_EQ(effect.layers[0].base_radius, 2.5f + 21.6f);  // max(ship radius + graze padding, 12)
    EXPECT_EQ(effect.layers[2].spoke_count, 12u);
    EXPECT_EQ(effect.layers[0].age_frames, 1u);
  }
  // The effect is age 1 when made and 83 after 82 more updates. It is removed in the update where
  // its 84-frame layers would reach 84.
  step(arena, {}, 82);
  EXPECT_EQ(countEffects(arena, LiveEffectKind::PlayerHit), 1) << "made in frame n, still there in n + 82";
  step(arena);
  EXPECT_EQ(countEffects(arena, LiveEffectKind::PlayerHit), 0) << "removed in frame n + 83";
}

// Expected layer parameters, with radii given as factors of the effect size so one table fits any
// size.
struct ExpectedLayer {
  LiveEffectLayerKind kind;
  float base_factor;  // of the effect's size
  float end_factor;
  float alpha_start;
  std::uint32_t color;
  float thickness;
  float rotation;
  std::uint32_t spokes;
  float jitter;
  std::uint32_t lifetime;
};

struct ExpectedEffect {
  LiveEffectKind kind;
  float size;  // enemy render radius 18; or the ship's radius 2.5 plus the graze padding 21.6
  std::vector<ExpectedLayer> layers;
};

TEST(LiveGameProjectilesTest, EffectsHaveTheirLayersAndLeaveWhenTheLongestEnds) {
  using K = LiveEffectLayerKind;
  // Indexed by effect kind; the ASSERT on kind below checks that the enum values match this order.
  const ExpectedEffect expected[] = {
      {LiveEffectKind::EnemyDestroyed,
       18.0f,
       {{K::Ring, 0.45f, 2.4f, 0.9f, 0xFF80C6FFu, 2.5f, 0.0f, 0, 0.0f, 20},
        {K::FilledCircle, 0.3f, 1.15f, 0.58f, 0xFFBEEBFFu, 1.0f, 0.0f, 0, 0.0f, 8}}},
      {LiveEffectKind::PlayerHit,
       24.1f,
       {{K::FilledCircle, 1.0f, 0.0f, 0.24f, 0xFFC44A5Cu, 1.0f, 0.0f, 0, 0.0f, 84},
        {K::Ring, 1.0f, 0.0f, 0.85f, 0xFFFF748Au, 3.5f, 0.0f, 0, 0.0f, 84},
        {K::LightningSpokes, 0.96f, 0.0f, 0.92f, 0xFFFFAABCu, 2.6f, 0.25f, 12, 0.2f, 84}}},
      {LiveEffectKind::PlayerHitCancelled,
       24.1f,
       {{K::Ring, 0.72f, 1.55f, 0.72f, 0xFFE8F478u, 2.8f, 0.0f, 0, 0.0f, 24},
        {K::Ring, 0.28f, 1.08f, 0.88f, 0xFFF6FFE0u, 1.8f, 0.0f, 0, 0.0f, 18},
        {K::LightningSpokes, 0.9f, 1.3f, 0.7f, 0xFFECFF98u, 2.0f, -0.1f, 10, 0.16f, 16}}},
  };
  // A session that kills enemies and dodges whenever a hit is pending: while the dodge cools,
  // hits land instead of being cancelled.
  LiveGameState arena = makeArena(19);
  // Oldest age seen for each effect kind; each should be its longest layer's lifetime minus 1.
  std::uint32_t oldest[3] = {0, 0, 0};
  for (int frame = 0; frame < 5000; ++frame) {
    LiveGameInput input = sessionInput(frame);
    // Only slot 0 fires, and only while a hit is pending; the session's other ability triggers are
    // dropped.
    input.ability_triggered = {hasPendingHit(arena), false, false};
    step(arena, input);
    for (const LiveEffectInstance& effect : arena.effects()) {
      const ExpectedEffect& want = expected[static_cast<int>(effect.kind)];
      ASSERT_EQ(effect.kind, want.kind);
      ASSERT_EQ(effect.layers.size(), want.layers.size());
      // Layer 0 is the longest-lived layer for every kind in the table, so its age is the age of
      // the effect.
      const std::uint32_t age = effect.layers[0].age_frames;
      for (std::size_t i = 0; i < want.layers.size(); ++i) {
        const LiveEffectLayer& layer = effect.layers[i];
        const ExpectedLayer& w = want.layers[i];
        // Shorter layers stop at their own lifetime. For example, the 8-frame core of
        // EnemyDestroyed stays at 8 while its ring goes on to 19.
        ASSERT_EQ(layer.age_frames, std::min(age, w.lifetime)) << "layers age together until each ends";
        // Parameters are checked only on the frame the effect is made.
        if (age != 1) continue;
        EXPECT_EQ(layer.kind, w.kind);
        EXPECT_FLOAT_EQ(layer.base_radius, w.base_factor * want.size) << static_cast<int>(want.kind) << ' ' << i;
        EXPECT_FLOAT_EQ(layer.end_radius, w.end_factor * want.size) << static_cast<int>(want.kind) << ' ' << i;
        EXPECT_EQ(layer.alpha_start, w.alpha_start);
        EXPECT_EQ(layer.alpha_end, 0.0f);
        EXPECT_EQ(layer.color_rgba, w.color);
        EXPECT_EQ(layer.thickness, w.thickness);
        EXPECT_EQ(layer.rotation, w.rotation);
        EXPECT_EQ(layer.spoke_count, w.spokes);
        EXPECT_EQ(layer.jitter, w.jitter);
        EXPECT_EQ(layer.start_delay_frames, 0u);
        EXPECT_EQ(layer.lifetime_frames, w.lifetime);
      }
      // Made in update n with age 1, it is still there in update n + lifetime - 2 and gone in the
      // update in which its longest layer reaches its lifetime.
      ASSERT_GE(age, 1u);
      // Age never reaches the longest lifetime, because the effect is removed in that update.
      ASSERT_LT(age, want.layers[0].lifetime);
      oldest[static_cast<int>(effect.kind)] = std::max(oldest[static_cast<int>(effect.kind)], age);
    }
  }
  // 19, 83 and 23 are the 20-, 84- and 24-frame lifetimes minus one, so the session must produce
  // every effect kind and keep each one to the end.
  EXPECT_EQ(oldest[0], 19u);
  EXPECT_EQ(oldest[1], 83u);
  EXPECT_EQ(oldest[2], 23u);
}

TEST(LiveGameProjectilesTest, HomingShotsTurnTowardTheNearestEnemy) {
  LiveGameState arena = makeArena(14);
  arena.setPlayerPrimaryShotKind(PlayerPrimaryShotKind::Homing);
  // Waits for at least three enemies so the homing shots have several targets.
  for (int frame = 0; frame < 400 && arena.enemies().size() < 3; ++frame) step(arena);
  // One firing update, then the shots are followed for 10 plain updates.
  step(arena, testing::firing());
  int turned = 0;
  for (int frame = 0; frame < 10; ++frame) {
    std::vector<ProjectileInstance> before(arena.projectiles().begin(), arena.projectiles().end());
    step(arena);
    for (const ProjectileInstance& p : arena.projectiles()) {
      if (!p.player_option_projectile) continue;
      for (const ProjectileInstance& old : before) {
        if (old.id != p.id) continue;
        const float turn =
            std::atan2(p.body.velocity.y, p.body.velocity.x) - std::atan2(old.body.velocity.y, old.body.velocity.x);
        // Turn per update is at most 1.5707964 rad/s × 1/60 ≈ 0.0262 rad, plus a small float
        // tolerance.
        EXPECT_LE(std::fabs(turn), 1.5707964f * 0.016666668f + 1e-5f);
        // Turning keeps the speed at 660 units per second.
        EXPECT_NEAR(std::hypot(p.body.velocity.x, p.body.velocity.y), 660.0f, 0.01f);
        turned += std::fabs(turn) > 1e-4f ? 1 : 0;
      }
    }
  }
  // At least one shot must really turn, or the bounds above prove nothing.
  EXPECT_GT(turned, 0);
}

TEST(LiveGameProjectilesTest, ShotsLeavingTheArenaAreCulled) {
  // From y = 524.8 - 20 the shot moves 11 units a frame; its 6-unit radius clears the top edge
  // (y + 6 < 0) on its 47th move, long before its 72-frame lifetime ends.
  LiveGameState arena = makeArena();
  // Fires one shot from the ship at y = 0.82 × 640 = 524.8.
  step(arena, testing::firing());
  const std::uint64_t id = arena.projectiles()[0].id;
  auto alive = [&arena, id] {
    for (const ProjectileInstance& p : arena.projectiles()) {
      if (p.id == id) return true;
    }
    return false;
  };
  // The firing update plus 45 more make 46 moves: 504.8 − 46 × 11 = −1.2, and −1.2 + 6 = 4.8 is
  // still inside the arena.
  step(arena, {}, 45);
  ASSERT_TRUE(alive());
  // Move 47 reaches −12.2, and −12.2 + 6 is below 0, so the shot is gone.
  step(arena);
  EXPECT_FALSE(alive());
}

}  // namespace
}  // namespace quorvantile

/*
 * Checks the default configuration, the rounding of seconds to frames, the checks made when an
 * arena is built, and the basic life cycle of LiveGameState. The life cycle covers reset, the
 * first update, fixed-step updates, rank clamping, passive score, setters and moves. Many tests
 * compare deterministicStateHash between two arenas driven the same way, so equal hashes stand for
 * equal state. Some read exact timer values from deterministicStateDump. Spawn timers are checked
 * against a std::mt19937 seeded like the arena.
 */
#include "quorvantile/sim/live_game_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "live_game_test_support.h"

namespace quorvantile {
namespace {

using testing::kArenaHeight;
using testing::kArenaWidth;
using testing::makeArena;
using testing::step;

TEST(LiveGameConfigTest, DefaultArchetypesAndRules) {
  const LiveGameConfig config = makeDefaultLiveGameConfig();
  struct ProjectileCase {
    float radius, speed, lifetime;
    ProjectileVisualKind kind;
  };
  // Rows follow the archetype order; the weapon checks below show that index 0 is the player
  // weapon's shot and index 2 the aimed weapon's.
  const ProjectileCase projectiles[] = {{6.0f, 660.0f, 1.2f, ProjectileVisualKind::Arrowhead},
                                        {8.0f, 290.0f, 4.0f, ProjectileVisualKind::Orb},
                                        {5.0f, 290.0f, 4.0f, ProjectileVisualKind::TinyOrb},
                                        {12.0f, 80.0f, 5.5f, ProjectileVisualKind::LargeOrb}};
  ASSERT_EQ(config.projectile_archetypes.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const ProjectileArchetype& a = config.projectile_archetypes[i];
    EXPECT_EQ(a.radius, projectiles[i].radius) << i;
    EXPECT_EQ(a.speed, projectiles[i].speed) << i;
    EXPECT_EQ(a.lifetime_seconds, projectiles[i].lifetime) << i;
    // Every default projectile has no extra collision padding and deals 1 damage.
    EXPECT_EQ(a.collision_padding, 0.0f) << i;
    EXPECT_EQ(a.damage, 1) << i;
    EXPECT_EQ(a.visual_kind, projectiles[i].kind) << i;
  }
  ASSERT_EQ(config.weapon_archetypes.size(), 2u);
  EXPECT_EQ(config.weapon_archetypes[0].projectile_archetype_id, 0);
  EXPECT_EQ(config.weapon_archetypes[0].aim_mode, WeaponAimMode::FixedDirection);
  // The player weapon aims straight up, at y = -1.
  EXPECT_EQ(config.weapon_archetypes[0].fixed_direction.y, -1.0f);
  EXPECT_EQ(config.weapon_archetypes[1].projectile_archetype_id, 2);
  EXPECT_EQ(config.weapon_archetypes[1].cooldown_seconds, 1.0f);
  EXPECT_EQ(config.weapon_archetypes[1].aim_mode, WeaponAimMode::TargetPlayer);
  ASSERT_EQ(config.actor_archetypes.size(), 2u);
  // Actor 0 is the player ship (player_actor_archetype_id is 0): it collides with radius 2.5 but
  // is drawn at 12.
  EXPECT_EQ(config.actor_archetypes[0].radius, 2.5f);
  EXPECT_EQ(config.actor_archetypes[0].render_radius, 12.0f);
  EXPECT_EQ(config.actor_archetypes[0].move_speed, 288.0f);
  EXPECT_EQ(config.actor_archetypes[0].focus_move_speed, 128.0f);
  // Actor 1 is the one the only spawn rule uses, with 2 health and the player-aiming weapon 1.
  EXPECT_EQ(config.actor_archetypes[1].radius, 18.0f);
  EXPECT_EQ(config.actor_archetypes[1].max_health, 2);
  EXPECT_EQ(config.actor_archetypes[1].weapon_archetype_id, 1);
  ASSERT_EQ(config.enemy_spawn_rules.size(), 1u);
  const EnemySpawnRule& rule = config.enemy_spawn_rules[0];
  EXPECT_EQ(rule.actor_archetype_id, 1);
  EXPECT_EQ(rule.initial_velocity.y, 45.0f);
  EXPECT_EQ(rule.wave_enemy_count_min, 5);
  EXPECT_EQ(rule.wave_enemy_count_max, 10);
  EXPECT_EQ(rule.wave_interval_min_seconds, 3.8f);
  EXPECT_EQ(rule.wave_interval_max_seconds, 4.8f);
  EXPECT_EQ(rule.path_travel_seconds, 4.2f);
  EXPECT_EQ(rule.path_curve_strength, 124.0f);
  EXPECT_EQ(rule.formation_spacing, 20.0f);
  EXPECT_EQ(rule.spawn_margin, 28.0f);
  EXPECT_EQ(config.player_actor_archetype_id, 0);
  EXPECT_EQ(config.enemy_pattern_preset, pattern::Preset::Off);
}

TEST(LiveGameConfigTest, DefaultTuningOverridesStructureDefaults) {
  const LiveGameConfig defaults = makeDefaultLiveGameConfig();
  // A value-initialised config, to show which values come from the struct defaults and which
  // makeDefaultLiveGameConfig changes.
  const LiveGameConfig plain;
  struct Case {
    const char* name;
    float tuned;
    float tuned_expected;
    float plain;
    float plain_expected;
  };
  // In the last three rows the tuned and plain values agree.
  const Case cases[] = {
      {"pickup radius", defaults.pickups.radius, 9.0f, plain.pickups.radius, 10.0f},
      {"collection padding", defaults.pickups.collection_padding, 16.0f, plain.pickups.collection_padding, 14.0f},
      {"drift", defaults.pickups.drift_speed, 52.0f, plain.pickups.drift_speed, 54.0f},
      {"launch", defaults.pickups.launch_upward_speed, 44.0f, plain.pickups.launch_upward_speed, 42.0f},
      {"fall", defaults.pickups.downward_acceleration, 190.0f, plain.pickups.downward_acceleration, 180.0f},
      {"cooldown cut", defaults.pickups.cooldown_reduction_fraction, 0.05f, plain.pickups.cooldown_reduction_fraction,
       0.2f},
      {"dodge cooldown", defaults.player_ability.dodge_roll.cooldown_seconds, 6.0f,
       plain.player_ability.dodge_roll.cooldown_seconds, 0.9f},
      {"bomb cooldown", defaults.player_ability.bomb.cooldown_seconds, 20.0f,
       plain.player_ability.bomb.cooldown_seconds, 2.0f},
      {"gap cooldown", defaults.player_ability.gap.cooldown_seconds, 10.0f, plain.player_ability.gap.cooldown_seconds,
       1.2f},
      {"boost cooldown", defaults.player_ability.attack_boost.cooldown_seconds, 12.0f,
       plain.player_ability.attack_boost.cooldown_seconds, 1.5f},
      {"boost duration", defaults.player_ability.attack_boost.duration_seconds, 3.0f,
       plain.player_ability.attack_boost.duration_seconds, 1.4f},
      {"homing turn", defaults.player_primary_shot.homing_turn_radians_per_second, 1.5707964f,
       plain.player_primary_shot.homing_turn_radians_per_second, 0.0f},
      {"wide spread", defaults.player_primary_shot.wide_spread_radians, 0.34906584f,
       plain.player_primary_shot.wide_spread_radians, 0.0f},
      {"graze padding", defaults.scoring.graze_padding, 21.6f, plain.scoring.graze_padding, 21.6f},
      {"score loss", defaults.scoring.score_loss_on_hit_fraction, 0.2f, plain.scoring.score_loss_on_hit_fraction, 0.2f},
      {"garbage cooldown", defaults.player_ability.garbage_attack.cooldown_seconds, 5.0f,
       plain.player_ability.garbage_attack.cooldown_seconds, 5.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tuned, c.tuned_expected) << c.name;
    EXPECT_EQ(c.plain, c.plain_expected) << c.name;
  }
  EXPECT_EQ(defaults.pickups.score_bonus, 300u);
  EXPECT_EQ(plain.pickups.score_bonus, 250u);
  // A plain config carries no projectile archetypes; the default maker supplies them.
  EXPECT_TRUE(plain.projectile_archetypes.empty());
  EXPECT_EQ(defaults.player_ability.equipped_slots, kDefaultPlayerAbilityLoadout);
  EXPECT_EQ(defaults.player_ability.garbage_attack.projectile_count, 7);
  EXPECT_EQ(defaults.player_ability.garbage_attack.emitter_spawn_y, 112.0f);
  EXPECT_EQ(defaults.scoring.enemy_kill_score, 100u);
}

TEST(LiveGameConfigTest, DefaultDurationsInFrames) {
  const LiveGameConfig c = makeDefaultLiveGameConfig();
  const PlayerAbilityConfig& a = c.player_ability;
  struct Case {
    const char* name;
    float seconds;
    std::uint32_t frames;
  };
  // Each duration rounds up to whole frames at 60 per second. For example, a 20 s bomb cooldown is
  // 1200 frames and a 3 s boost is 180. The counts 21 and 48 match the 0.35 s and 0.8 s cases in
  // SecondsToFramesCeil.
  const Case cases[] = {
      {"player gun", c.weapon_archetypes[0].cooldown_seconds, 8},
      {"enemy gun", c.weapon_archetypes[1].cooldown_seconds, 60},
      {"dodge active", a.dodge_roll.duration_seconds, 11},
      {"dodge cooldown", a.dodge_roll.cooldown_seconds, 360},
      {"bomb cooldown", a.bomb.cooldown_seconds, 1200},
      {"bomb duration", a.bomb.duration_seconds, 120},
      {"gap cooldown", a.gap.cooldown_seconds, 600},
      {"gap tap window", a.gap.tap_window_seconds, 21},
      {"boost cooldown", a.attack_boost.cooldown_seconds, 720},
      {"boost active", a.attack_boost.duration_seconds, 180},
      {"garbage cooldown", a.garbage_attack.cooldown_seconds, 300},
      {"garbage startup", a.garbage_attack.startup_delay_seconds, 48},
      {"wave stagger", c.enemy_spawn_rules[0].wave_spawn_stagger_seconds, 8},
  };
  for (const Case& k : cases) {
    // secondsToFramesCeil is static and needs no arena.
    EXPECT_EQ(LiveGameState::secondsToFramesCeil(k.seconds), k.frames) << k.name;
  }
}

TEST(LiveGameStateTest, SecondsToFramesCeil) {
  struct Case {
    float seconds;
    std::uint32_t frames;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Zero, negatives and NaN give 0; +inf and any frame count above 2^32 − 1 saturate. 71582792 ×
  // 60 = 4294967520 is past 4294967295, while 71582784 × 60 = 4294967040 fits exactly. 0.12 × 60 =
  // 7.2 rounds up to 8, yet 1/60 gives exactly 1 despite float error, and 0.0000001 s gives 0
  // rather than 1.
  for (auto [s, f] : {Case{0.0f, 0},
                      {-1.0f, 0},
                      {-0.0f, 0},
                      {1.0f, 60},
                      {0.12f, 8},
                      {0.35f, 21},
                      {0.8f, 48},
                      {1.0f / 60.0f, 1},
                      {0.0000001f, 0},
                      {2.0f, 120},
                      {nan, 0},
                      {-inf, 0},
                      {inf, 0xFFFFFFFFu},
                      {1.0e9f, 0xFFFFFFFFu},
                      {71582792.0f, 0xFFFFFFFFu},
                      {71582784.0f, 4294967040u},
                      {1000000.0f, 60000000u}}) {
    EXPECT_EQ(LiveGameState::secondsToFramesCeil(s), f) << s;
  }
}

TEST(LiveGameStateTest, ConstructionRefusesInvalidConfigurations) {
  struct Case {
    const char* what;
    void (*spoil)(LiveGameConfig&);
    const char* message;
  };
  // Each case breaks one id reference in an otherwise default config; building the arena must
  // throw std::out_of_range with the given message.
  const Case out_of_range[] = {
      {"player archetype", [](LiveGameConfig& c) { c.player_actor_archetype_id = 2; },
       "actor archetype id out of range"},
      {"rule archetype", [](LiveGameConfig& c) { c.enemy_spawn_rules[0].actor_archetype_id = 9; },
       "actor archetype id out of range"},
      {"actor weapon", [](LiveGameConfig& c) { c.actor_archetypes[1].weapon_archetype_id = 2; },
       "weapon archetype id out of range"},
      {"weapon projectile", [](LiveGameConfig& c) { c.weapon_archetypes[1].projectile_archetype_id = 4; },
       "projectile archetype id out of range"},
      {"garbage projectile", [](LiveGameConfig& c) { c.player_ability.garbage_attack.projectile_archetype_id = 7; },
       "projectile archetype id out of range"},
      {"large garbage projectile", [](LiveGameConfig& c) { c.projectile_archetypes.resize(3); },
       "projectile archetype id out of range"},
  };
  for (const Case& c : out_of_range) {
    LiveGameConfig config = makeDefaultLiveGameConfig();
    c.spoil(config);
    try {
      // Reaching the next line means the constructor accepted the config.
      LiveGameState arena(config);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const std::out_of_range& error) {
      // EXPECT_STREQ compares the message text, not just the exception type.
      EXPECT_STREQ(error.what(), c.message) << c.what;
    }
  }

  LiveGameConfig empty = makeDefaultLiveGameConfig();
  empty.actor_archetypes.clear();
  try {
    LiveGameState arena(empty);
    ADD_FAILURE() << "an arena without actor archetypes was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "live game requires at least one actor archetype");
  }

  // Wave intervals that round to no frame at all would plan waves forever inside one update.
  for (auto [lo, hi] : {std::pair{0.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 0.000001f}}) {
    LiveGameConfig config = makeDefaultLiveGameConfig();
    config.enemy_spawn_rules[0].wave_interval_min_seconds = lo;
    config.enemy_spawn_rules[0].wave_interval_max_seconds = hi;
    // In the last case the maximum of 0.000001 s still rounds to no frame, so even a positive
    // maximum is refused.
    EXPECT_THROW(LiveGameState arena(config), std::invalid_argument) << lo << ".." << hi;
  }
  LiveGameConfig zero_minimum = makeDefaultLiveGameConfig();
  zero_minimum.enemy_spawn_rules[0].wave_interval_min_seconds = 0.0f;
  // A zero minimum is accepted as long as the maximum gives at least one frame.
  EXPECT_NO_THROW(LiveGameState arena(zero_minimum));
}

TEST(LiveGameStateTest, WaveIntervalsSpanningEveryFrameCountDrawOverTheFullRange) {
  // 0 s to 10^8 s is 0 to 2^32 - 1 frames: a range of 2^32 values, one output per draw.
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.enemy_spawn_rules[0].wave_interval_min_seconds = 0.0f;
  // 10^8 s × 60 saturates at 2^32 − 1 frames, so the draw covers all 2^32 values.
  config.enemy_spawn_rules[0].wave_interval_max_seconds = 1.0e8f;
  LiveGameState arena = makeArena(6, config);
  std::mt19937 reference(6u);
  // The first timer equals the first raw output of a generator with the arena's seed, so the
  // full-range draw uses that output unchanged.
  EXPECT_EQ(testing::firstSpawnTimer(arena), static_cast<long long>(reference()));
  // Despite the drawn timer, the empty-screen cut still brings an enemy within 20 updates.
  step(arena, {}, 20);
  EXPECT_EQ(arena.simulationFrame(), 20u);
  EXPECT_EQ(arena.enemies().size(), 1u) << "the cleared screen still brings the first wave";
}

TEST(LiveGameStateTest, FreshArenaBeforeAnyUpdate) {
  LiveGameState arena(makeDefaultLiveGameConfig());
  // Before any reset or update there is no ship: id 0, arena width 0, seed 1 and rank 1.
  EXPECT_EQ(arena.player().id, 0u);
  EXPECT_EQ(arena.player().health, 1);
  EXPECT_EQ(arena.arenaWidth(), 0.0f);
  EXPECT_EQ(arena.randomSeed(), 1u);
  EXPECT_EQ(arena.stats().rank, 1u);
  EXPECT_EQ(arena.simulationFrame(), 0u);
  EXPECT_FALSE(arena.playerInvulnerable());
  EXPECT_FALSE(arena.activeBombPulse().has_value());
  EXPECT_EQ(arena.playerRenderRadius(), 12.0f);
  EXPECT_EQ(arena.playerGrazeRadius(), 21.6f);  // no ship yet: body radius 0
}

TEST(LiveGameStateTest, StartingRankAndSetRankAreClamped) {
  struct Case {
    std::uint32_t rank;
    std::uint32_t clamped;
  };
  // Rank stays within 1..255 whether it comes from starting_rank, survives a reset or is set
  // directly.
  for (auto [rank, clamped] : {Case{0, 1}, {1, 1}, {77, 77}, {255, 255}, {256, 255}, {1000, 255}}) {
    LiveGameConfig config = makeDefaultLiveGameConfig();
    config.scoring.starting_rank = rank;
    LiveGameState arena(config);
    EXPECT_EQ(arena.stats().rank, clamped) << rank;
    arena.reset(kArenaWidth, kArenaHeight);
    EXPECT_EQ(arena.stats().rank, clamped) << rank;

    LiveGameState other = makeArena();
    other.setRank(rank);
    EXPECT_EQ(other.stats().rank, clamped) << rank;
  }
}

TEST(LiveGameStateTest, FirstUpdateWithoutResetSpawnsPlayerAndArmsTimers) {
  LiveGameState arena(makeDefaultLiveGameConfig());
  // A zero frame time still advances one frame; the first update places the ship at half the width
  // and 0.82 of the height.
  arena.update(0.0f, 300.0f, 500.0f, {});
  EXPECT_EQ(arena.player().id, 1u);
  EXPECT_EQ(arena.player().body.position.x, 0.5f * 300.0f);
  EXPECT_EQ(arena.player().body.position.y, 0.82f * 500.0f);
  EXPECT_EQ(arena.player().body.radius, 2.5f);
  EXPECT_EQ(arena.simulationFrame(), 1u);

  // The same as an arena reset to that size before its first update.
  LiveGameState reset_first(makeDefaultLiveGameConfig());
  reset_first.reset(300.0f, 500.0f);
  reset_first.update(0.0f, 300.0f, 500.0f, {});
  // An implicit first reset gives the same full state as an explicit reset to the same size.
  EXPECT_EQ(arena.deterministicStateHash(), reset_first.deterministicStateHash());
}

TEST(LiveGameStateTest, SpawnTimerIsDrawnAtResetAndCutWhileTheArenaIsEmpty) {
  LiveGameState arena = makeArena(1);
  std::mt19937 reference(1u);
  // The first wave delay is 228..288 frames, the rule's 3.8..4.8 s at 60 per second, drawn as a
  // uniform integer from the seeded generator.
  const std::uint32_t first_delay = std::uniform_int_distribution<std::uint32_t>(228, 288)(reference);
  EXPECT_NE(arena.deterministicStateDump().find("\n  rule=0 remaining=" + std::to_string(first_delay) + "\n"),
            std::string::npos);
  // No enemy is alive or pending, so the empty screen brings the first wave within 15 frames.
  step(arena);
  // With nothing alive or pending, one update has cut the timer to 15 frames.
  EXPECT_NE(arena.deterministicStateDump().find("\n  rule=0 remaining=15\n"), std::string::npos);
  step(arena, {}, 14);
  EXPECT_TRUE(arena.enemies().empty());
  // After 1 + 14 updates the field is still empty; the 16th update spawns the first enemy.
  step(arena);
  EXPECT_EQ(arena.enemies().size(), 1u);
}

TEST(LiveGameStateTest, ResetPlacesPlayerAndClearsState) {
  LiveGameState arena = makeArena(77);
  // Firing for 30 updates and setting rank 9 give reset something to undo.
  step(arena, testing::firing(), 30);
  arena.setRank(9);
  arena.reset(kArenaWidth, kArenaHeight);
  EXPECT_EQ(arena.simulationFrame(), 0u);
  EXPECT_EQ(arena.player().id, 1u);
  EXPECT_EQ(arena.player().body.position.x, 240.0f);
  EXPECT_EQ(arena.player().body.position.y, 0.82f * 640.0f);
  EXPECT_EQ(arena.stats().score, 0u);
  // Reset returns the rank to the starting rank 1, not the 9 set earlier.
  EXPECT_EQ(arena.stats().rank, 1u);
  EXPECT_TRUE(arena.projectiles().empty());
  // The seed survives reset.
  EXPECT_EQ(arena.randomSeed(), 77u);

  LiveGameState twin = makeArena(77);
  // A reset arena hashes the same as a fresh arena built with the same seed.
  EXPECT_EQ(arena.deterministicStateHash(), twin.deterministicStateHash());
}

TEST(LiveGameStateTest, EveryUpdateIsOneFixedFrameWhateverTheFrameTime) {
  LiveGameState reference = makeArena(5);
  LiveGameState varied = makeArena(5);
  // Frame times of 0, 1/30, 1 and even -3 s each advance exactly one 1/60 s frame.
  const float times[] = {0.0f, 1.0f / 30.0f, 1.0f, -3.0f};
  for (int frame = 0; frame < 40; ++frame) {
    reference.update(1.0f / 60.0f, kArenaWidth, kArenaHeight, testing::moving(1.0f, 0.0f));
    varied.update(times[frame % 4], kArenaWidth, kArenaHeight, testing::moving(1.0f, 0.0f));
    ASSERT_EQ(reference.deterministicStateHash(), varied.deterministicStateHash()) << frame;
  }
  EXPECT_EQ(varied.simulationFrame(), 40u);
  EXPECT_FLOAT_EQ(varied.simulationTimeSeconds(), 40.0f * 0.016666668f);
  // 40 frames at 288 units per second: 240 + 40 × 4.8 = 432.
  EXPECT_NEAR(varied.player().body.position.x, 240.0f + 40.0f * 288.0f / 60.0f, 0.01f);
}

TEST(LiveGameStateTest, ArenaExtentsAreRaisedToOne) {
  struct Case {
    float width;
    float height;
    float stored_width;
    float stored_height;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Zero, negative, below-one and NaN extents become 1; a valid extent is kept.
  for (auto [w, h, sw, sh] : {Case{0.0f, 0.0f, 1.0f, 1.0f},
                              {-5.0f, 10.0f, 1.0f, 10.0f},
                              {10.0f, -0.5f, 10.0f, 1.0f},
                              {0.5f, 1.0f, 1.0f, 1.0f},
                              {nan, 300.0f, 1.0f, 300.0f},
                              {200.0f, nan, 200.0f, 1.0f}}) {
    LiveGameState arena = makeArena();
    arena.update(testing::kStep, w, h, testing::moving(1.0f, 1.0f));
    EXPECT_EQ(arena.arenaWidth(), sw) << w << 'x' << h;
    EXPECT_EQ(arena.arenaHeight(), sh) << w << 'x' << h;
    // The ship is clamped into the stored extents, never into a NaN.
    EXPECT_LE(arena.player().body.position.x, std::max(sw - 2.5f, 2.5f)) << w << 'x' << h;
    EXPECT_LE(arena.player().body.position.y, std::max(sh - 2.5f, 2.5f)) << w << 'x' << h;
    arena.reset(w, h);
    EXPECT_EQ(arena.arenaWidth(), sw) << w << 'x' << h;
    EXPECT_EQ(arena.arenaHeight(), sh) << w << 'x' << h;
    // Reset centres the ship in the stored width, for example at 0.5 for a width of 1.
    EXPECT_EQ(arena.player().body.position.x, 0.5f * sw) << w << 'x' << h;
  }
}

TEST(LiveGameStateTest, PassiveScoreGrowsByRankPerSecond) {
  LiveGameState slow = makeArena();
  // Rank 1 pays 1 point per second, which arrives whole only on the 60th frame, so fractions carry
  // over between frames.
  step(slow, {}, 59);
  EXPECT_EQ(slow.stats().score, 0u);
  step(slow, {}, 1);
  EXPECT_EQ(slow.stats().score, 1u);
  step(slow, {}, 60);
  EXPECT_EQ(slow.stats().score, 2u);

  LiveGameState fast = makeArena();
  fast.setRank(255);
  std::uint64_t previous = 0;
  for (int frame = 0; frame < 60; ++frame) {
    step(fast);
    const std::uint64_t gained = fast.stats().score - previous;
    // Rank 255 pays 255/60 = 4.25 points per frame in whole points, so each frame adds 4 or 5 and
    // 60 frames add exactly 255.
    EXPECT_TRUE(gained == 4 || gained == 5) << frame << ": " << gained;
    previous = fast.stats().score;
  }
  EXPECT_EQ(fast.stats().score, 255u);
}

TEST(LiveGameStateTest, SettersChangeOnlyTheirOwnSetting) {
  LiveGameState arena = makeArena();
  const std::uint64_t before = arena.deterministicStateHash();
  // Changing the loadout leaves the hash unchanged.
  arena.setPlayerAbilityLoadout({PlayerAbilityKind::Gap, PlayerAbilityKind::None, PlayerAbilityKind::GarbageAttack});
  EXPECT_EQ(arena.deterministicStateHash(), before);
  EXPECT_EQ(arena.playerAbilityInSlot(0), PlayerAbilityKind::Gap);
  EXPECT_EQ(arena.slotIndexForAbility(PlayerAbilityKind::GarbageAttack), 2u);
  // An ability not in the loadout maps to index 3, one past the last slot.
  EXPECT_EQ(arena.slotIndexForAbility(PlayerAbilityKind::Bomb), 3u);
  EXPECT_FALSE(arena.hasEquippedAbility(PlayerAbilityKind::DodgeRoll));
  // Slot 3 is past the three slots and throws.
  EXPECT_THROW(arena.playerAbilityInSlot(3), std::out_of_range);

  arena.setPlayerPrimaryShotKind(PlayerPrimaryShotKind::Wide);
  EXPECT_EQ(arena.playerPrimaryShotKind(), PlayerPrimaryShotKind::Wide);
  EXPECT_NE(arena.deterministicStateHash(), before);  // the shot kind is part of the hash

  arena.setEnemyPatternPreset(pattern::Preset::OrbitSplit);
  EXPECT_EQ(arena.enemyPatternPreset(), pattern::Preset::OrbitSplit);
}

TEST(LiveGameStateTest, NamesOfAbilitiesAndShots) {
  struct AbilityCase {
    PlayerAbilityKind kind;
    const char* name;
  };
  // Values outside the named enum members give "Unknown".
  for (auto [kind, name] : {AbilityCase{PlayerAbilityKind::None, "Empty"},
                            {PlayerAbilityKind::DodgeRoll, "Dodge Roll"},
                            {PlayerAbilityKind::Bomb, "Full Bomb"},
                            {PlayerAbilityKind::Gap, "Boundary Gap"},
                            {PlayerAbilityKind::AttackBoost, "Attack Boost"},
                            {PlayerAbilityKind::GarbageAttack, "Send Garbage"},
                            {static_cast<PlayerAbilityKind>(6), "Unknown"}}) {
    EXPECT_EQ(playerAbilityName(kind), name);
  }
  struct ShotCase {
    PlayerPrimaryShotKind kind;
    const char* name;
  };
  for (auto [kind, name] : {ShotCase{PlayerPrimaryShotKind::Straight, "Straight"},
                            {PlayerPrimaryShotKind::Homing, "Homing"},
                            {PlayerPrimaryShotKind::Wide, "Wide"},
                            {static_cast<PlayerPrimaryShotKind>(3), "Unknown"}}) {
    EXPECT_EQ(playerPrimaryShotName(kind), name);
  }
}

TEST(LiveGameStateTest, MovedArenaKeepsItsState) {
  LiveGameState arena = makeArena(3);
  step(arena, testing::firing(), 10);
  const std::uint64_t hash = arena.deterministicStateHash();
  // Move construction and move assignment both keep the full state, and the moved-to arena goes on
  // updating from frame 10 to 11.
  LiveGameState moved(std::move(arena));
  EXPECT_EQ(moved.deterministicStateHash(), hash);
  LiveGameState assigned = makeArena(4);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.deterministicStateHash(), hash);
  step(assigned, testing::firing());
  EXPECT_EQ(assigned.simulationFrame(), 11u);
}

}  // namespace
}  // namespace quorvantile

/*
 * Tests the garbage attack from sending to landing, on arenas built by the test support helpers. A
 * press or tryConsumeGarbageAttack starts the cooldown and queues an attack; scheduleGarbageAttack
 * checks each entry against the pattern range, the lead limit and the in-flight limit. An entry
 * turns into an emitter in the first update at or after its frame. Each emitter then fires volleys
 * of projectiles or, for the barnacle carrier, announces hazards through spawn indicators, until
 * its life or path ends. The queue and the emitters appear in the state dump and hash, and a bomb
 * pulse freezes all of them. Every test builds its own arena, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "live_game_test_support.h"

namespace quorvantile {
namespace {

using testing::dumpValue;
using testing::makeArena;
using testing::step;

using Pattern = GarbageEmitterPattern;

// All other input fields keep their defaults, so the update sees only a request to trigger the
// garbage ability.
LiveGameInput garbagePress() {
  LiveGameInput input;
  input.garbage_triggered = true;
  return input;
}

// Reads the queue length from the deterministic state dump, so it relies on the dump printing the
// label "scheduled_garbage count=" followed by the number.
long long scheduledCount(const LiveGameState& arena) { return dumpValue(arena, "scheduled_garbage count="); }

// tryConsumeGarbageAttack is called directly rather than through an update. The test checks that
// it refuses while cooling down and that it leaves the 300-frame cooldown as it was.
TEST(LiveGameGarbageSenderTest, ConsumingStartsTheCooldownOnlyWhenReady) {
  LiveGameState arena = makeArena();
  EXPECT_TRUE(arena.canTriggerGarbageAttack());
  EXPECT_EQ(arena.garbageAttackStartupFrames(), 48u);
  ASSERT_TRUE(arena.tryConsumeGarbageAttack());
  EXPECT_FALSE(arena.canTriggerGarbageAttack());
  EXPECT_EQ(dumpValue(arena, " garbage_cd="), 300);
  EXPECT_FALSE(arena.tryConsumeGarbageAttack());
  EXPECT_EQ(dumpValue(arena, " garbage_cd="), 300) << "a refused attempt changes nothing";

  // After 299 updates one frame of cooldown is left, and the 300th update brings the ability back.
  step(arena, {}, 299);
  EXPECT_FALSE(arena.canTriggerGarbageAttack());
  step(arena);
  EXPECT_TRUE(arena.canTriggerGarbageAttack());
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 0u) << "consuming alone makes no sound";
}

// A zero startup delay gives 0 frames and a one-second cooldown gives 60, so delays turn into
// frames at 60 per second; by the same rate the 300-frame default cooldown is 5 seconds.
TEST(LiveGameGarbageSenderTest, ConfiguredDelaysConvertToFrames) {
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.player_ability.garbage_attack.startup_delay_seconds = 0.0f;
  config.player_ability.garbage_attack.cooldown_seconds = 1.0f;
  LiveGameState arena = makeArena(1, config);
  EXPECT_EQ(arena.garbageAttackStartupFrames(), 0u);
  ASSERT_TRUE(arena.tryConsumeGarbageAttack());
  EXPECT_EQ(dumpValue(arena, " garbage_cd="), 60);
}

// Attack power maps to the bonus level in steps: 0 to 3 give 0, 4 to 9 give 1, and 10 or more give
// 2. Power 28 still gives 2, so the level stops at 2.
TEST(LiveGameGarbageSenderTest, BonusLevelFollowsTheFilledMeterSections) {
  struct Case {
    std::uint32_t power;
    std::uint32_t level;
  };
  for (auto [power, level] : {Case{0, 0}, {3, 0}, {4, 1}, {9, 1}, {10, 2}, {18, 2}, {28, 2}}) {
    LiveGameState arena = makeArena();
    arena.addAttackPower(power);
    EXPECT_EQ(arena.garbageAttackAuthoredRankBonusLevel(), level) << power;
  }
}

// Each draw must equal what std::uniform_int_distribution<int>(0, 5) gives on a std::mt19937
// seeded the same way. This holds only while the arena's generator is that engine, setRandomSeed
// seeds it directly and nothing else draws from it between samples. The check on seen also proves
// that all six patterns come up within 300 draws.
TEST(LiveGameGarbageSenderTest, PatternDrawIsTheStandardSixWayDrawOnTheArenaGenerator) {
  for (std::uint32_t seed : {1u, 2u, 77u, 123456789u}) {
    LiveGameState arena(makeDefaultLiveGameConfig());
    arena.setRandomSeed(seed);
    std::mt19937 reference(seed);
    std::uniform_int_distribution<int> six(0, 5);
    int seen[6] = {};
    for (int i = 0; i < 300; ++i) {
      const int drawn = static_cast<int>(arena.sampleGarbageEmitterPattern());
      ASSERT_EQ(drawn, six(reference)) << "seed " << seed << " draw " << i;
      ++seen[drawn];
    }
    for (int count : seen) EXPECT_GT(count, 0) << seed;
  }
}

// Power 4 at the press gives bonus level 1. The queued entry is due 48 startup frames after the
// frame of the press, and it carries source 0, which is the arena's own id.
TEST(LiveGameGarbageSenderTest, GarbagePressSchedulesIntoTheArenaItself) {
  LiveGameState arena = makeArena();
  step(arena, {}, 10);
  arena.addAttackPower(4);
  step(arena, garbagePress());
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 1u);
  EXPECT_FALSE(arena.canTriggerGarbageAttack());
  // The press is handled in the update that runs at frame 10, after the ten empty steps, so the
  // attack is due at 10 + 48 = 58.
  EXPECT_EQ(arena.nextScheduledGarbageAttackFrame(), 10u + 48u);
  EXPECT_EQ(arena.nextScheduledGarbageAttackSourceArenaId(), 0u);
  const auto pattern = static_cast<long long>(*arena.nextScheduledGarbageAttackPattern());
  // The dump prints each queued entry as "frame=… source=… pattern=…", and the pattern value must
  // match the one the query returns.
  EXPECT_EQ(dumpValue(arena, "\n  frame=58 source=0 pattern="), pattern);
  EXPECT_EQ(dumpValue(arena, " bonus_level="), 1);

  // The second press falls inside the cooldown, so no ability sound plays and nothing new is
  // queued.
  step(arena, garbagePress());  // cooling down: nothing
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 0u);
  EXPECT_EQ(scheduledCount(arena), 1);
}

// Slot index 2 holds GarbageAttack, so its cooldown fraction follows the garbage cooldown. The
// fraction reads 1.0 whenever the ability is ready.
TEST(LiveGameGarbageSenderTest, GarbageSlotShowsTheGarbageCooldown) {
  LiveGameState arena = makeArena();
  arena.setPlayerAbilityLoadout({PlayerAbilityKind::Bomb, PlayerAbilityKind::None, PlayerAbilityKind::GarbageAttack});
  EXPECT_EQ(arena.playerAbilityCooldownFraction(2), 1.0f);
  step(arena, garbagePress());
  step(arena, {}, 150);  // set to 300 in the press's update, after the timers ran: 150 left
  // 150 frames of the 300-frame cooldown are left. 150 × (1/60 s) = 2.5 s, and 2.5 s out of 5 s
  // gives a fraction of 1 − 0.5 = 0.5.
  EXPECT_FLOAT_EQ(arena.playerAbilityCooldownFraction(2), 1.0f - (150.0f * 0.016666668f) / 5.0f);
  // The option state at index 3 must show the same fraction as ability slot 2.
  EXPECT_FLOAT_EQ(arena.playerOptionState(3).ready_fraction, arena.playerAbilityCooldownFraction(2));
  step(arena, {}, 150);
  EXPECT_EQ(arena.playerAbilityCooldownFraction(2), 1.0f);
}

// Every case fits ceil(rank × (1 + 0.25 × min(level, 2))), capped at 255. For example, rank 10 at
// level 1 gives 12.5 → 13, rank 7 at level 3 is treated as level 2 and gives 10.5 → 11, and rank
// 200 at level 2 gives 300, which is clamped to 255.
TEST(LiveGameGarbageRankTest, BonusRaisesTheReceivingRank) {
  struct Case {
    std::uint32_t rank;
    std::uint8_t level;
    std::uint32_t effective;
  };
  for (auto [rank, level, effective] : {Case{1, 0, 1},
                                        {1, 1, 2},
                                        {10, 1, 13},
                                        {10, 2, 15},
                                        {200, 2, 255},
                                        {255, 2, 255},
                                        {255, 0, 255},
                                        {3, 1, 4},
                                        {100, 1, 125},
                                        {7, 3, 11}}) {
    LiveGameState arena = makeArena();
    arena.setRank(rank);
    GarbageEmitterInstance emitter;
    emitter.authored_rank_bonus_level = level;
    EXPECT_EQ(arena.effectiveGarbageEmitterRank(emitter), effective) << rank << " level " << int{level};
  }
}

// Two entries share frame 90; in that tie the one scheduled first (source 2) wins. At frame 95
// both have passed, so the 100 entry is next. At frame 90 the 90 entries still count as ahead.
TEST(LiveGameGarbageQueueTest, QueriesPickTheEarliestAttackStillAhead) {
  struct Case {
    int frame;
    std::uint32_t next_frame;
    std::uint32_t next_source;
    Pattern next_pattern;
  };
  for (auto [frame, next_frame, next_source, next_pattern] :
       {Case{95, 100, 1, Pattern::TopRain}, {80, 90, 2, Pattern::Fan}, {90, 90, 2, Pattern::Fan}}) {
    LiveGameState arena = makeArena();
    step(arena, {}, frame);
    ASSERT_TRUE(arena.scheduleGarbageAttack(100, 1, Pattern::TopRain, 0));
    ASSERT_TRUE(arena.scheduleGarbageAttack(90, 2, Pattern::Fan, 0));
    ASSERT_TRUE(arena.scheduleGarbageAttack(90, 3, Pattern::TwinOrbit, 0));
    EXPECT_EQ(arena.nextScheduledGarbageAttackFrame(), next_frame) << frame;
    EXPECT_EQ(arena.nextScheduledGarbageAttackSourceArenaId(), next_source) << frame;
    EXPECT_EQ(arena.nextScheduledGarbageAttackPattern(), next_pattern) << frame;
  }
}

// An entry whose frame has already passed is still accepted and stored, but the next-attack
// queries look only at entries at or after the current frame. It spawns in the next update
// instead.
TEST(LiveGameGarbageQueueTest, QueriesAreEmptyWithoutAnAttackAhead) {
  LiveGameState arena = makeArena();
  EXPECT_FALSE(arena.nextScheduledGarbageAttackFrame());
  EXPECT_FALSE(arena.nextScheduledGarbageAttackSourceArenaId());
  EXPECT_FALSE(arena.nextScheduledGarbageAttackPattern());
  step(arena, {}, 20);
  ASSERT_TRUE(arena.scheduleGarbageAttack(19, 4, Pattern::Fan, 0));  // already passed
  EXPECT_EQ(scheduledCount(arena), 1);
  EXPECT_FALSE(arena.nextScheduledGarbageAttackFrame());
  EXPECT_FALSE(arena.nextScheduledGarbageAttackPattern());
}

// The queue keeps entries in the order they were scheduled, not sorted by frame. A bonus level of
// 7 is stored as 2. Pattern numbers 5 and 1 are the enum values checked in the name test below.
TEST(LiveGameGarbageQueueTest, StoresEntriesInOrderWithTheLevelCapped) {
  LiveGameState arena = makeArena();
  ASSERT_TRUE(arena.scheduleGarbageAttack(70, 9, Pattern::AlternatingGapRing, 7));
  ASSERT_TRUE(arena.scheduleGarbageAttack(60, 8, Pattern::RankBurst, 1));
  const std::string dump = arena.deterministicStateDump();
  EXPECT_NE(dump.find("scheduled_garbage count=2\n"
                      "  frame=70 source=9 pattern=5 bonus_level=2\n"
                      "  frame=60 source=8 pattern=1 bonus_level=1\n"),
            std::string::npos)
      << dump;
}

// Only values 0 to 5 are valid patterns. A rejected entry must leave the state hash unchanged and
// must never become an emitter.
TEST(LiveGameGarbageQueueTest, UnknownPatternsFromTheNetworkAreDropped) {
  LiveGameState arena = makeArena();
  const std::uint64_t before = arena.deterministicStateHash();
  for (int value : {6, 7, 128, 255}) {
    EXPECT_FALSE(arena.scheduleGarbageAttack(10, 1, static_cast<Pattern>(value), 0)) << value;
  }
  EXPECT_EQ(arena.deterministicStateHash(), before);
  EXPECT_FALSE(arena.nextScheduledGarbageAttackFrame());
  step(arena, {}, 30);  // nothing comes due
  EXPECT_TRUE(arena.garbageEmitters().empty());
}

// An entry exactly kMaxGarbageAttackLeadFrames ahead of the current frame is accepted, and one
// frame more is rejected. The largest uint32 frame is also rejected rather than wrapping into
// range.
TEST(LiveGameGarbageQueueTest, AttacksTooFarAheadAreDropped) {
  LiveGameState arena = makeArena();
  step(arena, {}, 5);
  const std::uint32_t limit = 5 + LiveGameState::kMaxGarbageAttackLeadFrames;
  EXPECT_FALSE(arena.scheduleGarbageAttack(limit + 1, 1, Pattern::Fan, 0));
  EXPECT_FALSE(arena.scheduleGarbageAttack(0xFFFFFFFFu, 1, Pattern::Fan, 0));
  EXPECT_EQ(scheduledCount(arena), 0);
  EXPECT_TRUE(arena.scheduleGarbageAttack(limit, 1, Pattern::Fan, 0));
  EXPECT_EQ(arena.nextScheduledGarbageAttackFrame(), limit);
}

// Once kLimit entries are queued, a further one is rejected even though its frame 500 is earlier
// than theirs. The earliest-frame query proves it was never inserted.
TEST(LiveGameGarbageQueueTest, AttacksBeyondTheInFlightLimitAreDropped) {
  constexpr std::size_t kLimit = LiveGameState::kMaxGarbageAttacksInFlight;
  LiveGameState arena = makeArena();
  for (std::size_t i = 0; i < kLimit; ++i) {
    ASSERT_TRUE(arena.scheduleGarbageAttack(1000, static_cast<std::uint32_t>(i), Pattern::Fan, 0)) << i;
  }
  EXPECT_FALSE(arena.scheduleGarbageAttack(500, 99999, Pattern::Fan, 0));
  EXPECT_EQ(scheduledCount(arena), static_cast<long long>(kLimit));
  EXPECT_EQ(arena.nextScheduledGarbageAttackFrame(), 1000u) << "the dropped attack left no trace";
}

// Queued entries and live emitters share one in-flight limit. kLimit − 10 emitters plus 10 queued
// entries fill it, and space returns only after the emitters' 225-frame lives run out.
TEST(LiveGameGarbageQueueTest, LiveEmittersCountTowardsTheLimit) {
  constexpr std::size_t kLimit = LiveGameState::kMaxGarbageAttacksInFlight;
  LiveGameState arena = makeArena();
  for (std::size_t i = 0; i + 10 < kLimit; ++i) {
    ASSERT_TRUE(arena.scheduleGarbageAttack(0, 1, Pattern::TopRain, 0));
  }
  step(arena);
  ASSERT_EQ(arena.garbageEmitters().size(), kLimit - 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(arena.scheduleGarbageAttack(500, 2, Pattern::Fan, 0)) << i;
  }
  EXPECT_FALSE(arena.scheduleGarbageAttack(500, 3, Pattern::Fan, 0));
  // The spawn step plus these 224 steps make 225 updates, the rank-one life of each emitter. The
  // 10 entries at frame 500 are still only queued at that point.
  step(arena, {}, 224);  // the emitters' lives end
  EXPECT_TRUE(arena.garbageEmitters().empty());
  EXPECT_TRUE(arena.scheduleGarbageAttack(500, 3, Pattern::Fan, 0));
}

// reset clears the queue along with the rest of the arena.
TEST(LiveGameGarbageQueueTest, ResetEmptiesTheQueue) {
  LiveGameState arena = makeArena();
  ASSERT_TRUE(arena.scheduleGarbageAttack(100, 1, Pattern::Fan, 0));
  arena.reset(480.0f, 640.0f);
  EXPECT_EQ(scheduledCount(arena), 0);
}

// Any value outside 0 to 5 is named "unknown" rather than rejected.
TEST(LiveGameGarbageNameTest, EveryPatternHasItsName) {
  struct Case {
    int value;
    const char* name;
  };
  for (auto [value, name] : {Case{0, "fan"},
                             {1, "rank_burst"},
                             {2, "twin_orbit"},
                             {3, "top_rain"},
                             {4, "barnacle_carrier"},
                             {5, "alternating_gap_ring"},
                             {6, "unknown"},
                             {255, "unknown"}}) {
    EXPECT_EQ(garbageEmitterPatternName(static_cast<Pattern>(value)), name) << value;
  }
}

// ---------------------------------------------------------------------------------------------
// Emitters

// An arena with one attack of the pattern due in the next update; `size` other than 480 x 640 runs
// the arena on a field of that size.
struct EmitterArena {
  // The arena is built from the default config, seeded, and reset to the field size, and its rank
  // is set. Then one attack from source 1, due at frame 0, is queued, so the first update() spawns
  // the emitter. The attack is queued after reset because reset empties the queue.
  LiveGameState arena;
  // Each update passes these sizes, so spawn points, edges and paths follow this field rather than
  // the default one.
  float width = testing::kArenaWidth;
  float height = testing::kArenaHeight;

  explicit EmitterArena(Pattern pattern, std::uint32_t rank = 1, std::uint32_t level = 0, float w = 480.0f,
                        float h = 640.0f, std::uint64_t seed = 1)
      : arena(makeDefaultLiveGameConfig()), width(w), height(h) {
    arena.setRandomSeed(seed);
    arena.reset(width, height);
    arena.setRank(rank);
    EXPECT_TRUE(arena.scheduleGarbageAttack(0, 1, pattern, level));
  }

  // The same input is applied on every one of the frames.
  void update(int frames = 1, const LiveGameInput& input = {}) {
    for (int i = 0; i < frames; ++i) arena.update(testing::kStep, width, height, input);
  }
  // Returns the first emitter, so it needs at least one live emitter. Tests that add more emitters
  // index the list themselves.
  const GarbageEmitterInstance& emitter() const { return arena.garbageEmitters().front(); }
  // This is the fire count for the last update, summed over every emitter in the arena.
  std::uint32_t volleys() const { return arena.recentAudioFrame().emitter_fire_count; }
};

// Shots the emitter made in the last update (they have moved once).
std::vector<ProjectileInstance> newShots(const LiveGameState& arena, std::uint64_t emitter_id) {
  // Shots fired in the last update have moved once and so have age 1; older shots from the same
  // emitter are left out.
  std::vector<ProjectileInstance> shots;
  for (const ProjectileInstance& p : arena.projectiles()) {
    if (p.source_emitter_id == emitter_id && p.age_frames == 1) shots.push_back(p);
  }
  return shots;
}

// y grows downward on the field (the bottom edge sits near 640), so −π/2 points straight up and
// +π/2 points straight down.
float angleOf(LiveVec2 v) { return std::atan2(v.y, v.x); }

// How far the direction of v is turned from the angle, brought into -pi..pi.
float turnFrom(LiveVec2 v, float angle) { return std::remainder(angleOf(v) - angle, 6.2831855f); }

// At rank one the emitter has radius 16 and 225 frames of life. It appears at (240, 112) on the
// 480 × 640 field.
TEST(LiveGameGarbageEmitterTest, RankOneEmitterHasTheConfiguredSizeAndLife) {
  EmitterArena a(Pattern::Fan);
  a.update();
  ASSERT_EQ(a.arena.garbageEmitters().size(), 1u);
  const GarbageEmitterInstance& e = a.emitter();
  EXPECT_EQ(e.id, 2u) << "the player took id 1";
  EXPECT_EQ(e.body.radius, 16.0f);
  EXPECT_EQ(e.body.position.x, 240.0f);
  EXPECT_EQ(e.body.position.y, 112.0f);
  EXPECT_EQ(e.initial_lifetime_frames, 225u);
  EXPECT_EQ(e.lifetime_remaining_frames, 224u) << "it spawns and runs its first update in the same frame";
  EXPECT_EQ(e.source_arena_id, 1u);
  EXPECT_TRUE(e.show_indicator_sprite);
  // A second emitter spawned while the first is alive does not show the indicator sprite.
  EXPECT_TRUE(a.arena.scheduleGarbageAttack(0, 1, Pattern::TopRain, 0));
  a.update();
  EXPECT_FALSE(a.arena.garbageEmitters().back().show_indicator_sprite);
}

// The cases with a level use the effective rank, so rank 10 at level 1 behaves as rank 13. Rank
// 100 at level 0 already reaches both caps, 30 and 249.
TEST(LiveGameGarbageEmitterTest, RankRaisesSizeAndLifeUpToTheirCaps) {
  struct Case {
    std::uint32_t rank;
    std::uint32_t level;
    float radius;
    std::uint32_t lifetime;
  };
  // r 13: p 24, radius 16 + 13.2, life 1.25 x 3 + 0.144 s; from p 25.5 on both stop growing.
  for (auto [rank, level, radius, lifetime] :
       {Case{10, 1, 29.2f, 234}, {255, 2, 30.0f, 249}, {100, 0, 30.0f, 249}, {2, 0, 17.1f, 226}}) {
    EmitterArena a(Pattern::AlternatingGapRing, rank, level);
    a.update();
    EXPECT_FLOAT_EQ(a.emitter().body.radius, radius) << rank;
    EXPECT_EQ(a.emitter().initial_lifetime_frames, lifetime) << rank;
    EXPECT_EQ(a.emitter().authored_rank_bonus_level, level);
  }
}

// The spawn update leaves 224 frames, and 223 more updates leave 1. The 225th update removes the
// emitter instead of leaving it at zero.
TEST(LiveGameGarbageEmitterTest, EmitterLeavesWhenItsLifetimeEnds) {
  EmitterArena a(Pattern::AlternatingGapRing);
  a.update(224);
  ASSERT_EQ(a.arena.garbageEmitters().size(), 1u);
  EXPECT_EQ(a.emitter().lifetime_remaining_frames, 1u);
  a.update();
  EXPECT_TRUE(a.arena.garbageEmitters().empty());
}

// At frame 30, the entries for frames 12 and 30 are due. They spawn in queue order (source 6, then
// 7) and take consecutive ids. The frame-31 entry stays queued until the next update.
TEST(LiveGameGarbageEmitterTest, DueAttacksSpawnInQueueOrderWithConsecutiveIds) {
  LiveGameState arena = makeArena();
  step(arena, {}, 30);
  ASSERT_TRUE(arena.scheduleGarbageAttack(31, 5, Pattern::TopRain, 0));
  ASSERT_TRUE(arena.scheduleGarbageAttack(12, 6, Pattern::Fan, 2));  // long past: next update
  ASSERT_TRUE(arena.scheduleGarbageAttack(30, 7, Pattern::TwinOrbit, 1));
  step(arena);
  ASSERT_EQ(arena.garbageEmitters().size(), 2u);
  EXPECT_EQ(arena.garbageEmitters()[0].source_arena_id, 6u);
  EXPECT_EQ(arena.garbageEmitters()[1].source_arena_id, 7u);
  EXPECT_EQ(arena.garbageEmitters()[1].id, arena.garbageEmitters()[0].id + 1);
  EXPECT_EQ(arena.garbageEmitters()[0].authored_rank_bonus_level, 2u);
  EXPECT_EQ(arena.nextScheduledGarbageAttackSourceArenaId(), 5u);
  step(arena);
  ASSERT_EQ(arena.garbageEmitters().size(), 3u);
  EXPECT_EQ(arena.garbageEmitters()[2].pattern, Pattern::TopRain);
  EXPECT_FALSE(arena.nextScheduledGarbageAttackFrame());
}

// The press is handled in the update at frame 0, so the attack is due at frame 48. Updates 1 to 47
// spawn nothing, and the 48th brings it in.
TEST(LiveGameGarbageEmitterTest, OwnGarbageArrivesAfterTheStartupDelay) {
  LiveGameState arena = makeArena();
  step(arena, garbagePress());
  step(arena, {}, 47);
  EXPECT_TRUE(arena.garbageEmitters().empty());
  step(arena);
  ASSERT_EQ(arena.garbageEmitters().size(), 1u);
  EXPECT_EQ(arena.garbageEmitters()[0].source_arena_id, 0u);
}

// Frames between the first and second volleys, and the frame of the first (1 = first update).
struct Cadence {
  // The update number of the first volley, counted from 1. A value of 0 means no volley was seen.
  int first = 0;
  // Stays 0 if no second volley comes within the 200 updates that measureCadence runs.
  int interval = 0;
};

// Advances the arena it is given and stops as soon as the second volley is seen. The caller's
// arena is left at that frame.
Cadence measureCadence(EmitterArena& a) {
  Cadence cadence;
  for (int frame = 1; frame <= 200 && cadence.interval == 0; ++frame) {
    a.update();
    if (a.volleys() == 0) continue;
    if (cadence.first == 0) {
      cadence.first = frame;
    } else {
      cadence.interval = frame - cadence.first;
    }
  }
  return cadence;
}

// Rank 255 at level 2 and rank 200 at level 0 must give the same interval, so the interval has hit
// its floor by effective rank 200. Only the barnacle carrier waits before its first volley, firing
// on update 17.
TEST(LiveGameGarbagePatternTest, VolleyIntervalsAtRankOneAndAtTheCap) {
  struct Case {
    Pattern pattern;
    int first;
    int rank_one;
    int capped;
  };
  for (auto [pattern, first, rank_one, capped] : {Case{Pattern::Fan, 1, 18, 5},
                                                  {Pattern::TwinOrbit, 1, 39, 27},
                                                  {Pattern::TopRain, 1, 32, 21},
                                                  {Pattern::BarnacleCarrier, 17, 28, 21},
                                                  {Pattern::AlternatingGapRing, 1, 29, 24}}) {
    EmitterArena slow(pattern, 1);
    const Cadence at_one = measureCadence(slow);
    EXPECT_EQ(at_one.first, first) << garbageEmitterPatternName(pattern);
    EXPECT_EQ(at_one.interval, rank_one) << garbageEmitterPatternName(pattern);
    for (auto [rank, level] : {std::pair{255u, 2u}, {200u, 0u}}) {
      EmitterArena fast(pattern, rank, level);
      EXPECT_EQ(measureCadence(fast).interval, capped) << garbageEmitterPatternName(pattern) << " rank " << rank;
    }
  }
}

// 0.05 s at 60 frames per second is 3 frames. The first volley comes in the spawn update, so
// volleys land at 0, 3, 6 and 9.
TEST(LiveGameGarbagePatternTest, FanIntervalFromAShortConfiguredIntervalIsThreeFrames) {
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.player_ability.garbage_attack.fire_interval_seconds = 0.05f;
  LiveGameState arena = makeArena(1, config);
  ASSERT_TRUE(arena.scheduleGarbageAttack(0, 1, Pattern::Fan, 0));
  std::vector<int> volley_frames;
  for (int frame = 0; frame < 10; ++frame) {
    step(arena);
    if (arena.recentAudioFrame().emitter_fire_count > 0) volley_frames.push_back(frame);
  }
  EXPECT_EQ(volley_frames, (std::vector<int>{0, 3, 6, 9}));
}

// The shot counts fit a rate of rank/8 shots per frame. Rank 1 fires every 8th frame, rank 4 every
// other frame, rank 8 once per frame, and rank 16 twice per frame, giving 40 shots over 20 frames.
TEST(LiveGameGarbagePatternTest, RankBurstShotsPerFrameFollowTheRank) {
  struct Case {
    std::uint32_t rank;
    int frames;
    int shots;
    int most_in_one_frame;
  };
  for (auto [rank, frames, shots, most] : {Case{1, 64, 8, 1}, {8, 20, 20, 1}, {16, 20, 40, 2}, {4, 16, 8, 1}}) {
    EmitterArena a(Pattern::RankBurst, rank);
    int total = 0;
    int peak = 0;
    std::vector<int> firing_frames;
    for (int frame = 0; frame < frames; ++frame) {
      a.update();
      const int volleys = static_cast<int>(a.volleys());
      // Each RankBurst volley is exactly one new shot, so the volley count and the shot count must
      // match.
      ASSERT_EQ(newShots(a.arena, a.emitter().id).size(), static_cast<std::size_t>(volleys));
      total += volleys;
      peak = std::max(peak, volleys);
      if (volleys > 0) firing_frames.push_back(frame);
    }
    EXPECT_EQ(total, shots) << "rank " << rank;
    EXPECT_EQ(peak, most) << "rank " << rank;
    if (rank == 1) {
      EXPECT_EQ(firing_frames.front(), 7) << "the budget fills over 8 frames";
      EXPECT_EQ(firing_frames[1] - firing_frames[0], 8);
    }
  }
}

// Every RankBurst shot is an enemy orb. Rank 16 fires at 246 and rank 255 at 300.
TEST(LiveGameGarbagePatternTest, RankBurstShotsAreOrbsAtRankSpeed) {
  for (auto [rank, speed] : {std::pair{16u, 246.0f}, {255u, 300.0f}}) {
    EmitterArena a(Pattern::RankBurst, rank);
    a.update();
    const auto shots = newShots(a.arena, a.emitter().id);
    ASSERT_FALSE(shots.empty());
    for (const ProjectileInstance& shot : shots) {
      EXPECT_EQ(shot.visual_kind, ProjectileVisualKind::Orb);
      EXPECT_NEAR(std::sqrt(shot.body.velocity.lengthSquared()), speed, 1e-3f) << rank;
      EXPECT_EQ(shot.faction, LiveFaction::Enemy);
    }
  }
}

// Shots are spread evenly from facing − spread/2 to facing + spread/2, with consecutive ids. Rank
// 1 fires 8 shots over 140° at 290; rank 255 fires 19 shots over 260° at 710.
TEST(LiveGameGarbagePatternTest, FanSpreadsItsShotsAroundTheFacing) {
  struct Case {
    std::uint32_t rank;
    std::size_t shots;
    float spread_degrees;
    float speed;
  };
  for (auto [rank, count, spread, speed] : {Case{1, 8, 140.0f, 290.0f}, {255, 19, 260.0f, 710.0f}}) {
    EmitterArena a(Pattern::Fan, rank);
    a.update();
    const auto shots = newShots(a.arena, a.emitter().id);
    ASSERT_EQ(shots.size(), count) << rank;
    // The first volley faces straight up.
    EXPECT_NEAR(turnFrom(shots.front().body.velocity, -1.5707964f - 0.5f * spread * 0.017453292f), 0.0f, 1e-4f);
    EXPECT_NEAR(turnFrom(shots.back().body.velocity, -1.5707964f + 0.5f * spread * 0.017453292f), 0.0f, 1e-4f);
    EXPECT_NEAR(std::sqrt(shots.front().body.velocity.lengthSquared()), speed, 1e-3f);
    for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i].id, shots[i - 1].id + 1);
  }
}

// The facing turns 150°/s, which is about 0.0436 rad per frame. The first volley fires before the
// turn, and the next comes 18 updates later. That volley's first shot sits at −π/2 + 18 turns −
// 70°, where 70° is half the 140° spread.
TEST(LiveGameGarbagePatternTest, FanTurnsBetweenVolleys) {
  EmitterArena a(Pattern::Fan);
  a.update();
  const float turned = a.emitter().facing_radians - -1.5707964f;
  EXPECT_NEAR(turned, 150.0f * 0.017453292f / 60.0f, 1e-6f);
  a.update(18);
  const auto shots = newShots(a.arena, a.emitter().id);
  ASSERT_EQ(shots.size(), 8u);
  EXPECT_NEAR(angleOf(shots.front().body.velocity), -1.5707964f + 18.0f * turned - 70.0f * 0.017453292f, 1e-4f);
}

// The cases fit 4 + rank shots per ring, up to 16, which rank 12 reaches. The first ring turns at
// −0.65 rad/s and the second at +0.65. Both ramp speed up by 520 per second toward a target of
// 165.
TEST(LiveGameGarbagePatternTest, TwinOrbitFiresTwoCounterTurningRings) {
  struct Case {
    std::uint32_t rank;
    std::size_t per_ring;
  };
  for (auto [rank, per_ring] : {Case{1, 5}, {11, 15}, {12, 16}, {255, 16}}) {
    EmitterArena a(Pattern::TwinOrbit, rank);
    a.update();
    const auto shots = newShots(a.arena, a.emitter().id);
    ASSERT_EQ(shots.size(), 2 * per_ring) << rank;
    for (std::size_t i = 0; i < shots.size(); ++i) {
      const bool first_arm = i < per_ring;
      EXPECT_EQ(shots[i].turn_rate_radians_per_second, first_arm ? -0.65f : 0.65f);
      EXPECT_EQ(shots[i].speed_ramp_per_second, 520.0f);
      EXPECT_EQ(shots[i].visual_kind, ProjectileVisualKind::Arrowhead);
    }
  }
  // The first update leaves the facing at −π/2. After the update that fires the second volley, the
  // facing has moved by 39 frames at 150°/s.
  EmitterArena a(Pattern::TwinOrbit);
  a.update();
  const ProjectileInstance first = newShots(a.arena, a.emitter().id).front();
  EXPECT_EQ(first.target_speed, 165.0f);
  EXPECT_LT(std::sqrt(first.body.velocity.lengthSquared()), 20.0f) << "starts at speed 1 and ramps";
  // The first volley is at facing -pi/2: the arms start at +pi/2 and -pi/2.
  EXPECT_NEAR(a.emitter().facing_radians, -1.5707964f, 1e-6f);
  a.update(39);
  EXPECT_EQ(a.volleys(), 1u);
  EXPECT_NEAR(a.emitter().facing_radians, 39.0f / 60.0f * 150.0f * 0.017453292f - 1.5707964f, 1e-5f);
}

// Rank 4 adds 4.8 to the fall speed and 13.2 to the target speed over rank 1; rank 255 gives 70
// and 390. Each shot's x stays at least one radius (12) inside both edges of the 480-wide field.
TEST(LiveGameGarbagePatternTest, TopRainDropsLargeShotsFromTheTopEdge) {
  struct Case {
    std::uint32_t rank;
    std::size_t shots;
    float fall;
    float target;
  };
  for (auto [rank, count, fall, target] : {Case{1, 1, 28.0f, 210.0f}, {4, 3, 32.8f, 223.2f}, {255, 4, 70.0f, 390.0f}}) {
    EmitterArena a(Pattern::TopRain, rank);
    a.update();
    const auto shots = newShots(a.arena, a.emitter().id);
    ASSERT_EQ(shots.size(), count) << rank;
    for (const ProjectileInstance& shot : shots) {
      EXPECT_EQ(shot.archetype_id, 3u);
      EXPECT_EQ(shot.body.radius, 12.0f);
      EXPECT_EQ(shot.visual_kind, ProjectileVisualKind::LargeOrb);
      EXPECT_GE(shot.body.position.x, 12.0f);
      EXPECT_LE(shot.body.position.x, 468.0f);
      EXPECT_NEAR(shot.target_speed, target, 1e-3f);
      EXPECT_EQ(shot.speed_ramp_per_second, 220.0f);
      EXPECT_EQ(shot.body.velocity.x, 0.0f);
      // Launched at y = 2 - 12 and moved once after speeding up by 220 / 60.
      EXPECT_NEAR(shot.body.velocity.y, fall + 220.0f / 60.0f, 1e-3f);
      // After one frame of movement the shot sits at −10 + v/60, where v already includes the
      // first 220/60 of speed-up.
      EXPECT_NEAR(shot.body.position.y, -10.0f + shot.body.velocity.y / 60.0f, 1e-4f);
    }
  }
}

// Rank 1 fires 8 shots per ring, rank 7 fires 11, and rank 8 reaches the cap of 12.
TEST(LiveGameGarbagePatternTest, AlternatingRingAimsAtThePlayerAndShiftsEveryOtherRing) {
  struct Case {
    std::uint32_t rank;
    std::size_t shots;
  };
  for (auto [rank, count] : {Case{1, 8}, {7, 11}, {8, 12}, {255, 12}}) {
    EmitterArena a(Pattern::AlternatingGapRing, rank);
    a.update();
    EXPECT_EQ(newShots(a.arena, a.emitter().id).size(), count) << rank;
  }
  EmitterArena a(Pattern::AlternatingGapRing);
  a.update();
  const LiveVec2 to_player = a.arena.player().body.position - a.emitter().body.position;
  const auto aimed = newShots(a.arena, a.emitter().id);
  EXPECT_NEAR(angleOf(aimed.front().body.velocity), angleOf(to_player), 1e-4f) << "straight down at the player";
  EXPECT_NEAR(std::sqrt(aimed.front().body.velocity.lengthSquared()), 310.0f, 1e-3f);
  EXPECT_TRUE(a.emitter().alternating_gap_ring_offset);
  a.update(29);
  const auto shifted = newShots(a.arena, a.emitter().id);
  ASSERT_EQ(shifted.size(), 8u);
  // The second ring is shifted by half the gap between 8 shots, 2π/8/2 = 22.5°, and the offset
  // flag turns back to false.
  EXPECT_NEAR(angleOf(shifted.front().body.velocity), angleOf(to_player) + 0.5f * 6.2831855f / 8.0f, 1e-4f);
  EXPECT_FALSE(a.emitter().alternating_gap_ring_offset);
}

// The emitter spawns on the ship's starting row. The first shot must still go straight down at
// full speed 310.
TEST(LiveGameGarbagePatternTest, AlternatingRingOnThePlayerAimsDown) {
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.player_ability.garbage_attack.emitter_spawn_y = 0.82f * 640.0f;  // where the ship starts
  LiveGameState arena = makeArena(1, config);
  ASSERT_TRUE(arena.scheduleGarbageAttack(0, 1, Pattern::AlternatingGapRing, 0));
  step(arena);
  ASSERT_EQ(arena.player().body.position.y, arena.garbageEmitters().front().body.position.y);
  const auto shots = newShots(arena, arena.garbageEmitters().front().id);
  ASSERT_EQ(shots.size(), 8u);
  EXPECT_NEAR(angleOf(shots.front().body.velocity), 1.5707964f, 1e-5f);
  EXPECT_NEAR(shots.front().body.velocity.y, 310.0f, 1e-3f);
}

// The rank is read again at each volley, not fixed at spawn. Raising it to 100 changes the next
// ring from 8 shots to the capped 12.
TEST(LiveGameGarbagePatternTest, StrengthFollowsTheArenaRankOfEachFrame) {
  EmitterArena a(Pattern::AlternatingGapRing);
  a.update();
  EXPECT_EQ(newShots(a.arena, a.emitter().id).size(), 8u);
  a.arena.setRank(100);  // rank raised while the emitter lives
  a.update(29);
  EXPECT_EQ(newShots(a.arena, a.emitter().id).size(), 12u);
  EXPECT_EQ(a.arena.effectiveGarbageEmitterRank(a.emitter()), 100u);
}

// After the first Fan volley, fire_cd shows the 18-frame interval. The facing −1.527 is −π/2 plus
// one frame's turn of about 0.0436.
TEST(LiveGameGarbageEmitterTest, EmittersAndQueuedAttacksAreInTheDumpAndTheHash) {
  EmitterArena a(Pattern::Fan);
  a.update();
  ASSERT_TRUE(a.arena.scheduleGarbageAttack(90, 4, Pattern::TwinOrbit, 1));
  const std::string dump = a.arena.deterministicStateDump();
  EXPECT_NE(dump.find("\nscheduled_garbage count=1\n  frame=90 source=4 pattern=2 bonus_level=1\n"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("\nemitters count=1\n  id=2 pos=(240.000,112.000) radius=16.000 source=1 bonus_level=0 "
                      "life=224/225 fire_cd=18 pattern=0 acc=0 facing=-1.527 segment=0 reverse=0 alt_gap=0 "
                      "indicator=1\n"),
            std::string::npos)
      << dump;

  // Arenas that differ only in one attack's source, or in the bonus of one emitter, hash apart.
  EmitterArena other_source(Pattern::Fan);
  // Arenas built the same way must hash the same. A different queued source or emitter bonus level
  // alone must change the hash.
  other_source.update();
  ASSERT_TRUE(other_source.arena.scheduleGarbageAttack(90, 5, Pattern::TwinOrbit, 1));
  EmitterArena same(Pattern::Fan);
  same.update();
  ASSERT_TRUE(same.arena.scheduleGarbageAttack(90, 4, Pattern::TwinOrbit, 1));
  EXPECT_EQ(same.arena.deterministicStateHash(), a.arena.deterministicStateHash());
  EXPECT_NE(other_source.arena.deterministicStateHash(), a.arena.deterministicStateHash());
  EmitterArena other_level(Pattern::Fan, 1, 1);
  other_level.update();
  ASSERT_TRUE(other_level.arena.scheduleGarbageAttack(90, 4, Pattern::TwinOrbit, 1));
  EXPECT_NE(other_level.arena.deterministicStateHash(), a.arena.deterministicStateHash());
}

// ---------------------------------------------------------------------------------------------
// BarnacleCarrier

TEST(LiveGameGarbageBarnacleTest, StartsOnARandomSideHeadingDown) {
  // The seed picks the side: x = 16 is one radius in from the left edge, and x = 464 is 480 − 16.
  // The carrier starts at half height and has moved one step of 216/60 = 3.6 down. Seeds 1 to 12
  // must produce both sides.
  bool seen[2] = {};
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    EmitterArena a(Pattern::BarnacleCarrier, 1, 0, 480.0f, 640.0f, seed);
    a.update();
    const GarbageEmitterInstance& e = a.emitter();
    seen[e.edge_path_reverse ? 1 : 0] = true;
    EXPECT_EQ(e.body.position.x, e.edge_path_reverse ? 464.0f : 16.0f);
    EXPECT_NEAR(e.body.position.y, 320.0f + 3.6f, 1e-4f);
    EXPECT_EQ(e.body.velocity.x, 0.0f);
    EXPECT_NEAR(e.body.velocity.y, 216.0f, 1e-3f);
    EXPECT_NEAR(e.facing_radians, 1.5707964f, 1e-6f);
    EXPECT_EQ(e.initial_lifetime_frames, 384u);
    EXPECT_EQ(e.edge_path_segment, 0u);
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "both sides occur";
  // Rank 255 at level 2 raises both the life and the speed, to 456 frames and 360.
  EmitterArena fast(Pattern::BarnacleCarrier, 255, 2);
  fast.update();
  EXPECT_EQ(fast.emitter().initial_lifetime_frames, 456u);
  EXPECT_NEAR(fast.emitter().body.velocity.y, 360.0f, 1e-3f);
}

// The corner is at y = 624, which is 640 − 16. The part of the 3.6 step left after reaching it is
// spent along the bottom edge, so the vertical and horizontal parts add up to one step.
TEST(LiveGameGarbageBarnacleTest, TurnsACornerWithinOneStep) {
  for (std::uint64_t seed : {1ull, 2ull, 3ull, 4ull}) {
    EmitterArena a(Pattern::BarnacleCarrier, 1, 0, 480.0f, 640.0f, seed);
    a.update();
    const bool reverse = a.emitter().edge_path_reverse;
    const float step_length = 216.0f / 60.0f;
    float before_y = 0.0f;
    while (a.emitter().edge_path_segment == 0) {
      before_y = a.emitter().body.position.y;
      a.update();
    }
    const GarbageEmitterInstance& e = a.emitter();
    ASSERT_EQ(e.edge_path_segment, 1u);
    EXPECT_EQ(e.body.position.y, 624.0f) << "on the bottom edge";
    const float along_bottom = reverse ? 464.0f - e.body.position.x : e.body.position.x - 16.0f;
    EXPECT_GT(along_bottom, 0.0f) << "the rest of the step runs along the bottom";
    EXPECT_NEAR((624.0f - before_y) + along_bottom, step_length, 1e-3f);
    EXPECT_NEAR(e.body.velocity.x, reverse ? -216.0f : 216.0f, 1e-3f);
    EXPECT_EQ(e.body.velocity.y, 0.0f);
  }
}

TEST(LiveGameGarbageBarnacleTest, LeavesAtTheEndOfItsPath) {
  EmitterArena a(Pattern::BarnacleCarrier);
  a.update();
  int frames = 1;
  std::uint8_t last_segment = 0;
  // The 400-update cap keeps the loop finite. The path is 1056 long, and 1056 / 3.6 ≈ 293.3, so
  // the carrier disappears in update 294.
  while (!a.arena.garbageEmitters().empty() && frames < 400) {
    last_segment = a.emitter().edge_path_segment;
    a.update();
    ++frames;
  }
  EXPECT_EQ(last_segment, 2u) << "it ran up the far side";
  // 304 down, 448 along, 304 up at 3.6 per frame; well inside its 384-frame life.
  EXPECT_EQ(frames, 294);
}

// The first volley comes on update 17. The indicator sits 46 from the left edge or at 434 on the
// right, level with the carrier, and grows to radius 48 over 42 frames.
TEST(LiveGameGarbageBarnacleTest, HazardsAppearOnTheEdgeAfterTheirTelegraph) {
  EmitterArena a(Pattern::BarnacleCarrier, 1, 0, 480.0f, 640.0f, 2);
  a.update(17);
  ASSERT_EQ(a.volleys(), 1u);
  ASSERT_EQ(a.arena.spawnIndicators().size(), 1u);
  const bool reverse = a.emitter().edge_path_reverse;
  const AreaSpawnIndicatorInstance indicator = a.arena.spawnIndicators().front();
  EXPECT_EQ(indicator.position.x, reverse ? 434.0f : 46.0f);
  EXPECT_EQ(indicator.position.y, a.emitter().body.position.y);
  EXPECT_EQ(indicator.final_radius, 48.0f);
  EXPECT_EQ(indicator.duration_frames, 42u);
  const std::size_t before = a.arena.projectiles().size();
  // The second volley, 28 frames after the first at update 45, has already put up a second
  // indicator. The first indicator's hazard appears in update 58.
  a.update(40);
  EXPECT_EQ(a.arena.spawnIndicators().size(), 2u) << "a second hazard is already announced";
  a.update();
  ASSERT_EQ(a.arena.projectiles().size(), before + 1);
  const ProjectileInstance& hazard = a.arena.projectiles().back();
  EXPECT_EQ(hazard.visual_kind, ProjectileVisualKind::HazardBarnacle);
  EXPECT_EQ(hazard.body.radius, 48.0f);
  // The hazard lives 0.92 × 5.5 seconds, and one step has already been taken off that life.
  EXPECT_FLOAT_EQ(hazard.lifetime_seconds, 0.92f * 5.5f - testing::kStep) << "it has moved once";
  EXPECT_EQ(hazard.body.velocity.x, 0.0f);
  EXPECT_EQ(hazard.source_emitter_id, a.emitter().id);
}

// Once the carrier is on the bottom edge, each indicator takes the carrier's x. Its y is 640 − 46,
// the same 46 inset used on the side edges.
TEST(LiveGameGarbageBarnacleTest, HazardsOnTheBottomEdgeFollowTheCarrier) {
  EmitterArena a(Pattern::BarnacleCarrier);
  a.update();
  for (int frame = 0; frame < 200 && (a.emitter().edge_path_segment == 0 || a.volleys() == 0); ++frame) {
    a.update();
  }
  ASSERT_EQ(a.emitter().edge_path_segment, 1u);
  ASSERT_EQ(a.volleys(), 1u);
  const AreaSpawnIndicatorInstance indicator = a.arena.spawnIndicators().back();
  EXPECT_EQ(indicator.position.x, a.emitter().body.position.x);
  EXPECT_EQ(indicator.position.y, 640.0f - 46.0f);
}

TEST(LiveGameGarbageBarnacleTest, NeverFiresInItsLastFortyTwoFrames) {
  // On a field this tall the carrier's life ends long before the bottom corner.
  EmitterArena a(Pattern::BarnacleCarrier, 1, 0, 480.0f, 4000.0f);
  a.update();
  int volleys = 0;
  std::uint32_t last_volley_life = 0;
  while (!a.arena.garbageEmitters().empty()) {
    // The life is recorded before the update because the volley is counted in that same update.
    const std::uint32_t life = a.emitter().lifetime_remaining_frames;
    a.update();
    if (a.volleys() > 0) {
      ++volleys;
      last_volley_life = life;
    }
  }
  // Volleys at lives 368, 340, ..., 60; the next would come at 32.
  EXPECT_EQ(volleys, 12);
  EXPECT_EQ(last_volley_life, 60u);
}

// ---------------------------------------------------------------------------------------------
// Bomb pulse

TEST(LiveGameGarbageBombTest, EverythingGarbageFreezesWhileABombIsActive) {
  // Queues a barnacle carrier and a Fan emitter, then a TopRain entry that comes due during the
  // bomb. It checks that emitters, indicators and the queue all stay still for the whole pulse.
  LiveGameState arena = makeArena();
  ASSERT_TRUE(arena.scheduleGarbageAttack(0, 1, Pattern::BarnacleCarrier, 0));
  ASSERT_TRUE(arena.scheduleGarbageAttack(0, 2, Pattern::Fan, 0));
  step(arena, {}, 20);  // the carrier has announced its first hazard
  ASSERT_EQ(arena.spawnIndicators().size(), 1u);
  ASSERT_TRUE(arena.scheduleGarbageAttack(25, 3, Pattern::TopRain, 0));

  step(arena, testing::triggering(1));  // bomb
  ASSERT_TRUE(arena.activeBombPulse());
  // A copy of the emitters before the freeze, to compare each frame against.
  const std::vector<GarbageEmitterInstance> emitters(arena.garbageEmitters().begin(), arena.garbageEmitters().end());
  const AreaSpawnIndicatorInstance indicator = arena.spawnIndicators().front();
  // The count starts at 1 because the bomb update itself is frozen, so the pulse covers 120
  // updates in all.
  int frozen_frames = 1;
  while (arena.activeBombPulse()) {
    step(arena);
    ++frozen_frames;
    ASSERT_EQ(arena.garbageEmitters().size(), emitters.size());
    for (std::size_t i = 0; i < emitters.size(); ++i) {
      const GarbageEmitterInstance& now = arena.garbageEmitters()[i];
      EXPECT_EQ(now.lifetime_remaining_frames, emitters[i].lifetime_remaining_frames);
      EXPECT_EQ(now.fire_cooldown_frames, emitters[i].fire_cooldown_frames);
      EXPECT_EQ(now.body.position.y, emitters[i].body.position.y);
      EXPECT_EQ(now.facing_radians, emitters[i].facing_radians);
    }
    EXPECT_EQ(arena.recentAudioFrame().emitter_fire_count, 0u);
    ASSERT_EQ(arena.spawnIndicators().size(), 1u);
    EXPECT_EQ(arena.spawnIndicators().front().age_frames, indicator.age_frames);
    // The TopRain entry's frame 25 has passed, but it stays queued while the pulse is active.
    EXPECT_EQ(scheduledCount(arena), 1) << "due but held back";
  }
  EXPECT_EQ(frozen_frames, 120);

  // In the first update after the pulse, the held entry spawns, and lives and indicator ages each
  // advance by one frame.
  step(arena);
  EXPECT_EQ(arena.garbageEmitters().size(), emitters.size() + 1) << "the held-back attack spawns at once";
  EXPECT_EQ(arena.garbageEmitters().back().source_arena_id, 3u);
  EXPECT_EQ(arena.garbageEmitters()[0].lifetime_remaining_frames, emitters[0].lifetime_remaining_frames - 1);
  EXPECT_EQ(arena.spawnIndicators().front().age_frames, indicator.age_frames + 1);
}

}  // namespace
}  // namespace quorvantile

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "live_game_test_support.h"

namespace quorvantile {
namespace {

using testing::dumpValue;
using testing::makeArena;
using testing::step;

using Pattern = GarbageEmitterPattern;

LiveGameInput garbagePress() {
  LiveGameInput input;
  input.garbage_triggered = true;
  return input;
}

long long scheduledCount(const LiveGameState& arena) { return dumpValue(arena, "scheduled_garbage count="); }

TEST(LiveGameGarbageSenderTest, ConsumingStartsTheCooldownOnlyWhenReady) {
  LiveGameState arena = makeArena();
  EXPECT_TRUE(arena.canTriggerGarbageAttack());
  EXPECT_EQ(arena.garbageAttackStartupFrames(), 48u);
  ASSERT_TRUE(arena.tryConsumeGarbageAttack());
  EXPECT_FALSE(arena.canTriggerGarbageAttack());
  EXPECT_EQ(dumpValue(arena, " garbage_cd="), 300);
  EXPECT_FALSE(arena.tryConsumeGarbageAttack());
  EXPECT_EQ(dumpValue(arena, " garbage_cd="), 300) << "a refused attempt changes nothing";

  step(arena, {}, 299);
  EXPECT_FALSE(arena.canTriggerGarbageAttack());
  step(arena);
  EXPECT_TRUE(arena.canTriggerGarbageAttack());
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 0u) << "consuming alone makes no sound";
}

TEST(LiveGameGarbageSenderTest, ConfiguredDelaysConvertToFrames) {
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.player_ability.garbage_attack.startup_delay_seconds = 0.0f;
  config.player_ability.garbage_attack.cooldown_seconds = 1.0f;
  LiveGameState arena = makeArena(1, config);
  EXPECT_EQ(arena.garbageAttackStartupFrames(), 0u);
  ASSERT_TRUE(arena.tryConsumeGarbageAttack());
  EXPECT_EQ(dumpValue(arena, " garbage_cd="), 60);
}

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

TEST(LiveGameGarbageSenderTest, GarbagePressSchedulesIntoTheArenaItself) {
  LiveGameState arena = makeArena();
  step(arena, {}, 10);
  arena.addAttackPower(4);
  step(arena, garbagePress());
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 1u);
  EXPECT_FALSE(arena.canTriggerGarbageAttack());
  EXPECT_EQ(arena.nextScheduledGarbageAttackFrame(), 10u + 48u);
  EXPECT_EQ(arena.nextScheduledGarbageAttackSourceArenaId(), 0u);
  const auto pattern = static_cast<long long>(*arena.nextScheduledGarbageAttackPattern());
  EXPECT_EQ(dumpValue(arena, "\n  frame=58 source=0 pattern="), pattern);
  EXPECT_EQ(dumpValue(arena, " bonus_level="), 1);

  step(arena, garbagePress());  // cooling down: nothing
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 0u);
  EXPECT_EQ(scheduledCount(arena), 1);
}

TEST(LiveGameGarbageSenderTest, GarbageSlotShowsTheGarbageCooldown) {
  LiveGameState arena = makeArena();
  arena.setPlayerAbilityLoadout({PlayerAbilityKind::Bomb, PlayerAbilityKind::None, PlayerAbilityKind::GarbageAttack});
  EXPECT_EQ(arena.playerAbilityCooldownFraction(2), 1.0f);
  step(arena, garbagePress());
  step(arena, {}, 150);  // set to 300 in the press's update, after the timers ran: 150 left
  EXPECT_FLOAT_EQ(arena.playerAbilityCooldownFraction(2), 1.0f - (150.0f * 0.016666668f) / 5.0f);
  EXPECT_FLOAT_EQ(arena.playerOptionState(3).ready_fraction, arena.playerAbilityCooldownFraction(2));
  step(arena, {}, 150);
  EXPECT_EQ(arena.playerAbilityCooldownFraction(2), 1.0f);
}

TEST(LiveGameGarbageRankTest, BonusRaisesTheReceivingRank) {
  struct Case {
    std::uint32_t rank;
    std::uint8_t level;
    std::uint32_t effective;
  };
  for (auto [rank, level, effective] : {Case{1, 0, 1}, {1, 1, 2}, {10, 1, 13}, {10, 2, 15}, {200, 2, 255},
                                        {255, 2, 255}, {255, 0, 255}, {3, 1, 4}, {100, 1, 125}, {7, 3, 11}}) {
    LiveGameState arena = makeArena();
    arena.setRank(rank);
    GarbageEmitterInstance emitter;
    emitter.authored_rank_bonus_level = level;
    EXPECT_EQ(arena.effectiveGarbageEmitterRank(emitter), effective) << rank << " level " << int{level};
  }
}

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

TEST(LiveGameGarbageQueueTest, AFullQueueDropsFurtherAttacks) {
  LiveGameState arena = makeArena();
  for (std::size_t i = 0; i < LiveGameState::kMaxScheduledGarbageAttacks; ++i) {
    ASSERT_TRUE(arena.scheduleGarbageAttack(1000, static_cast<std::uint32_t>(i), Pattern::Fan, 0)) << i;
  }
  EXPECT_FALSE(arena.scheduleGarbageAttack(500, 99999, Pattern::Fan, 0));
  EXPECT_EQ(scheduledCount(arena), static_cast<long long>(LiveGameState::kMaxScheduledGarbageAttacks));
  EXPECT_EQ(arena.nextScheduledGarbageAttackFrame(), 1000u) << "the dropped attack left no trace";
}

TEST(LiveGameGarbageQueueTest, ResetEmptiesTheQueue) {
  LiveGameState arena = makeArena();
  ASSERT_TRUE(arena.scheduleGarbageAttack(100, 1, Pattern::Fan, 0));
  arena.reset(480.0f, 640.0f);
  EXPECT_EQ(scheduledCount(arena), 0);
}

TEST(LiveGameGarbageNameTest, EveryPatternHasItsName) {
  struct Case {
    int value;
    const char* name;
  };
  for (auto [value, name] : {Case{0, "fan"}, {1, "rank_burst"}, {2, "twin_orbit"}, {3, "top_rain"},
                             {4, "barnacle_carrier"}, {5, "alternating_gap_ring"}, {6, "unknown"}, {255, "unknown"}}) {
    EXPECT_EQ(garbageEmitterPatternName(static_cast<Pattern>(value)), name) << value;
  }
}

}  // namespace
}  // namespace quorvantile

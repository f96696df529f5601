#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "live_game_test_support.h"

namespace quorvantile {
namespace {

using testing::countEffects;
using testing::firstSpawnTimer;
using testing::hasPendingHit;
using testing::kArenaHeight;
using testing::kArenaWidth;
using testing::makeArena;
using testing::moving;
using testing::step;
using testing::triggering;

constexpr std::size_t kDodgeSlot = 0;
constexpr std::size_t kBombSlot = 1;
constexpr std::size_t kBoostSlot = 2;

TEST(LiveGameAbilitiesTest, DodgeRollMovesFastAndGrantsInvulnerability) {
  LiveGameState arena = makeArena();
  step(arena, moving(1.0f, 0.0f));
  LiveGameInput dodge = triggering(kDodgeSlot);
  int dodge_frames = 0;
  int invulnerable_frames = 0;
  float x = arena.player().body.position.x;
  step(arena, dodge);
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 1u);
  for (int frame = 0; frame < 40; ++frame) {
    if (arena.playerDodgeActive()) {
      ++dodge_frames;
      EXPECT_NEAR(arena.player().body.position.x - x, 560.0f / 60.0f, 1e-3f) << frame;
      EXPECT_EQ(arena.player().body.velocity.y, 0.0f);
    }
    invulnerable_frames += arena.playerInvulnerable() ? 1 : 0;
    x = arena.player().body.position.x;
    step(arena, moving(0.0f, -1.0f));  // the stick is ignored while rolling
  }
  EXPECT_EQ(dodge_frames, 11);
  EXPECT_EQ(invulnerable_frames, 21);
  EXPECT_EQ(arena.playerAbilityCooldownRemaining(kDodgeSlot), (360.0f - 40.0f) * 0.016666668f);
}

TEST(LiveGameAbilitiesTest, DodgeWithoutAnyMovementRollsUp) {
  LiveGameState arena = makeArena();
  step(arena, triggering(kDodgeSlot));
  EXPECT_EQ(arena.player().body.velocity.x, 0.0f);
  EXPECT_EQ(arena.player().body.velocity.y, -560.0f);
}

TEST(LiveGameAbilitiesTest, TriggersRespectCooldownsAndFireOnTheFrameTheyEnd) {
  LiveGameState arena = makeArena();
  step(arena, triggering(kBoostSlot));
  ASSERT_TRUE(arena.playerAttackBoostActive());
  step(arena, {}, 179);
  EXPECT_TRUE(arena.playerAttackBoostActive());
  step(arena);
  EXPECT_FALSE(arena.playerAttackBoostActive()) << "180 frames of boost";
  step(arena, triggering(kBoostSlot));  // still cooling: nothing happens
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 0u);
  step(arena, {}, 720 - 182);
  EXPECT_GT(arena.playerAbilityCooldownRemaining(kBoostSlot), 0.0f);
  step(arena, triggering(kBoostSlot));  // the cooldown reaches 0 in this update, before triggers
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 1u);
  EXPECT_TRUE(arena.playerAttackBoostActive());
}

TEST(LiveGameAbilitiesTest, SeveralSlotsActivateInOneFrame) {
  LiveGameState arena = makeArena();
  LiveGameInput all;
  all.ability_triggered = {true, true, true};
  step(arena, all);
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 3u);
  EXPECT_TRUE(arena.playerDodgeActive());
  EXPECT_TRUE(arena.playerAttackBoostActive());
  EXPECT_TRUE(arena.activeBombPulse().has_value());
}

TEST(LiveGameAbilitiesTest, BombPulseGrowsOverItsDurationAndFreezesWaves) {
  LiveGameState arena = makeArena();
  step(arena, triggering(kBombSlot));
  ASSERT_TRUE(arena.activeBombPulse().has_value());
  EXPECT_EQ(arena.activeBombPulse()->origin.x, 240.0f);
  EXPECT_EQ(arena.activeBombPulse()->max_radius, 640.0f);
  int active_updates = 1;
  while (arena.activeBombPulse()) {
    const BombPulseInstance before = *arena.activeBombPulse();
    EXPECT_EQ(before.current_radius,
              static_cast<float>(before.age_frames) / 120.0f * 640.0f);
    EXPECT_TRUE(arena.playerInvulnerable());
    EXPECT_EQ(firstSpawnTimer(arena), 15) << "the wave timer stands still";
    step(arena, testing::firing());
    ++active_updates;
    ASSERT_LE(active_updates, 200);
  }
  EXPECT_EQ(active_updates, 120);
  EXPECT_FALSE(arena.projectiles().empty()) << "shots keep flying during the bomb";
  // The timer resumes after the pulse: the first wave comes 15 updates later.
  step(arena, {}, 14);
  EXPECT_TRUE(arena.enemies().empty());
  step(arena);
  EXPECT_EQ(arena.enemies().size(), 1u);
  EXPECT_EQ(arena.playerAbilityCooldownRemaining(kBombSlot), (1200.0f - 134.0f) * 0.016666668f);
}

TEST(LiveGameAbilitiesTest, BombHoldsPendingEnemiesAndKillsWhatItReaches) {
  LiveGameState arena = makeArena(21);
  for (int frame = 0; frame < 400 && arena.enemies().size() < 2; ++frame) {
    step(arena);
  }
  const long long pending = testing::pendingEnemySpawns(arena);
  ASSERT_GT(pending, 0);
  const std::uint32_t alive = static_cast<std::uint32_t>(arena.enemies().size());
  step(arena, triggering(kBombSlot));
  for (int frame = 0; frame < 118; ++frame) {
    EXPECT_EQ(testing::pendingEnemySpawns(arena), pending);
    step(arena);
  }
  // The ring reaches the far corners of the arena: every enemy that entered is destroyed, with
  // kill score and no pickup.
  EXPECT_EQ(arena.stats().enemy_kills, alive);
  EXPECT_TRUE(arena.enemies().empty());
  EXPECT_TRUE(arena.pickups().empty());
  for (const ProjectileInstance& p : arena.projectiles()) {
    EXPECT_NE(p.faction, LiveFaction::Enemy);
  }
}

struct GapCase {
  const char* name;
  float first_push;   // move_x held against a wall for the first push
  float second_push;  // move_x of the second push
  bool fire;
  bool wraps;
};

TEST(LiveGameAbilitiesTest, BoundaryGapWrapsOnADoublePush) {
  const GapCase cases[] = {
      {"left twice", -1.0f, -1.0f, false, true},
      {"holding fire", -1.0f, -1.0f, true, false},
      {"left then right", -1.0f, 1.0f, false, false},
  };
  for (const GapCase& c : cases) {
    LiveGameState arena = makeArena();
    arena.setPlayerAbilityLoadout({PlayerAbilityKind::Gap, PlayerAbilityKind::Bomb, PlayerAbilityKind::AttackBoost});
    LiveGameInput push = moving(c.first_push, 0.0f);
    push.firing = c.fire;
    step(arena, push, 60);  // reaches the wall after 50 frames: the first push
    ASSERT_EQ(arena.player().body.position.x, 2.5f) << c.name;
    LiveGameInput release;
    release.firing = c.fire;
    step(arena, release);
    LiveGameInput second = moving(c.second_push, 0.0f);
    second.firing = c.fire;
    step(arena, second);
    if (c.wraps) {
      EXPECT_EQ(arena.player().body.position.x, kArenaWidth - 2.5f - 1.0f) << c.name;
      EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 1u);
      EXPECT_EQ(arena.playerAbilityCooldownRemaining(0), 600.0f * 0.016666668f);
      EXPECT_TRUE(arena.playerInvulnerable());
      step(arena, {}, 5);
      EXPECT_TRUE(arena.playerInvulnerable());
      step(arena);
      EXPECT_FALSE(arena.playerInvulnerable()) << "6 frames of invulnerability";
    } else {
      EXPECT_LT(arena.player().body.position.x, 20.0f) << c.name;
      EXPECT_EQ(arena.playerAbilityCooldownRemaining(0), 0.0f) << c.name;
    }
  }
}

TEST(LiveGameAbilitiesTest, BoundaryGapSecondPushMustComeWithinTheTapWindow) {
  LiveGameState arena = makeArena();
  arena.setPlayerAbilityLoadout({PlayerAbilityKind::Bomb, PlayerAbilityKind::Gap, PlayerAbilityKind::None});
  step(arena, moving(0.0f, 1.0f), 30);  // reaches the bottom after 24 frames
  ASSERT_EQ(arena.player().body.position.y, kArenaHeight - 2.5f);
  step(arena, {}, 21);  // the window of 21 frames closes
  step(arena, moving(0.0f, 1.0f));
  EXPECT_EQ(arena.player().body.position.y, kArenaHeight - 2.5f) << "a late second push is a new first push";
  step(arena, {});
  step(arena, moving(0.0f, 1.0f));
  EXPECT_EQ(arena.player().body.position.y, 2.5f + 1.0f);
}

// Stands still until an enemy bullet reaches the ship; returns the update count before contact.
int stepToContact(LiveGameState& arena) {
  for (int frame = 0; frame < 2000; ++frame) {
    step(arena);
    if (hasPendingHit(arena)) {
      return frame;
    }
  }
  ADD_FAILURE() << "no contact";
  return -1;
}

TEST(LiveGameAbilitiesTest, HitLandsTwelveFramesAfterContact) {
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.scoring.graze_score = 0;  // the score is then only the passive score
  LiveGameState arena = makeArena(31, config);
  arena.setRank(60);               // exactly one point per frame
  const int contact = stepToContact(arena);
  ASSERT_GE(contact, 0);
  for (int frame = 1; frame < 12; ++frame) {
    step(arena);
    ASSERT_TRUE(hasPendingHit(arena)) << frame;
    ASSERT_EQ(arena.stats().hit_count, 0u);
  }
  step(arena);
  EXPECT_FALSE(hasPendingHit(arena));
  EXPECT_EQ(arena.stats().hit_count, 1u);
  EXPECT_EQ(arena.recentAudioFrame().player_hit_count, 1u);
  const std::uint64_t before_penalty = static_cast<std::uint64_t>(contact) + 13;
  EXPECT_EQ(arena.stats().score, static_cast<std::uint64_t>(static_cast<double>(before_penalty) * 0.800000011920929));
  EXPECT_EQ(testing::dumpValue(arena, " passive="), 0);
  EXPECT_EQ(countEffects(arena, LiveEffectKind::PlayerHit), 1);
  EXPECT_EQ(testing::dumpValue(arena, " player_iframes="), 119);
  EXPECT_TRUE(arena.playerInvulnerable());
  step(arena, {}, 119);
  EXPECT_FALSE(arena.playerInvulnerable());
}

TEST(LiveGameAbilitiesTest, HitScorePenaltyKeepsTheConfiguredShare) {
  struct Case { float loss; double keep; };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (auto [loss, keep] : {Case{0.2f, 0.800000011920929}, {1.5f, 0.0}, {-0.5f, 1.0}, {0.0f, 1.0}, {nan, 0.0}}) {
    LiveGameConfig config = makeDefaultLiveGameConfig();
    config.scoring.graze_score = 0;
    config.scoring.score_loss_on_hit_fraction = loss;
    LiveGameState arena = makeArena(31, config);
    arena.setRank(60);
    const int contact = stepToContact(arena);
    step(arena, {}, 12);
    EXPECT_EQ(arena.stats().hit_count, 1u) << loss;
    EXPECT_EQ(arena.stats().score, static_cast<std::uint64_t>(static_cast<double>(contact + 13) * keep)) << loss;
  }
}

TEST(LiveGameAbilitiesTest, DodgeOrBombWithinTheGraceFramesCancelsThePendingHit) {
  for (std::size_t slot : {kDodgeSlot, kBombSlot}) {
    for (int delay : {1, 6, 11}) {
      LiveGameState arena = makeArena(31);
      stepToContact(arena);
      step(arena, {}, delay - 1);
      ASSERT_TRUE(hasPendingHit(arena));
      step(arena, triggering(slot));
      EXPECT_FALSE(hasPendingHit(arena)) << slot << " after " << delay;
      EXPECT_EQ(countEffects(arena, LiveEffectKind::PlayerHitCancelled), 1);
      step(arena, {}, 20);
      EXPECT_EQ(arena.stats().hit_count, 0u) << slot << " after " << delay;
    }
  }
}

TEST(LiveGameAbilitiesTest, CooldownFractions) {
  LiveGameState arena = makeArena();
  arena.setPlayerAbilityLoadout({PlayerAbilityKind::Bomb, PlayerAbilityKind::None, PlayerAbilityKind::GarbageAttack});
  EXPECT_EQ(arena.playerAbilityCooldownFraction(0), 1.0f);
  step(arena, triggering(0));
  step(arena, {}, 299);
  EXPECT_FLOAT_EQ(arena.playerAbilityCooldownFraction(0), 1.0f - (901.0f * 0.016666668f) / 20.0f);
  EXPECT_EQ(arena.playerAbilityCooldownFraction(1), 1.0f);
  EXPECT_EQ(arena.playerAbilityCooldownFraction(2), 1.0f);
  EXPECT_THROW(arena.playerAbilityCooldownFraction(3), std::out_of_range);
}

}  // namespace
}  // namespace quorvantile

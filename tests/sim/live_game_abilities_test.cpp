/*
 * Drives a LiveGameState update by update through the test-support helpers and checks the player
 * abilities and hits. These cover dodge roll, bomb pulse, attack boost, boundary gap, cooldowns,
 * the 12-update grace before a contact becomes a hit, the score penalty and invulnerability. Each
 * test builds an arena with makeArena, sometimes from an edited config or a chosen seed, and feeds
 * inputs with step, moving and triggering. It reads results through accessors, the recent
 * audio-frame counters and values taken from the deterministic dump. Cooldowns are written as
 * frame counts times 0.016666668 so that comparisons can be exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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
using testing::stepToContact;
using testing::triggering;

// Slot indices of the default loadout as these tests use it: dodge roll, bomb and attack boost.
constexpr std::size_t kDodgeSlot = 0;
constexpr std::size_t kBombSlot = 1;
constexpr std::size_t kBoostSlot = 2;

TEST(LiveGameAbilitiesTest, DodgeRollMovesFastAndGrantsInvulnerability) {
  LiveGameState arena = makeArena();
  // One moving update first gives the roll a rightward direction instead of the upward roll taken
  // with no movement.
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
      // Each rolling update moves x by 560 units per second over one sixtieth of a second, about
      // 9.33 units.
      EXPECT_NEAR(arena.player().body.position.x - x, 560.0f / 60.0f, 1e-3f) << frame;
      EXPECT_EQ(arena.player().body.velocity.y, 0.0f);
    }
    invulnerable_frames += arena.playerInvulnerable() ? 1 : 0;
    x = arena.player().body.position.x;
    step(arena, moving(0.0f, -1.0f));  // the stick is ignored while rolling
  }
  // The 21 invulnerable updates equal the 0.18 s case of the dodge invulnerability test below: 11
  // updates from the duration plus the 10 closing frames.
  EXPECT_EQ(dodge_frames, 11);
  EXPECT_EQ(invulnerable_frames, 21);
  // The 360-frame cooldown has counted down only the 40 loop updates. The trigger update sets it
  // after that update's own countdown, leaving 320 frames.
  EXPECT_EQ(arena.playerAbilityCooldownRemaining(kDodgeSlot), (360.0f - 40.0f) * 0.016666668f);
}

TEST(LiveGameAbilitiesTest, DodgeWithoutAnyMovementRollsUp) {
  LiveGameState arena = makeArena();
  // With no stick input at all, the roll goes straight up at the full 560 units per second
  // (negative y points up).
  step(arena, triggering(kDodgeSlot));
  EXPECT_EQ(arena.player().body.velocity.x, 0.0f);
  EXPECT_EQ(arena.player().body.velocity.y, -560.0f);
}

TEST(LiveGameAbilitiesTest, TriggersRespectCooldownsAndFireOnTheFrameTheyEnd) {
  LiveGameState arena = makeArena();
  step(arena, triggering(kBoostSlot));
  ASSERT_TRUE(arena.playerAttackBoostActive());
  // The trigger update plus 179 more keeps the boost active, and the 180th update after it ends
  // the boost.
  step(arena, {}, 179);
  EXPECT_TRUE(arena.playerAttackBoostActive());
  step(arena);
  EXPECT_FALSE(arena.playerAttackBoostActive()) << "180 frames of boost";
  step(arena, triggering(kBoostSlot));  // still cooling: nothing happens
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 0u);
  // 181 updates have counted down since the trigger (179, one idle and one ignored trigger). These
  // 538 more leave one frame of the 720-frame cooldown.
  step(arena, {}, 720 - 182);
  EXPECT_GT(arena.playerAbilityCooldownRemaining(kBoostSlot), 0.0f);
  step(arena, triggering(kBoostSlot));  // the cooldown reaches 0 in this update, before triggers
  EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 1u);
  EXPECT_TRUE(arena.playerAttackBoostActive());
}

TEST(LiveGameAbilitiesTest, SeveralSlotsActivateInOneFrame) {
  LiveGameState arena = makeArena();
  LiveGameInput all;
  // All three slots are triggered in the same input.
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
    // The radius grows linearly with age over 120 updates, so at age 60 it is 320 of the 640.
    EXPECT_EQ(before.current_radius, static_cast<float>(before.age_frames) / 120.0f * 640.0f);
    EXPECT_TRUE(arena.playerInvulnerable());
    EXPECT_EQ(firstSpawnTimer(arena), 15) << "the wave timer stands still";
    step(arena, testing::firing());
    ++active_updates;
    ASSERT_LE(active_updates, 200);
  }
  // The count starts at 1 for the trigger update, and 119 loop steps run before the pulse is gone.
  EXPECT_EQ(active_updates, 120);
  EXPECT_FALSE(arena.projectiles().empty()) << "shots keep flying during the bomb";
  // The timer resumes after the pulse: the first wave comes 15 updates later.
  step(arena, {}, 14);
  EXPECT_TRUE(arena.enemies().empty());
  step(arena);
  EXPECT_EQ(arena.enemies().size(), 1u);
  // The 1200-frame bomb cooldown has counted 134 updates: 119 loop steps, 14 idle and 1 more. The
  // trigger update does not count.
  EXPECT_EQ(arena.playerAbilityCooldownRemaining(kBombSlot), (1200.0f - 134.0f) * 0.016666668f);
}

TEST(LiveGameAbilitiesTest, BombHoldsPendingEnemiesAndKillsWhatItReaches) {
  LiveGameState arena = makeArena(21);
  // Seed 21 is stepped until two enemies have entered while more of the wave is still pending.
  for (int frame = 0; frame < 400 && arena.enemies().size() < 2; ++frame) {
    step(arena);
  }
  const long long pending = testing::pendingEnemySpawns(arena);
  ASSERT_GT(pending, 0);
  const std::uint32_t alive = static_cast<std::uint32_t>(arena.enemies().size());
  step(arena, triggering(kBombSlot));
  int moved = 0;
  for (int frame = 0; frame < 118; ++frame) {
    // The pending count stays fixed for the whole pulse: held entries are neither spawned nor
    // dropped.
    EXPECT_EQ(testing::pendingEnemySpawns(arena), pending);
    const std::vector<ActorInstance> before(arena.enemies().begin(), arena.enemies().end());
    step(arena);
    // Enemies the ring has not reached yet keep flying their paths.
    for (const ActorInstance& enemy : arena.enemies()) {
      for (const ActorInstance& old : before) {
        if (old.id != enemy.id) continue;
        EXPECT_EQ(enemy.path_age_frames, old.path_age_frames + 1);
        // moved counts enemies that changed position in an update, which shows that not every
        // enemy is frozen by the pulse.
        moved += enemy.body.position.x != old.body.position.x || enemy.body.position.y != old.body.position.y;
      }
    }
  }
  EXPECT_GT(moved, 0);
  // The ring reaches the far corners of the arena: every enemy that entered is destroyed, with
  // kill score and no pickup.
  EXPECT_EQ(arena.stats().enemy_kills, alive);
  EXPECT_TRUE(arena.enemies().empty());
  EXPECT_TRUE(arena.pickups().empty());
  for (const ProjectileInstance& p : arena.projectiles()) {
    EXPECT_NE(p.faction, LiveFaction::Enemy);
  }
}

// One boundary-gap scenario: two pushes against a wall, with a released update between them.
struct GapCase {
  const char* name;
  LiveVec2 first_push;   // held against a wall for the first push
  LiveVec2 second_push;  // the second push, after one released frame
  bool fire;
  // Where the ship lands on the axis it wrapped along (x for a side wall, y otherwise), or a
  // negative value when it must not wrap.
  float wrapped_to;
};

TEST(LiveGameAbilitiesTest, BoundaryGapWrapsOnADoublePush) {
  // r is the distance from each wall at which the ship stops, which atWall compares against.
  const float r = 2.5f;
  // A wrap lands one unit inside the opposite wall's stop, r + 1 from that wall. Holding fire, or
  // making the second push away from the first wall, must not wrap the ship.
  const GapCase cases[] = {
      {"left twice", {-1.0f, 0.0f}, {-1.0f, 0.0f}, false, kArenaWidth - r - 1.0f},
      {"right twice", {1.0f, 0.0f}, {1.0f, 0.0f}, false, r + 1.0f},
      {"top twice", {0.0f, -1.0f}, {0.0f, -1.0f}, false, kArenaHeight - r - 1.0f},
      {"bottom twice", {0.0f, 1.0f}, {0.0f, 1.0f}, false, r + 1.0f},
      {"diagonal into the bottom left corner, then left", {-1.0f, 1.0f}, {-1.0f, 0.0f}, false, kArenaWidth - r - 1.0f},
      {"holding fire", {-1.0f, 0.0f}, {-1.0f, 0.0f}, true, -1.0f},
      {"left then right", {-1.0f, 0.0f}, {1.0f, 0.0f}, false, -1.0f},
      {"top then bottom", {0.0f, -1.0f}, {0.0f, 1.0f}, false, -1.0f},
  };
  for (const GapCase& c : cases) {
    LiveGameState arena = makeArena();
    // Gap goes in slot 0, which the cooldown checks below read.
    arena.setPlayerAbilityLoadout({PlayerAbilityKind::Gap, PlayerAbilityKind::Bomb, PlayerAbilityKind::AttackBoost});
    LiveGameInput push = moving(c.first_push.x, c.first_push.y);
    push.firing = c.fire;
    // Held until the ship touches the wall of the second push, then 3 frames more: well inside the
    // 21-frame tap window that the first touch opened.
    const bool side = c.second_push.x != 0.0f;
    auto atWall = [&] {
      const float along = side ? arena.player().body.position.x : arena.player().body.position.y;
      // Exact comparison works because the ship is held at exactly r from a wall it is pushed
      // against.
      return along == r || along == (side ? kArenaWidth : kArenaHeight) - r;
    };
    for (int frame = 0; frame < 200 && !atWall(); ++frame) {
      step(arena, push);
    }
    ASSERT_TRUE(atWall()) << c.name;
    step(arena, push, 3);
    LiveGameInput release;
    release.firing = c.fire;
    step(arena, release);
    LiveGameInput second = moving(c.second_push.x, c.second_push.y);
    second.firing = c.fire;
    const LiveVec2 before = arena.player().body.position;
    step(arena, second);
    const LiveVec2 after = arena.player().body.position;
    if (c.wrapped_to >= 0.0f) {
      EXPECT_EQ(side ? after.x : after.y, c.wrapped_to) << c.name;
      EXPECT_EQ(side ? after.y : after.x, side ? before.y : before.x) << c.name << ": the other axis stays";
      EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 1u) << c.name;
      // The 600-frame cooldown is set in the wrap update and has not yet counted down.
      EXPECT_EQ(arena.playerAbilityCooldownRemaining(0), 600.0f * 0.016666668f) << c.name;
      EXPECT_TRUE(arena.playerInvulnerable()) << c.name;
      step(arena, {}, 5);
      EXPECT_TRUE(arena.playerInvulnerable()) << c.name;
      step(arena);
      EXPECT_FALSE(arena.playerInvulnerable()) << c.name << ": 6 frames of invulnerability";
    } else {
      EXPECT_EQ(arena.recentAudioFrame().player_ability_activated_count, 0u) << c.name;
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
  // One released update, then a push inside the window that the late push opened, wraps the ship
  // to the top, r + 1 below it.
  step(arena, moving(0.0f, 1.0f));
  EXPECT_EQ(arena.player().body.position.y, 2.5f + 1.0f);
}

TEST(LiveGameAbilitiesTest, HitLandsTwelveFramesAfterContact) {
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.scoring.graze_score = 0;  // the score is then only the passive score
  LiveGameState arena = makeArena(31, config);
  arena.setRank(60);  // exactly one point per frame
  const int contact = stepToContact(arena);
  ASSERT_GE(contact, 0);
  // For updates 1 to 11 after contact, the hit stays pending and hit_count stays at zero.
  for (int frame = 1; frame < 12; ++frame) {
    step(arena);
    ASSERT_TRUE(hasPendingHit(arena)) << frame;
    ASSERT_EQ(arena.stats().hit_count, 0u);
  }
  step(arena);
  EXPECT_FALSE(hasPendingHit(arena));
  EXPECT_EQ(arena.stats().hit_count, 1u);
  EXPECT_EQ(arena.recentAudioFrame().player_hit_count, 1u);
  // The hit lands in the 12th update after contact and meets a score of contact + 13, one point
  // per update until then.
  const std::uint64_t before_penalty = static_cast<std::uint64_t>(contact) + 13;
  // The float 0.8 is widened to double and the product truncated. With contact 50, a score of 63
  // becomes 50.
  EXPECT_EQ(arena.stats().score, static_cast<std::uint64_t>(static_cast<double>(before_penalty) * 0.800000011920929));
  EXPECT_EQ(testing::dumpValue(arena, " passive="), 0);
  EXPECT_EQ(countEffects(arena, LiveEffectKind::PlayerHit), 1);
  // The landing update sets 119 invulnerable frames, and after 119 idle updates the ship is
  // hittable again.
  EXPECT_EQ(testing::dumpValue(arena, " player_iframes="), 119);
  EXPECT_TRUE(arena.playerInvulnerable());
  step(arena, {}, 119);
  EXPECT_FALSE(arena.playerInvulnerable());
}

TEST(LiveGameAbilitiesTest, EveryHitLandsAfterItsGraceFramesAndKeepsFourFifthsOfTheScore) {
  // Standing still at rank 60 with grazes worth nothing, the score grows by exactly one point a
  // frame, so the score a hit meets is the last frame's plus one. In this session the tenth hit
  // meets a score of 1000.
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.scoring.graze_score = 0;
  LiveGameState arena = makeArena(814, config);
  arena.setRank(60);
  int contact_frame = -1;
  int landed = 0;
  bool met_a_thousand = false;
  for (int frame = 0; frame < 2400; ++frame) {
    const std::uint64_t score = arena.stats().score;
    const std::uint32_t hits = arena.stats().hit_count;
    const bool was_pending = hasPendingHit(arena);
    step(arena);
    // Contact is the update in which a hit becomes pending, and the ship must not be invulnerable
    // then.
    if (!was_pending && hasPendingHit(arena)) {
      contact_frame = frame;
      EXPECT_FALSE(arena.playerInvulnerable()) << frame;
    }
    if (arena.stats().hit_count == hits) {
      // In an update without a landed hit, the score must have risen by exactly one.
      ASSERT_EQ(arena.stats().score, score + 1) << frame;
      continue;
    }
    ++landed;
    ASSERT_EQ(arena.stats().hit_count, hits + 1) << frame;
    EXPECT_EQ(frame - contact_frame, 12) << "hit " << landed;
    const std::uint64_t met = score + 1;
    EXPECT_EQ(arena.stats().score, static_cast<std::uint64_t>(static_cast<double>(met) * 0.800000011920929))
        << "hit " << landed;
    EXPECT_EQ(testing::dumpValue(arena, " player_iframes="), 119) << "hit " << landed;
    if (met == 1000) {
      EXPECT_EQ(arena.stats().score, 800u);
      met_a_thousand = true;
    }
    // The next 119 updates are invulnerable: no contact is queued, whatever overlaps the ship.
    for (int quiet = 0; quiet < 119; ++quiet, ++frame) {
      ASSERT_TRUE(arena.playerInvulnerable()) << frame;
      ASSERT_FALSE(hasPendingHit(arena)) << frame;
      step(arena);
    }
  }
  EXPECT_GE(landed, 10);
  EXPECT_TRUE(met_a_thousand) << "the session no longer meets a score of 1000";
}

TEST(LiveGameAbilitiesTest, HitScorePenaltyKeepsTheConfiguredShare) {
  struct Case {
    float loss;
    double keep;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The share kept is 1 - loss, held between 0 and 1. A loss of 1.5 or NaN keeps nothing, while a
  // loss of 0 or below keeps everything.
  for (auto [loss, keep] : {Case{0.2f, 0.800000011920929}, {1.5f, 0.0}, {-0.5f, 1.0}, {0.0f, 1.0}, {nan, 0.0}}) {
    LiveGameConfig config = makeDefaultLiveGameConfig();
    config.scoring.graze_score = 0;
    config.scoring.score_loss_on_hit_fraction = loss;
    LiveGameState arena = makeArena(31, config);
    arena.setRank(60);
    const int contact = stepToContact(arena);
    // Twelve idle updates land the hit, which meets a score of contact + 13.
    step(arena, {}, 12);
    EXPECT_EQ(arena.stats().hit_count, 1u) << loss;
    EXPECT_EQ(arena.stats().score, static_cast<std::uint64_t>(static_cast<double>(contact + 13) * keep)) << loss;
  }
}

TEST(LiveGameAbilitiesTest, DodgeOrBombWithinTheGraceFramesCancelsThePendingHit) {
  for (std::size_t slot : {kDodgeSlot, kBombSlot}) {
    // The trigger comes 1, 6 or 11 updates after contact, each within the 12-update grace.
    for (int delay : {1, 6, 11}) {
      LiveGameState arena = makeArena(31);
      stepToContact(arena);
      // After delay - 1 idle updates, the trigger falls in the delay-th update after contact.
      step(arena, {}, delay - 1);
      ASSERT_TRUE(hasPendingHit(arena));
      step(arena, triggering(slot));
      EXPECT_FALSE(hasPendingHit(arena)) << slot << " after " << delay;
      // Cancelling leaves exactly one PlayerHitCancelled effect, and the hit never lands
      // afterwards.
      EXPECT_EQ(countEffects(arena, LiveEffectKind::PlayerHitCancelled), 1);
      step(arena, {}, 20);
      EXPECT_EQ(arena.stats().hit_count, 0u) << slot << " after " << delay;
    }
  }
}

TEST(LiveGameAbilitiesTest, DodgeInvulnerabilityOfAnyLengthAddsItsClosingFrames) {
  struct Case {
    float seconds;
    int invulnerable_updates;
  };
  // 0 and below give the 10 closing frames alone; 1e30 s saturates instead of wrapping round.
  for (auto [seconds, updates] : {Case{0.18f, 21}, {0.0f, 10}, {-1.0f, 10}, {1.0f, 70}, {1.0e30f, 5000}}) {
    LiveGameConfig config = makeDefaultLiveGameConfig();
    config.player_ability.dodge_roll.invulnerability_seconds = seconds;
    LiveGameState arena = makeArena(1, config);
    arena.setPlayerAbilityLoadout({PlayerAbilityKind::DodgeRoll, PlayerAbilityKind::None, PlayerAbilityKind::None});
    step(arena, triggering(kDodgeSlot));
    // The count starts at 1 for the trigger update. The 5000 cap stops the 1e30 s case, whose
    // expected count is that cap.
    int invulnerable = 1;
    while (invulnerable < 5000) {
      step(arena);
      if (!arena.playerInvulnerable()) break;
      ++invulnerable;
    }
    EXPECT_EQ(invulnerable, updates) << seconds;
  }
}

TEST(LiveGameAbilitiesTest, BombOnTheFrameOfContactPreventsTheHit) {
  // The bomb starts in the player's step, before collisions: the ship is invulnerable when the
  // bullet reaches it, so no hit is queued and none is cancelled.
  LiveGameState probe = makeArena(31);
  // The probe learns this seed's contact update, and the arena below replays the same seed update
  // for update.
  const int contact = stepToContact(probe);
  ASSERT_GT(contact, 0);
  LiveGameState arena = makeArena(31);
  // Replaying contact idle updates puts the bomb in the update in which the probe met the bullet.
  step(arena, {}, contact);
  step(arena, triggering(kBombSlot));
  EXPECT_FALSE(hasPendingHit(arena));
  step(arena, {}, 30);
  EXPECT_EQ(arena.stats().hit_count, 0u);
  EXPECT_EQ(countEffects(arena, LiveEffectKind::PlayerHitCancelled), 0);
}

TEST(LiveGameAbilitiesTest, RammingAnEnemyDestroysItWithoutKillOrScoreAndQueuesAHit) {
  // Enemy bullets vanish at once here, so only bodies meet the ship; the ship chases the nearest
  // enemy. At rank 60 with grazes and score pickups worth nothing the score grows one a frame.
  LiveGameConfig config = makeDefaultLiveGameConfig();
  config.projectile_archetypes[2].lifetime_seconds = 0.0f;
  config.scoring.graze_score = 0;
  config.pickups.score_bonus = 0;
  LiveGameState arena = makeArena(5, config);
  arena.setRank(60);
  int rams = 0;
  for (int frame = 0; frame < 3000 && rams < 3; ++frame) {
    LiveGameInput chase;
    float nearest = -1.0f;
    for (const ActorInstance& enemy : arena.enemies()) {
      const LiveVec2 d = enemy.body.position - arena.player().body.position;
      // The chase steers toward the enemy at the smallest squared distance.
      if (nearest < 0.0f || d.lengthSquared() < nearest) {
        nearest = d.lengthSquared();
        chase = moving(d.x, d.y);
      }
    }
    const std::uint64_t score = arena.stats().score;
    const std::uint32_t kills = arena.stats().enemy_kills;
    const bool invulnerable = arena.playerInvulnerable();
    const bool pending = hasPendingHit(arena);
    step(arena, chase);
    // Only updates in which an enemy was destroyed are checked, and each such update is taken as a
    // ram.
    if (arena.recentAudioFrame().enemy_destroyed_count == 0) continue;
    ++rams;
    EXPECT_FALSE(invulnerable);
    EXPECT_EQ(arena.stats().enemy_kills, kills) << frame;
    EXPECT_EQ(arena.stats().score, score + 1) << frame;
    EXPECT_EQ(arena.recentAudioFrame().enemy_hit_count, 0u) << frame;
    // A ram queues a hit, unless one was already pending before the update.
    EXPECT_TRUE(hasPendingHit(arena) || pending) << frame;
    int fresh_effects = 0;
    for (const LiveEffectInstance& effect : arena.effects()) {
      // Only an EnemyDestroyed effect whose first layer has age 1 was created in this update.
      fresh_effects += effect.kind == LiveEffectKind::EnemyDestroyed && effect.layers[0].age_frames == 1;
    }
    EXPECT_EQ(fresh_effects, 1) << frame;
  }
  EXPECT_EQ(rams, 3);
}

TEST(LiveGameAbilitiesTest, CooldownFractions) {
  LiveGameState arena = makeArena();
  arena.setPlayerAbilityLoadout({PlayerAbilityKind::Bomb, PlayerAbilityKind::None, PlayerAbilityKind::GarbageAttack});
  // A slot that has never been triggered reads 1, meaning ready.
  EXPECT_EQ(arena.playerAbilityCooldownFraction(0), 1.0f);
  step(arena, triggering(0));
  step(arena, {}, 299);
  // The bomb's 1200 frames (20 s) have counted 299 updates, leaving 901. The fraction is therefore
  // 1 - 15.017 / 20, about 0.249.
  EXPECT_FLOAT_EQ(arena.playerAbilityCooldownFraction(0), 1.0f - (901.0f * 0.016666668f) / 20.0f);
  // Slots that were never triggered read 1 whatever their ability, including None.
  EXPECT_EQ(arena.playerAbilityCooldownFraction(1), 1.0f);
  EXPECT_EQ(arena.playerAbilityCooldownFraction(2), 1.0f);
  // Index 3 is past the three slots and throws std::out_of_range.
  EXPECT_THROW(arena.playerAbilityCooldownFraction(3), std::out_of_range);
}

}  // namespace
}  // namespace quorvantile

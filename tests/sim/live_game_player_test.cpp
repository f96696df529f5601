#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "live_game_test_support.h"

namespace quorvantile {
namespace {

using testing::firing;
using testing::kArenaHeight;
using testing::kArenaWidth;
using testing::makeArena;
using testing::moving;
using testing::newProjectiles;
using testing::step;

// Frames (0-based) on which the gun and the options fired while `input` was held.
struct FiringRecord {
  std::vector<int> gun;
  std::vector<int> option_volleys;
  std::vector<int> option_shot_counts;
};

FiringRecord recordFiring(LiveGameState& arena, const LiveGameInput& input, int frames) {
  FiringRecord record;
  for (int frame = 0; frame < frames; ++frame) {
    step(arena, input);
    if (newProjectiles(arena, false) > 0) {
      record.gun.push_back(frame);
      EXPECT_EQ(arena.recentAudioFrame().player_shot_count, 1u) << frame;
    } else {
      EXPECT_EQ(arena.recentAudioFrame().player_shot_count, 0u) << frame;
    }
    const int options = newProjectiles(arena, true);
    if (options > 0) {
      record.option_volleys.push_back(frame);
      record.option_shot_counts.push_back(options);
    }
  }
  return record;
}

TEST(LiveGamePlayerTest, GunAndOptionsFireOnTheirCadence) {
  struct Case {
    PlayerPrimaryShotKind shot;
    int option_period;
  };
  for (auto [shot, period] : {Case{PlayerPrimaryShotKind::Straight, 15},
                              {PlayerPrimaryShotKind::Homing, 29},
                              {PlayerPrimaryShotKind::Wide, 21}}) {
    LiveGameState arena = makeArena();
    arena.setPlayerPrimaryShotKind(shot);
    const FiringRecord record = recordFiring(arena, firing(), 64);
    EXPECT_EQ(record.gun, (std::vector<int>{0, 8, 16, 24, 32, 40, 48, 56}));
    std::vector<int> expected;
    for (int frame = 0; frame < 64; frame += period) expected.push_back(frame);
    EXPECT_EQ(record.option_volleys, expected) << static_cast<int>(shot);
    for (int count : record.option_shot_counts) EXPECT_EQ(count, 4);
  }
}

TEST(LiveGamePlayerTest, AttackBoostDoublesTheRateAndAddsDamage) {
  LiveGameState arena = makeArena();
  LiveGameInput boost = firing();
  boost.ability_triggered[2] = true;  // attack boost
  step(arena, boost);
  ASSERT_TRUE(arena.playerAttackBoostActive());
  const FiringRecord record = recordFiring(arena, firing(), 16);
  // The first volley went out with the trigger; the gun then fires every 4 frames, the options
  // (whose slot 2 is now cooling) every 7.
  EXPECT_EQ(record.gun, (std::vector<int>{3, 7, 11, 15}));
  EXPECT_EQ(record.option_volleys, (std::vector<int>{6, 13}));
  for (int count : record.option_shot_counts) EXPECT_EQ(count, 3);
  for (const ProjectileInstance& p : arena.projectiles()) {
    EXPECT_TRUE(p.boosted);
    EXPECT_EQ(p.damage, 2);
  }
}

TEST(LiveGamePlayerTest, NothingFiresWithoutTheFireInput) {
  LiveGameState arena = makeArena();
  step(arena, moving(0.3f, 0.0f), 30);
  EXPECT_TRUE(arena.projectiles().empty());
}

TEST(LiveGamePlayerTest, PlayerShotLeavesAboveTheShip) {
  LiveGameState arena = makeArena();
  step(arena, firing());
  const ProjectileInstance& shot = arena.projectiles()[0];
  EXPECT_EQ(shot.id, 1u);
  EXPECT_EQ(shot.faction, LiveFaction::Player);
  EXPECT_EQ(shot.visual_kind, ProjectileVisualKind::Arrowhead);
  EXPECT_EQ(shot.body.velocity.x, 0.0f);
  EXPECT_EQ(shot.body.velocity.y, -660.0f);
  // Spawned at render radius + shot radius + 2 above the ship, then moved one step.
  const float spawn_y = 0.82f * 640.0f + -1.0f * (12.0f + 6.0f + 2.0f);
  EXPECT_EQ(shot.body.position.y, spawn_y + -660.0f * 0.016666668f);
  EXPECT_FLOAT_EQ(shot.lifetime_seconds, 1.2f - 0.016666668f);
}

TEST(LiveGamePlayerTest, MovementSpeedsAndDirections) {
  struct Case {
    float x;
    float y;
    bool focused;
    float dx;
    float dy;
  };
  const float diagonal = 288.0f * 0.70710677f / 60.0f;
  const Case cases[] = {
      {1.0f, 0.0f, false, 288.0f / 60.0f, 0.0f},
      {0.0f, -1.0f, true, 0.0f, -128.0f / 60.0f},
      {1.0f, 1.0f, false, diagonal, diagonal},
      {3.0f, 4.0f, false, 288.0f * 0.6f / 60.0f, 288.0f * 0.8f / 60.0f},  // longer than 1: normalised
      {0.005f, 0.0f, false, 288.0f / 60.0f, 0.0f},                        // tiny but above the threshold: full speed
      {0.0001f, 0.0f, false, 0.0f, 0.0f},                                 // at the threshold: still
  };
  for (const Case& c : cases) {
    LiveGameState arena = makeArena();
    LiveGameInput input = moving(c.x, c.y);
    input.focused = c.focused;
    const LiveVec2 before = arena.player().body.position;
    step(arena, input);
    EXPECT_NEAR(arena.player().body.position.x - before.x, c.dx, 1e-3f) << c.x << "," << c.y;
    EXPECT_NEAR(arena.player().body.position.y - before.y, c.dy, 1e-3f) << c.x << "," << c.y;
  }
}

TEST(LiveGamePlayerTest, TinyInputLeavesLastMoveDirectionForTheDodge) {
  // (0.005, 0) moves the ship but its squared length is below the threshold, so a dodge rolls
  // along the earlier direction (up) instead.
  LiveGameState arena = makeArena();
  step(arena, moving(0.005f, 0.0f));
  LiveGameInput dodge = testing::triggering(0);
  step(arena, dodge);
  ASSERT_TRUE(arena.playerDodgeActive());
  EXPECT_EQ(arena.player().body.velocity.x, 0.0f);
  EXPECT_EQ(arena.player().body.velocity.y, -560.0f);
}

TEST(LiveGamePlayerTest, WallsHoldTheShipAtExactlyItsRadius) {
  struct Case {
    float x;
    float y;
    float want_x;
    float want_y;
  };
  const float r = 2.5f;
  for (auto [x, y, want_x, want_y] : {Case{-1.0f, 0.0f, r, -1.0f},
                                      {1.0f, 0.0f, kArenaWidth - r, -1.0f},
                                      {0.0f, -1.0f, -1.0f, r},
                                      {0.0f, 1.0f, -1.0f, kArenaHeight - r}}) {
    LiveGameState arena = makeArena();
    step(arena, moving(x, y), 200);
    if (want_x >= 0.0f) {
      EXPECT_EQ(arena.player().body.position.x, want_x);
    }
    if (want_y >= 0.0f) {
      EXPECT_EQ(arena.player().body.position.y, want_y);
    }
  }
}

TEST(LiveGamePlayerTest, OptionsSnapToTheOrbitThenFollowIt) {
  LiveGameState arena = makeArena();
  const LiveVec2 ship = arena.player().body.position;
  // Before any update the options sit at the orbit point of frame 0: option 0 straight above.
  const PlayerOptionState first = arena.playerOptionState(0);
  EXPECT_NEAR(first.position.x, ship.x, 1e-4f);
  EXPECT_NEAR(first.position.y, ship.y - 41.0f, 1e-4f);
  EXPECT_EQ(first.ready_fraction, 1.0f);
  EXPECT_THROW(arena.playerOptionState(4), std::out_of_range);

  LiveGameInput focused;
  focused.focused = true;
  step(arena, focused);
  const PlayerOptionState right = arena.playerOptionState(1);
  EXPECT_NEAR(right.position.x, ship.x + 24.6f, 1e-3f);  // snapped to the focused orbit
  EXPECT_NEAR(right.position.y, ship.y, 1e-3f);

  // Released focus: the option moves a sixth of the way (10 x dt) toward the wider orbit.
  step(arena);
  const float angle = 1.0f * 0.016666668f * 1.85f;
  const float target_x = ship.x + std::cos(angle) * 41.0f;
  const float old_x = right.position.x;
  EXPECT_NEAR(arena.playerOptionState(1).position.x, old_x + (target_x - old_x) * (10.0f * 0.016666668f), 1e-3f);
  EXPECT_THROW(arena.playerOptionState(4), std::out_of_range);
}

TEST(LiveGamePlayerTest, WideShotsSpreadToAlternatingSides) {
  LiveGameState arena = makeArena();
  arena.setPlayerPrimaryShotKind(PlayerPrimaryShotKind::Wide);
  auto optionAngles = [&arena] {
    std::vector<float> angles;
    for (const ProjectileInstance& p : arena.projectiles()) {
      if (p.player_option_projectile && p.age_frames == 1) {
        // Angle away from straight up: positive turns toward +x.
        angles.push_back(std::atan2(p.body.velocity.x, -p.body.velocity.y));
      }
    }
    return angles;
  };
  step(arena, firing());
  const std::vector<float> first = optionAngles();
  ASSERT_EQ(first.size(), 4u);
  const float spread = 0.34906584f;
  // Rotating up (0, -1) by +a gives (sin a, -cos a): options 0 and 2 turn by +a, 1 and 3 by -a.
  EXPECT_NEAR(first[0], spread, 1e-5f);
  EXPECT_NEAR(first[1], -spread, 1e-5f);
  EXPECT_NEAR(first[2], spread, 1e-5f);
  EXPECT_NEAR(first[3], -spread, 1e-5f);
  step(arena, firing(), 21);
  const std::vector<float> second = optionAngles();
  ASSERT_EQ(second.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(second[i], -first[i], 1e-5f) << i;
}

TEST(LiveGamePlayerTest, OptionsStaySilentWhileTheirAbilityCools) {
  LiveGameState arena = makeArena();
  step(arena, testing::triggering(1));  // bomb: slot 1 cools for 1200 frames
  int option_shots = 0;
  for (int frame = 0; frame < 60; ++frame) {
    step(arena, firing());
    option_shots += newProjectiles(arena, true);
  }
  // Options 0, 2 and 3 fire at frames 0, 15, 30, 45 of the volley; option 1 never.
  EXPECT_EQ(option_shots, 3 * 4);
  EXPECT_LT(arena.playerOptionState(1).ready_fraction, 1.0f);
  EXPECT_EQ(arena.playerOptionState(0).ready_fraction, 1.0f);
}

}  // namespace
}  // namespace quorvantile

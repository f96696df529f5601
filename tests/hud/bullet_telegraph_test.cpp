#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hud/bullet_telegraph.h"
#include "platform/platform_test_support.h"

namespace quorvantile {
namespace {

using platform_test::ScreenCapture;
using platform_test::WindowTest;

constexpr TelegraphTarget kTarget{{240, 500}, 12, 480, 640};

ProjectileInstance enemyBullet(LiveVec2 position, LiveVec2 velocity, float radius = 5, float lifetime = 4) {
  ProjectileInstance bullet;
  bullet.faction = LiveFaction::Enemy;
  bullet.active = true;
  bullet.body = {position, velocity, radius};
  bullet.lifetime_seconds = lifetime;
  return bullet;
}

float distance(LiveVec2 a, LiveVec2 b) { return std::sqrt((a - b).lengthSquared()); }

TEST(TelegraphPrediction, WhichBulletsAreTelegraphed) {
  struct Case {
    const char* name;
    ProjectileInstance bullet;
    bool telegraphed;
    std::size_t points;  // 0: not checked beyond "more than one"
  };
  ProjectileInstance inactive = enemyBullet({240, 400}, {0, 200});
  inactive.active = false;
  ProjectileInstance player_shot = enemyBullet({240, 400}, {0, 200});
  player_shot.faction = LiveFaction::Player;
  ProjectileInstance pattern = enemyBullet({240, 400}, {0, 200});
  pattern.pattern_controlled = true;
  ProjectileInstance option = enemyBullet({240, 400}, {0, 200});
  option.player_option_projectile = true;
  ProjectileInstance ramping = enemyBullet({240, 400}, {0, 100});
  ramping.target_speed = 150;
  ramping.speed_ramp_per_second = 60;
  const Case cases[] = {
      {"straight at the player at 200 from 100 away", enemyBullet({240, 400}, {0, 200}), true, 55},
      {"slow, no target speed", enemyBullet({240, 400}, {0, 100}), false, 0},
      {"slow but ramping to 150", ramping, true, 55},
      {"exactly at the speed threshold", enemyBullet({240, 420}, {0, 120}), true, 55},
      {"just below the speed threshold", enemyBullet({240, 420}, {0, 119.9f}), false, 0},
      {"fast but never near the player", enemyBullet({0, 100}, {300, 0}), false, 0},
      {"inactive", inactive, false, 0},
      {"player's own shot", player_shot, false, 0},
      {"pattern bullet", pattern, false, 0},
      {"option shot", option, false, 0},
      {"dead", enemyBullet({240, 400}, {0, 200}, 5, 0), false, 0},
      {"no body", enemyBullet({240, 400}, {0, 200}, 0), false, 0},
      {"lives two steps", enemyBullet({240, 480}, {0, 200}, 5, 0.03f), true, 3},
  };
  for (const Case& c : cases) {
    TelegraphPrediction prediction;
    EXPECT_EQ(predictProjectileTelegraph(kTarget, c.bullet, prediction), c.telegraphed) << c.name;
    if (c.points != 0) {
      EXPECT_EQ(prediction.point_count, c.points) << c.name;
    }
  }
}

// A bullet whose next step takes its disc out of the arena has a path of one segment, telegraphed
// only when that short path comes within the threat radius.
TEST(TelegraphPrediction, PathLeavingTheArenaAfterOneStep) {
  const TelegraphTarget near_right_edge{{440, 300}, 12, 480, 640};
  struct Case {
    LiveVec2 position;
    LiveVec2 velocity;
    bool telegraphed;
  };
  for (const Case c : {Case{{478, 300}, {600, 0}, true},
                       {{478, 100}, {600, 0}, false},
                       {{440, 3}, {0, -600}, false},
                       {{440, 636}, {0, 600}, false}}) {
    TelegraphPrediction prediction;
    EXPECT_EQ(predictProjectileTelegraph(near_right_edge, enemyBullet(c.position, c.velocity), prediction),
              c.telegraphed)
        << c.position.x << " " << c.position.y;
    EXPECT_EQ(prediction.point_count, 2u) << c.position.x << " " << c.position.y;
  }
}

TEST(TelegraphPrediction, PathThroughThePlayerReachesFullThreat) {
  TelegraphPrediction prediction;
  ASSERT_TRUE(predictProjectileTelegraph(kTarget, enemyBullet({240, 400}, {0, 200}), prediction));
  ASSERT_EQ(prediction.point_count, kTelegraphMaxSteps + 1);
  EXPECT_FLOAT_EQ(prediction.positions[0].y, 400);
  for (std::size_t i = 1; i < prediction.point_count; ++i) {
    EXPECT_NEAR(prediction.positions[i].y - prediction.positions[i - 1].y, 200.0f / 60.0f, 1e-3f) << i;
    EXPECT_FLOAT_EQ(prediction.positions[i].x, 240) << i;
  }
  // Step 30 lands on the player.
  EXPECT_NEAR(prediction.closest_distance_sq, 0.0f, 1e-3f);
  EXPECT_NEAR(telegraphThreat(prediction, 12, 5), 1.0f, 1e-5f);
  // A miss at the edge of the threat radius (89 units) is the weakest threat that is still drawn.
  TelegraphPrediction grazing;
  ASSERT_TRUE(predictProjectileTelegraph(kTarget, enemyBullet({240 - 88, 400}, {0, 200}), grazing));
  EXPECT_NEAR(std::sqrt(grazing.closest_distance_sq), 88.0f, 1e-3f);
  EXPECT_NEAR(telegraphThreat(grazing, 12, 5), 0.4f + 0.6f * (1.0f - 88.0f / 89.0f), 1e-5f);
  // The ribbon fades along the path.
  EXPECT_FLOAT_EQ(telegraphSegmentAlpha(0, 55, 1.0f), 0.52f);
  EXPECT_NEAR(telegraphSegmentAlpha(54, 55, 1.0f), 0.18f, 1e-6f);
  EXPECT_NEAR(telegraphSegmentAlpha(27, 55, 0.5f), 0.5f * (0.52f - 0.34f * 0.5f), 1e-6f);
}

TEST(TelegraphPrediction, SpeedRampsAndTurnsLikeTheBullet) {
  ProjectileInstance ramping = enemyBullet({240, 300}, {0, 100});
  ramping.target_speed = 150;
  ramping.speed_ramp_per_second = 60;  // one unit per second more each step
  TelegraphPrediction prediction;
  ASSERT_TRUE(predictProjectileTelegraph(kTarget, ramping, prediction));
  for (std::size_t i = 1; i < prediction.point_count; ++i) {
    const float expected_speed = std::min(100.0f + static_cast<float>(i), 150.0f);
    EXPECT_NEAR(distance(prediction.positions[i], prediction.positions[i - 1]) * 60.0f, expected_speed, 1e-2f) << i;
  }

  // A bullet that stands still ramps up straight down the screen.
  ProjectileInstance resting = enemyBullet({240, 420}, {0, 0});
  resting.target_speed = 300;
  resting.speed_ramp_per_second = 600;
  ASSERT_TRUE(predictProjectileTelegraph(kTarget, resting, prediction));
  EXPECT_FLOAT_EQ(prediction.positions[1].x, 240);
  EXPECT_NEAR(prediction.positions[1].y - 420, 10.0f / 60.0f, 1e-4f);

  // Turning rotates the velocity each step and keeps the speed.
  ProjectileInstance turning = enemyBullet({240, 380}, {200, 0});
  turning.turn_rate_radians_per_second = 3.0f;
  ASSERT_TRUE(predictProjectileTelegraph(kTarget, turning, prediction));
  const float angle = 3.0f / 60.0f;
  EXPECT_NEAR(prediction.positions[1].x - 240, 200 * std::cos(angle) / 60, 1e-4f);
  EXPECT_NEAR(prediction.positions[1].y - 380, 200 * std::sin(angle) / 60, 1e-4f);
  for (std::size_t i = 1; i < prediction.point_count; ++i) {
    EXPECT_NEAR(distance(prediction.positions[i], prediction.positions[i - 1]) * 60.0f, 200.0f, 1e-2f) << i;
  }
}

// The overlay skips a bullet when telegraphMayThreaten says no; that must never drop a bullet the
// prediction telegraphs, and it must drop most of those that pass far away.
TEST(TelegraphPrediction, QuickRejectionNeverDropsATelegraphedBullet) {
  std::uint32_t seed = 99;
  const auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  int telegraphed = 0;
  int rejected = 0;
  for (int i = 0; i < 20000; ++i) {
    const float angle = next() * 6.2831853f;
    const float speed = next() * 400.0f;
    ProjectileInstance bullet =
        enemyBullet({next() * 520 - 20, next() * 680 - 20}, {std::cos(angle) * speed, std::sin(angle) * speed},
                    1 + next() * 10, next() * 1.5f);
    if (i % 3 == 1) {
      bullet.target_speed = next() * 400.0f;
      bullet.speed_ramp_per_second = next() * 900.0f - 100.0f;
    }
    if (i % 7 == 3) bullet.turn_rate_radians_per_second = next() * 4 - 2;
    if (i % 11 == 5) bullet.body.velocity = {0, 0};
    TelegraphPrediction prediction;
    const bool predicted = predictProjectileTelegraph(kTarget, bullet, prediction);
    const bool may = telegraphMayThreaten(kTarget, bullet);
    ASSERT_TRUE(may || !predicted) << i;
    telegraphed += predicted;
    rejected += !may;
  }
  EXPECT_GT(telegraphed, 500);
  EXPECT_GT(rejected, 10000);
}

using TelegraphWindowTest = WindowTest;

bool isDark(Color c) { return c.r < 20 && c.g < 20 && c.b < 20; }
// A one-pixel line may land on either side of its ideal position.
bool anyLitAround(const ScreenCapture& capture, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (!isDark(capture.at(x + dx, y + dy))) return true;
    }
  }
  return false;
}
// The ribbon's warm white: red above green above blue, bright.
bool isRibbon(Color c) { return c.r > 90 && c.r >= c.g && c.g >= c.b && c.b + 10 < c.r; }

TEST_F(TelegraphWindowTest, RibbonAndRingsForAFastBulletOnlyAtThePlayer) {
  const Rectangle panel{100, 40, 480, 640};  // scale 1
  const std::vector<ProjectileInstance> bullets = {
      enemyBullet({240, 300}, {0, 240}),  // fast, straight at the player
      enemyBullet({60, 300}, {40, 100}),  // slow, towards the player
      enemyBullet({420, 100}, {250, 0}),  // fast, leaving far from the player
  };
  BeginDrawing();
  ClearBackground(BLACK);
  drawProjectileTelegraphs(kTarget, bullets, panel, nullptr);
  const ScreenCapture capture;
  EndDrawing();

  const Color on_fast = capture.at(100 + 240, 40 + 330);
  EXPECT_TRUE(isRibbon(on_fast)) << platform_test::describe(on_fast);
  // The ribbon fades along the path: brighter near the bullet than near its end.
  const Color near_end = capture.at(100 + 240, 40 + 505);
  EXPECT_GT(on_fast.r, near_end.r);
  for (const auto& [x, y] : {std::pair{60 + 6, 300 + 15}, {60 + 12, 300 + 30}, {420 + 20, 100}, {420 + 50, 100}}) {
    EXPECT_TRUE(isDark(capture.at(100 + x, 40 + y))) << x << " " << y;
  }
  // One pair of rings, 84 units around the player.
  EXPECT_TRUE(anyLitAround(capture, 100 + 240 - 84, 40 + 500));
  EXPECT_TRUE(isDark(capture.at(100 + 240 - 70, 40 + 500)));
}

TEST_F(TelegraphWindowTest, NoRibbonWithoutAThreat) {
  const Rectangle panel{100, 40, 480, 640};
  const std::vector<ProjectileInstance> harmless = {enemyBullet({60, 300}, {40, 100}), enemyBullet({0, 100}, {300, 0})};
  BeginDrawing();
  ClearBackground(BLACK);
  drawProjectileTelegraphs(kTarget, harmless, panel, nullptr);
  const ScreenCapture capture;
  EndDrawing();
  for (int y = 40; y < 680; y += 7) {
    for (int x = 100; x < 580; x += 7) {
      ASSERT_TRUE(isDark(capture.at(x, y))) << x << " " << y;
    }
  }
}

TEST_F(TelegraphWindowTest, SpriteFormGoesToTheBatchAndRingsStayLines) {
  const Rectangle panel{100, 40, 240, 320};  // half scale
  const std::vector<ProjectileInstance> bullets = {enemyBullet({240, 300}, {0, 240})};
  std::vector<NamedSpriteBatchInstance> batch;
  BeginDrawing();
  ClearBackground(BLACK);
  drawProjectileTelegraphs(kTarget, bullets, panel, &batch);
  const ScreenCapture capture;
  EndDrawing();
  ASSERT_EQ(batch.size(), kTelegraphMaxSteps);
  EXPECT_EQ(batch[0].sprite_name, "bomb_area");
  EXPECT_TRUE(platform_test::near(batch[0].tint, Color{255, 228, 186, 255}, 0));
  // Each segment is 4 units long at half scale: 2 pixels, centred between its ends, pointing down.
  EXPECT_FLOAT_EQ(batch[0].screen_position.x, 100 + 120);
  EXPECT_NEAR(batch[0].screen_position.y, 40 + 151, 1e-3f);
  EXPECT_NEAR(batch[0].half_size.x, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(batch[0].half_size.y, std::max(0.75f * 6.75f, 3.0f));
  EXPECT_NEAR(batch[0].rotation_degrees, 90.0f, 1e-3f);
  EXPECT_FLOAT_EQ(batch[0].alpha, std::min(1.15f * 0.52f + 0.06f, 1.0f));
  // No ribbon line was drawn; the rings were.
  EXPECT_TRUE(isDark(capture.at(100 + 120, 40 + 165)));
  EXPECT_TRUE(anyLitAround(capture, 100 + 120 - 42, 40 + 250));
}

}  // namespace
}  // namespace quorvantile

/*
 * Tests arena drawing in two halves. First come the pure rules: arena-to-screen mapping, warm-up
 * growth, tints, arrowhead winding, spawn-indicator and effect-layer values, and player colours.
 * Then whole scenes are drawn into a real window through WindowTest. Each window test clears to
 * black, draws, and takes a ScreenCapture before EndDrawing, then reads pixels back. The pixel
 * coordinates rely on the panel being drawn 1:1 at (200, 40), so arena (x, y) becomes pixel (200 +
 * x, 40 + y).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "arena_draw.h"
#include "arena_test_support.h"
#include "platform/platform_test_support.h"

namespace quorvantile {
namespace {

using platform_test::ScreenCapture;
using platform_test::WindowTest;

// Exact equality on all four channels, for tints that must match to the unit.
bool sameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// A 240-wide panel gives scale 0.5, so the arena is taken as 480 wide. Arena (480, 0) maps to 10 +
// 240 = 250, 20. Arena (240, 640) maps to 10 + 120 = 130 and 20 + 320 = 340. A radius of 10
// becomes 5.
TEST(ScreenArenaRules, MappingUsesOneScaleFromThePanelWidth) {
  const ArenaScreenMapping half = arenaScreenMapping({10, 20, 240, 100});
  EXPECT_FLOAT_EQ(half.scale, 0.5f);
  const Vector2 right_edge = half.point({480, 0});
  EXPECT_FLOAT_EQ(right_edge.x, 250.0f);
  EXPECT_FLOAT_EQ(right_edge.y, 20.0f);
  const Vector2 bottom = half.point({240, 640});  // the panel's height is not consulted
  EXPECT_FLOAT_EQ(bottom.x, 130.0f);
  EXPECT_FLOAT_EQ(bottom.y, 340.0f);
  EXPECT_FLOAT_EQ(half.radius(10), 5.0f);
}

TEST(ScreenArenaRules, PatternBulletsGrowWhileWarmingUp) {
  struct Case {
    bool pattern_controlled;
    std::uint32_t warmup;
    std::uint32_t age;
    float radius;
  };
  // During warm-up the radius is r·(0.66 + 0.34·age/warmup): at age 15 of 30 that is 10·(0.66 +
  // 0.17) = 8.3, and at age 0 it is 6.6. At or past warm-up, with warm-up 0, or for a bullet not
  // driven by a pattern, the full radius is drawn.
  for (const Case c : {Case{true, 30, 15, 8.3f},
                       {true, 30, 0, 6.6f},
                       {true, 30, 29, 10 * (0.66f + 0.34f * 29 / 30)},
                       {true, 30, 30, 10},
                       {true, 0, 0, 10},
                       {false, 30, 15, 10}}) {
    ProjectileInstance projectile;
    projectile.body.radius = 10;
    projectile.pattern_controlled = c.pattern_controlled;
    projectile.warmup_frames = c.warmup;
    projectile.age_frames = c.age;
    EXPECT_NEAR(projectileRenderRadius(projectile), c.radius, 1e-5f)
        << c.pattern_controlled << " " << c.warmup << " " << c.age;
  }
}

TEST(ScreenArenaRules, ProjectileTintByBoostPatternParityAndFaction) {
  struct Case {
    LiveFaction faction;
    bool pattern_controlled;
    bool boosted;
    std::uint32_t emitter;
    Color tint;
  };
  // Boost overrides both faction and pattern. Enemy pattern bullets switch to blue on an odd
  // emitter id (7) and keep the enemy red on an even one (4). Player bullets ignore the parity.
  const Case cases[] = {
      {LiveFaction::Player, false, false, 0, {109, 207, 246, 255}},
      {LiveFaction::Enemy, false, false, 1, {255, 133, 133, 255}},
      {LiveFaction::Enemy, true, false, 4, {255, 133, 133, 255}},
      {LiveFaction::Enemy, true, false, 7, {133, 219, 255, 255}},
      {LiveFaction::Player, true, false, 7, {109, 207, 246, 255}},
      {LiveFaction::Player, false, true, 0, {145, 255, 244, 255}},
      {LiveFaction::Enemy, true, true, 7, {145, 255, 244, 255}},
  };
  for (const Case& c : cases) {
    ProjectileInstance projectile;
    projectile.faction = c.faction;
    projectile.pattern_controlled = c.pattern_controlled;
    projectile.boosted = c.boosted;
    projectile.source_emitter_id = c.emitter;
    EXPECT_TRUE(sameColor(projectileTint(projectile), c.tint))
        << static_cast<int>(c.faction) << c.pattern_controlled << c.boosted << c.emitter;
  }
}

TEST(ScreenArenaRules, ArrowheadIsCounterClockwiseOnScreenInEveryDirection) {
  for (const float angle : {0.0f, 0.7f, 1.5707964f, 2.4f, 3.1415927f, -0.3f, -1.5707964f, -2.9f, 5.5f}) {
    const std::array<Vector2, 3> p = arrowheadTriangle({100, 50}, 10, angle);
    // A 2D cross product in screen coordinates, where y grows downwards. A negative value is
    // counter-clockwise as seen on screen.
    const float cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    EXPECT_LT(cross, 0.0f) << angle;
    // The tip leads along the direction of travel.
    EXPECT_NEAR(p[0].x, 100 + 15.5f * std::cos(angle), 1e-3f) << angle;
    EXPECT_NEAR(p[0].y, 50 + 15.5f * std::sin(angle), 1e-3f) << angle;
    for (int barb = 1; barb <= 2; ++barb) {
      EXPECT_NEAR(std::hypot(p[barb].x - 100, p[barb].y - 50), 10.0f, 1e-3f) << angle;
    }
  }
}

TEST(ScreenArenaRules, SpawnIndicatorProgressAndAlphas) {
  struct Case {
    float current;
    float final_radius;
    float progress;
  };
  // Progress is current over final radius, clamped to [0, 1]: 5 of 20 gives 0.25, 30 of 20 gives
  // 1, and -1 gives 0. A final radius of 0 or below reads as fully grown.
  for (const Case c : {Case{5, 20, 0.25f}, {30, 20, 1}, {-1, 20, 0}, {0, 0, 1}, {3, -2, 1}}) {
    AreaSpawnIndicatorInstance indicator;
    indicator.current_radius = c.current;
    indicator.final_radius = c.final_radius;
    EXPECT_FLOAT_EQ(spawnIndicatorProgress(indicator), c.progress) << c.current << " " << c.final_radius;
  }
  const SpawnIndicatorAlphas grown = spawnIndicatorAlphas(1.0f, 0.0f);
  // The pulse is expected from these arguments; fill then rises from 0.22 when fresh to 0.34 when
  // grown.
  const float pulse = 0.5f + 0.5f * std::sin(2.4f * 3.14159265f);
  EXPECT_NEAR(grown.pulse, pulse, 1e-5f);
  EXPECT_NEAR(grown.fill, 0.34f, 1e-6f);
  EXPECT_NEAR(grown.outline, 0.84f + 0.12f * pulse, 1e-5f);
  EXPECT_NEAR(grown.growing, 0.54f + 0.12f * pulse, 1e-5f);
  EXPECT_NEAR(grown.inner_ring, 0.9f + 0.1f * pulse, 1e-5f);
  const SpawnIndicatorAlphas fresh = spawnIndicatorAlphas(0.0f, 0.0f);
  EXPECT_NEAR(fresh.pulse, 0.5f, 1e-6f);
  EXPECT_NEAR(fresh.fill, 0.22f, 1e-6f);
}

TEST(ScreenArenaRules, EffectLayerProgressWaitsForItsDelay) {
  struct Case {
    std::uint32_t delay;
    std::uint32_t lifetime;
    std::uint32_t age;
    std::optional<float> progress;
  };
  // No progress exists before the start delay ends. After it, progress is (age - delay)/(lifetime
  // - 1), clamped to 1: 5/10 gives 0.5 and 10/10 gives 1. A lifetime of 0 or 1 reads 1 at once.
  const Case cases[] = {
      {2, 11, 1, std::nullopt}, {2, 11, 2, 0.0f}, {0, 11, 5, 0.5f}, {0, 11, 10, 1.0f},
      {0, 11, 40, 1.0f},        {0, 1, 0, 1.0f},  {0, 0, 0, 1.0f},  {3, 1, 3, 1.0f},
  };
  for (const Case& c : cases) {
    LiveEffectLayer layer;
    layer.start_delay_frames = c.delay;
    layer.lifetime_frames = c.lifetime;
    layer.age_frames = c.age;
    const std::optional<float> progress = effectLayerProgress(layer);
    ASSERT_EQ(progress.has_value(), c.progress.has_value()) << c.delay << " " << c.lifetime << " " << c.age;
    if (progress) {
      EXPECT_FLOAT_EQ(*progress, *c.progress) << c.delay << " " << c.lifetime << " " << c.age;
    }
  }
}

TEST(ScreenArenaRules, EffectColourUnpacksChannelsAndScalesStoredAlpha) {
  struct Case {
    std::uint32_t rgba;
    float alpha;
    Color color;
  };
  // Channels are unpacked low byte first. 0x80FF8040 gives red 0x40, green 0x80, blue 0xFF and
  // stored alpha 0x80 = 128. That alpha is scaled by the factor and clamped to 0–255: 0.5 gives
  // 64, 3 gives 255, and -1 gives 0.
  for (const Case c : {Case{0x80FF8040u, 1.0f, {0x40, 0x80, 0xFF, 128}},
                       {0x80FF8040u, 0.5f, {0x40, 0x80, 0xFF, 64}},
                       {0x80FF8040u, 3.0f, {0x40, 0x80, 0xFF, 255}},
                       {0xFF102030u, -1.0f, {0x30, 0x20, 0x10, 0}},
                       {0xFF102030u, 1.0f, {0x30, 0x20, 0x10, 255}}}) {
    const Color color = effectLayerColor(c.rgba, c.alpha);
    EXPECT_TRUE(sameColor(color, c.color)) << std::hex << c.rgba << " " << c.alpha << ": " << int(color.r) << ","
                                           << int(color.g) << "," << int(color.b) << "," << int(color.a);
  }
}

TEST(ScreenArenaRules, PlayerColoursFlashWithTheTime) {
  // At time 0 the wave is one half.
  struct Case {
    bool invulnerable;
    bool boosted;
    Color fill;
    Color outline;
  };
  for (const Case c : {Case{false, false, {109, 207, 246, 255}, {230, 236, 247, 255}},
                       {true, false, {187, 237, 145, 255}, {255, 246, 170, 255}},
                       {true, true, {187, 237, 145, 255}, {255, 246, 170, 255}},
                       {false, true, {134, 230, 251, 255}, {214, 241, 255, 255}}}) {
    const PlayerColors colors = playerColors(c.invulnerable, c.boosted, 0.0f);
    EXPECT_TRUE(sameColor(colors.fill, c.fill)) << c.invulnerable << c.boosted;
    EXPECT_TRUE(sameColor(colors.outline, c.outline)) << c.invulnerable << c.boosted;
  }
  // A quarter period later (sin = 1) the invulnerable flash is at full brightness.
  const PlayerColors peak = playerColors(true, false, 3.14159265f / 44.0f);
  EXPECT_TRUE(sameColor(peak.fill, Color{255, 255, 180, 255}))
      << int(peak.fill.r) << "," << int(peak.fill.g) << "," << int(peak.fill.b);
}

// ---- Drawn into a real window ----

// No atlas loaded: every layer draws its shape form.
const ProjectileRenderer kShapesOnly;

// The expected colours of translucent shapes below are their blends over this black.
constexpr Color kBackground{0, 0, 0, 255};

class ScreenArenaWindow : public WindowTest {
 protected:
  // The arena drawn 1:1 at (200, 40): arena point (x, y) is pixel (200 + x, 40 + y).
  static constexpr Rectangle kPanel{200, 40, 480, 640};

  static ProjectileInstance projectile(LiveFaction faction, ProjectileVisualKind kind, LiveVec2 position,
                                       LiveVec2 velocity, float radius) {
    return testing_support::arenaProjectile(faction, kind, position, velocity, radius);
  }

  // The player sits at arena (240, 560), which is pixel (440, 600). Its hitbox radius is 3, its
  // drawn body 14 and its graze ring 30.
  ArenaScene sceneWithPlayer() const {
    ArenaScene scene;
    scene.player.body.position = {240, 560};
    scene.player.body.radius = 3;
    scene.player_render_radius = 14;
    scene.player_graze_radius = 30;
    return scene;
  }
};

TEST_F(ScreenArenaWindow, ArrowheadsShowInEveryDirection) {
  std::vector<ProjectileInstance> arrows;
  const float speeds[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  // Eight arrows, 50 apart along arena y = 100, land at pixels x = 260 + 50i, y = 140. Each is
  // aimed one of the eight compass ways.
  for (int i = 0; i < 8; ++i) {
    arrows.push_back(projectile(LiveFaction::Enemy, ProjectileVisualKind::Arrowhead,
                                {60.0f + 50.0f * static_cast<float>(i), 100}, {speeds[i][0] * 90, speeds[i][1] * 90},
                                12));
  }
  ArenaScene scene = sceneWithPlayer();
  scene.projectiles = arrows;

  BeginDrawing();
  ClearBackground(kBackground);
  drawArenaScene(scene, kPanel, kShapesOnly, false, 0.0f);
  ScreenCapture capture;
  EndDrawing();

  for (int i = 0; i < 8; ++i) {
    const int x = 200 + 60 + 50 * i;
    SCOPED_TRACE(i);
    EXPECT_PIXEL(capture, x, 140, (Color{255, 133, 133, 255}));
    // Towards the tip, 1.55 r ahead, the shape narrows but is still filled 8 pixels out.
    const float length = std::hypot(speeds[i][0], speeds[i][1]);
    // The check point lies 8 pixels from the centre along the unit direction of travel, so
    // diagonals are normalised by √2.
    const int tip_x = x + static_cast<int>(std::lround(8 * speeds[i][0] / length));
    const int tip_y = 140 + static_cast<int>(std::lround(8 * speeds[i][1] / length));
    EXPECT_PIXEL(capture, tip_x, tip_y, (Color{255, 133, 133, 255}));
  }
}

TEST_F(ScreenArenaWindow, LayersDrawTheirShapesInTheirColoursInsideThePanelOnly) {
  std::vector<ProjectileInstance> projectiles = {
      projectile(LiveFaction::Enemy, ProjectileVisualKind::Orb, {60, 300}, {0, 100}, 10),
      projectile(LiveFaction::Player, ProjectileVisualKind::LargeOrb, {120, 300}, {0, -100}, 10),
      projectile(LiveFaction::Enemy, ProjectileVisualKind::HazardBarnacle, {180, 300}, {0, 0}, 20),
      projectile(LiveFaction::Enemy, ProjectileVisualKind::Orb, {240, 300}, {0, 0}, 10),
  };
  // An inactive projectile must leave its spot, pixel (440, 340), black.
  projectiles[3].active = false;  // died this frame: not shown
  ActorInstance enemy;
  enemy.faction = LiveFaction::Enemy;
  enemy.body.position = {300, 300};
  enemy.body.radius = 16;
  ActorInstance clipped = enemy;
  // With radius 16 the centre maps to pixel 190. Pixel 202 is inside the panel and must be drawn;
  // pixel 195 is left of the panel's edge at 200 and must stay black.
  clipped.body.position = {-10, 200};  // half of it lies left of the panel
  const std::vector<ActorInstance> enemies = {enemy, clipped};
  GarbageEmitterInstance emitter;
  emitter.body.position = {400, 300};
  emitter.body.radius = 16;
  emitter.show_indicator_sprite = true;
  GarbageEmitterInstance hidden = emitter;
  hidden.body.position = {400, 400};
  hidden.show_indicator_sprite = false;
  const std::vector<GarbageEmitterInstance> emitters = {emitter, hidden};
  PickupInstance cooldown;
  cooldown.kind = PickupKind::Cooldown;
  cooldown.body.position = {60, 420};
  cooldown.body.radius = 10;
  cooldown.active = true;
  PickupInstance score = cooldown;
  score.kind = PickupKind::Score;
  score.body.position = {120, 420};
  const std::vector<PickupInstance> pickups = {cooldown, score};

  ArenaScene scene = sceneWithPlayer();
  scene.projectiles = projectiles;
  scene.enemies = enemies;
  scene.garbage_emitters = emitters;
  scene.pickups = pickups;
  // The second field is readiness. Only an option with a non-zero value is drawn.
  scene.options[0] = {{200, 560}, 1.0f};
  scene.options[1] = {{280, 560}, 0.0f};  // not ready: not drawn

  BeginDrawing();
  ClearBackground(kBackground);
  drawArenaScene(scene, kPanel, kShapesOnly, false, 0.0f);
  ScreenCapture capture;
  EndDrawing();

  // Pixels come from the 1:1 mapping. Orb (60, 300) maps to (260, 340), the cooldown pickup (60,
  // 420) to (260, 460), and the ready option (200, 560) to (400, 600).
  EXPECT_PIXEL(capture, 260, 340, (Color{255, 133, 133, 255}));            // enemy orb
  EXPECT_PIXEL(capture, 320, 340, (Color{109, 207, 246, 255}));            // player shot
  EXPECT_PIXEL(capture, 440, 340, kBackground);                            // the dead projectile
  EXPECT_PIXEL(capture, 500, 340, (Color{255, 173, 92, 255}));             // enemy body
  EXPECT_PIXEL(capture, 202, 240, (Color{255, 173, 92, 255}));             // clipped enemy, inside part
  EXPECT_PIXEL(capture, 195, 240, kBackground);                            // clipped enemy, outside part
  EXPECT_PIXEL(capture, 600, 440, kBackground);                            // emitter without its indicator
  EXPECT_RGB_NEAR(capture, 260, 460, (Color{100, 210, 184, 255}));         // cooldown pickup, 220 alpha over black
  EXPECT_PIXEL(capture, 400, 600, (Color{118, 219, 246, 255}));            // ready option square
  EXPECT_PIXEL(capture, 480, 600, kBackground);                            // option with nothing ready
  EXPECT_PIXEL(capture, 200 + 240 + 8, 600, (Color{109, 207, 246, 255}));  // player body
  EXPECT_PIXEL(capture, 440, 600, (Color{255, 255, 255, 255}));            // hitbox dot

  // The barnacle: its body at the centre, its dark ring six pixels out; the emitter's violet body.
  EXPECT_RGB_NEAR(capture, 380, 340, (Color{106, 45, 53, 255}));
  // The barnacle's centre (180, 300) maps to pixel (380, 340). The ring is sampled six pixels to
  // its right.
  EXPECT_RGB_NEAR(capture, 386, 340, (Color{49, 20, 26, 255}));
  EXPECT_RGB_NEAR(capture, 600, 340, (Color{145, 84, 220, 255}));
}

TEST_F(ScreenArenaWindow, FocusOverlayAndInvulnerableAura) {
  ArenaScene scene = sceneWithPlayer();
  scene.player_invulnerable = true;

  BeginDrawing();
  ClearBackground(kBackground);
  // Focus is turned on here, which draws the halo and graze ring checked below.
  drawArenaScene(scene, kPanel, kShapesOnly, true, 0.0f);
  ScreenCapture capture;
  EndDrawing();

  // Halo one pixel wider than the hitbox over the flashing body; the hitbox stays white.
  EXPECT_PIXEL(capture, 440, 600, (Color{255, 255, 255, 255}));
  EXPECT_PIXEL(capture, 440 + 8, 600, (Color{187, 237, 145, 255}));
  // The aura ring sits just outside the body: radius 14 + 5 + 2, three pixels thick.
  const Color aura = capture.at(440 + 20, 600);
  EXPECT_GT(aura.r, 150);
  EXPECT_GT(aura.g, 140);
  EXPECT_LT(aura.b, 120);
  // The graze ring, one pixel thin, at radius 30.
  int graze_pixels = 0;
  // The graze ring crosses pixel column 440 near y = 600 - 30 = 570. A ±3 band tolerates
  // rasterising. Pixel y = 560 lies outside the ring and must stay black.
  for (int y = 567; y <= 573; ++y) {
    graze_pixels += capture.at(440, y).b > 100 ? 1 : 0;
  }
  EXPECT_GE(graze_pixels, 1);
  EXPECT_PIXEL(capture, 440, 560, kBackground);
}

TEST_F(ScreenArenaWindow, GarbageEmittersOfTheSimulationShowTheirIndicatorExceptTopRain) {
  struct Case {
    GarbageEmitterPattern pattern;
    bool shown;
  };
  const Case cases[] = {{GarbageEmitterPattern::Fan, true},
                        {GarbageEmitterPattern::RankBurst, true},
                        {GarbageEmitterPattern::TwinOrbit, true},
                        {GarbageEmitterPattern::TopRain, false},
                        {GarbageEmitterPattern::BarnacleCarrier, true},
                        {GarbageEmitterPattern::AlternatingGapRing, true}};
  // The emitter's body, 220 alpha over the black background.
  constexpr Color kEmitterBody{145, 84, 220, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(garbageEmitterPatternName(c.pattern));
    // Each pattern runs a real simulation with a fixed seed. It steps at 60 Hz for up to 30
    // frames, stopping as soon as the scheduled emitter appears, so the scene drawn is
    // deterministic.
    LiveGameState arena(makeDefaultLiveGameConfig());
    arena.setRandomSeed(11);
    arena.reset(480, 640);
    ASSERT_TRUE(arena.scheduleGarbageAttack(2, 1, c.pattern, 0));
    for (int frame = 0; frame < 30 && arena.garbageEmitters().empty(); ++frame) {
      arena.update(1.0f / 60.0f, 480, 640, LiveGameInput{});
    }
    ASSERT_EQ(arena.garbageEmitters().size(), 1u);
    const GarbageEmitterInstance& emitter = arena.garbageEmitters().front();
    ASSERT_EQ(emitter.show_indicator_sprite, c.shown);

    BeginDrawing();
    ClearBackground(kBackground);
    drawArenaSimulation(arena, kPanel, kShapesOnly, false, false, 0.0f);
    ScreenCapture capture;
    EndDrawing();

    const Vector2 centre = arenaScreenMapping(kPanel).point(emitter.body.position);
    Color at_centre = capture.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
    // The alpha is forced to 255 so that only RGB is compared, within 3 per channel. The body
    // colour must appear exactly when the emitter shows its indicator.
    at_centre.a = 255;
    EXPECT_EQ(platform_test::near(at_centre, kEmitterBody, 3), c.shown) << platform_test::describe(at_centre);
  }
}

}  // namespace
}  // namespace quorvantile

// The arena's sprite forms: which atlas cell or named sprite each layer draws, and where.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "arena_draw.h"
#include "arena_test_support.h"
#include "platform/platform_test_support.h"
#include "projectile_renderer.h"

namespace quorvantile {
namespace {

using platform_test::describe;
using platform_test::nearRgb;
using platform_test::ScreenCapture;
using platform_test::WindowTest;

// The panel maps arena units 1:1: arena point (x, y) is pixel (200 + x, 40 + y).
constexpr Rectangle kPanel{200, 40, 480, 640};
// Opaque black clears every frame captured here, and the area-mark test counts a pixel as ink only
// when it differs from this colour by more than 4.
constexpr Color kBackground{0, 0, 0, 255};

// Every bullet made here is an enemy projectile that arenaProjectile marks active, so a case
// changes only the fields it sets itself.
ProjectileInstance bullet(ProjectileVisualKind kind, LiveVec2 position, LiveVec2 velocity, float radius) {
  return testing_support::arenaProjectile(LiveFaction::Enemy, kind, position, velocity, radius);
}

// The mapping panel {10, 20, 240, 320} is half the 480x640 arena, so the cases expect arena (100,
// 100) at pixel (10 + 50, 20 + 50) = (60, 70), radius 8 as 4, and arena (480, 0) at (250, 20).
TEST(ArenaSpriteRules, BulletsTakeTheirCellTurnAndRingFromTheSimulation) {
  const ArenaScreenMapping half_size = arenaScreenMapping({10, 20, 240, 320});
  struct Case {
    const char* what;
    std::function<void(ProjectileInstance&)> arrange;
    Vector2 position;
    float radius;
    float rotation;
    float alpha;
    int variant;
    bool warming;
  };
  // The rotations fit the velocity's angle plus 180 degrees: (3, 0) at 0 degrees gives 180, and
  // (0, 5) at 90 gives 270. A pattern bullet at 15 of 30 warm-up frames is drawn at 0.83 of its
  // radius and flagged warming. At 30 of 30 it has full size and no flag.
  const std::vector<Case> cases = {
      {"flying right", [](ProjectileInstance&) {}, {60, 70}, 4, 180, 1, 0, false},
      {"flying down",
       [](ProjectileInstance& p) {
         p.body.velocity = {0, 5};
       },
       {60, 70},
       4,
       270,
       1,
       0,
       false},
      {"inactive", [](ProjectileInstance& p) { p.active = false; }, {60, 70}, 4, 180, 0, 0, false},
      {"emitter 13 is column 5",
       [](ProjectileInstance& p) { p.source_emitter_id = 13; },
       {60, 70},
       4,
       180,
       1,
       5,
       false},
      {"warming pattern bullet at half its warm-up",
       [](ProjectileInstance& p) {
         p.pattern_controlled = true;
         p.warmup_frames = 30;
         p.age_frames = 15;
       },
       {60, 70},
       4 * 0.83f,
       180,
       1,
       0,
       true},
      {"warm-up over",
       [](ProjectileInstance& p) {
         p.pattern_controlled = true;
         p.warmup_frames = 30;
         p.age_frames = 30;
       },
       {60, 70},
       4,
       180,
       1,
       0,
       false},
      {"at the right edge",
       [](ProjectileInstance& p) {
         p.body.position = {480, 0};
       },
       {250, 20},
       4,
       180,
       1,
       0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same LargeOrb at (100, 100), moving (3, 0) with radius 8, and its
    // lambda changes only what it names.
    ProjectileInstance p = bullet(ProjectileVisualKind::LargeOrb, {100, 100}, {3, 0}, 8);
    c.arrange(p);
    const ProjectileBatchInstance instance = projectileBatchInstance(p, half_size);
    EXPECT_FLOAT_EQ(instance.screen_position.x, c.position.x);
    EXPECT_FLOAT_EQ(instance.screen_position.y, c.position.y);
    EXPECT_NEAR(instance.rendered_radius, c.radius, 1e-5);
    EXPECT_NEAR(instance.rotation_degrees, c.rotation, 1e-3);
    // An inactive bullet still gets an instance, but with alpha 0. Every other case expects alpha
    // 1.
    EXPECT_EQ(instance.alpha, c.alpha);
    EXPECT_EQ(instance.atlas_variant, c.variant);
    // The atlas row is the visual kind's enumerator value, whatever the case changes.
    EXPECT_EQ(instance.atlas_row, static_cast<int>(ProjectileVisualKind::LargeOrb));
    EXPECT_EQ(instance.visual_kind, ProjectileVisualKind::LargeOrb);
    EXPECT_EQ(instance.warmup_active, c.warming);
    // The ring alpha is 0.55 in every case, warming or not, so only warmup_active tells the states
    // apart.
    EXPECT_FLOAT_EQ(instance.warmup_ring_alpha, 0.55f);
    // A tolerance of 0 requires the instance tint to match projectileTint for the same projectile
    // exactly.
    EXPECT_TRUE(nearRgb(instance.tint, projectileTint(p), 0));
  }
}

// Slot 1 holds None but shows Sword, and slot 3 lies past the three-entry loadout and shows Arrow.
TEST(ArenaSpriteRules, OptionSlotsShowTheirAbilitysIcon) {
  const std::array<PlayerAbilityKind, 3> loadout = {PlayerAbilityKind::GarbageAttack, PlayerAbilityKind::None,
                                                    PlayerAbilityKind::Gap};
  EXPECT_EQ(optionIconForSlot(0, loadout), OptionIcon::SendGarbage);
  EXPECT_EQ(optionIconForSlot(1, loadout), OptionIcon::Sword);
  EXPECT_EQ(optionIconForSlot(2, loadout), OptionIcon::BoundaryGap);
  EXPECT_EQ(optionIconForSlot(3, loadout), OptionIcon::Arrow);
  struct Case {
    PlayerAbilityKind ability;
    OptionIcon icon;
  };
  // Kind 40 is cast in beyond the named kinds and must fall back to Arrow.
  for (auto [ability, icon] : {Case{PlayerAbilityKind::DodgeRoll, OptionIcon::Boots},
                               {PlayerAbilityKind::Bomb, OptionIcon::Bomb},
                               {PlayerAbilityKind::AttackBoost, OptionIcon::AttackBoost},
                               {static_cast<PlayerAbilityKind>(40), OptionIcon::Arrow}}) {
    // The ability fills all three slots, so slot 0 reads it whatever the slot rule is.
    EXPECT_EQ(optionIconForSlot(0, {ability, ability, ability}), icon) << static_cast<int>(ability);
  }
}

// With the committed sprite pack loaded.
class ArenaSpritesWindow : public WindowTest {
 protected:
  // The window comes up before the sprite pack loads from QV_ASSET_DIR, and a failed load stops
  // the test with the loader's error text.
  void SetUp() override {
    WindowTest::SetUp();
    std::string error;
    ASSERT_TRUE(sprites_.init(QV_ASSET_DIR, error)) << error;
  }
  // This runs in reverse of SetUp: the sprites shut down while the window still exists.
  void TearDown() override {
    sprites_.shutdown();
    WindowTest::TearDown();
  }

  // The player at arena (470, 630) lands at pixel (670, 670), far from every window checked around
  // (300, 140).
  static ArenaScene emptyScene() {
    ArenaScene scene;
    // The player sits in a corner out of the way of the layers under test.
    scene.player.body.position = {470, 630};
    scene.player.body.radius = 2;
    scene.player_render_radius = 4;
    return scene;
  }

  template <typename Draw>
  static std::vector<Color> windowAfter(Draw draw, Vector2 centre, int reach) {
    BeginDrawing();
    ClearBackground(kBackground);
    draw();
    ScreenCapture capture;
    EndDrawing();
    std::vector<Color> pixels;
    for (int y = -reach; y <= reach; ++y) {
      for (int x = -reach; x <= reach; ++x) {
        pixels.push_back(capture.at(static_cast<int>(centre.x) + x, static_cast<int>(centre.y) + y));
      }
    }
    return pixels;
  }

  // Pixel pairs count as different when their RGB is more than 4 apart. Both vectors must have the
  // same length, which holds when both come from windowAfter with the same reach.
  static int differing(const std::vector<Color>& a, const std::vector<Color>& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += nearRgb(a[i], b[i], 4) ? 0 : 1;
    return count;
  }

  ProjectileRenderer sprites_;
};

TEST_F(ArenaSpritesWindow, EachLayerDrawsItsSpriteInPlaceOfItsShape) {
  constexpr float kTime = 0.3f;
  // This renderer is never given the sprite pack. It draws the same scene so the test can show the
  // sprite form differs from it.
  const ProjectileRenderer shapes_only;
  std::vector<ProjectileInstance> projectiles;
  // These vectors outlive the case lambdas that capture them by reference. Each arrange assigns
  // them into the scene, and each expected lambda reads projectiles[0] after arrange has set it.
  std::vector<GarbageEmitterInstance> emitters(1);
  std::vector<PickupInstance> pickups(1);
  struct Case {
    const char* what;
    std::function<void(ArenaScene&)> arrange;
    Vector2 centre;
    int reach;
    // What the renderer draws for that layer on its own.
    std::function<void()> expected;
  };
  // Each pickup sits at arena (100, 100) with radius 9, which is pixel (300, 140) on kPanel, and
  // its expected sprite has a half-size of 1.45 * 9.
  const auto pickup = [&](PickupKind kind) {
    return [&, kind](ArenaScene& scene) {
      pickups[0].kind = kind;
      pickups[0].body.position = {100, 100};
      pickups[0].body.radius = 9;
      scene.pickups = pickups;
    };
  };
  // The expected drawing is one named sprite on its own at (300, 140), with equal half-sizes and
  // the same kTime as the scene.
  const auto named = [&](std::string_view name, float half, float alpha) {
    return [&, name, half, alpha] {
      const NamedSpriteBatchInstance instance{name, {300, 140}, {half, half}, 0.0f, alpha, WHITE};
      sprites_.drawNamedSprites(std::span(&instance, 1), kTime);
    };
  };
  const std::vector<Case> cases = {
      {"an orb bullet",
       [&](ArenaScene& scene) {
         projectiles = {bullet(ProjectileVisualKind::Orb, {100, 100}, {0, 4}, 7)};
         projectiles[0].source_emitter_id = 3;
         scene.projectiles = projectiles;
       },
       {300, 140},
       16,
       [&] {
         const ProjectileBatchInstance instance = projectileBatchInstance(projectiles[0], arenaScreenMapping(kPanel));
         sprites_.draw(std::span(&instance, 1));
       }},
      {"a barnacle",
       [&](ArenaScene& scene) {
         projectiles = {bullet(ProjectileVisualKind::HazardBarnacle, {100, 100}, {0, 1}, 12)};
         scene.projectiles = projectiles;
       },
       {300, 140},
       16,
       named("barnacle_hazard", 1.16f * 12, 1.0f)},
      {"a garbage emitter",
       [&](ArenaScene& scene) {
         emitters[0].show_indicator_sprite = true;
         emitters[0].body.position = {100, 100};
         emitters[0].body.radius = 10;
         scene.garbage_emitters = emitters;
       },
       {300, 140},
       16,
       named("magic_orb", 15.5f, 0.96f)},
      {"a score pickup", pickup(PickupKind::Score), {300, 140}, 12, named("burger", 1.45f * 9, 1.0f)},
      {"a cooldown pickup", pickup(PickupKind::Cooldown), {300, 140}, 12, named("lightning", 1.45f * 9, 1.0f)},
      {"an attack-power pickup", pickup(PickupKind::AttackPower), {300, 140}, 12, named("sword", 1.45f * 9, 1.0f)},
      {"an option bubble",
       [&](ArenaScene& scene) {
         scene.abilities = {PlayerAbilityKind::Bomb, PlayerAbilityKind::Bomb, PlayerAbilityKind::Bomb};
         scene.options[1].position = {100, 100};
         scene.options[1].ready_fraction = 1.0f;
       },
       {300, 140},
       14,
       [&] {
         sprites_.drawOptionBubble(OptionIcon::Bomb, {300, 140}, 10, 1.0f, kTime);
       }},
      {"a bomb pulse",
       [&](ArenaScene& scene) {
         // At 10 of 40 frames the pulse is a quarter done, so the expected alpha is (1 - 0.35 *
         // 0.25) * 0.55 at a half-size of 60, its current radius.
         scene.bomb_pulse = BombPulseInstance{};
         scene.bomb_pulse->origin = {100, 100};
         scene.bomb_pulse->current_radius = 60;
         scene.bomb_pulse->age_frames = 10;
         scene.bomb_pulse->duration_frames = 40;
       },
       // The window stays inside the ring, which starts 49.5 pixels out.
       {300, 140},
       34,
       named("bomb_area", 60, (1.0f - 0.35f * 0.25f) * 0.55f)},
  };
  // Each case draws three frames over the same window: the scene with sprites, the expected sprite
  // alone, and the scene with shapes_only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh scene per case keeps one case's layer from showing up in the next.
    ArenaScene scene = emptyScene();
    c.arrange(scene);
    const std::vector<Color> drawn =
        windowAfter([&] { drawArenaScene(scene, kPanel, sprites_, false, kTime); }, c.centre, c.reach);
    const std::vector<Color> sprite = windowAfter(c.expected, c.centre, c.reach);
    const std::vector<Color> shape =
        windowAfter([&] { drawArenaScene(scene, kPanel, shapes_only, false, kTime); }, c.centre, c.reach);
    // Zero differing pixels means that, inside the window, the scene draws exactly what the
    // layer's sprite draws alone.
    EXPECT_EQ(differing(drawn, sprite), 0);
    // The sprite form is not the shape form: a good part of the window tells them apart.
    EXPECT_GT(differing(drawn, shape), static_cast<int>(drawn.size()) / 10);
  }
}

// The indicator sits at pixel (300, 140) with a final radius of 40, so reach 44 covers its full
// extent with 4 pixels to spare.
TEST_F(ArenaSpritesWindow, AreaMarksLieOverTheSpawnIndicatorShapes) {
  std::vector<AreaSpawnIndicatorInstance> indicators(1);
  indicators[0].position = {100, 100};
  indicators[0].final_radius = 40;
  indicators[0].current_radius = 20;
  ArenaScene scene = emptyScene();
  scene.spawn_indicators = indicators;
  const ProjectileRenderer shapes_only;
  const std::vector<Color> with_marks =
      windowAfter([&] { drawArenaScene(scene, kPanel, sprites_, false, 0.0f); }, {300, 140}, 44);
  const std::vector<Color> shapes =
      windowAfter([&] { drawArenaScene(scene, kPanel, shapes_only, false, 0.0f); }, {300, 140}, 44);
  // The shapes stay under the marks: the marks change the picture without covering it whole.
  EXPECT_GT(differing(with_marks, shapes), static_cast<int>(shapes.size()) / 20);
  // This counts pixels that are ink both with and without the marks, that is, shape pixels the
  // marks leave visible.
  int unchanged_ink = 0;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (!nearRgb(shapes[i], kBackground, 4) && !nearRgb(with_marks[i], kBackground, 4)) ++unchanged_ink;
  }
  // More than a quarter of the window must be ink in both frames, so the marks cannot have painted
  // over the shapes.
  EXPECT_GT(unchanged_ink, static_cast<int>(shapes.size()) / 4);
}

}  // namespace
}  // namespace quorvantile

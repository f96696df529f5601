// The geometry and naming rules of the sprite renderer and the backdrop shader, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "background_shader.h"
#include "projectile_renderer.h"

namespace quorvantile {
namespace {

// Fills in only the texture size and derives the cell grid from it by integer division by the
// atlas's own tile size, so a partial column or row at the right or bottom edge counts as no cell;
// with the 32-pixel tile the tests rely on, 256 x 160 gives 8 columns and 5 rows.
ProjectileAtlas atlasOfSize(int width, int height) {
  ProjectileAtlas atlas;
  atlas.texture.width = width;
  atlas.texture.height = height;
  atlas.variant_count = width / atlas.tile_size;
  atlas.row_count = height / atlas.tile_size;
  return atlas;
}

TEST(ProjectileGeometry, TheCoreOfEachKindMatchesTheRenderedRadius) {
  const ProjectileAtlas atlas = atlasOfSize(256, 160);
  struct Case {
    ProjectileVisualKind kind;
    float rendered_radius;
    float half_size;
  };
  // Every expected half size follows rendered radius × 16 / the kind's core radius, 16 being half
  // the 32-pixel cell: Orb 16 × 16 / 8 = 32, LargeOrb 6 × 16 / 12 = 8, and a radius equal to the
  // core, as for Arrowhead and TinyOrb, draws the cell at its own 32-pixel size.
  const Case cases[] = {
      {ProjectileVisualKind::Orb, 16.0f, 32.0f},        // a 64 x 64 quad: core 8 of a 32 cell
      {ProjectileVisualKind::Arrowhead, 11.0f, 16.0f},  // core 11: the cell at its own size
      {ProjectileVisualKind::TinyOrb, 5.0f, 16.0f},     // core 5
      {ProjectileVisualKind::LargeOrb, 6.0f, 8.0f},     // core 12
      {ProjectileVisualKind::HazardBarnacle, 12.0f, 16.0f},
      {static_cast<ProjectileVisualKind>(9), 8.0f, 16.0f},  // an unknown kind is an orb
  };
  for (const Case& c : cases) {
    ProjectileBatchInstance instance;
    instance.visual_kind = c.kind;
    instance.rendered_radius = c.rendered_radius;
    EXPECT_FLOAT_EQ(projectileQuadHalfSize(atlas, instance), c.half_size) << static_cast<int>(c.kind);
  }
  // A core radius of 0 is taken as 0.001 rather than dividing by zero.
  ProjectileAtlas degenerate = atlas;
  degenerate.orb_core_radius = 0.0f;
  ProjectileBatchInstance instance;
  // A rendered radius equal to the substitute core gives 0.001 × 16 / 0.001 = 16, the half cell,
  // where dividing by a zero core would give infinity.
  instance.rendered_radius = 0.001f;
  EXPECT_FLOAT_EQ(projectileQuadHalfSize(degenerate, instance), 16.0f);
}

TEST(ProjectileGeometry, CellsAreClampedToTheSheet) {
  const ProjectileAtlas atlas = atlasOfSize(100, 70);  // 3 columns, 2 rows, 4 and 6 pixels spare
  ASSERT_EQ(atlas.variant_count, 3);
  ASSERT_EQ(atlas.row_count, 2);
  struct Case {
    std::uint8_t variant;
    std::uint8_t row;
    int column_used;
    int row_used;
  };
  // Variant and row are clamped each on its own to the last counted column and row, not wrapped:
  // variant 200 or 255 draws column 2 and row 4 or 255 draws row 1, so u for column 2 is 2 × 32 /
  // 100 = 0.64.
  for (auto [variant, row, column_used, row_used] :
       {Case{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 0, 2, 0}, {200, 0, 2, 0}, {0, 4, 0, 1}, {255, 255, 2, 1}}) {
    const UvRect uv = projectileCellUv(atlas, variant, row);
    EXPECT_FLOAT_EQ(uv.u, column_used * 32.0f / 100.0f) << int(variant);
    EXPECT_FLOAT_EQ(uv.v, row_used * 32.0f / 70.0f) << int(row);
    // The cell size is divided by the whole texture, so the 4 and 6 spare pixels shrink no cell
    // but are never addressed.
    EXPECT_FLOAT_EQ(uv.width, 32.0f / 100.0f);
    EXPECT_FLOAT_EQ(uv.height, 32.0f / 70.0f);
  }
}

TEST(SpriteAnimation, OneFrameEvery120MillisecondsLooping) {
  struct Case {
    float time;
    std::int32_t frames;
    std::int32_t frame;
  };
  // The frame is floor(time / 0.12) mod frames: 0.13 s gives 1, 0.5 s gives floor(4.17) = 4, which
  // wraps to 0 with four frames; negative, infinite and NaN times and counts of 0 or 1 all give
  // frame 0. The two large times take their expected values from the same float floor and fmod, so
  // they pin the float result rather than an exact tick count.
  const Case cases[] = {{0.0f, 4, 0},
                        {0.11f, 4, 0},
                        {0.13f, 4, 1},
                        {0.25f, 4, 2},
                        {0.37f, 4, 3},
                        {0.5f, 4, 0},
                        {0.61f, 4, 1},
                        {-0.3f, 4, 0},
                        {0.25f, 1, 0},
                        {0.25f, 0, 0},
                        {3600.0f, 6, static_cast<std::int32_t>(std::fmod(std::floor(3600.0f / 0.12f), 6.0f))},
                        {1e30f, 8, static_cast<std::int32_t>(std::fmod(std::floor(1e30f / 0.12f), 8.0f))},
                        {std::numeric_limits<float>::infinity(), 4, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 4, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(animationFrameAt(c.time, c.frames), c.frame) << c.time << " s, " << c.frames << " frames";
  }
}

TEST(SpriteAnimation, FramesFollowTheSpritesDirectionAndClamp) {
  const NamedAtlasSprite horizontal{10, 20, 64, 16, 4, 16, 16, AtlasFrameDirection::Horizontal};
  const NamedAtlasSprite vertical{10, 20, 16, 64, 4, 16, 16, AtlasFrameDirection::Vertical};
  struct Case {
    const NamedAtlasSprite* sprite;
    std::int32_t index;
    float x;
    float y;
  };
  // Frames step by the frame width along a horizontal strip and by the frame height down a
  // vertical one from the sprite's (10, 20), with the index clamped to the frame range: index 2
  // lands at x 10 + 2 × 16 = 42, index 9 at the last frame 58, index −1 at the first, and vertical
  // index 7 at y 20 + 3 × 16 = 68.
  const Case cases[] = {{&horizontal, 0, 10, 20},  {&horizontal, 2, 42, 20}, {&horizontal, 9, 58, 20},
                        {&horizontal, -1, 10, 20}, {&vertical, 3, 10, 68},   {&vertical, 7, 10, 68}};
  for (const Case& c : cases) {
    // The 200 x 100 passed here is the texture size the pixel rectangle is divided by to give UVs.
    const UvRect uv = namedSpriteFrameUv(*c.sprite, c.index, 200, 100);
    EXPECT_FLOAT_EQ(uv.u, c.x / 200.0f) << c.index;
    EXPECT_FLOAT_EQ(uv.v, c.y / 100.0f) << c.index;
    // The frame's size, not the whole strip's.
    EXPECT_FLOAT_EQ(uv.width, 16.0f / 200.0f);
    EXPECT_FLOAT_EQ(uv.height, 16.0f / 100.0f);
  }
}

TEST(SpriteQuads, CornersRotateAboutTheCentreInSubmissionOrder) {
  // With no rotation each corner is the centre plus or minus the half size, e.g. top-left (100 −
  // 10, 50 − 5).
  const QuadCorners plain = rotatedQuadCorners({100, 50}, {10, 5}, 0.0f);
  EXPECT_FLOAT_EQ(plain.top_left.x, 90);
  EXPECT_FLOAT_EQ(plain.top_left.y, 45);
  EXPECT_FLOAT_EQ(plain.bottom_left.x, 90);
  EXPECT_FLOAT_EQ(plain.bottom_left.y, 55);
  EXPECT_FLOAT_EQ(plain.bottom_right.x, 110);
  EXPECT_FLOAT_EQ(plain.bottom_right.y, 55);
  EXPECT_FLOAT_EQ(plain.top_right.x, 110);
  EXPECT_FLOAT_EQ(plain.top_right.y, 45);
  // A quarter turn clockwise on screen (y down): the top-left corner goes to the top-right.
  const QuadCorners turned = rotatedQuadCorners({100, 50}, {10, 5}, 90.0f);
  EXPECT_NEAR(turned.top_left.x, 105, 1e-4);
  EXPECT_NEAR(turned.top_left.y, 40, 1e-4);
  EXPECT_NEAR(turned.bottom_right.x, 95, 1e-4);
  EXPECT_NEAR(turned.bottom_right.y, 60, 1e-4);
}

TEST(SpriteQuads, AlphaIsClampedAndTruncated) {
  struct Case {
    float alpha;
    unsigned char byte;
  };
  // The alpha is clamped to 0…1, multiplied by 255 and truncated, replacing the colour's own alpha
  // of 99: 0.5 gives 127.5 → 127, 0.55 gives 140.25 → 140.
  for (auto [alpha, byte] : {Case{1.7f, 255}, {1.0f, 255}, {-0.2f, 0}, {0.5f, 127}, {0.55f, 140}}) {
    EXPECT_EQ(Fade(Color{10, 20, 30, 99}, alpha).a, byte) << alpha;
  }
}

TEST(OptionIcons, EachIconNamesItsSprite) {
  const char* const names[] = {"sword",     "bomb",         "boot",         "up_arrow",
                               "magic_orb", "boundary_gap", "attack_boost", "send_garbage"};
  for (int value = 0; value < 8; ++value) {
    // Icon values 0 to 7 map to the names in enum order; the out-of-range 12 after the loop falls
    // back to the first name.
    EXPECT_EQ(optionIconSpriteName(static_cast<OptionIcon>(value)), names[value]) << value;
  }
  EXPECT_EQ(optionIconSpriteName(static_cast<OptionIcon>(12)), "sword");
}

TEST(BackgroundPresets, NamesAreExactAndLowerCase) {
  BackgroundPreset preset = BackgroundPreset::Test;
  // Matching is exact: a capital letter or a trailing space makes a name fail.
  EXPECT_FALSE(BackgroundShader::presetFromName("Tunnel", preset));
  EXPECT_FALSE(BackgroundShader::presetFromName("tunnel ", preset));
  EXPECT_FALSE(BackgroundShader::presetFromName("", preset));
  EXPECT_EQ(preset, BackgroundPreset::Test);  // left alone on a failure
  struct Case {
    const char* name;
    BackgroundPreset preset;
  };
  for (auto [name, expected] :
       {Case{"off", BackgroundPreset::Off}, {"tunnel", BackgroundPreset::Tunnel}, {"test", BackgroundPreset::Test}}) {
    ASSERT_TRUE(BackgroundShader::presetFromName(name, preset)) << name;
    EXPECT_EQ(preset, expected);
    // presetLabel gives back the very name presetFromName accepts, so the two stay inverse for
    // every preset.
    EXPECT_EQ(BackgroundShader::presetLabel(expected), name);
  }
  // Values outside the enum, above or below it, get the label "unknown" rather than a preset's
  // name.
  EXPECT_EQ(BackgroundShader::presetLabel(static_cast<BackgroundPreset>(3)), "unknown");
  EXPECT_EQ(BackgroundShader::presetLabel(static_cast<BackgroundPreset>(-1)), "unknown");
  ASSERT_EQ(BackgroundShader::presetNameCount(), 3u);
  EXPECT_EQ(BackgroundShader::presetNames()[2], "test");
}

TEST(BackgroundPlacement, OriginAndResolutionFollowThePanelInFramebufferPixels) {
  const Rectangle panel{100, 50, 480, 640};
  const BackgroundViewport plain{1280, 720, 1280, 720};
  const BackgroundViewport doubled{1280, 720, 2560, 1440};
  struct Case {
    const char* what;
    BackgroundViewport viewport;
    BackgroundPlacementRules rules;
    Vector2 resolution;
    Vector2 origin;
    Vector2 top_left;
  };
  // Scale is framebuffer over screen size; resolution and top left are the panel's size and
  // position times it, and origin y counts up from the framebuffer's bottom edge: doubled gives
  // 1440 − (50 + 640) × 2 = 60. A fixed scale set on both axes replaces that ratio (480 × 3 =
  // 1440), one zero axis falls back to it, a screen size of 0 is taken as 1, and with the first
  // rule off the whole framebuffer is used from (0, 0).
  const Case cases[] = {
      {"plain display", plain, {}, {480, 640}, {100, 720 - 690}, {100, 50}},
      {"framebuffer twice the window", doubled, {}, {960, 1280}, {200, 1440 - 1380}, {200, 100}},
      {"fixed scale", plain, {true, 3.0f, 2.0f, {1, 1}}, {1440, 1280}, {300, 720 - 1380}, {300, 100}},
      {"a scale needs both axes", doubled, {true, 2.0f, 0.0f, {1, 1}}, {960, 1280}, {200, 60}, {200, 100}},
      {"without the origin: the screen", doubled, {false, 0.0f, 0.0f, {1280, 720}}, {2560, 1440}, {0, 0}, {0, 0}},
      {"a zero screen counts as one", {0, 0, 2, 2}, {}, {960, 1280}, {200, 2 - 1380}, {200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BackgroundPlacement placement = backgroundPlacement(panel, c.viewport, c.rules);
    EXPECT_FLOAT_EQ(placement.resolution.x, c.resolution.x);
    EXPECT_FLOAT_EQ(placement.resolution.y, c.resolution.y);
    EXPECT_FLOAT_EQ(placement.origin.x, c.origin.x);
    EXPECT_FLOAT_EQ(placement.origin.y, c.origin.y);
    EXPECT_FLOAT_EQ(placement.top_left.x, c.top_left.x);
    EXPECT_FLOAT_EQ(placement.top_left.y, c.top_left.y);
  }
}

TEST(BackgroundPlacement, TheSamePanelAtAnotherHeightKeepsItsLocalFrame) {
  // Moving a panel down by d lowers the origin by d framebuffer rows: a fragment d rows lower has
  // the same local coordinate, so the pattern moves with the panel.
  const BackgroundViewport viewport{1280, 720, 1280, 720};
  const BackgroundPlacement high = backgroundPlacement({40, 30, 300, 400}, viewport, {});
  const BackgroundPlacement low = backgroundPlacement({40, 230, 300, 400}, viewport, {});
  // The panels' bottoms are at 430 and 630, so their origins are 720 − 430 = 290 and 720 − 630 =
  // 90, 200 apart.
  EXPECT_FLOAT_EQ(high.origin.y - low.origin.y, 200.0f);
  EXPECT_FLOAT_EQ(high.origin.x, low.origin.x);
}

}  // namespace
}  // namespace quorvantile

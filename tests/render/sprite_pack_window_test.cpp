// The committed sprite pack under assets/: it loads, names every sprite the game asks for, and its
// cells and frames hold pictures.
#include <gtest/gtest.h>

#include <array>

#include "projectile_renderer.h"
#include "render_test_support.h"

namespace quorvantile::render_test {
namespace {

const std::filesystem::path kAssetRoot = QV_ASSET_DIR;

// Every name the game draws: option icons and bubble, arena layers and marks, the shot icons.
constexpr std::array<const char*, 16> kSpriteNames = {"bubble",         "sword",
                                                      "bomb",           "boot",
                                                      "up_arrow",       "magic_orb",
                                                      "boundary_gap",   "attack_boost",
                                                      "send_garbage",   "barnacle_hazard",
                                                      "burger",         "lightning",
                                                      "bomb_area",      "primary_straight",
                                                      "primary_homing", "primary_wide"};

class SpritePackTest : public RenderWindowTest {
 protected:
  void SetUp() override {
    RenderWindowTest::SetUp();
    std::string error;
    ASSERT_TRUE(renderer_.init(kAssetRoot, error)) << error;
  }
  void TearDown() override {
    renderer_.shutdown();
    RenderWindowTest::TearDown();
  }
  ProjectileRenderer renderer_;
};

// Pixels of the rectangle with alpha above a half, and a checksum of their colours.
struct Ink {
  int opaque = 0;
  std::uint64_t checksum = 0;
};

Ink inkOf(const Image& image, int x0, int y0, int width, int height) {
  Ink ink;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) {
      const Color c = GetImageColor(image, x, y);
      if (c.a > 127) ++ink.opaque;
      ink.checksum = ink.checksum * 1099511628211ull + (c.r | c.g << 8 | c.b << 16 | static_cast<unsigned>(c.a) << 24);
    }
  }
  return ink;
}

TEST_F(SpritePackTest, EverySpriteIsThereWithPicturedFrames) {
  const Image sheet = LoadImage((kAssetRoot / std::string(kOptionAtlasDirectory) / "atlas.png").c_str());
  ASSERT_GT(sheet.width, 0);
  for (const char* name : kSpriteNames) {
    SCOPED_TRACE(name);
    const auto found = renderer_.optionAtlas().entries.find(std::string_view(name));
    ASSERT_NE(found, renderer_.optionAtlas().entries.end());
    const NamedAtlasSprite& sprite = found->second;
    std::uint64_t previous_checksum = 0;
    for (int frame = 0; frame < sprite.frame_count; ++frame) {
      const int x =
          sprite.x + (sprite.frame_direction == AtlasFrameDirection::Horizontal ? frame * sprite.frame_width : 0);
      const int y =
          sprite.y + (sprite.frame_direction == AtlasFrameDirection::Vertical ? frame * sprite.frame_height : 0);
      ASSERT_LE(x + sprite.frame_width, sheet.width);
      ASSERT_LE(y + sprite.frame_height, sheet.height);
      const Ink ink = inkOf(sheet, x, y, sprite.frame_width, sprite.frame_height);
      // A picture, not a speck and not a filled square.
      EXPECT_GT(ink.opaque, sprite.frame_width * sprite.frame_height / 12) << "frame " << frame;
      EXPECT_LT(ink.opaque, sprite.frame_width * sprite.frame_height) << "frame " << frame;
      // An animation moves from each frame to the next.
      if (frame > 0) {
        EXPECT_NE(ink.checksum, previous_checksum) << "frame " << frame;
      }
      previous_checksum = ink.checksum;
    }
  }
  UnloadImage(sheet);
}

TEST_F(SpritePackTest, EachBulletKindIsDrawnInItsAtlasColours) {
  const ProjectileAtlas& atlas = renderer_.atlas();
  EXPECT_EQ(atlas.variant_count, 8);
  EXPECT_EQ(atlas.row_count, 5);
  const Image sheet = LoadImage((kAssetRoot / std::string(kProjectileAtlasPath)).c_str());
  ASSERT_GT(sheet.width, 0);
  // Each kind at a cell-sized quad (its core radius on screen), so screen pixels map to texels one to one.
  std::vector<ProjectileBatchInstance> bullets;
  for (int row = 0; row < 5; ++row) {
    for (int variant = 0; variant < 8; ++variant) {
      ProjectileBatchInstance bullet;
      bullet.visual_kind = static_cast<ProjectileVisualKind>(row);
      bullet.atlas_row = static_cast<std::uint8_t>(row);
      bullet.atlas_variant = static_cast<std::uint8_t>(variant);
      bullet.screen_position = {100.0f + 64.0f * variant, 100.0f + 64.0f * row};
      bullet.rendered_radius = projectileCoreRadius(atlas, bullet.visual_kind);
      bullets.push_back(bullet);
    }
  }
  BeginDrawing();
  ClearBackground(kScreenBackground);
  renderer_.draw(bullets);
  ScreenCapture screen;
  EndDrawing();
  for (const ProjectileBatchInstance& bullet : bullets) {
    SCOPED_TRACE(testing::Message() << "row " << int(bullet.atlas_row) << " variant " << int(bullet.atlas_variant));
    const int cell_x = bullet.atlas_variant * 32;
    const int cell_y = bullet.atlas_row * 32;
    // The centre of every cell is an opaque, bright core.
    const Color core = GetImageColor(sheet, cell_x + 16, cell_y + 16);
    EXPECT_EQ(core.a, 255);
    for (auto [dx, dy] : {std::pair{0, 0}, {3, 0}, {0, -4}, {-5, 2}}) {
      const Color texel = GetImageColor(sheet, cell_x + 16 + dx, cell_y + 16 + dy);
      if (texel.a < 250) continue;  // blended edges depend on the background
      EXPECT_TRUE(pixelIs(screen, static_cast<int>(bullet.screen_position.x) + dx,
                          static_cast<int>(bullet.screen_position.y) + dy, texel));
    }
  }
  UnloadImage(sheet);
}

}  // namespace
}  // namespace quorvantile::render_test

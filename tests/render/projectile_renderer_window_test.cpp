/*
 * Window tests for ProjectileRenderer. They check that init fails with one exact message per
 * missing or broken file and leaves nothing ready, and that the sheet size sets the cell grid.
 * They also check that batch, named-sprite and option-bubble drawing put the expected colours at
 * chosen screen pixels. Files come from the render_test_support writers inside temporary
 * directories. Every drawing check follows the same order: BeginDrawing, ClearBackground, the draw
 * calls, a ScreenCapture, then EndDrawing.
 */
#include <gtest/gtest.h>

#include <array>

#include "common/temp_directory.h"
#include "projectile_renderer.h"
#include "render_test_support.h"

namespace quorvantile::render_test {
namespace {

using ProjectileRendererTest = RenderWindowTest;

// The result and message of one init call, and both readiness flags read right after it.
struct InitOutcome {
  bool ok = false;
  std::string error;
  bool atlas_ready = false;
  bool option_atlas_ready = false;
};

InitOutcome initFrom(ProjectileRenderer& renderer, const std::filesystem::path& root) {
  InitOutcome outcome;
  // Seeded with text so a test can tell whether init overwrote the message; the success test
  // expects it emptied.
  outcome.error = "left over";
  outcome.ok = renderer.init(root, outcome.error);
  outcome.atlas_ready = renderer.atlasReady();
  outcome.option_atlas_ready = renderer.optionAtlasReady();
  return outcome;
}

TEST_F(ProjectileRendererTest, InitReportsEachMissingOrBrokenFile) {
  testing_support::TempDirectory directory;
  const std::filesystem::path root = directory.path();
  const std::filesystem::path atlas = root / "sprites/projectile_atlas.png";
  const std::filesystem::path option = optionAtlasDirectory(root) / "atlas.png";
  const std::filesystem::path manifest = optionAtlasDirectory(root) / "atlas.json";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string error;
  };
  // Each later case writes the files that pass the earlier checks, then breaks one, so the
  // expected message names the step that fails. A directory in place of the manifest passes the
  // existence check but cannot be read.
  const std::vector<Case> cases = {
      {"nothing there", [] {}, "missing projectile atlas at " + atlas.native()},
      {"projectile atlas not an image", [&] { writeText(atlas, "not a png"); },
       "failed to load projectile atlas " + atlas.native()},
      {"projectile atlas 31 pixels wide", [&] { writeProjectileAtlas(root, 31, 64); },
       "invalid projectile atlas dimensions"},
      {"projectile atlas 31 pixels high", [&] { writeProjectileAtlas(root, 64, 31); },
       "invalid projectile atlas dimensions"},
      {"no option sheet", [&] { writeProjectileAtlas(root, 64, 64); }, "missing option atlas at " + option.native()},
      {"no manifest",
       [&] {
         writeProjectileAtlas(root, 64, 64);
         writeOptionAtlas(root);
         std::filesystem::remove(manifest);
       },
       "missing option atlas manifest at " + manifest.native()},
      {"option sheet not an image",
       [&] {
         writeProjectileAtlas(root, 64, 64);
         writeOptionAtlas(root);
         writeText(option, "GIF89a");
       },
       "failed to load option atlas " + option.native()},
      {"manifest a directory, which opens but cannot be read",
       [&] {
         writeProjectileAtlas(root, 64, 64);
         writeOptionAtlas(root);
         std::filesystem::remove(manifest);
         std::filesystem::create_directory(manifest);
       },
       "failed to read option atlas manifest " + manifest.native()},
      {"manifest fault",
       [&] {
         writeProjectileAtlas(root, 64, 64);
         writeOptionAtlas(root);
         writeText(manifest, R"({"entries": {}})");
       },
       "option atlas manifest has empty or malformed entries object"},
      {"manifest entry fault",
       [&] {
         writeProjectileAtlas(root, 64, 64);
         writeOptionAtlas(root);
         writeText(manifest, R"({"entries": {"bubble": {"x": 1}}})");
       },
       "option atlas manifest entry is missing required fields: bubble"},
  };
  // One renderer serves all cases, so each failed init must also clear whatever an earlier attempt
  // left behind.
  ProjectileRenderer renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the sprites directory under the root before each arrange, so files written there by
    // the previous case do not carry over.
    std::filesystem::remove_all(root / "sprites");
    c.arrange();
    const InitOutcome outcome = initFrom(renderer, root);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_FALSE(outcome.atlas_ready);
    EXPECT_FALSE(outcome.option_atlas_ready);
  }
  renderer.shutdown();
}

TEST_F(ProjectileRendererTest, SheetDimensionsComeFromWholeCells) {
  testing_support::TempDirectory directory;
  writeProjectileAtlas(directory.path(), 100, 70);
  writeOptionAtlas(directory.path());
  ProjectileRenderer renderer;
  const InitOutcome outcome = initFrom(renderer, directory.path());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.error.empty());
  EXPECT_TRUE(outcome.atlas_ready);
  EXPECT_TRUE(outcome.option_atlas_ready);
  // Partial cells are dropped: a 100 by 70 projectile sheet gives 3 variants and 2 rows. The
  // option pack the helper writes has three entries.
  EXPECT_EQ(renderer.atlas().variant_count, 3);
  EXPECT_EQ(renderer.atlas().row_count, 2);
  EXPECT_EQ(renderer.optionAtlas().entries.size(), 3u);

  // A second init starts over; one that fails leaves nothing ready.
  std::filesystem::remove(directory.path() / "sprites/projectile_atlas.png");
  // With the projectile atlas removed, the second init fails, and the option table loaded by the
  // first init is emptied as well.
  EXPECT_FALSE(initFrom(renderer, directory.path()).ok);
  EXPECT_FALSE(renderer.atlasReady());
  EXPECT_FALSE(renderer.optionAtlasReady());
  EXPECT_TRUE(renderer.optionAtlas().entries.empty());
  renderer.shutdown();
}

// Each test here starts with the helper's full sprite pack loaded; an ASSERT failure in SetUp
// stops the test before its body runs. TearDown shuts the renderer down before the base fixture's
// TearDown.
class LoadedRendererTest : public RenderWindowTest {
 protected:
  void SetUp() override {
    RenderWindowTest::SetUp();
    writeSpritePack(directory_.path());
    std::string error;
    ASSERT_TRUE(renderer_.init(directory_.path(), error)) << error;
  }
  void TearDown() override {
    renderer_.shutdown();
    RenderWindowTest::TearDown();
  }

  testing_support::TempDirectory directory_;
  ProjectileRenderer renderer_;
};

// The sheet row is the numeric value of the kind, and the column is the variant.
ProjectileBatchInstance bullet(Vector2 at, ProjectileVisualKind kind, std::uint8_t variant, float radius) {
  ProjectileBatchInstance instance;
  instance.screen_position = at;
  instance.rendered_radius = radius;
  instance.visual_kind = kind;
  instance.atlas_row = static_cast<std::uint8_t>(kind);
  instance.atlas_variant = variant;
  return instance;
}

TEST_F(LoadedRendererTest, EachBulletShowsItsCellWhereItIsDrawn) {
  std::vector<ProjectileBatchInstance> bullets;
  const std::array<ProjectileVisualKind, 5> kinds = {ProjectileVisualKind::Orb, ProjectileVisualKind::Arrowhead,
                                                     ProjectileVisualKind::TinyOrb, ProjectileVisualKind::LargeOrb,
                                                     ProjectileVisualKind::HazardBarnacle};
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (std::uint8_t variant = 0; variant < 8; ++variant) {
      // Kinds run down and variants across on a 70-pixel grid starting at 60, one bullet per cell.
      bullets.push_back(bullet({60.0f + 70.0f * variant, 60.0f + 70.0f * k}, kinds[k], variant, 6.0f));
    }
  }
  // Out-of-range cells take the last column and the last row.
  ProjectileBatchInstance far_cell = bullet({700, 60}, ProjectileVisualKind::Orb, 200, 6.0f);
  // Row 9 and variant 200 both lie past the sheet. They clamp to row 4 and column 7, which the
  // check at 700, 60 expects.
  far_cell.atlas_row = 9;
  bullets.push_back(far_cell);

  BeginDrawing();
  ClearBackground(kScreenBackground);
  renderer_.draw(bullets);
  // Captured after the draw and before EndDrawing.
  ScreenCapture screen;
  EndDrawing();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (int variant = 0; variant < 8; ++variant) {
      EXPECT_TRUE(pixelIs(screen, 60 + 70 * variant, 60 + 70 * static_cast<int>(k), cellColour(variant, k)))
          << "kind " << k << " variant " << variant;
    }
  }
  EXPECT_TRUE(pixelIs(screen, 700, 60, cellColour(7, 4)));
}

TEST_F(LoadedRendererTest, QuadSizeRotationAndAlphaFollowTheInstance) {
  // An orb of radius 16 covers 64 x 64 pixels: its core of 8 sheet pixels scaled to 16.
  ProjectileBatchInstance big = bullet({200, 200}, ProjectileVisualKind::Orb, 1, 16.0f);
  ProjectileBatchInstance opaque = bullet({400, 200}, ProjectileVisualKind::Orb, 2, 8.0f);
  // Alpha outside 0 to 1 is clamped: 1.7 draws fully opaque and -0.2 draws nothing.
  opaque.alpha = 1.7f;
  ProjectileBatchInstance invisible = bullet({500, 200}, ProjectileVisualKind::Orb, 3, 8.0f);
  invisible.alpha = -0.2f;
  ProjectileBatchInstance half = bullet({600, 200}, ProjectileVisualKind::Orb, 4, 8.0f);
  half.alpha = 0.5f;
  // An arrowhead (core 11) of radius 22 turned 45 degrees: a 64 x 64 square standing on a corner.
  ProjectileBatchInstance turned = bullet({800, 200}, ProjectileVisualKind::Arrowhead, 5, 22.0f);
  turned.rotation_degrees = 45.0f;
  ProjectileBatchInstance tinted = bullet({950, 200}, ProjectileVisualKind::Orb, 0, 8.0f);
  tinted.tint = Color{255, 0, 255, 255};
  const std::array<ProjectileBatchInstance, 6> instances = {big, opaque, invisible, half, turned, tinted};

  BeginDrawing();
  ClearBackground(kScreenBackground);
  renderer_.draw(instances);
  ScreenCapture screen;
  EndDrawing();
  // Radius 16 gives a quad from 168 to 232. So 31 pixels out is inside, while 33 or 34 pixels out
  // shows the background.
  EXPECT_TRUE(pixelIs(screen, 200 - 31, 200, cellColour(1, 0)));
  EXPECT_TRUE(pixelIs(screen, 200 + 31, 200 + 31, cellColour(1, 0)));
  EXPECT_TRUE(pixelIs(screen, 200 + 33, 200, kScreenBackground));
  EXPECT_TRUE(pixelIs(screen, 200, 200 - 34, kScreenBackground));
  EXPECT_TRUE(pixelIs(screen, 400, 200, cellColour(2, 0)));
  EXPECT_TRUE(pixelIs(screen, 500, 200, kScreenBackground));
  const Color cell4 = cellColour(4, 0);
  // Half alpha becomes 127 of 255. The expected colour is each channel of the cell scaled by
  // 127/255, with nothing added from the background.
  EXPECT_TRUE(
      pixelIs(screen, 600, 200,
              Color{static_cast<unsigned char>(cell4.r * 127 / 255), static_cast<unsigned char>(cell4.g * 127 / 255),
                    static_cast<unsigned char>(cell4.b * 127 / 255), 255}));
  // Turned 45 degrees, the square reaches 45 pixels out along the axes and no longer fills its corners.
  EXPECT_TRUE(pixelIs(screen, 800 + 43, 200, cellColour(5, 1)));
  EXPECT_TRUE(pixelIs(screen, 800, 200 - 43, cellColour(5, 1)));
  // The turned square's half-diagonal is 32 times the square root of 2, about 45.25, so 43 along
  // an axis is inside. The point (28, 28) has 28 + 28 = 56, more than 45.25, so it falls outside.
  EXPECT_TRUE(pixelIs(screen, 800 + 28, 200 + 28, kScreenBackground));
  // The tint multiplies the texel: magenta keeps red and blue, drops green.
  const Color cell0 = cellColour(0, 0);
  EXPECT_TRUE(pixelIs(screen, 950, 200, Color{cell0.r, 0, cell0.b, 255}));
}

// Searches a square of side 2 * reach + 1 around the point for a colour within the sameRgb
// tolerance of 12. This allows for the soft edges of a thin ring.
bool anyPixelNear(const ScreenCapture& screen, int x, int y, Color expected, int reach) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (sameRgb(screen.at(x + dx, y + dy), expected, 12)) return true;
    }
  }
  return false;
}

TEST_F(LoadedRendererTest, WarmingBulletsGetARingThreePixelsOut) {
  // Tiny orbs (core 5) of radius 10 fill 64 x 64; the ring of radius 13 is drawn over them.
  ProjectileBatchInstance warming = bullet({300, 300}, ProjectileVisualKind::TinyOrb, 0, 10.0f);
  // Only the warming instance sets warmup_active. settled has the same ring alpha but must show no
  // ring, so the flag alone decides.
  warming.warmup_active = true;
  warming.warmup_ring_alpha = 1.0f;
  ProjectileBatchInstance settled = bullet({500, 300}, ProjectileVisualKind::TinyOrb, 0, 10.0f);
  settled.warmup_ring_alpha = 1.0f;
  const std::array<ProjectileBatchInstance, 2> instances = {warming, settled};
  BeginDrawing();
  ClearBackground(kScreenBackground);
  renderer_.draw(instances);
  ScreenCapture screen;
  EndDrawing();
  for (auto [dx, dy] : {std::pair{13, 0}, {-13, 0}, {0, 13}, {0, -13}}) {
    EXPECT_TRUE(anyPixelNear(screen, 300 + dx, 300 + dy, RAYWHITE, 1)) << dx << ", " << dy;
    EXPECT_FALSE(anyPixelNear(screen, 500 + dx, 300 + dy, RAYWHITE, 1)) << dx << ", " << dy;
  }
  // The centre, and a point 20 pixels out past the ring at 13, both still show the orb's cell.
  EXPECT_TRUE(pixelIs(screen, 300, 300, cellColour(0, 2)));
  EXPECT_TRUE(pixelIs(screen, 300 + 20, 300, cellColour(0, 2)));
}

// The colour at the centre of a sprite drawn by `draw` on a cleared screen.
template <typename Draw>
Color centreAfter(Draw draw, Vector2 centre = {640, 360}) {
  BeginDrawing();
  ClearBackground(kScreenBackground);
  draw(centre);
  ScreenCapture screen;
  EndDrawing();
  // Reads the pixel at the centre, with its coordinates truncated to whole pixels.
  return screen.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
}

TEST_F(LoadedRendererTest, AnimatedSpritesChangeFrameEvery120Milliseconds) {
  // Whole 0.12 s steps elapsed at each time; the 4-frame bubble and the 3-frame beam loop over them.
  struct Case {
    float time;
    int steps;
  };
  // Steps are whole 0.12 s periods: 0.13 gives 1, 0.37 gives 3 and 0.5 gives 4, while -1 gives 0,
  // so a negative time shows the first frame. The bubble shows steps mod 4, so 0.5 returns to
  // frame 0. The beam shows steps mod 3, so 0.37 shows frame 0 and 0.5 shows frame 1.
  for (auto [time, steps] : {Case{0.0f, 0}, {0.1f, 0}, {0.13f, 1}, {0.25f, 2}, {0.37f, 3}, {0.5f, 4}, {-1.0f, 0}}) {
    const Color bubble = centreAfter([&](Vector2 at) { renderer_.drawNamedSprite("bubble", at, 20, 1, time); });
    EXPECT_TRUE(sameRgb(bubble, bubbleFrameColour(steps % 4))) << time << " s: " << describe(bubble);
    const Color beam = centreAfter([&](Vector2 at) { renderer_.drawNamedSprite("beam", at, 20, 1, time); });
    EXPECT_TRUE(sameRgb(beam, beamFrameColour(steps % 3))) << time << " s: " << describe(beam);
  }
  // sword has a single frame, so any time shows the same colour.
  const Color sword = centreAfter([&](Vector2 at) { renderer_.drawNamedSprite("sword", at, 20, 1, 0.37f); });
  EXPECT_TRUE(sameRgb(sword, kSwordColour)) << describe(sword);
}

TEST_F(LoadedRendererTest, ChosenFramesAreClamped) {
  struct Case {
    int index;
    int frame;
  };
  // The index is held between 0 and the last of the bubble's four frames: 9 shows frame 3 and -1
  // shows frame 0.
  for (auto [index, frame] : {Case{0, 0}, {2, 2}, {9, 3}, {-1, 0}}) {
    const Color shown = centreAfter([&](Vector2 at) { renderer_.drawNamedOptionSprite("bubble", at, 10, 1, index); });
    EXPECT_TRUE(sameRgb(shown, bubbleFrameColour(frame))) << index << ": " << describe(shown);
  }
}

TEST_F(LoadedRendererTest, NothingIsDrawnForUnknownNamesOrEmptySizes) {
  // An unknown name, a zero width, a negative height, and a bubble whose two further fields are
  // both 0.0f; none of them may leave a mark at the centre.
  const std::array<NamedSpriteBatchInstance, 4> skipped = {
      NamedSpriteBatchInstance{"no_such_sprite", {640, 360}, {20, 20}},
      NamedSpriteBatchInstance{"bubble", {640, 360}, {0, 20}}, NamedSpriteBatchInstance{"bubble", {640, 360}, {20, -1}},
      NamedSpriteBatchInstance{"bubble", {640, 360}, {20, 20}, 0.0f, 0.0f}};
  const Color after = centreAfter([&](Vector2) { renderer_.drawNamedSprites(skipped, 0.0f); });
  EXPECT_TRUE(sameRgb(after, kScreenBackground)) << describe(after);
  // A half extent of 0 for an option sprite, and of -1 for a bubble, also draws nothing.
  const Color option = centreAfter([&](Vector2 at) { renderer_.drawNamedOptionSprite("bubble", at, 0, 1, 0); });
  EXPECT_TRUE(sameRgb(option, kScreenBackground)) << describe(option);
  const Color bubble = centreAfter([&](Vector2 at) { renderer_.drawOptionBubble(OptionIcon::Sword, at, -1, 1, 0); });
  EXPECT_TRUE(sameRgb(bubble, kScreenBackground)) << describe(bubble);
}

TEST_F(LoadedRendererTest, TheBubbleCarriesItsIconOnTop) {
  // Half extent 20: the bubble reaches 26 pixels, the icon 14.4. An unknown icon value is a sword.
  BeginDrawing();
  ClearBackground(kScreenBackground);
  // Icon value 12 is outside the named icons and must draw as the sword. Time 0.25 is two 0.12 s
  // steps, so the bubble shows frame 2.
  renderer_.drawOptionBubble(static_cast<OptionIcon>(12), {400, 300}, 20, 1, 0.25f);
  ScreenCapture screen;
  EndDrawing();
  // 13 pixels out lies inside the icon's 14.4; 16 and 25 lie inside the bubble only; 27 lies past
  // the bubble's 26.
  EXPECT_TRUE(pixelIs(screen, 400, 300, kSwordColour));
  EXPECT_TRUE(pixelIs(screen, 400 + 13, 300, kSwordColour));
  EXPECT_TRUE(pixelIs(screen, 400 + 16, 300, bubbleFrameColour(2)));
  EXPECT_TRUE(pixelIs(screen, 400 + 25, 300, bubbleFrameColour(2)));
  EXPECT_TRUE(pixelIs(screen, 400 + 27, 300, kScreenBackground));
}

TEST_F(ProjectileRendererTest, ARendererThatIsNotReadyDrawsNothing) {
  // This renderer is never initialised: every draw call must draw nothing, and shutdown is still
  // called on it.
  ProjectileRenderer renderer;
  const ProjectileBatchInstance instance = bullet({640, 360}, ProjectileVisualKind::Orb, 0, 10.0f);
  const Color after = centreAfter([&](Vector2 at) {
    renderer.draw(std::span(&instance, 1));
    renderer.drawNamedSprite("bubble", at, 20, 1, 0);
    renderer.drawOptionBubble(OptionIcon::Bomb, at, 20, 1, 0);
  });
  EXPECT_TRUE(sameRgb(after, kScreenBackground)) << describe(after);
  renderer.shutdown();
}

}  // namespace
}  // namespace quorvantile::render_test

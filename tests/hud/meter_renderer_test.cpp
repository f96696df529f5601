/*
 * Tests HUD meters. Two pure layout helpers cut a progress value into a fill rectangle and split a
 * skin image into nine-slice pieces. MeterRenderer loads skins made of PNG layers from an asset
 * root and draws them. Each skin lives under ui/meters/<name> as track, fill and frame layers plus
 * an optional overlay. init loads the built-in skin and names every missing required layer in one
 * error string, while loadBuiltInSkin loads a named skin with given margins. The window tests draw
 * into a frame cleared to black and read its pixels back before EndDrawing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/temp_directory.h"
#include "hud/meter_renderer.h"
#include "platform/platform_test_support.h"

namespace quorvantile {
namespace {

using platform_test::ScreenCapture;
using platform_test::WindowTest;
using testing_support::TempDirectory;

// Compares all four fields with float equality and tags each failure with the case description.
void expectRect(const Rectangle& actual, const Rectangle& expected, const std::string& context) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << context;
  EXPECT_FLOAT_EQ(actual.y, expected.y) << context;
  EXPECT_FLOAT_EQ(actual.width, expected.width) << context;
  EXPECT_FLOAT_EQ(actual.height, expected.height) << context;
}

TEST(MeterFillLayout, CutToTheProgressInsideTheContentMargins) {
  struct Case {
    Rectangle bounds;
    float progress;
    MeterDirection direction;
    Rectangle fill;
    bool visible;
  };
  // With the default margins of 5 per side this bar's inner area is (15, 25, 190, 14).
  // Right-to-left at 0.5 starts at 15 + 190 - 95 = 110, centre-out at 15 + (190 - 95) / 2 = 62.5,
  // and bottom-to-top keeps the full width at height 7 and y 25 + 14 - 7 = 32.
  const Rectangle bar{10, 20, 200, 24};
  const Case cases[] = {
      {bar, 0.5f, MeterDirection::LeftToRight, {15, 25, 95, 14}, true},
      {bar, 0.5f, MeterDirection::RightToLeft, {110, 25, 95, 14}, true},
      {bar, 0.5f, MeterDirection::CenterOut, {62.5f, 25, 95, 14}, true},
      {bar, 0.5f, MeterDirection::BottomToTop, {15, 32, 190, 7}, true},
      {bar, 1.0f, MeterDirection::LeftToRight, {15, 25, 190, 14}, true},
      {bar, 1.4f, MeterDirection::LeftToRight, {15, 25, 190, 14}, true},
      {bar, 1.4f, MeterDirection::BottomToTop, {15, 25, 190, 14}, true},
      {bar, 0.0f, MeterDirection::LeftToRight, {15, 25, 0, 0}, false},
      {bar, -1.0f, MeterDirection::RightToLeft, {15, 25, 0, 0}, false},
      {bar, std::nanf(""), MeterDirection::LeftToRight, {15, 25, 0, 0}, false},
      // Margins larger than the meter leave no inner area to fill.
      {{10, 20, 8, 24}, 1.0f, MeterDirection::LeftToRight, {15, 25, 0, 0}, false},
      {{10, 20, 200, 10}, 0.5f, MeterDirection::LeftToRight, {15, 25, 0, 0}, false},
      // A meter of another size keeps the same margins.
      {{0, 0, 50, 16}, 0.25f, MeterDirection::LeftToRight, {5, 5, 10, 6}, true},
  };
  // Progress above 1 is held to a full fill. Zero, negative and NaN progress give an invisible
  // fill of zero size at the inner area's corner.
  for (const Case& c : cases) {
    const MeterFillLayout layout =
        computeLinearMeterFillLayout(c.bounds, kDefaultMeterMargins, c.progress, c.direction);
    const std::string context = std::to_string(c.bounds.width) + "x" + std::to_string(c.bounds.height) +
                                " p=" + std::to_string(c.progress) +
                                " dir=" + std::to_string(static_cast<int>(c.direction));
    expectRect(layout.bounds, c.fill, context);
    EXPECT_EQ(layout.visible, c.visible) << context;
  }
  // A direction outside the enum yields an invisible, all-zero rectangle rather than one anchored
  // at the inner area.
  const MeterFillLayout unknown =
      computeLinearMeterFillLayout(bar, kDefaultMeterMargins, 0.5f, static_cast<MeterDirection>(9));
  EXPECT_FALSE(unknown.visible);
  expectRect(unknown.bounds, {0, 0, 0, 0}, "unknown direction");
}

TEST(NineSlice, CellsKeepTheirCornersAtEverySize) {
  const NineSliceMargins margins{5, 5, 5, 5};
  // A 48 x 18 image over 200 x 24 at (10, 20): corners 5 x 5, edges stretched, the centre both ways.
  const NineSlicePieces wide = nineSlicePieces(margins, 48, 18, {10, 20, 200, 24});
  ASSERT_EQ(wide.count, 9u);
  // Pieces run row by row from the top left. The source middle is 48 - 10 = 38 wide and 18 - 10 =
  // 8 high, while the destination keeps its 5-pixel corners and stretches the edges to 190 and 14.
  const NineSlicePiece expected[9] = {
      {{0, 0, 5, 5}, {10, 20, 5, 5}},  {{5, 0, 38, 5}, {15, 20, 190, 5}},  {{43, 0, 5, 5}, {205, 20, 5, 5}},
      {{0, 5, 5, 8}, {10, 25, 5, 14}}, {{5, 5, 38, 8}, {15, 25, 190, 14}}, {{43, 5, 5, 8}, {205, 25, 5, 14}},
      {{0, 13, 5, 5}, {10, 39, 5, 5}}, {{5, 13, 38, 5}, {15, 39, 190, 5}}, {{43, 13, 5, 5}, {205, 39, 5, 5}},
  };
  for (std::size_t i = 0; i < 9; ++i) {
    expectRect(wide.pieces[i].source, expected[i].source, "source " + std::to_string(i));
    expectRect(wide.pieces[i].destination, expected[i].destination, "destination " + std::to_string(i));
  }

  struct Case {
    const char* name;
    NineSliceMargins margins;
    float texture_width;
    float texture_height;
    Rectangle destination;
    std::size_t count;
  };
  // Margins that meet or cross the destination give one stretched piece, and a zero or negative
  // size gives none. Zero margins leave only the centre, side margins alone give three columns,
  // and a 10-wide image with 5-pixel side margins has no middle column, so three rows of two
  // remain.
  const Case cases[] = {
      {"small meter, 16 high", margins, 48, 18, {0, 0, 60, 16}, 9},
      {"margins meet the height", margins, 48, 18, {0, 0, 100, 10}, 1},
      {"margins cross the width", margins, 48, 18, {0, 0, 8, 24}, 1},
      {"empty destination", margins, 48, 18, {0, 0, 0, 24}, 0},
      {"negative destination", margins, 48, 18, {0, 0, 100, -3}, 0},
      {"no margins: the centre only", {0, 0, 0, 0}, 48, 18, {0, 0, 100, 30}, 1},
      {"side margins only: three columns", {5, 0, 5, 0}, 48, 18, {0, 0, 100, 30}, 3},
      {"image no wider than its margins: the middle column is dropped", margins, 10, 18, {0, 0, 100, 30}, 6},
  };
  for (const Case& c : cases) {
    const NineSlicePieces pieces = nineSlicePieces(c.margins, c.texture_width, c.texture_height, c.destination);
    EXPECT_EQ(pieces.count, c.count) << c.name;
    // Each piece returned has a positive source width and destination height, so empty cells are
    // left out instead of returned with zero size.
    for (std::size_t i = 0; i < pieces.count; ++i) {
      EXPECT_GT(pieces.pieces[i].source.width, 0) << c.name;
      EXPECT_GT(pieces.pieces[i].destination.height, 0) << c.name;
    }
  }
  // When the margins cross, the whole image is stretched over the destination once.
  const NineSlicePieces stretched = nineSlicePieces(margins, 48, 18, {3, 4, 8, 24});
  expectRect(stretched.pieces[0].source, {0, 0, 48, 18}, "stretched source");
  expectRect(stretched.pieces[0].destination, {3, 4, 8, 24}, "stretched destination");
}

// Writes a solid-colour PNG layer.
void writeLayer(const std::filesystem::path& path, Color color) {
  // The skin folders do not exist in a fresh temporary root, so the parent folders are created
  // before the export.
  std::filesystem::create_directories(path.parent_path());
  Image image = GenImageColor(16, 16, color);
  ASSERT_TRUE(ExportImage(image, path.string().c_str()));
  UnloadImage(image);
}

// Follows the ui/meters/<name> layout under the asset root, which the skin paths checked below
// also use.
std::filesystem::path skinDirectory(const TempDirectory& root, const char* name) {
  return root.path() / "ui" / "meters" / name;
}

using MeterRendererWindowTest = WindowTest;

TEST_F(MeterRendererWindowTest, BuiltInSkinLoadsFromTheAssetPack) {
  MeterRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.init(QV_SOURCE_ASSET_ROOT, error)) << error;
  EXPECT_TRUE(error.empty());
  const MeterSkin* skin = renderer.skin("default-metal");
  ASSERT_NE(skin, nullptr);
  EXPECT_TRUE(skin->isReady());
  EXPECT_TRUE(skin->overlay.loaded);
  EXPECT_EQ(skin->shape, MeterShape::Linear);
  EXPECT_EQ(skin->track.path, std::filesystem::path(QV_SOURCE_ASSET_ROOT) / "ui/meters/default-metal/track.png");
  EXPECT_FLOAT_EQ(skin->content_margins.left, 5);
  EXPECT_FLOAT_EQ(skin->frame.margins.bottom, 5);
  // Every layer is big enough for its 5-pixel margins on both sides.
  for (const MeterLayer* layer : {&skin->track, &skin->fill, &skin->frame, &skin->overlay}) {
    EXPECT_GT(layer->texture.width, 10);
    EXPECT_GT(layer->texture.height, 10);
  }
  renderer.shutdown();
  EXPECT_EQ(renderer.skin("default-metal"), nullptr);
}

TEST_F(MeterRendererWindowTest, MissingFilesAreListedAndLeaveTheRendererEmpty) {
  TempDirectory root;
  const std::filesystem::path skin = skinDirectory(root, "default-metal");
  // Only track and frame exist, so the error names fill.png alone; the optional overlay is not
  // listed.
  writeLayer(skin / "track.png", RED);
  writeLayer(skin / "frame.png", BLUE);

  MeterRenderer renderer;
  std::string error;
  EXPECT_FALSE(renderer.init(root.path(), error));
  EXPECT_EQ(error, "missing meter skin assets: " + (skin / "fill.png").string());
  EXPECT_EQ(renderer.skin("default-metal"), nullptr);

  // Without any file every required layer is listed, in order.
  TempDirectory empty;
  const std::filesystem::path absent = skinDirectory(empty, "default-metal");
  // The same renderer is reused across these init calls, and each failure replaces the error text
  // rather than appending to it.
  EXPECT_FALSE(renderer.init(empty.path(), error));
  EXPECT_EQ(error, "missing meter skin assets: " + (absent / "track.png").string() + " " +
                       (absent / "fill.png").string() + " " + (absent / "frame.png").string());

  // A file that is not an image counts as missing too.
  testing_support::writeWholeFile(skin / "fill.png", "not a png");
  EXPECT_FALSE(renderer.init(root.path(), error));
  EXPECT_EQ(error, "missing meter skin assets: " + (skin / "fill.png").string());

  // The overlay is optional.
  writeLayer(skin / "fill.png", GREEN);
  // Cleared first so the check below does not see the message left by the previous failed call.
  error.clear();
  ASSERT_TRUE(renderer.init(root.path(), error)) << error;
  EXPECT_TRUE(error.empty());
  ASSERT_NE(renderer.skin("default-metal"), nullptr);
  EXPECT_FALSE(renderer.skin("default-metal")->overlay.loaded);
  EXPECT_EQ(renderer.skin("default-metal")->overlay.path, skin / "overlay.png");

  // A later failing init leaves nothing of the earlier skin behind.
  EXPECT_FALSE(renderer.init(empty.path(), error));
  EXPECT_EQ(renderer.skin("default-metal"), nullptr);
  renderer.shutdown();
}

TEST_F(MeterRendererWindowTest, LayersDrawInOrderWithTheFillCutToTheProgress) {
  TempDirectory root;
  const std::filesystem::path skin = skinDirectory(root, "solid");
  writeLayer(skin / "track.png", Color{200, 0, 0, 255});
  writeLayer(skin / "fill.png", Color{0, 200, 0, 255});
  writeLayer(skin / "frame.png", Color{0, 0, 0, 0});  // fully clear: shows what lies under it
  MeterRenderer renderer;
  std::string error;
  // Both margin sets are 5 per side, which puts the fill 5 pixels inside the 200 x 24 meter, as
  // the expected columns show.
  ASSERT_TRUE(renderer.loadBuiltInSkin(root.path(), "solid", {5, 5, 5, 5}, {5, 5, 5, 5}, error)) << error;

  struct Case {
    float progress;
    MeterDirection direction;
    int green_from;  // first and last green column inside the content rows, -1 for none
    int green_to;
  };
  // Bounds (100, 100, 200, 24): the inner area runs from x 105 to 295.
  const Case cases[] = {
      {0.5f, MeterDirection::LeftToRight, 105, 199}, {0.5f, MeterDirection::RightToLeft, 200, 294},
      {1.0f, MeterDirection::LeftToRight, 105, 294}, {2.0f, MeterDirection::LeftToRight, 105, 294},
      {0.0f, MeterDirection::LeftToRight, -1, -1},   {-0.5f, MeterDirection::LeftToRight, -1, -1},
  };
  for (const Case& c : cases) {
    BeginDrawing();
    ClearBackground(BLACK);
    MeterDrawOptions options;
    options.direction = c.direction;
    renderer.drawMeter("solid", {100, 100, 200, 24}, c.progress, options);
    renderer.drawMeter("not-loaded", {100, 200, 200, 24}, 1.0f, options);  // draws nothing
    const ScreenCapture capture;
    EndDrawing();
    const std::string context = "progress " + std::to_string(c.progress);
    // Samples every third column at row 112, the middle of the 24-high bar and so inside the
    // content rows. At 0.5, left-to-right fills 95 pixels (columns 105 to 199) and right-to-left
    // fills the last 95 (200 to 294).
    for (int x = 101; x < 299; x += 3) {
      const bool green = c.green_from >= 0 && x >= c.green_from && x <= c.green_to;
      const Color expected = green ? Color{0, 200, 0, 255} : Color{200, 0, 0, 255};
      EXPECT_RGB_NEAR(capture, x, 112, expected) << context << " x " << x;
    }
    // The track covers the margins; nothing is drawn outside the bounds or for an unknown skin.
    EXPECT_RGB_NEAR(capture, 102, 102, (Color{200, 0, 0, 255})) << context;
    EXPECT_RGB_NEAR(capture, 150, 99, BLACK) << context;
    EXPECT_RGB_NEAR(capture, 301, 112, BLACK) << context;
    // (150, 212) lies inside the bounds passed for the unloaded skin, so black there shows that
    // call drew nothing.
    EXPECT_RGB_NEAR(capture, 150, 212, BLACK) << context;
  }

  // Switched-off layers are skipped, and tints multiply the layer's colours.
  BeginDrawing();
  ClearBackground(BLACK);
  MeterDrawOptions tinted;
  tinted.draw_fill = false;
  tinted.track_tint = Color{128, 255, 255, 255};
  renderer.drawMeter("solid", {100, 100, 200, 24}, 1.0f, tinted);
  const ScreenCapture capture;
  EndDrawing();
  // The track's red of 200 times a tint of 128 out of 255 gives about 100, and green and blue stay
  // 0. No green shows because the fill layer was switched off.
  EXPECT_RGB_NEAR(capture, 150, 112, (Color{100, 0, 0, 255}));
  renderer.shutdown();
}

}  // namespace
}  // namespace quorvantile

/*
 * Tests BackgroundShader drawing its presets into a panel rectangle on the RenderWindowTest
 * window. Each check clears to kScreenBackground, calls draw, captures the screen before
 * EndDrawing and samples colours inside the panel. distinctColours counts coarse colour buckets to
 * tell a pattern from a flat fill, and sameRgb compares colours with a tolerance. draw returns
 * true only after a successful init; before it, after shutdown, or with the Off preset it returns
 * false and the panel keeps the background colour.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "background_shader.h"
#include "render_test_support.h"

namespace quorvantile::render_test {
namespace {

using BackgroundShaderTest = RenderWindowTest;

// Covers x 100..339 and y 40..359; the edge checks below sample just outside these.
constexpr Rectangle kPanel{100, 40, 240, 320};

// Colours of a grid of points inside `panel`, relative to its top-left corner.
std::vector<Color> panelSamples(const ScreenCapture& screen, const Rectangle& panel) {
  std::vector<Color> samples;
  // Steps of 17 across and 13 down from offset 2 give 14 columns and 25 rows, 350 samples for this
  // 240 by 320 panel.
  for (int y = 2; y < panel.height; y += 13) {
    for (int x = 2; x < panel.width; x += 17) {
      samples.push_back(screen.at(static_cast<int>(panel.x) + x, static_cast<int>(panel.y) + y));
    }
  }
  return samples;
}

std::vector<Color> drawAndSample(const BackgroundShader& shader, const Rectangle& panel, bool& drawn) {
  BeginDrawing();
  ClearBackground(kScreenBackground);
  drawn = shader.draw(panel);
  // Captured before EndDrawing so the samples come from this frame's drawing.
  ScreenCapture screen;
  EndDrawing();
  return panelSamples(screen, panel);
}

std::size_t distinctColours(const std::vector<Color>& samples) {
  std::set<std::tuple<int, int, int>> colours;
  // Dividing by 8 puts colours within 8 levels of each other in one bucket; (250, 128, 5) falls in
  // (31, 16, 0).
  for (const Color c : samples) colours.insert({c.r / 8, c.g / 8, c.b / 8});
  return colours.size();
}

TEST_F(BackgroundShaderTest, EachPresetFillsThePanelWithAPattern) {
  BackgroundShader shader;
  ASSERT_TRUE(shader.init());
  ASSERT_TRUE(shader.isReady());
  EXPECT_EQ(shader.preset(), BackgroundPreset::Tunnel);
  shader.update(1.25f, 1280, 720);
  for (BackgroundPreset preset : {BackgroundPreset::Tunnel, BackgroundPreset::Test}) {
    SCOPED_TRACE(BackgroundShader::presetLabel(preset));
    shader.setPreset(preset);
    BeginDrawing();
    ClearBackground(kScreenBackground);
    ASSERT_TRUE(shader.draw(kPanel));
    ScreenCapture screen;
    EndDrawing();
    // More than 8 buckets among the samples shows a pattern, not a fill.
    EXPECT_GT(distinctColours(panelSamples(screen, kPanel)), 8u);
    // Nothing outside the rectangle.
    EXPECT_TRUE(pixelIs(screen, 99, 200, kScreenBackground));
    EXPECT_TRUE(pixelIs(screen, 341, 200, kScreenBackground));
    EXPECT_TRUE(pixelIs(screen, 200, 39, kScreenBackground));
    EXPECT_TRUE(pixelIs(screen, 200, 361, kScreenBackground));
  }
  shader.setPreset(BackgroundPreset::Off);
  bool drawn = true;
  const std::vector<Color> off = drawAndSample(shader, kPanel, drawn);
  EXPECT_FALSE(drawn);
  // With nothing drawn the panel holds only the clear colour, one bucket.
  EXPECT_EQ(distinctColours(off), 1u);
  shader.shutdown();
}

TEST_F(BackgroundShaderTest, ThePatternIsAnchoredToThePanel) {
  BackgroundShader shader;
  shader.setCoordinateFlipY(false);
  shader.setUseOrigin(true);
  ASSERT_TRUE(shader.init());
  shader.update(0.7f, 1280, 720);
  // The same size of panel moved 317 pixels down; anchored to the panel, each sample must match
  // the one at the same offset in the upper panel within 4 levels.
  const Rectangle lower{kPanel.x, kPanel.y + 317, kPanel.width, kPanel.height};
  for (BackgroundPreset preset : {BackgroundPreset::Test, BackgroundPreset::Tunnel}) {
    SCOPED_TRACE(BackgroundShader::presetLabel(preset));
    shader.setPreset(preset);
    bool drawn = false;
    const std::vector<Color> high = drawAndSample(shader, kPanel, drawn);
    ASSERT_TRUE(drawn);
    const std::vector<Color> low = drawAndSample(shader, lower, drawn);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(high.size(), low.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < high.size(); ++i) differing += sameRgb(high[i], low[i], 4) ? 0 : 1;
    EXPECT_EQ(differing, 0u) << "of " << high.size() << " samples";
  }
  shader.shutdown();
}

TEST_F(BackgroundShaderTest, FlippingYMirrorsThePatternInsideThePanel) {
  BackgroundShader shader;
  ASSERT_TRUE(shader.init());
  shader.setPreset(BackgroundPreset::Test);
  shader.update(0.3f, 1280, 720);
  const auto capture = [&](bool flip) {
    shader.setCoordinateFlipY(flip);
    BeginDrawing();
    ClearBackground(kScreenBackground);
    EXPECT_TRUE(shader.draw(kPanel));
    std::vector<Color> column;
    ScreenCapture screen;
    // One full column of the panel's 320 rows, at x 150.
    for (int y = 0; y < kPanel.height; ++y) column.push_back(screen.at(150, static_cast<int>(kPanel.y) + y));
    EndDrawing();
    return column;
  };
  const std::vector<Color> upright = capture(false);
  const std::vector<Color> flipped = capture(true);
  std::size_t differing = 0;
  for (std::size_t y = 0; y < upright.size(); ++y) {
    // Row y is compared with row 319 − y, its mirror within the panel.
    differing += sameRgb(upright[y], flipped[upright.size() - 1 - y], 4) ? 0 : 1;
  }
  // Grid lines fall on pixel boundaries differently mirrored; nearly every row matches its mirror.
  EXPECT_LE(differing, upright.size() / 20);
  // Rules out a flat column, which would match its mirror trivially.
  EXPECT_GT(distinctColours(upright), 4u);
  shader.shutdown();
}

TEST_F(BackgroundShaderTest, WithoutProgramsItDeclinesAndDrawsNothing) {
  BackgroundShader never_built;
  EXPECT_FALSE(never_built.isReady());
  bool drawn = true;
  EXPECT_EQ(distinctColours(drawAndSample(never_built, kPanel, drawn)), 1u);
  EXPECT_FALSE(drawn);

  BackgroundShader shut_down;
  ASSERT_TRUE(shut_down.init());
  shut_down.setPreset(BackgroundPreset::Test);
  shut_down.shutdown();
  EXPECT_FALSE(shut_down.isReady());
  // shutdown keeps the chosen preset even though nothing can be drawn.
  EXPECT_EQ(shut_down.preset(), BackgroundPreset::Test);
  const std::vector<Color> after = drawAndSample(shut_down, kPanel, drawn);
  EXPECT_FALSE(drawn);
  EXPECT_EQ(distinctColours(after), 1u);
  EXPECT_TRUE(sameRgb(after.front(), kScreenBackground));
}

TEST_F(BackgroundShaderTest, TheLastPlacementIsInFramebufferPixels) {
  BackgroundShader shader;
  ASSERT_TRUE(shader.init());
  shader.setPreset(BackgroundPreset::Test);
  BeginDrawing();
  // A 480 by 640 panel at (100, 50) in screen units.
  ASSERT_TRUE(shader.draw({100, 50, 480, 640}));
  EndDrawing();
  // Screen width is scaled by the framebuffer-to-screen ratio, so with a ratio of 1 the resolution
  // is 480.
  EXPECT_FLOAT_EQ(shader.lastPlacement().resolution.x, 480.0f * GetRenderWidth() / GetScreenWidth());
  EXPECT_FLOAT_EQ(shader.lastPlacement().top_left.y, 50.0f * GetRenderHeight() / GetScreenHeight());
  // Origin y is counted from the framebuffer's bottom: the panel's lower edge at 50 + 640 = 690 is
  // scaled and taken from the render height.
  EXPECT_FLOAT_EQ(shader.lastPlacement().origin.y, GetRenderHeight() - 690.0f * GetRenderHeight() / GetScreenHeight());
  shader.shutdown();
}

}  // namespace
}  // namespace quorvantile::render_test

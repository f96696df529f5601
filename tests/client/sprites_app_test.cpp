// A running application with and without the sprite pack: its arenas, the equipment picker and the
// arena backdrop, checked by pixels.

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include "common/test_artifacts.h"
#include "app_test_support.h"
#include "arena_draw.h"
#include "client_app.h"
#include "common/temp_directory.h"
#include "platform/platform_test_support.h"
#include "screen_layout.h"

namespace quorvantile {
namespace {

using platform_test::describe;
using platform_test::nearRgb;
using platform_test::ScreenCapture;

// The colour of an option's square in the shape form. The first test counts sampled pixels within
// 6 of it in each channel.
constexpr Color kOptionSquareFill{118, 219, 246, 255};

// Starts the application in a working directory that holds the committed asset pack, or nothing.
class SpritesApp : public testing_support::RunningClientAppTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The asset link and the change of working directory come before the base SetUp, which starts
  // the application used as app_. The application then finds the pack, or nothing, under the
  // relative path "assets" in the temporary directory. Doing it after the start would leave the
  // application with whatever the previous directory held.
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    if (withPack()) {
      // A directory link, not a copy: the committed pack shows up as directory_/assets.
      std::filesystem::create_directory_symlink(QV_ASSET_DIR, directory_.path() / "assets");
    }
    std::filesystem::current_path(directory_.path());
    RunningClientAppTest::SetUp();
  }
  // The base teardown runs first, while the application still stands in the temporary directory.
  // Only then is the working directory restored, so later tests in the same process start from
  // where this one began.
  void TearDown() override {
    RunningClientAppTest::TearDown();
    std::filesystem::current_path(previous_directory_);
  }

  // The suite is instantiated over ::testing::Bool(), so each test runs twice: true means with the
  // pack (named "Pack"), false without it ("NoPack").
  static bool withPack() { return GetParam(); }

  // On the title, Z chooses "continue", which must land in Practice. After that the frame time is
  // fixed at 1/60 s, so `frames` frames advance the game by a known amount.
  void startPractice(int frames) {
    tap(SDL_SCANCODE_Z);  // "continue" starts practice
    ASSERT_EQ(app_->appState(), ClientAppState::Practice);
    app_->setFrameTimeOverride(1.0f / 60.0f);
    for (int i = 0; i < frames; ++i) frame();
  }

  testing_support::TempDirectory directory_;
  std::filesystem::path previous_directory_;
};

TEST_P(SpritesApp, PracticeArenasUseSpritesWithThePackAndShapesWithout) {
  // Both atlases load exactly when the pack is there. Without it the renderer falls back to
  // shapes.
  EXPECT_EQ(app_->projectileRenderer().atlasReady(), withPack());
  EXPECT_EQ(app_->projectileRenderer().optionAtlasReady(), withPack());
  startPractice(1);
  // Player one fires for a second and a half, so bullets fly in the screenshot kept for a look.
  platform_test::pushKey(SDL_SCANCODE_Z, true);
  // With the key held, 90 frames at 1/60 s make the second and a half of firing.
  for (int i = 0; i < 90; ++i) frame();
  const auto capture = drawScreen();
  testing_support::keepScreenshot(capture->image(), withPack() ? "practice_sprites.png" : "practice_shapes.png");
  // The layout for a 1280x720 window, whose two panels hold the two arenas.
  const MatchLayout layout = computeMatchLayout(1280, 720, true, false);
  // The option squares of the shape form, or the bubbles and icons of the sprite form.
  int in_squares = 0;
  int square_coloured = 0;
  // Each arena is paired with the panel it is drawn in: the first live game in the primary panel,
  // the second in the secondary one.
  for (const auto& [arena, panel] : {std::pair{&app_->liveGame(), layout.primary_panel},
                                     std::pair{&app_->secondLiveGame(), layout.secondary_panel}}) {
    const ArenaScreenMapping map = arenaScreenMapping(panel);
    for (std::size_t slot = 0; slot < kPlayerOptionCount; ++slot) {
      const PlayerOptionState option = arena->playerOptionState(slot);
      // Each option must be fully ready, so it is drawn in its finished form and not part-way in.
      ASSERT_EQ(option.ready_fraction, 1.0f) << slot;
      const Vector2 centre = map.point(option.position);
      // The sampled square's half side is 0.8 of the screen radius of 10 arena units, which keeps
      // it inside the option. For example, if the radius maps to 20 pixels, half is 16, and 33x33
      // = 1089 pixels are sampled per option.
      const int half = static_cast<int>(0.8f * map.radius(10.0f));
      for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
          ++in_squares;
          square_coloured += nearRgb(capture->at(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy),
                                     kOptionSquareFill, 6)
                                 ? 1
                                 : 0;
        }
      }
    }
  }
  // At least 100 samples, so the proportions below rest on more than a few pixels.
  ASSERT_GT(in_squares, 100);
  // With the pack, sprites cover the squares, so under 1 in 20 samples shows the square colour.
  // Without it, over 7 in 10 do.
  if (withPack()) {
    EXPECT_LT(square_coloured, in_squares / 20);
  } else {
    EXPECT_GT(square_coloured, in_squares * 7 / 10);
  }
}

TEST_P(SpritesApp, ThePickerShowsShotIconsWithThePack) {
  // The picker opens from the equipment page for slot 0. It must offer three shots, and the panel
  // below is computed for that count.
  app_->pushOverlayMenuPage(OverlayMenuPage::Equipment);
  app_->openEquipmentSelectionModal(0);
  ASSERT_TRUE(app_->activeSelectionModal().has_value());
  const std::size_t options = app_->activeSelectionModal()->options.size();
  ASSERT_EQ(options, 3u);
  const auto capture = drawScreen();
  const Rectangle panel = overlayMenuPanel(1280, 720, OverlayMenuBody::Picker, static_cast<int>(options));
  for (int i = 0; i < static_cast<int>(options); ++i) {
    SCOPED_TRACE(i);
    const Rectangle row = overlayPickerRow(panel, i);
    // The row's own fill, between the icon and the name.
    const Color fill = capture->at(static_cast<int>(row.x + 34), static_cast<int>(row.y + 17));
    int inked = 0;
    for (int dy = -10; dy <= 10; ++dy) {
      for (int dx = -10; dx <= 10; ++dx) {
        inked +=
            nearRgb(capture->at(static_cast<int>(row.x + 18) + dx, static_cast<int>(row.y + 17) + dy), fill, 6) ? 0 : 1;
      }
    }
    if (withPack()) {
      EXPECT_GT(inked, 40) << "fill " << describe(fill);
    } else {
      EXPECT_EQ(inked, 0) << "fill " << describe(fill);
    }
  }
}

TEST_P(SpritesApp, TheBackdropIsTheShadersPatternOrTheFlatFill) {
  // Two practice frames and one more tick, so the arena and its backdrop have been drawn before
  // the first capture.
  startPractice(2);
  app_->tickFrame();
  const MatchLayout layout = computeMatchLayout(1280, 720, true, false);
  const Rectangle& panel = layout.primary_panel;
  // This samples row 6 of the primary panel every 7 pixels, from x = 10 to 10 short of the panel's
  // width. It counts colours that differ by more than 3 from every one seen before. For a
  // 600-pixel panel, that is x = 10..605 and 85 samples.
  const auto distinctColoursAlongTheTop = [&](const ScreenCapture& capture) {
    std::vector<Color> seen;
    for (int x = 10; x < panel.width - 10; x += 7) {
      const Color c = capture.at(static_cast<int>(panel.x) + x, static_cast<int>(panel.y) + 6);
      bool known = false;
      for (const Color s : seen) known = known || nearRgb(s, c, 3);
      if (!known) seen.push_back(c);
    }
    return seen.size();
  };
  // The tests start with the backdrop off: the flat fill, one colour along the panel's top.
  EXPECT_EQ(distinctColoursAlongTheTop(*drawScreen()), 1u);
  app_->backgroundShader().setPreset(BackgroundPreset::Tunnel);
  // Both shader presets must give more than five colours along that row, against one for the flat
  // fill.
  EXPECT_GT(distinctColoursAlongTheTop(*drawScreen()), 5u);
  app_->backgroundShader().setPreset(BackgroundPreset::Test);
  EXPECT_GT(distinctColoursAlongTheTop(*drawScreen()), 5u);
}

// The parameter names go into the test names, such as WithAndWithoutPack/SpritesApp.….Pack.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutPack, SpritesApp, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pack" : "NoPack"; });

}  // namespace
}  // namespace quorvantile

// The HUD of a running application: the garbage warning, the attack-power bars, the input columns,
// the cooldown notice and the bullet telegraph, with and without the meter skin, checked by pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "common/test_artifacts.h"
#include "app_test_support.h"
#include "client_app.h"
#include "common/temp_directory.h"
#include "hud/arena_hud.h"
#include "hud/bullet_telegraph.h"
#include "platform/platform_test_support.h"
#include "screen_layout.h"

namespace quorvantile {
namespace {

using platform_test::describe;
using platform_test::pushKey;
using platform_test::ScreenCapture;

// The banner's dark red over the arena's backdrop (a bright bullet under it tints it out of this range,
// which is why the rounds here start from a fixed seed): no other layer of an arena is this red.
bool isBannerRed(Color c) { return c.r > 70 && c.g < 40 && c.b < 40; }

// Every round here starts from this seed, so that the arenas do the same on every run.
constexpr std::uint64_t kRoundSeed = 1;

// A practice round in a working directory that holds the committed asset pack (or nothing), with the
// debug switches given in the settings file before start-up.
class HudApp : public testing_support::RunningClientAppTest {
 protected:
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    if (with_pack_) {
      std::filesystem::create_directory_symlink(QV_ASSET_DIR, directory_.path() / "assets");
    }
    std::filesystem::current_path(directory_.path());
    testing_support::writeWholeFile(config_home_.file("debug_settings.cfg"), debug_settings_);
    RunningClientAppTest::SetUp();
  }
  void TearDown() override {
    RunningClientAppTest::TearDown();
    std::filesystem::current_path(previous_directory_);
  }

  void startPractice() {
    tap(SDL_SCANCODE_Z);  // "continue" starts practice
    ASSERT_EQ(app_->appState(), ClientAppState::Practice);
    restartRoundWithSeed(kRoundSeed);
    app_->setFrameTimeOverride(1.0f / 60.0f);
    frame();
  }
  MatchLayout layout() const { return computeMatchLayout(1280, 720, true, app_->inputDisplayEnabled()); }
  // Runs the practice round until a fast bullet threatens player one (at most 30 s).
  bool runUntilTelegraphed();

  bool with_pack_ = false;
  std::string debug_settings_ = "input_display=off\nbullet_telegraph=off\nauto_p2_garbage=off\n";
  testing_support::TempDirectory directory_;
  std::filesystem::path previous_directory_;
};

class HudAppWithPack : public HudApp, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    with_pack_ = GetParam();
    HudApp::SetUp();
  }
};

INSTANTIATE_TEST_SUITE_P(Pack, HudAppWithPack, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithMeterSkin" : "WithoutAssets"; });

TEST_P(HudAppWithPack, WarningBannerShowsWhileGarbageIsIncomingAndGoesWhenItLands) {
  startPractice();
  const Rectangle panel = layout().secondary_panel;
  const WarningBannerLayout banner = warningBannerLayout(panel);
  const int x = static_cast<int>(banner.banner.x + banner.banner.width) - 14;
  const int y = static_cast<int>(banner.banner.y) + 6;
  EXPECT_FALSE(isBannerRed(drawScreen()->at(x, y)));

  // Player one sends garbage: player two's arena is warned until the attack arrives.
  tap(SDL_SCANCODE_F);
  ASSERT_TRUE(arenaWarningOf(app_->secondLiveGame()).has_value());
  {
    const auto capture = drawScreen();
    EXPECT_TRUE(isBannerRed(capture->at(x, y))) << describe(capture->at(x, y));
    // The gauge is full this far ahead of the attack, from the skin or as a rounded rectangle.
    const Color gauge = capture->at(static_cast<int>(banner.gauge.x + 0.8f * banner.gauge.width),
                                    static_cast<int>(banner.gauge.y + banner.gauge.height / 2));
    EXPECT_TRUE(gauge.r > 180 && gauge.g > 120) << describe(gauge);
  }
  // Player one's own arena has no warning.
  EXPECT_FALSE(
      isBannerRed(drawScreen()->at(static_cast<int>(warningBannerLayout(layout().primary_panel).banner.x) + 30, y)));

  int frames = 0;
  while (arenaWarningOf(app_->secondLiveGame()).has_value() && frames < 120) {
    frame();
    ++frames;
  }
  EXPECT_GT(frames, 30);
  EXPECT_FALSE(isBannerRed(drawScreen()->at(x, y)));
}

// Both attack-power bars are drawn from the skin when it loads, and as rounded rectangles when the
// skin's files are missing: the skin's frame gives the bar a light rim along its top edge.
TEST_P(HudAppWithPack, GaugesUseTheSkinOrFallBackToRoundedRectangles) {
  EXPECT_EQ(app_->meterRenderer().skin("default-metal") != nullptr, GetParam());
  startPractice();
  const auto capture = drawScreen();
  for (const Rectangle& panel : {layout().primary_panel, layout().secondary_panel}) {
    const Rectangle bar = attackPowerBarRect(panel);
    const Color rim = capture->at(static_cast<int>(bar.x + 0.7f * bar.width), static_cast<int>(bar.y) + 1);
    if (GetParam()) {
      EXPECT_GT(rim.r, 80) << describe(rim);
    } else {
      EXPECT_LT(rim.r, 50) << describe(rim);
    }
  }
}

TEST_F(HudApp, MissingSkinIsLoggedAndTheRendererStaysEmpty) {
  app_->shutdown();
  initialized_ = false;
  testing_support::StreamCapture streams(directory_.path());
  startApp();
  streams.stop();
  EXPECT_EQ(app_->meterRenderer().skin("default-metal"), nullptr);
  EXPECT_NE(streams.standardError().find("Meter skins unavailable: missing meter skin assets: "), std::string::npos)
      << streams.standardError();
}

// Inside a chip, left of its label.
Color chipColor(const ScreenCapture& capture, const InputDisplayColumnLayout& column, InputDisplayControl control) {
  std::size_t row = 0;
  while (kInputDisplayChipOrder[row] != control) ++row;
  const Rectangle chip = inputDisplayChipRect(column, row);
  return capture.at(static_cast<int>(chip.x) + 6, static_cast<int>(chip.y + chip.height / 2));
}

// A lit chip is tinted with its control's accent; an unlit one is near black.
bool isLit(Color c) { return std::max({c.r, c.g, c.b}) > 55; }
bool isDark(Color c) { return std::max({c.r, c.g, c.b}) < 40; }

TEST_F(HudApp, InputColumnsLightTheChipsOfHeldKeysAndPulsePresses) {
  startPractice();
  tap(SDL_SCANCODE_I);
  ASSERT_TRUE(app_->inputDisplayEnabled());
  const InputDisplayLayout columns = resolveInputDisplayLayout(layout().primary_panel, layout().secondary_panel,
                                                               kMatchHeaderHeight, 720 - kMatchOuterMargin);

  pushKey(SDL_SCANCODE_Z, true);  // player one fires
  frame();
  frame();
  {
    const auto capture = drawScreen();
    EXPECT_TRUE(isLit(chipColor(*capture, columns.left, InputDisplayControl::Fire)))
        << describe(chipColor(*capture, columns.left, InputDisplayControl::Fire));
    EXPECT_TRUE(isDark(chipColor(*capture, columns.right, InputDisplayControl::Fire)));
    EXPECT_TRUE(isDark(chipColor(*capture, columns.left, InputDisplayControl::Focus)));
  }
  pushKey(SDL_SCANCODE_Z, false);
  pushKey(SDL_SCANCODE_LCTRL, true);  // player two fires
  frame();
  frame();
  {
    const auto capture = drawScreen();
    EXPECT_TRUE(isDark(chipColor(*capture, columns.left, InputDisplayControl::Fire)));
    EXPECT_TRUE(isLit(chipColor(*capture, columns.right, InputDisplayControl::Fire)));
  }
  pushKey(SDL_SCANCODE_LCTRL, false);

  // A press of player one's third ability stays lit for eight frames.
  tap(SDL_SCANCODE_V);
  EXPECT_TRUE(isLit(chipColor(*drawScreen(), columns.left, InputDisplayControl::Ability3)));
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_TRUE(isDark(chipColor(*drawScreen(), columns.left, InputDisplayControl::Ability3)));
}

TEST_F(HudApp, CooldownNoticeShowsNearTheShipAndTheWidgetsTickUnderTheOpenMenu) {
  startPractice();
  tap(SDL_SCANCODE_C);  // the bomb goes off and cools down for 20 s
  ASSERT_GT(app_->liveGame().playerAbilityCooldownRemaining(1), 0.0f);
  EXPECT_FALSE(app_->cooldownFeedback().active());
  tap(SDL_SCANCODE_C);  // pressed again while cooling down
  ASSERT_TRUE(app_->cooldownFeedback().active());
  EXPECT_EQ(app_->cooldownFeedback().notice()->slot_index, 1u);
  // Refreshed from the arena at the start of each frame, before that frame's steps.
  EXPECT_NEAR(app_->cooldownFeedback().notice()->seconds_remaining, app_->liveGame().playerAbilityCooldownRemaining(1),
              1.0f / 60.0f + 1e-4f);

  // The box below the ship, outlined in the cyan of the placement below.
  const Rectangle panel = layout().primary_panel;
  const float scale = hudArenaScale(panel);
  const Vector2 ship = hudArenaToScreen(panel, app_->liveGame().player().body.position);
  const char* text = cooldownNoticeText(app_->cooldownFeedback().notice()->seconds_remaining);
  const CooldownFeedbackAnchor anchor = resolveCooldownFeedbackAnchor(
      panel, ship, app_->liveGame().playerRenderRadius() * scale, static_cast<float>(MeasureText(text, 18)), 18);
  const auto capture = drawScreen();
  const Color outline = capture->at(static_cast<int>(anchor.position.x + 12), static_cast<int>(anchor.position.y) - 1);
  EXPECT_TRUE(outline.g > 110 && outline.b > 120) << describe(outline);
  const Color inside = capture->at(static_cast<int>(anchor.position.x) + 4, static_cast<int>(anchor.position.y) + 15);
  EXPECT_LT(inside.r, 40) << describe(inside);

  // The menu pauses the arenas but not the widgets: the notice runs out while nothing steps.
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(app_->overlayMenuVisible());
  const std::uint64_t paused_frame = app_->liveGame().simulationFrame();
  for (int i = 0; i < 52; ++i) frame();
  EXPECT_EQ(app_->liveGame().simulationFrame(), paused_frame);
  EXPECT_FALSE(app_->cooldownFeedback().active());

  // With the menu closed again, a press while the bomb cools down brings the notice back.
  tap(SDL_SCANCODE_ESCAPE);
  tap(SDL_SCANCODE_C);
  ASSERT_TRUE(app_->cooldownFeedback().active());
  EXPECT_TRUE(app_->primaryInputDisplay().snapshot().isActive(InputDisplayControl::Ability2));
}

int brightness(Color c) { return c.r + c.g + c.b; }

// Counts the points of the circle where the telegraph's rings go around the player that are
// brighter than the backdrop a few pixels inside it: a ring at its weakest is still faint.
int ringPixels(const ScreenCapture& capture, const Rectangle& panel, const LiveGameState& arena) {
  const Vector2 centre = hudArenaToScreen(panel, arena.player().body.position);
  const float radius = hudArenaScale(panel) * (arena.playerRenderRadius() + kTelegraphThreatMargin) - 1.0f;
  int lit = 0;
  for (int step = 0; step < 72; ++step) {
    const float angle = static_cast<float>(step) * 6.2831853f / 72.0f;
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    const auto at = [&](float r) {
      return capture.at(static_cast<int>(std::lround(centre.x + r * dx)),
                        static_cast<int>(std::lround(centre.y + r * dy)));
    };
    int ring = 0;
    for (const float r : {radius - 1.5f, radius - 1.0f, radius - 0.5f, radius, radius + 0.5f, radius + 1.0f}) {
      ring = std::max(ring, brightness(at(r)));
    }
    lit += ring > brightness(at(radius - 7.0f)) + 24 ? 1 : 0;
  }
  return lit;
}

bool anyTelegraphed(const LiveGameState& arena) {
  TelegraphPrediction prediction;
  for (const ProjectileInstance& projectile : arena.projectiles()) {
    if (predictProjectileTelegraph(arena, projectile, prediction)) return true;
  }
  return false;
}

bool HudApp::runUntilTelegraphed() {
  for (int frames = 0; frames < 1800 && !anyTelegraphed(app_->liveGame()); ++frames) {
    frame();
  }
  return anyTelegraphed(app_->liveGame());
}

TEST_F(HudApp, TelegraphDrawsRingsOnlyWhileAFastBulletIsAimedAtThePlayerAndTheSwitchIsOn) {
  // Switched off (the default), a threatening bullet draws nothing.
  startPractice();
  ASSERT_TRUE(runUntilTelegraphed()) << "no aimed shot came near the player in 30 s";
  EXPECT_LT(ringPixels(*drawScreen(), layout().primary_panel, app_->liveGame()), 8);

  debug_settings_ = "bullet_telegraph=on\n";
  TearDown();
  SetUp();
  ASSERT_TRUE(app_->bulletTelegraphEnabled());
  startPractice();
  ASSERT_FALSE(anyTelegraphed(app_->liveGame()));
  EXPECT_LT(ringPixels(*drawScreen(), layout().primary_panel, app_->liveGame()), 8);

  ASSERT_TRUE(runUntilTelegraphed()) << "no aimed shot came near the player in 30 s";
  const auto capture = drawScreen();
  testing_support::keepScreenshot(capture->image(), "practice_telegraph.png");
  EXPECT_GT(ringPixels(*capture, layout().primary_panel, app_->liveGame()), 40);
}

TEST_F(HudApp, PracticeRoundScreenshotShowsEveryHudPiece) {
  with_pack_ = true;
  debug_settings_ = "input_display=on\nbullet_telegraph=on\nauto_p2_garbage=on\n";
  TearDown();
  SetUp();
  startPractice();
  tap(SDL_SCANCODE_V);  // attack boost: cooling down from here on
  int frames = 0;
  const auto everything_up = [this] {
    return anyTelegraphed(app_->liveGame()) && arenaWarningOf(app_->liveGame()).has_value() &&
           app_->cooldownFeedback().active();
  };
  while (!everything_up() && frames < 3000) {
    // Pressed again now and then, so the cooldown notice keeps coming back.
    if (frames % 20 == 0) {
      pushKey(SDL_SCANCODE_V, true);
    } else if (frames % 20 == 1) {
      pushKey(SDL_SCANCODE_V, false);
    }
    frame();
    ++frames;
  }
  pushKey(SDL_SCANCODE_V, false);
  ASSERT_TRUE(everything_up()) << "the telegraph, a warning and the notice were never up together";

  const auto capture = drawScreen();
  testing_support::keepScreenshot(capture->image(), "practice_hud.png");

  const MatchLayout match = layout();
  // The warning over player one's arena, probed where nothing of this round's arena lies under it.
  const WarningBannerLayout banner = warningBannerLayout(match.primary_panel);
  EXPECT_TRUE(isBannerRed(capture->at(static_cast<int>(banner.banner.x + banner.banner.width) - 14,
                                      static_cast<int>(banner.banner.y) + 6)));
  // The telegraph's rings around player one.
  EXPECT_GT(ringPixels(*capture, match.primary_panel, app_->liveGame()), 30);
  // Both attack-power bars with the skin's rim.
  for (const Rectangle& panel : {match.primary_panel, match.secondary_panel}) {
    const Rectangle bar = attackPowerBarRect(panel);
    EXPECT_GT(capture->at(static_cast<int>(bar.x + 0.7f * bar.width), static_cast<int>(bar.y) + 1).r, 80);
  }
  // The input panel between the arenas, its chips inside the gutter and clear of both arenas.
  const InputDisplayLayout columns = resolveInputDisplayLayout(match.primary_panel, match.secondary_panel,
                                                               kMatchHeaderHeight, 720 - kMatchOuterMargin);
  for (const InputDisplayColumnLayout& column : {columns.left, columns.right}) {
    EXPECT_GE(column.bounds.x, match.primary_panel.x + match.primary_panel.width);
    EXPECT_LE(column.bounds.x + column.bounds.width, match.secondary_panel.x);
    const Rectangle last = inputDisplayChipRect(column, kInputDisplayControlCount - 1);
    EXPECT_LE(last.y + last.height, columns.gutter_bounds.y + columns.gutter_bounds.height);
    const Color chip = chipColor(*capture, column, InputDisplayControl::Focus);
    EXPECT_TRUE(chip.b > chip.r && chip.b < 80) << describe(chip);
  }
  // The cooldown notice box.
  EXPECT_TRUE(app_->cooldownFeedback().active());
}

}  // namespace
}  // namespace quorvantile

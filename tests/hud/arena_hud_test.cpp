/*
 * Checks the arena HUD: first the pure helpers that turn a LiveGameState into an incoming-attack
 * warning, gauge progress, a banner pulse, layouts, and attack-power text and alpha; then, in a
 * window, what the drawing functions put on screen. The drawn tests clear the frame to a known
 * colour, draw, take a ScreenCapture before EndDrawing and compare single pixels. Probe positions
 * come from the same layout functions the drawing code uses, so a moved layout moves the probes
 * with it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/temp_directory.h"
#include "hud/arena_hud.h"
#include "platform/platform_test_support.h"

namespace quorvantile {
namespace {

using platform_test::ScreenCapture;
using platform_test::WindowTest;

// Seed 11 and a 480 by 640 arena make every run start from the same state.
LiveGameState startedArena() {
  LiveGameState state(makeDefaultLiveGameConfig());
  state.setRandomSeed(11);
  state.reset(480.0f, 640.0f);
  return state;
}

// Advances whole frames at 60 per second with no input held.
void step(LiveGameState& state, int frames) {
  for (int i = 0; i < frames; ++i) state.update(1.0f / 60.0f, 480.0f, 640.0f, LiveGameInput{});
}

TEST(ArenaWarning, OnlyWhileAnAttackIsScheduledForALaterFrame) {
  LiveGameState state = startedArena();
  step(state, 3);
  EXPECT_FALSE(arenaWarningOf(state).has_value());

  // The warning counts down to the attack's frame: scheduled 90 ahead it reads 90, after 81 steps
  // 9, and after 9 more the attack lands and the warning is gone.
  const auto now = static_cast<std::uint32_t>(state.simulationFrame());
  ASSERT_TRUE(state.scheduleGarbageAttack(now + 90, 2, GarbageEmitterPattern::TopRain, 0));
  std::optional<ArenaWarning> warning = arenaWarningOf(state);
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(warning->frames_remaining, 90u);
  EXPECT_EQ(warning->pattern_name, "top_rain");

  step(state, 81);
  warning = arenaWarningOf(state);
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(warning->frames_remaining, 9u);
  step(state, 9);  // the attack lands
  EXPECT_FALSE(arenaWarningOf(state).has_value());

  // One scheduled for the current frame is no warning either.
  LiveGameState other = startedArena();
  step(other, 2);
  ASSERT_TRUE(other.scheduleGarbageAttack(static_cast<std::uint32_t>(other.simulationFrame()), 2,
                                          GarbageEmitterPattern::Fan, 0));
  EXPECT_FALSE(arenaWarningOf(other).has_value());
}

TEST(ArenaWarning, GaugeEmptiesOverTheLastFortyFiveFramesAndTheBannerPulses) {
  struct Case {
    std::uint32_t frames;
    float progress;
  };
  // Full at 45 frames or more, then frames over 45: 9 gives 0.2, 1 gives 1/45 and 0 gives an empty
  // gauge.
  for (const Case c : {Case{90, 1.0f}, {45, 1.0f}, {9, 0.2f}, {1, 1.0f / 45.0f}, {0, 0.0f}}) {
    EXPECT_FLOAT_EQ(warningGaugeProgress(c.frames), c.progress) << c.frames;
  }
  // Phase 0 gives the middle of the pulse, π/24 its top (1.0) and π/8 its bottom (0.2).
  EXPECT_FLOAT_EQ(warningBannerPulse(0.0), 0.6f);
  EXPECT_FLOAT_EQ(warningBannerPulse(3.14159265358979 / 24.0), 1.0f);
  EXPECT_NEAR(warningBannerPulse(3.14159265358979 / 8.0), 0.2f, 1e-6f);

  // For a panel at (34, 56), 300 by 400, the banner sits 22 in from each side and 18 down, 54
  // high; the gauge is 18 in from the banner's sides and 30 down; the text is 18 in and 8 down.
  const WarningBannerLayout layout = warningBannerLayout({34, 56, 300, 400});
  EXPECT_FLOAT_EQ(layout.banner.x, 56);
  EXPECT_FLOAT_EQ(layout.banner.y, 74);
  EXPECT_FLOAT_EQ(layout.banner.width, 256);
  EXPECT_FLOAT_EQ(layout.banner.height, 54);
  EXPECT_FLOAT_EQ(layout.gauge.x, 74);
  EXPECT_FLOAT_EQ(layout.gauge.y, 104);
  EXPECT_FLOAT_EQ(layout.gauge.width, 220);
  EXPECT_FLOAT_EQ(layout.gauge.height, 16);
  EXPECT_EQ(layout.text_x, 74);
  EXPECT_EQ(layout.text_y, 82);
}

TEST(AttackPower, StatusTextBarAndFadeNearThePlayer) {
  LiveGameState state = startedArena();
  state.addAttackPower(12);
  const Rectangle panel{34, 56, 480, 640};
  const AttackPowerGauge gauge = attackPowerGaugeOf(state, panel);
  EXPECT_EQ(gauge.value, 12u);
  // Section index 0 shows as S1, so the shown number is one past the index; the value is shown
  // over 28 with two spaces before the section.
  EXPECT_EQ(std::string(attackPowerStatusText(gauge.value, gauge.section_index)), "12/28  S3");
  EXPECT_FLOAT_EQ(gauge.fraction, 12.0f / 28.0f);
  // The player's position is in arena coordinates; the gauge adds the panel's left edge to place
  // it on screen.
  EXPECT_FLOAT_EQ(gauge.player_screen.x, 34 + state.player().body.position.x);
  EXPECT_EQ(std::string(attackPowerStatusText(0, 0)), "0/28  S1");

  // The bar sits 48 in from each side of the 480-wide panel at x 34 and is 14 high; its top is 56
  // + 640 − 34 = 662, so it ends 20 above the panel's bottom.
  const Rectangle bar = attackPowerBarRect(panel);
  EXPECT_FLOAT_EQ(bar.x, 82);
  EXPECT_FLOAT_EQ(bar.y, 662);
  EXPECT_FLOAT_EQ(bar.width, 384);
  EXPECT_FLOAT_EQ(bar.height, 14);
  struct Case {
    Vector2 player;
    float alpha;
  };
  // The bar spans x 82 to 466 and y 662 to 676, and the cases put the edge of the dimmed zone 45
  // pixels out. 42 to the left (x 40) or 45 above (y 617) dims to 0.38, 46 away (x 36 or y 616)
  // stays at 0.92, and a point 34 right and 24 below still dims.
  for (const Case c : {Case{{200, 668}, 0.38f},
                       {{40, 668}, 0.38f},
                       {{36, 668}, 0.92f},
                       {{200, 617}, 0.38f},
                       {{200, 616}, 0.92f},
                       {{500, 700}, 0.38f},
                       {{200, 300}, 0.92f}}) {
    EXPECT_FLOAT_EQ(attackPowerBarAlpha(bar, c.player), c.alpha) << c.player.x << " " << c.player.y;
  }
}

TEST(CooldownNotice, TextHasOneDecimal) {
  EXPECT_EQ(std::string(cooldownNoticeText(2.44f)), "2.4s");
  EXPECT_EQ(std::string(cooldownNoticeText(0.0f)), "0.0s");
}

// ---- Drawn, under Xvfb ----

using ArenaHudWindowTest = WindowTest;

// Shared by the drawn tests; the background is what a probe must see wherever nothing was drawn.
constexpr Rectangle kPanel{100, 40, 360, 480};
constexpr Color kBackground{20, 24, 32, 255};

// Fallback gauge colours over the background (alpha-blended).
bool isFallbackTrackOfWarning(Color c) { return c.r < 70 && c.g < 30; }
// Red above 200 and green above 120 marks an undimmed gauge fill; a dimmed fill or an empty track
// fails it.
bool isBrightFill(Color c) { return c.r > 200 && c.g > 120; }

TEST_F(ArenaHudWindowTest, WarningBannerAppearsWhileAnAttackIsIncomingAndGoesWhenItLands) {
  LiveGameState state = startedArena();
  const WarningBannerLayout layout = warningBannerLayout(kPanel);
  // Probes sit 12 in from the banner's right end and 6 below its top, and 8 into the 16-high
  // gauge.
  const int banner_x = static_cast<int>(layout.banner.x + layout.banner.width) - 12;
  const int banner_y = static_cast<int>(layout.banner.y) + 6;
  const int gauge_y = static_cast<int>(layout.gauge.y) + 8;
  const auto gauge_x = [&](float fraction) { return static_cast<int>(layout.gauge.x + fraction * layout.gauge.width); };

  const auto draw = [&]() {
    BeginDrawing();
    ClearBackground(kBackground);
    drawArenaWarningOverlay(state, kPanel, nullptr, "WARNING");
    // Each call returns its own capture, so one frame's pixels can be probed while later frames
    // are drawn.
    auto capture = std::make_unique<ScreenCapture>();
    EndDrawing();
    return capture;
  };

  // With no attack scheduled, the banner's spot shows only the background.
  EXPECT_TRUE(platform_test::nearRgb(draw()->at(banner_x, banner_y), kBackground));

  ASSERT_TRUE(state.scheduleGarbageAttack(static_cast<std::uint32_t>(state.simulationFrame()) + 90, 2,
                                          GarbageEmitterPattern::TopRain, 0));
  {
    const auto capture = draw();
    const Color banner = capture->at(banner_x, banner_y);
    EXPECT_TRUE(banner.r > 70 && banner.g < 40 && banner.b < 40) << platform_test::describe(banner);
    // A full gauge 90 frames before the attack.
    EXPECT_TRUE(isBrightFill(capture->at(gauge_x(0.1f), gauge_y)));
    EXPECT_TRUE(isBrightFill(capture->at(gauge_x(0.9f), gauge_y)));
  }
  step(state, 81);
  {
    const auto capture = draw();  // 9 frames left: 20 %
    EXPECT_TRUE(isBrightFill(capture->at(gauge_x(0.1f), gauge_y)));
    // At 20 % the fill ends at a fifth of the gauge, so 0.1 lands on fill and 0.5 on the dark red
    // track.
    EXPECT_TRUE(isFallbackTrackOfWarning(capture->at(gauge_x(0.5f), gauge_y)))
        << platform_test::describe(capture->at(gauge_x(0.5f), gauge_y));
  }
  step(state, 9);
  EXPECT_TRUE(platform_test::nearRgb(draw()->at(banner_x, banner_y), kBackground));
  EXPECT_TRUE(platform_test::nearRgb(draw()->at(gauge_x(0.1f), gauge_y), kBackground));
}

TEST_F(ArenaHudWindowTest, AttackPowerBarGrowsWithAttackPowerAndFadesUnderThePlayer) {
  const Rectangle bar = attackPowerBarRect(kPanel);
  // Row 7 is the middle of the 14-high bar.
  const int y = static_cast<int>(bar.y + 7);
  const auto x_at = [&](float fraction) { return static_cast<int>(bar.x + fraction * bar.width); };
  // Far from the bar, so its alpha stays at 0.92 and the fill counts as bright.
  const Vector2 far_away{kPanel.x + 180, kPanel.y + 100};

  struct Case {
    float fraction;
    std::uint32_t value;
  };
  // The values are fractions of 28: 7 is a quarter and 21 three quarters. A probe at 0.2 is inside
  // both fills, one at 0.9 in neither, and one at 0.5 only in the larger.
  for (const Case c : {Case{0.25f, 7}, {0.75f, 21}}) {
    BeginDrawing();
    ClearBackground(kBackground);
    drawAttackPowerBar(AttackPowerGauge{c.fraction, c.value, 0, far_away}, kPanel, nullptr);
    const ScreenCapture capture;
    EndDrawing();
    EXPECT_TRUE(isBrightFill(capture.at(x_at(0.2f), y))) << c.fraction;
    EXPECT_EQ(isBrightFill(capture.at(x_at(0.5f), y)), c.fraction > 0.5f) << c.fraction;
    EXPECT_FALSE(isBrightFill(capture.at(x_at(0.9f), y))) << c.fraction;
  }

  // From a real arena's attack power: a panel tall enough that the ship stays clear of the bar.
  const Rectangle tall{100, 20, 300, 690};
  const Rectangle tall_bar = attackPowerBarRect(tall);
  for (const std::uint32_t power : {7u, 21u}) {
    LiveGameState state = startedArena();
    state.addAttackPower(power);
    BeginDrawing();
    ClearBackground(kBackground);
    drawAttackPowerOverlay(state, tall, nullptr);
    const ScreenCapture capture;
    EndDrawing();
    const int middle = static_cast<int>(tall_bar.x + 0.5f * tall_bar.width);
    EXPECT_TRUE(isBrightFill(
        capture.at(static_cast<int>(tall_bar.x + 0.2f * tall_bar.width), static_cast<int>(tall_bar.y + 7))))
        << power;
    // 7 and 21 of 28 again: the middle is filled only past half, that is above 14.
    EXPECT_EQ(isBrightFill(capture.at(middle, static_cast<int>(tall_bar.y + 7))), power > 14) << power;
  }

  // The player standing on the bar dims all of it to 0.38.
  BeginDrawing();
  ClearBackground(BLACK);
  drawAttackPowerBar(AttackPowerGauge{1.0f, 28, 4, {bar.x + 50, bar.y + 7}}, kPanel, nullptr);
  const ScreenCapture capture;
  EndDrawing();
  const Color dimmed = capture.at(x_at(0.5f), y);
  // Alpha byte 96 for the fill and the track: 255 x 96/255 + (30 x 96/255) x (1 - 96/255).
  EXPECT_NEAR(dimmed.r, 103, 4) << platform_test::describe(dimmed);
}

TEST_F(ArenaHudWindowTest, InputColumnLightsTheChipOfAHeldControl) {
  // A column at x 600, y 100, 75 wide and 560 high, with one chip row for each entry of
  // kInputDisplayChipOrder.
  const InputDisplayColumnLayout column{{600, 100, 75, 560}, 50};
  InputDisplaySnapshot snapshot;
  snapshot.active[static_cast<std::size_t>(InputDisplayControl::Fire)] = true;
  snapshot.active[static_cast<std::size_t>(InputDisplayControl::Left)] = true;
  BeginDrawing();
  ClearBackground(BLACK);
  drawInputDisplayColumn(column, "P1", snapshot, true);
  const ScreenCapture capture;
  EndDrawing();
  for (std::size_t row = 0; row < kInputDisplayChipOrder.size(); ++row) {
    const InputDisplayControl control = kInputDisplayChipOrder[row];
    const Rectangle chip = inputDisplayChipRect(column, row);
    // Left of the label, clear of the border.
    const Color inside = capture.at(static_cast<int>(chip.x + 8), static_cast<int>(chip.y + chip.height / 2));
    const bool lit = control == InputDisplayControl::Fire || control == InputDisplayControl::Left;
    const Color accent = inputDisplayChipAccent(control);
    // A lit chip is its accent at alpha 96 over black, so each channel is 96/255 of the accent; an
    // unlit chip is the dark fill {12, 16, 24}.
    const Color expected =
        lit ? Color{static_cast<unsigned char>(accent.r * 96 / 255), static_cast<unsigned char>(accent.g * 96 / 255),
                    static_cast<unsigned char>(accent.b * 96 / 255), 255}
            : Color{12, 16, 24, 255};
    EXPECT_TRUE(platform_test::nearRgb(inside, expected, 4))
        << row << ": " << platform_test::describe(inside) << " expected " << platform_test::describe(expected);
  }
  // Nothing is drawn below the last chip: it ends inside the column.
  EXPECT_TRUE(platform_test::nearRgb(capture.at(620, 100 + 560 + 1), BLACK));
}

// With the skin's files missing both gauges fall back to rounded rectangles; with the skin they are
// drawn from its images instead.
TEST_F(ArenaHudWindowTest, GaugesFallBackToRoundedRectanglesWithoutTheSkin) {
  testing_support::TempDirectory empty;
  MeterRenderer without_skin;
  std::string error;
  // An empty folder holds none of the skin's files, so init fails and that renderer must draw just
  // as no renderer would.
  ASSERT_FALSE(without_skin.init(empty.path(), error));
  MeterRenderer with_skin;
  ASSERT_TRUE(with_skin.init(QV_SOURCE_ASSET_ROOT, error)) << error;

  const WarningBannerLayout warning = warningBannerLayout(kPanel);
  const Rectangle bar = attackPowerBarRect(kPanel);
  const Vector2 far_away{kPanel.x + 180, kPanel.y + 100};
  const auto draw = [&](const MeterRenderer* renderer) {
    BeginDrawing();
    ClearBackground(BLACK);
    // 90 frames ahead gives a full warning gauge and fraction 1.0 a full bar, so in the fallback
    // both left ends hold fill.
    drawArenaWarning(ArenaWarning{90, "fan"}, kPanel, renderer, "WARNING", 0.0);
    drawAttackPowerBar(AttackPowerGauge{1.0f, 28, 4, far_away}, kPanel, renderer);
    auto capture = std::make_unique<ScreenCapture>();
    EndDrawing();
    return capture;
  };
  // The fallback fills run into the rounded ends; the skin keeps a 5-pixel track margin there.
  const int gauge_end_x = static_cast<int>(warning.gauge.x) + 2;
  const int gauge_y = static_cast<int>(warning.gauge.y + 8);
  const int bar_end_x = static_cast<int>(bar.x) + 2;
  const int bar_y = static_cast<int>(bar.y + 7);
  // Fade((255, 140, 104), 0.92) over the faded track (30, 12, 12) over black.
  const Color bar_fallback{236, 129, 96, 255};
  // A null renderer and one whose init failed must give the same fallback pixels.
  const MeterRenderer* fallback_cases[] = {nullptr, &without_skin};
  for (const MeterRenderer* renderer : fallback_cases) {
    const auto capture = draw(renderer);
    EXPECT_TRUE(platform_test::nearRgb(capture->at(bar_end_x, bar_y), bar_fallback, 6))
        << platform_test::describe(capture->at(bar_end_x, bar_y));
    EXPECT_TRUE(isBrightFill(capture->at(gauge_end_x, gauge_y)));
  }
  const auto skinned = draw(&with_skin);
  // With the skin, the 5-pixel track margin leaves the end probes off the fill, so they sit more
  // than 30 away from the fallback colour.
  EXPECT_FALSE(platform_test::nearRgb(skinned->at(bar_end_x, bar_y), bar_fallback, 30))
      << platform_test::describe(skinned->at(bar_end_x, bar_y));
  EXPECT_FALSE(isBrightFill(skinned->at(gauge_end_x, gauge_y)));
  // The skin's tinted fill shows in the middle of the full bar.
  const Color middle = skinned->at(static_cast<int>(bar.x + bar.width / 2) + 3, bar_y);
  EXPECT_TRUE(middle.r > 150 && middle.r > middle.g + 60) << platform_test::describe(middle);
  with_skin.shutdown();
}

}  // namespace
}  // namespace quorvantile

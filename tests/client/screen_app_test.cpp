// The application's own screens, drawn by a running ClientApp in a real window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app_test_support.h"
#include "arena_draw.h"
#include "client_app.h"
#include "platform/platform_test_support.h"
#include "screen_layout.h"

namespace quorvantile {
namespace {

using platform_test::nearRgb;
using platform_test::ScreenCapture;

class ScreenAppWindow : public testing_support::RunningClientAppTest {
 protected:
  static Color rowPixel(const ScreenCapture& capture, const Rectangle& panel, int row) {
    const Rectangle r = overlayMainRow(panel, row);
    return capture.at(static_cast<int>(r.x + r.width - 10), static_cast<int>(r.y + r.height / 2));
  }
};

TEST_F(ScreenAppWindow, TitleShowsTheMenuWithSixRowsOverTheVeiledGradient) {
  const auto capture = drawScreen();
  const Rectangle panel = overlayMenuPanel(1280, 720, OverlayMenuBody::MainList, 6);
  // The gradient's top row under the veil.
  EXPECT_TRUE(nearRgb(capture->at(5, 0), Color{12, 16, 27, 255})) << platform_test::describe(capture->at(5, 0));
  EXPECT_TRUE(nearRgb(rowPixel(*capture, panel, 0), Color{84, 150, 195, 255}, 5))
      << platform_test::describe(rowPixel(*capture, panel, 0));
  EXPECT_TRUE(nearRgb(rowPixel(*capture, panel, 5), Color{20, 29, 44, 255}, 5))
      << platform_test::describe(rowPixel(*capture, panel, 5));
  // Below the sixth row the panel's own fill.
  const Rectangle below = overlayMainRow(panel, 6);
  EXPECT_TRUE(
      nearRgb(capture->at(static_cast<int>(below.x + 20), static_cast<int>(below.y + 17)), Color{11, 16, 24, 255}, 4));

  // Down moves the highlight, which the next drawing shows.
  tap(SDL_SCANCODE_DOWN);
  const auto moved = drawScreen();
  EXPECT_TRUE(nearRgb(rowPixel(*moved, panel, 1), Color{84, 150, 195, 255}, 5));
  EXPECT_TRUE(nearRgb(rowPixel(*moved, panel, 0), Color{20, 29, 44, 255}, 5));
}

TEST_F(ScreenAppWindow, PracticeShowsBothArenasWithoutTheMenu) {
  tap(SDL_SCANCODE_Z);  // "continue" starts practice
  ASSERT_EQ(app_->appState(), ClientAppState::Practice);
  app_->setFrameTimeOverride(1.0f / 60.0f);
  for (int i = 0; i < 30; ++i) {
    frame();
  }
  ASSERT_TRUE(app_->liveGameInitialized());
  ASSERT_TRUE(app_->secondLiveGameInitialized());

  const auto capture = drawScreen();
  const MatchLayout layout = computeMatchLayout(1280, 720, true, false);
  for (const auto& [arena, panel] : {std::pair{&app_->liveGame(), layout.primary_panel},
                                     std::pair{&app_->secondLiveGame(), layout.secondary_panel}}) {
    const Vector2 player = arenaScreenMapping(panel).point(arena->player().body.position);
    EXPECT_TRUE(nearRgb(capture->at(static_cast<int>(player.x), static_cast<int>(player.y)), WHITE));
    // The player's body colour just beside its hitbox.
    int body_pixels = 0;
    for (int dx = -10; dx <= 10; ++dx) {
      body_pixels +=
          nearRgb(capture->at(static_cast<int>(player.x) + dx, static_cast<int>(player.y)), Color{109, 207, 246, 255})
              ? 1
              : 0;
    }
    EXPECT_GT(body_pixels, 4);
  }
  // The countdown shows the whole round, 99 seconds, centred over the header.
  const int width = MeasureText("99", 28);
  const int x = headerCenteredTextX(1280, width);
  int gold = 0;
  for (int y = 18; y < 46; ++y) {
    for (int px = x; px < x + width; ++px) {
      gold += nearRgb(capture->at(px, y), Color{255, 226, 154, 255}) ? 1 : 0;
    }
  }
  EXPECT_GT(gold, 20);

  // Escape brings the practice menu: seven rows with the locked equipment row.
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(app_->overlayMenuVisible());
  const auto menu = drawScreen();
  const Rectangle panel = overlayMenuPanel(1280, 720, OverlayMenuBody::MainList, 7);
  EXPECT_TRUE(nearRgb(rowPixel(*menu, panel, 2), Color{30, 34, 41, 255}, 5))
      << platform_test::describe(rowPixel(*menu, panel, 2));
  EXPECT_TRUE(nearRgb(rowPixel(*menu, panel, 6), Color{20, 29, 44, 255}, 5))
      << platform_test::describe(rowPixel(*menu, panel, 6));
}

TEST_F(ScreenAppWindow, LobbyWithoutASessionShowsEmptySlotsAndReadsDisconnected) {
  app_->enterLobbyState();
  ASSERT_FALSE(app_->overlayMenuVisible());
  const auto capture = drawScreen();

  // Eight empty slots: their fill and their grey text, no bright name anywhere in the panel.
  for (int i = 0; i < kLobbySlotCount; ++i) {
    const Rectangle row = lobbySlotRow(i);
    const Color fill = capture->at(static_cast<int>(row.x + row.width - 10), static_cast<int>(row.y + 15));
    EXPECT_FALSE(nearRgb(fill, Color{22, 31, 47, 255})) << i << " " << platform_test::describe(fill);
  }
  int bright = 0;
  int right = -1;
  const int network_y = computeLobbyLayout(GetScreenHeight()).network_line.y;
  for (int y = network_y; y < network_y + 18; ++y) {
    for (int x = 72; x < 700; ++x) {
      right = nearRgb(capture->at(x, y), Color{140, 151, 173, 255}) ? std::max(right, x) : right;
    }
  }
  for (int y = 178; y < 178 + 38 * 8; ++y) {
    for (int x = 96; x < 470; ++x) {
      bright += nearRgb(capture->at(x, y), Color{245, 245, 245, 255}) ? 1 : 0;
    }
  }
  EXPECT_EQ(bright, 0);
  EXPECT_NEAR(right, 72 + MeasureText("network: disconnected", 18), 4);
}

TEST_F(ScreenAppWindow, ControlsPageShowsTheKeysBoundInTheInputFile) {
  // Restart with fire and the first ability moved to other keys.
  app_->shutdown();
  testing_support::writeWholeFile(config_home_.file("input_config.txt"), "p1.primary = enter\np1.ability_1 = q\n");
  ASSERT_NO_FATAL_FAILURE(startApp());
  ASSERT_EQ(app_->controls().keyFor(ControlAction::Primary), 257);

  // Title menu: continue, equipment, controls.
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::Controls);
  const auto capture = drawScreen();

  // Each line is as wide as its text with the bound key drawn in the line colour, in a panel as wide as
  // the page's texts need.
  OverlayMenuInputs page;
  page.top = {OverlayMenuPage::Controls, 0};
  page.controls = &app_->controls();
  page.controls_player_two = &app_->controlsPlayerTwo();
  const Rectangle panel =
      overlayMenuPanel(1280, 720, OverlayMenuBody::TextPage, 12, overlayMenuNeededWidth(overlayMenuContent(page)));
  const auto rightmost = [&](int line) {
    const TextPosition at = overlayTextLine(panel, line);
    int right = -1;
    for (int y = at.y; y < at.y + 22; ++y) {
      for (int x = at.x; x < at.x + 380; ++x) {
        right = nearRgb(capture->at(x, y), Color{221, 228, 239, 255}) ? std::max(right, x) : right;
      }
    }
    return right;
  };
  struct Case {
    int line;
    const char* text;
  };
  for (const Case c : {Case{1, "fire: Enter"}, {4, "ability 1: Q"}, {5, "ability 2: C"}}) {
    EXPECT_NEAR(rightmost(c.line), overlayTextLine(panel, c.line).x + MeasureText(c.text, 22), 4) << c.text;
  }
}

}  // namespace
}  // namespace quorvantile

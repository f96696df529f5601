// No text of the match screen's header runs outside the header bar or over another header text, on a
// practice round the running application draws at 800x600, kept as a screenshot. The layout functions
// are checked at every size without a window, in tests/ui.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_artifacts.h"
#include "app_test_support.h"
#include "client_app.h"
#include "platform/platform_test_support.h"
#include "raylib.h"
#include "screen_draw.h"
#include "screen_layout.h"
#include "screen_text.h"

namespace quorvantile {
namespace {

using platform_test::nearRgb;

constexpr Color kScoreColor{221, 228, 239, 255};
constexpr Color kCountdownColor{255, 226, 154, 255};

// A practice round in an 800x600 window as the running application draws it, kept for a look: every
// header text's pixels lie inside the header bar, the countdown's box holds no score text, and the
// arenas begin under the grown header.
class MatchHeaderScreenshot : public testing_support::RunningClientAppTest {};

TEST_F(MatchHeaderScreenshot, PracticeRoundAt800x600) {
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 600);
  tap(SDL_SCANCODE_Z);  // "continue" starts practice
  ASSERT_EQ(app_->appState(), ClientAppState::Practice);
  app_->setFrameTimeOverride(1.0f / 60.0f);
  for (int i = 0; i < 30; ++i) {
    frame();
  }
  ASSERT_EQ(GetScreenWidth(), 800);
  ASSERT_EQ(GetScreenHeight(), 600);
  ASSERT_TRUE(app_->secondLiveGameInitialized());

  const MatchScreenInputs inputs = testing_support::practiceHeaderInputs(*app_);
  const MatchHeaderTexts texts = matchHeaderTexts(inputs);
  const auto capture = drawScreen();
  EXPECT_TRUE(testing_support::keepScreenshot(capture->image(), "practice_800x600.png"));

  const MatchLayout layout = computeMatchLayout(800, 600, true, false, measureMatchHeaderTexts(texts));
  ASSERT_EQ(layout.header.rows, 2);
  const Rectangle& bar = layout.header_bar;
  const auto inside = [](const Rectangle& r, int x, int y) {
    return x >= static_cast<int>(r.x) && x < static_cast<int>(r.x + r.width) && y >= static_cast<int>(r.y) &&
           y < static_cast<int>(r.y + r.height);
  };
  const int countdown_width = MeasureText(texts.countdown.c_str(), kMatchCountdownFontSize);
  const Rectangle countdown_box{static_cast<float>(layout.header.countdown.x),
                                static_cast<float>(layout.header.countdown.y), static_cast<float>(countdown_width),
                                static_cast<float>(kMatchCountdownFontSize)};
  int score_pixels = 0;
  int countdown_pixels = 0;
  // Everything above the arenas: header texts only inside the bar, and never over each other.
  for (int y = 0; y < static_cast<int>(std::min(layout.primary_panel.y, layout.secondary_panel.y)); ++y) {
    for (int x = 0; x < 800; ++x) {
      const Color pixel = capture->at(x, y);
      const bool score = nearRgb(pixel, kScoreColor, 12);
      const bool countdown = nearRgb(pixel, kCountdownColor, 12);
      if (score || countdown) {
        EXPECT_TRUE(inside(bar, x, y)) << "header text outside the bar at " << x << "," << y;
      }
      if (score) {
        ++score_pixels;
        EXPECT_FALSE(inside(countdown_box, x, y)) << "score text over the countdown at " << x << "," << y;
      }
      countdown_pixels += countdown ? 1 : 0;
    }
  }
  EXPECT_GT(score_pixels, 200);
  EXPECT_GT(countdown_pixels, 40);
}

}  // namespace
}  // namespace quorvantile

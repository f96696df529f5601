// The title's connect hint is the one text on screen that tells a new player how to join a match, and
// on the title the overlay menu cannot be closed: the hint is seen through the menu's veil, clear of its
// panel. Checked by the pixels of the title the running application draws at 1280x720 and 800x600
// (the smallest window), kept as a screenshot per size; the layout at every allowed size is checked
// without a window in tests/ui.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/test_artifacts.h"
#include "app_test_support.h"
#include "localization.h"
#include "platform/platform_test_support.h"
#include "raylib.h"
#include "screen_layout.h"
#include "ui/text_fit_support.h"

namespace quorvantile {
namespace {

using platform_test::nearRgb;
using testing_support::blendOver;
using testing_support::distanceFromBlend;

// The overlay menu's veil over the whole screen, and the muted colour of the title's footers.
constexpr Color kMenuVeil{2, 5, 10, 140};
constexpr Color kMuted{140, 151, 173, 255};
constexpr int kConnectHintFontSize = 20;

class TitleFit : public testing_support::RunningClientAppTest {};

// The connect hint's box on the running title holds the hint's glyphs, in its colour as the veil
// leaves it, and the surface it stands on (read at the window's right edge on the same row, where the
// title draws nothing): no panel, row or other text shares it.
TEST_F(TitleFit, TheConnectHintIsSeenBesideTheMenuPanel) {
  ASSERT_EQ(app_->appState(), ClientAppState::Title);
  ASSERT_TRUE(app_->overlayMenuVisible());
  const std::string hint(tr(TextId::TitleFooterConsole));
  const Color seen = blendOver(kMenuVeil, kMuted);
  struct Window {
    int width;
    int height;
  };
  for (const Window window : {Window{1280, 720}, {kMinimumWindowWidth, kMinimumWindowHeight}}) {
    ASSERT_NO_FATAL_FAILURE(resizeWindow(window.width, window.height));
    const auto capture = drawScreen();
    const std::string size = std::to_string(window.width) + "x" + std::to_string(window.height);
    EXPECT_TRUE(testing_support::keepScreenshot(capture->image(), "title_" + size + ".png"));

    const int width = MeasureText(hint.c_str(), kConnectHintFontSize);
    const int x = centeredTextX(window.width, width);
    const int y = computeTitleLayout(window.height).footer_console_y;
    int glyph_pixels = 0;
    int foreign_pixels = 0;
    for (int row = y; row < y + kConnectHintFontSize; ++row) {
      const Color surface = capture->at(window.width - 1, row);
      for (int column = x; column < x + width; ++column) {
        const Color pixel = capture->at(column, row);
        glyph_pixels += nearRgb(pixel, seen) ? 1 : 0;
        foreign_pixels += distanceFromBlend(pixel, surface, seen) > 4 ? 1 : 0;
      }
    }
    // Some sixty characters of glyphs, each a few pixels at least.
    EXPECT_GT(glyph_pixels, 300) << size;
    EXPECT_EQ(foreign_pixels, 0) << size << ": another element shares the hint's box";
  }
}

}  // namespace
}  // namespace quorvantile

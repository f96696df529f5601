// No text of the lobby runs outside the window, outside its slot or button, over another text or over
// another element, at 1280x720 and at 800x600: in a window under 720 pixels high the lobby's rows move
// closer together, keeping their sizes. Checked with the layout functions, and by the pixels of the
// lobby the running application draws, kept as a screenshot per window size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/test_artifacts.h"
#include "app_test_support.h"
#include "localization.h"
#include "platform/platform_test_support.h"
#include "raylib.h"
#include "screen_draw.h"
#include "screen_layout.h"
#include "screen_text.h"
#include "net/client_session.h"
#include "ui/text_fit_support.h"

namespace quorvantile {
namespace {

using platform_test::nearRgb;

using testing_support::contains;
using testing_support::distanceFromBlend;
using testing_support::overlap;
using testing_support::PlacedText;
using testing_support::textBox;

constexpr Color kMuted = testing_support::kLobbyMuted;

std::vector<PlacedText> lobbyTexts(int width, int height, std::optional<net::SessionState> state) {
  return testing_support::lobbyPlacedTexts(width, height, net::sessionStateName(state));
}

struct Window {
  int width;
  int height;
};

// The sizes the running lobby is drawn at.
constexpr Window kDrawnWindows[] = {{1280, 720}, {800, 600}};

class LobbyFit : public testing_support::RunningClientAppTest {};

TEST_F(LobbyFit, EveryTextInsideTheWindowAndItsBoxApartFromTheOthers) {
  for (const Window window : {Window{1280, 720}, {800, 600}, {1024, 600}, {800, 540}}) {
    // The longest of the network line's words.
    const std::vector<PlacedText> texts = lobbyTexts(window.width, window.height, net::SessionState::Disconnecting);
    const Rectangle screen{0, 0, static_cast<float>(window.width), static_cast<float>(window.height)};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const Rectangle box = textBox(texts[i]);
      const std::string where =
          texts[i].name + " at " + std::to_string(window.width) + "x" + std::to_string(window.height);
      EXPECT_TRUE(contains(texts[i].within, box)) << where;
      EXPECT_TRUE(contains(screen, box)) << where;
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        EXPECT_FALSE(overlap(box, textBox(texts[j]))) << where << " meets " << texts[j].name;
      }
    }
  }
}

// The lobby as the running application draws it at both sizes: the network line's pixels lie where the
// layout puts it and end where its measured width says, and no muted text is drawn under it.
TEST_F(LobbyFit, TheRunningLobbyShowsItsLastLineInsideTheWindow) {
  app_->enterLobbyState();
  for (const Window window : kDrawnWindows) {
    ASSERT_NO_FATAL_FAILURE(resizeWindow(window.width, window.height));
    const auto capture = drawScreen();
    const std::string size = std::to_string(window.width) + "x" + std::to_string(window.height);
    EXPECT_TRUE(testing_support::keepScreenshot(capture->image(), "lobby_" + size + ".png"));

    const LobbyLayout layout = computeLobbyLayout(window.height);
    const std::string line = lobbyNetworkLine(net::sessionStateName(std::nullopt));
    const int line_y = layout.network_line.y;
    int rightmost = -1;
    int below = 0;
    for (int y = 0; y < window.height; ++y) {
      for (int x = 0; x < window.width; ++x) {
        if (!nearRgb(capture->at(x, y), kMuted)) continue;
        if (y >= line_y && y < line_y + kLobbyNetworkFontSize) rightmost = std::max(rightmost, x);
        below += y >= line_y + kLobbyNetworkFontSize ? 1 : 0;
      }
    }
    EXPECT_NEAR(rightmost, layout.network_line.x + MeasureText(line.c_str(), kLobbyNetworkFontSize), 4) << size;
    EXPECT_EQ(below, 0) << size;
  }
}

// Every text's box on the running lobby holds that text and the surface it stands on, nothing else:
// no button, panel or other text under or over it. The surface is read on the same pixel row, at the
// right edge of the window (the backdrop's gradient, where the lobby draws nothing) or inside the slot
// or button that holds the text, clear of its label.
TEST_F(LobbyFit, NoTextOfTheRunningLobbyIsCoveredByAnotherElement) {
  app_->enterLobbyState();
  for (const Window window : kDrawnWindows) {
    ASSERT_NO_FATAL_FAILURE(resizeWindow(window.width, window.height));
    const auto capture = drawScreen();
    const Rectangle screen{0, 0, static_cast<float>(window.width), static_cast<float>(window.height)};
    for (const PlacedText& placed : lobbyTexts(window.width, window.height, std::nullopt)) {
      const std::string where =
          placed.name + " at " + std::to_string(window.width) + "x" + std::to_string(window.height);
      const bool on_window = placed.within.width == screen.width;
      const int surface_x = on_window ? window.width - 1 : static_cast<int>(placed.within.x + placed.within.width) - 8;
      const Rectangle box = textBox(placed);
      int glyph_pixels = 0;
      int foreign_pixels = 0;
      for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
        const Color surface = capture->at(surface_x, y);
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
          const Color pixel = capture->at(x, y);
          glyph_pixels += nearRgb(pixel, placed.color) ? 1 : 0;
          foreign_pixels += distanceFromBlend(pixel, surface, placed.color) > 4 ? 1 : 0;
        }
      }
      EXPECT_GT(glyph_pixels, 0) << where << ": the text is drawn";
      EXPECT_EQ(foreign_pixels, 0) << where << ": another element shares the text's box";
    }
  }
}

}  // namespace
}  // namespace quorvantile

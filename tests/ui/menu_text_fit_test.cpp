// No text of the overlay menu runs outside its panel, at 1280x720 and at 800x600: the panel grows to
// its texts. Checked with the layout functions on every page.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "controls.h"
#include "localization.h"
#include "raylib.h"
#include "screen_layout.h"
#include "screen_text.h"

namespace quorvantile {
namespace {

// One overlay page to check, with the app state it is opened from and whether the audio pack is
// present.
struct Page {
  const char* name;
  OverlayMenuPage page;
  ClientAppState state;
  bool pack_present;
};

// The sound page appears twice, so its text is checked both with and without the audio pack.
constexpr Page kPages[] = {
    {"main_title", OverlayMenuPage::Main, ClientAppState::Title, true},
    {"main_practice", OverlayMenuPage::Main, ClientAppState::Practice, true},
    {"equipment", OverlayMenuPage::Equipment, ClientAppState::Title, true},
    {"controls", OverlayMenuPage::Controls, ClientAppState::Title, true},
    {"sound", OverlayMenuPage::Sound, ClientAppState::Title, true},
    {"sound_without_pack", OverlayMenuPage::Sound, ClientAppState::Title, false},
    {"help", OverlayMenuPage::Help, ClientAppState::Title, true},
};

TEST(MenuTextFit, EveryTextOfEveryPageLiesInsideItsPanel) {
  // These two maps are passed as inputs.controls and inputs.controls_player_two on every page.
  const ControlMap one;
  const ControlMap two(true);
  struct Window {
    int width;
    int height;
  };
  for (const Window window : {Window{1280, 720}, Window{800, 600}}) {
    for (const Page& page : kPages) {
      OverlayMenuInputs inputs;
      inputs.top = {page.page, 0};
      inputs.state = page.state;
      inputs.controls = &one;
      inputs.controls_player_two = &two;
      inputs.audio_pack_present = page.pack_present;
      const OverlayMenuContent content = overlayMenuContent(inputs);
      // The panel's size comes from the body kind, the row count and the width its widest text
      // needs, so content built for a page decides its panel.
      const Rectangle panel = overlayMenuPanel(window.width, window.height, content.body, content.rowCount(),
                                               overlayMenuNeededWidth(content));
      const std::string where = std::string(page.name) + " at " + std::to_string(window.width);
      EXPECT_GE(panel.x, 0.0f) << where;
      EXPECT_LE(panel.x + panel.width, static_cast<float>(window.width)) << where;
      // Growing to fit the texts may only widen the panel, never shrink it below 440.
      EXPECT_GE(panel.width, 440.0f) << where << ": the design's size is the minimum";
      const auto inside = [&](std::string_view text, TextPosition at, int font_size) {
        // The right edge is measured with raylib's MeasureText at the text's own font size. The
        // panel's float edges are truncated to int before comparing.
        const int right = at.x + MeasureText(std::string(text).c_str(), font_size);
        EXPECT_GE(at.x, static_cast<int>(panel.x)) << where << ": " << text;
        EXPECT_LE(right, static_cast<int>(panel.x + panel.width)) << where << ": " << text;
      };
      inside(content.title, overlayMenuTitlePosition(panel), kOverlayMenuTitleFontSize);
      inside(tr(TextId::MenuHint), overlayMenuHintPosition(panel), kOverlayMenuHintFontSize);
      for (int i = 0; i < static_cast<int>(content.lines.size()); ++i) {
        const std::string& line = content.lines[static_cast<std::size_t>(i)];
        // Main-list rows are placed by overlayMainRowText and checked only for width. Other bodies
        // use text lines, which must also end above the panel's bottom.
        if (content.body == OverlayMenuBody::MainList) {
          inside(line, overlayMainRowText(panel, i), kOverlayMenuRowFontSize);
        } else {
          inside(line, overlayTextLine(panel, i), kOverlayMenuLineFontSize);
          // A line's bottom is its y plus the line font size, and it may not pass the truncated
          // bottom edge of the panel.
          EXPECT_LE(overlayTextLine(panel, i).y + kOverlayMenuLineFontSize, static_cast<int>(panel.y + panel.height))
              << where << ": " << line;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvantile

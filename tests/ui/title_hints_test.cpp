// The title's footer names the menu row that quits, and not a key that does not; the connect hint stands
// clear of the overlay menu's panel, which the title always shows, at every window size allowed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization.h"
#include "overlay_menu_rules.h"
#include "screen_layout.h"
#include "screen_text.h"
#include "text_fit_support.h"

namespace quorvantile {
namespace {

TEST(TitleHints, TheExitHintNamesTheRowThatQuits) {
  const std::string hint(tr(TextId::FooterExitDesktop));
  const std::vector<std::string> rows = mainMenuLabels(ClientAppState::Title, false);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(mainMenuAction(ClientAppState::Title, false, static_cast<int>(rows.size()) - 1), MainMenuAction::ExitGame);
  EXPECT_NE(hint.find(rows.back()), std::string::npos) << hint << " should name \"" << rows.back() << "\"";
  EXPECT_EQ(hint.find("ESC"), std::string::npos) << "Escape does not quit from the title";
}

// At every window height from the smallest allowed up to 2160 pixels, and at widths from the smallest
// up, the connect hint lies inside the window, under the menu's main page and above the exit hint,
// meeting neither.
TEST(TitleHints, TheConnectHintStandsClearOfTheMenuPanelAtEveryAllowedSize) {
  using testing_support::contains;
  using testing_support::overlap;
  using testing_support::PlacedText;
  using testing_support::textBox;
  OverlayMenuInputs inputs;
  inputs.top = {OverlayMenuPage::Main, 0};
  inputs.state = ClientAppState::Title;
  const OverlayMenuContent menu = overlayMenuContent(inputs);
  const std::string hint(tr(TextId::TitleFooterConsole));
  for (const int width : {kMinimumWindowWidth, 1024, 1280, 1920, 2560}) {
    for (int height = kMinimumWindowHeight; height <= 2160; ++height) {
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      const TitleLayout layout = computeTitleLayout(height);
      const Rectangle window{0, 0, static_cast<float>(width), static_cast<float>(height)};
      const Rectangle connect =
          textBox(PlacedText{"connect hint",
                             hint,
                             {centeredTextX(width, MeasureText(hint.c_str(), 20)), layout.footer_console_y},
                             20,
                             window});
      const Rectangle exit =
          textBox(PlacedText{"exit hint", std::string(tr(TextId::FooterExitDesktop)), layout.exit_hint, 18, window});
      const Rectangle panel = overlayMenuPanel(width, height, menu.body, menu.rowCount(), overlayMenuNeededWidth(menu));
      ASSERT_TRUE(contains(window, connect)) << size;
      ASSERT_FALSE(overlap(connect, panel)) << size << ": the hint is under the menu's panel";
      ASSERT_FALSE(overlap(connect, exit)) << size << ": the hint meets the exit hint";
    }
  }
}

}  // namespace
}  // namespace quorvantile

// The title's footer names the menu row that quits, and not a key that does not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization.h"
#include "overlay_menu_rules.h"
#include "screen_text.h"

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

}  // namespace
}  // namespace quorvantile

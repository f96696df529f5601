// Every page of the overlay menu as the running application draws it, kept as one screenshot per page.
// That no text runs outside its panel is checked with the layout functions without a window, in tests/ui.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_artifacts.h"
#include "app_test_support.h"
#include "controls.h"
#include "localization.h"
#include "raylib.h"
#include "screen_layout.h"
#include "screen_text.h"

namespace quorvantile {
namespace {

// One screenshot of each menu page as the running application draws it, kept for a look.
class MenuPageScreenshots : public testing_support::RunningClientAppTest {
 protected:
  void keep(const std::string& name) {
    frame();
    BeginDrawing();
    EndDrawing();
    Image image = LoadImageFromScreen();
    EXPECT_TRUE(testing_support::keepScreenshot(image, "menu_page_" + name + ".png"));
    UnloadImage(image);
  }
};

TEST_F(MenuPageScreenshots, EachPageAt1280x720) {
  keep("main");
  for (const auto& [downs, name] : {std::pair{1, "equipment"}, {2, "controls"}, {3, "sound"}, {4, "help"}}) {
    for (int i = 0; i < downs; ++i) {
      tap(SDL_SCANCODE_DOWN);
    }
    tap(SDL_SCANCODE_Z);
    ASSERT_EQ(app_->overlayMenuStack().size(), 2u) << name;
    keep(name);
    tap(SDL_SCANCODE_X);
    for (int i = 0; i < downs; ++i) {
      tap(SDL_SCANCODE_UP);
    }
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(QV_TEST_ARTIFACT_DIR) / "menu_page_help.png"));
}

}  // namespace
}  // namespace quorvantile

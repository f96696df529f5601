// What a new player meets: the console owning the keyboard and menu hints that hold. The title's exit
// hint is checked without a window, in tests/ui.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "localization.h"
#include "screen_text.h"

namespace quorvantile {
namespace {

class NewPlayerTest : public testing_support::RunningClientAppTest {
 protected:
  void frames(int count, float seconds) {
    app_->setFrameTimeOverride(seconds);
    for (int i = 0; i < count; ++i) {
      frame();
    }
    app_->setFrameTimeOverride(0.0f);
  }
  void typeText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
  }
  // Nothing either arena could have been made to do by a key: no ability or garbage used or sent.
  void expectUntouched(const LiveGameState& arena, const char* which) {
    for (std::size_t slot = 0; slot < 3; ++slot) {
      EXPECT_EQ(arena.playerAbilityCooldownRemaining(slot), 0.0f) << which << " slot " << slot;
    }
    EXPECT_TRUE(arena.canTriggerGarbageAttack()) << which;
    EXPECT_FALSE(arena.nextScheduledGarbageAttackFrame()) << which;
    EXPECT_FALSE(arena.activeBombPulse()) << which;
  }
};

TEST_F(NewPlayerTest, WhileTheConsoleIsOpenNoKeyReachesEitherArena) {
  tap(SDL_SCANCODE_Z);  // continue: practice
  frame();
  ASSERT_TRUE(app_->liveGameInitialized());
  const float start_x = app_->liveGame().player().body.position.x;
  const float start_x_two = app_->secondLiveGame().player().body.position.x;

  tap(SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(app_->console()->isVisible());
  // "help" fires player two's bomb (E), "frobnicate" player one's (C), "ve" a garbage attack (V is an
  // ability, F and G garbage); arrows and A/D would move the ships.
  for (SDL_Scancode key :
       {SDL_SCANCODE_H, SDL_SCANCODE_E, SDL_SCANCODE_L, SDL_SCANCODE_P, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_X,
        SDL_SCANCODE_Q, SDL_SCANCODE_R, SDL_SCANCODE_F, SDL_SCANCODE_G}) {
    platform_test::pushKey(key, true);
    typeText(SDL_GetScancodeName(key));
    frames(1, 0.0f);
    frames(1, 1.0f / 60.0f);
    platform_test::pushKey(key, false);
  }
  platform_test::pushKey(SDL_SCANCODE_LEFT, true);
  platform_test::pushKey(SDL_SCANCODE_D, true);
  frames(20, 1.0f / 60.0f);
  platform_test::pushKey(SDL_SCANCODE_LEFT, false);
  platform_test::pushKey(SDL_SCANCODE_D, false);
  frames(2, 1.0f / 60.0f);
  EXPECT_GT(app_->liveGame().simulationFrame(), 30u) << "the arenas keep running under the console";
  EXPECT_FALSE(app_->console()->input().empty()) << "the console got the typing";
  expectUntouched(app_->liveGame(), "player one");
  expectUntouched(app_->secondLiveGame(), "player two");
  EXPECT_EQ(app_->liveGame().player().body.position.x, start_x);
  EXPECT_EQ(app_->secondLiveGame().player().body.position.x, start_x_two);

  // Nothing typed was kept for later: closing the console releases no press.
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_FALSE(app_->console()->isVisible());
  frames(5, 1.0f / 60.0f);
  expectUntouched(app_->liveGame(), "player one after closing");
  expectUntouched(app_->secondLiveGame(), "player two after closing");

  // With the console closed the same key plays again.
  platform_test::pushKey(SDL_SCANCODE_E, true);
  frames(1, 0.0f);
  frames(1, 1.0f / 60.0f);
  platform_test::pushKey(SDL_SCANCODE_E, false);
  frames(1, 1.0f / 60.0f);
  EXPECT_GT(app_->secondLiveGame().playerAbilityCooldownRemaining(1), 0.0f);
}

TEST_F(NewPlayerTest, ReturnConfirmsAndEscapeBacksOutAsTheMenuHintSays) {
  ASSERT_EQ(tr(TextId::MenuHint), "up/down to select, enter to confirm, esc to back");
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_RETURN);  // equipment
  ASSERT_EQ(app_->overlayMenuStack().size(), 2u);
  EXPECT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::Equipment);
  tap(SDL_SCANCODE_RETURN);  // the primary shot's picker
  ASSERT_TRUE(app_->activeSelectionModal());
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_RETURN);  // the next shot is equipped
  EXPECT_FALSE(app_->activeSelectionModal());
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Homing);
  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(app_->overlayMenuStack().size(), 1u);
  tap(SDL_SCANCODE_UP);
  tap(SDL_SCANCODE_RETURN);  // continue
  EXPECT_EQ(app_->appState(), ClientAppState::Practice);
}

}  // namespace
}  // namespace quorvantile

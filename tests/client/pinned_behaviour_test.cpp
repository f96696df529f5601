// Behaviours of the application that a person relies on, driven through the real keyboard.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "console.h"
#include "raylib.h"

namespace quorvantile {
namespace {

class PinnedBehaviourTest : public testing_support::RunningClientAppTest {
 protected:
  void typeLine(const std::string& text) {
    for (const char c : text) {
      SDL_Event event{};
      event.type = SDL_TEXTINPUT;
      event.text.text[0] = c;
      SDL_PushEvent(&event);
    }
    frame();
    frame();
  }
  void frames(int count, float seconds) {
    app_->setFrameTimeOverride(seconds);
    for (int i = 0; i < count; ++i) {
      frame();
    }
    app_->setFrameTimeOverride(0.0f);
  }
};

TEST_F(PinnedBehaviourTest, BindingsAndThePrimaryShotSurviveARestart) {
  // The primary shot through the menu's picker: equipment, row 0, the next shot.
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_Z);
  tap(SDL_SCANCODE_Z);
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Homing);
  // A binding through the console, typed as a person types it.
  tap(SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(app_->console()->isVisible());
  typeLine("bind primary q");
  tap(SDL_SCANCODE_RETURN);
  ASSERT_EQ(app_->controls().keyFor(ControlAction::Primary), KEY_Q);
  tap(SDL_SCANCODE_ESCAPE);

  app_->shutdown();
  initialized_ = false;
  startApp();
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Homing);
  EXPECT_EQ(app_->controls().keyFor(ControlAction::Primary), KEY_Q);
}

TEST_F(PinnedBehaviourTest, EveryPageBacksOutWithCancelAndTheSoundPageMovesAndConfirms) {
  struct Case {
    int downs;
    bool into_picker;
    OverlayMenuPage page;
  };
  for (const Case c : {Case{1, false, OverlayMenuPage::Equipment}, Case{1, true, OverlayMenuPage::SelectionModal},
                       Case{2, false, OverlayMenuPage::Controls}, Case{3, false, OverlayMenuPage::Sound},
                       Case{4, false, OverlayMenuPage::Help}}) {
    for (int i = 0; i < c.downs; ++i) {
      tap(SDL_SCANCODE_DOWN);
    }
    tap(SDL_SCANCODE_Z);
    if (c.into_picker) {
      tap(SDL_SCANCODE_Z);
    }
    ASSERT_EQ(app_->overlayMenuStack().back().page, c.page);
    const std::size_t depth = app_->overlayMenuStack().size();
    tap(SDL_SCANCODE_X);
    EXPECT_EQ(app_->overlayMenuStack().size(), depth - 1) << static_cast<int>(c.page);
    EXPECT_FALSE(app_->activeSelectionModal());
    while (app_->overlayMenuStack().size() > 1) {
      tap(SDL_SCANCODE_X);
    }
    for (int i = 0; i < c.downs; ++i) {
      tap(SDL_SCANCODE_UP);
    }
  }
  // The sound page: the highlight moves over its three rows and wraps; confirm backs out.
  for (int i = 0; i < 3; ++i) {
    tap(SDL_SCANCODE_DOWN);
  }
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::Sound);
  tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(app_->overlayMenuStack().back().selected_index, 1);
  tap(SDL_SCANCODE_UP);
  tap(SDL_SCANCODE_UP);
  EXPECT_EQ(app_->overlayMenuStack().back().selected_index, 2);
  tap(SDL_SCANCODE_Z);
  EXPECT_EQ(app_->overlayMenuStack().size(), 1u);
}

TEST_F(PinnedBehaviourTest, TheConsolesTabEnterAndHistoryKeysAsTheKeyboardDeliversThem) {
  tap(SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(app_->console()->isVisible());
  typeLine("hel");
  tap(SDL_SCANCODE_TAB);
  EXPECT_EQ(app_->console()->input(), "help");
  tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(app_->console()->input(), "");
  EXPECT_EQ(app_->console()->commandHistory().back(), "help");
  typeLine("draft");
  tap(SDL_SCANCODE_UP);
  EXPECT_EQ(app_->console()->input(), "help");
  tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(app_->console()->input(), "draft");
  tap(SDL_SCANCODE_KP_ENTER);
  EXPECT_EQ(app_->console()->commandHistory().back(), "draft");
}

TEST_F(PinnedBehaviourTest, ThePracticeRoundsRankRuleFollowsEachArenasOwnScore) {
  tap(SDL_SCANCODE_Z);
  frame();
  ASSERT_TRUE(app_->liveGameInitialized());
  // A round of a fixed seed: with some seeds player one's fire scores less than a rank's worth in time.
  restartRoundWithSeed(1);
  // Player one fires all along and player two does nothing, so their scores and ranks part.
  platform_test::pushKey(SDL_SCANCODE_Z, true);
  int checks = 0;
  bool ranks_parted = false;
  for (int i = 0; i < 400; ++i) {
    frames(1, 0.1f);  // six steps
    for (const LiveGameState* arena : {&app_->liveGame(), &app_->secondLiveGame()}) {
      if (arena->simulationFrame() % 60 == 0) {
        ++checks;
        EXPECT_EQ(arena->stats().rank, std::min<std::uint64_t>(255, arena->stats().score / 1000 + 1))
            << arena->simulationFrame();
      }
    }
    ranks_parted = ranks_parted || app_->liveGame().stats().rank != app_->secondLiveGame().stats().rank;
  }
  platform_test::pushKey(SDL_SCANCODE_Z, false);
  EXPECT_GT(checks, 40);
  EXPECT_TRUE(ranks_parted) << "player one's score " << app_->liveGame().stats().score;
  EXPECT_GT(app_->liveGame().stats().rank, 1u);
}

TEST_F(PinnedBehaviourTest, TheConsolesCursorBlinksAfterTheTypedText) {
  tap(SDL_SCANCODE_GRAVE);
  typeLine("ab");
  ASSERT_EQ(app_->console()->input(), "ab");
  const ConsoleLayout layout = computeConsoleLayout(GetScreenWidth(), GetScreenHeight());
  // The underscore drawn after "ab": between the ends of "ab" and "ab_", on the input line.
  const float left = static_cast<float>(layout.input_text_x + MeasureText("ab", 22) + 1);
  const float right = static_cast<float>(layout.input_text_x + MeasureText("ab_", 22));
  const Rectangle cursor{left, static_cast<float>(layout.input_text_y), right - left, 24.0f};
  bool seen_lit = false;
  bool seen_dark = false;
  // The cursor is lit for the first half of every half second; watch for a little over a second.
  const double start = GetTime();
  while (GetTime() - start < 1.2 && !(seen_lit && seen_dark)) {
    frame();
    const platform_test::ScreenCapture capture;
    int lit = 0;
    for (int y = static_cast<int>(cursor.y); y < static_cast<int>(cursor.y + cursor.height); ++y) {
      for (int x = static_cast<int>(cursor.x); x < static_cast<int>(cursor.x + cursor.width); ++x) {
        lit += platform_test::nearRgb(capture.at(x, y), kConsoleInput) ? 1 : 0;
      }
    }
    (lit > 0 ? seen_lit : seen_dark) = true;
  }
  EXPECT_TRUE(seen_lit) << "the cursor was never drawn";
  EXPECT_TRUE(seen_dark) << "the cursor never blinked off";
}

}  // namespace
}  // namespace quorvantile

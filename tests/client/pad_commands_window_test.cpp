// The gamepad commands and the gamepad viewer in the running application, with SDL virtual game
// controllers under the real window: commands are typed into the console, pads are moved, and the
// viewer is read back from the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "app_console_support.h"
#include "diagnostic_screens.h"
#include "input_config.h"

namespace quorvantile {
namespace {

using testing_support::RunningClientAppTest;

using Reply = testing_support::ConsoleReply;

// The viewer's drawing colours; the probes below compare them by exact RGB, so a change in the
// viewer's palette must be copied here.
constexpr Color kButtonHeld{164, 234, 186, 255};
constexpr Color kStickFill{109, 207, 246, 255};
constexpr Color kAxisTrack{26, 33, 46, 255};
constexpr Color kViewerWarning{255, 173, 92, 255};
constexpr Color kViewerDevice{125, 205, 255, 255};

// Alpha is ignored, because the screen capture's alpha says nothing about what was drawn.
bool sameRgb(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Any pixel of the colour inside the rectangle (text is thin: a probe point may fall between strokes).
bool anyPixelOf(const platform_test::ScreenCapture& screen, Rectangle area, Color color) {
  // Bounds are truncated to whole pixels and the far edges are excluded, so a 120x20 rectangle
  // checks exactly 2400 pixels.
  for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y) {
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
      if (sameRgb(screen.at(x, y), color)) return true;
    }
  }
  return false;
}

class PadCommandsAppTest : public RunningClientAppTest {
 protected:
  void SetUp() override {
    RunningClientAppTest::SetUp();
    // Lets joystick events reach SDL while the test window lacks focus, which a headless or
    // background run may never give it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  void TearDown() override {
    // The virtual pads are destroyed before the base teardown, while SDL is still running to
    // detach them.
    pads_.clear();
    RunningClientAppTest::TearDown();
  }

  platform_test::VirtualJoystick& plugPad() {
    pads_.push_back(std::make_unique<platform_test::VirtualJoystick>(platform_test::virtualGameControllerDesc()));
    EXPECT_TRUE(pads_.back()->open()) << SDL_GetError();
    // The frame lets the application see the new device; the returned reference stays valid
    // because `pads_` owns each pad through a `unique_ptr`.
    frame();
    return *pads_.back();
  }

  // A frame whose input also holds what `add` puts into it.
  void frameWith(const std::function<void(FrameInput&)>& add) {
    app_->setFrameInputHook(add);
    frame();
    // The hook is cleared so the injected input applies to one frame only and is not repeated.
    app_->setFrameInputHook({});
  }

  Reply command(const std::string& line) {
    // `runAppCommand` drives the console through `frameWith`, so each typed command reaches the
    // application as frame input.
    return testing_support::runAppCommand(*app_, line, [this](const auto& add) { frameWith(add); });
  }

  std::vector<std::unique_ptr<platform_test::VirtualJoystick>> pads_;
};

TEST_F(PadCommandsAppTest, FindActiveAndUseActiveTakeThePadThatMoves) {
  plugPad();
  platform_test::VirtualJoystick& second = plugPad();
  // Neither pad has moved yet, so there is nothing to pick.
  EXPECT_EQ(command("pad_find_active").output,
            "no active gamepad detected; move an axis or hold a button while running the command");
  // 20000 of a full 32767 is about 0.61, enough to mark pad 1 as the active one while pad 0 stays
  // still.
  second.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 20000);
  frame();
  const Reply found = command("pad_find_active");
  EXPECT_TRUE(found.success);
  EXPECT_EQ(found.output, "active gamepad 1: virtual pad");
  const Reply used = command("pad_use_active_p2");
  EXPECT_EQ(used.output, "p2 gamepad device = 1: virtual pad");
  EXPECT_EQ(app_->playerTwoGamepadConfig().preferred_gamepad, 1);
  // Pad 0 is the viewer's device and pad 1 is now player two's; the listing tags each pad with its
  // use.
  EXPECT_EQ(command("pads").output, "gamepads\n - 0: virtual pad [viewer]\n - 1: virtual pad [p2]");
}

TEST_F(PadCommandsAppTest, PlayerTwosReboundButtonFiresInAPracticeRound) {
  platform_test::VirtualJoystick& pad = plugPad();
  ASSERT_EQ(command("pad_bind_p2 fire x").output, "p2 fire = x");
  app_->enterPracticeState();
  app_->setFrameTimeOverride(1.0f / 60.0f);
  const auto playerShots = [](const LiveGameState& arena) {
    const auto projectiles = arena.projectiles();
    return std::count_if(projectiles.begin(), projectiles.end(),
                         [](const ProjectileInstance& p) { return p.active && p.faction == LiveFaction::Player; });
  };
  // The old fire button no longer fires.
  pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
  // Twenty frames at 1/60 s give the arena a third of a second to fire if the old binding still
  // worked.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(playerShots(app_->secondLiveGame()), 0);
  pad.setButton(SDL_CONTROLLER_BUTTON_B, false);
  pad.setButton(SDL_CONTROLLER_BUTTON_X, true);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_GT(playerShots(app_->secondLiveGame()), 0);
  // Player one's arena must stay silent, which shows the pad drives only player two.
  EXPECT_EQ(playerShots(app_->liveGame()), 0) << "player one's arena does not fire on player two's pad";
}

TEST_F(PadCommandsAppTest, ViewerDrawsThePressedButtonAndTheStickWhereTheLayoutPutsThem) {
  platform_test::VirtualJoystick& pad = plugPad();
  pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
  // -16384 / 32768 gives -0.5.
  pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, -16384);  // -0.5
  ASSERT_EQ(command("pad_viewer on").output, "pad_viewer on");
  EXPECT_TRUE(app_->padViewerActive());
  EXPECT_FALSE(app_->overlayMenuVisible());
  frame();
  const auto screen = drawScreen();
  const int width = GetScreenWidth();
  const int height = GetScreenHeight();
  const PadViewerLayout layout = computePadViewerLayout(width, height);

  // Button 6 is "b": its row reads "b  down" in the held colour; button 7 ("a") is not held.
  const Vector2 b_row = padViewerButtonRowPosition(layout, 6);
  // A box 120 by 20 pixels covers the row's text; a single probe point could fall between glyph
  // strokes.
  EXPECT_TRUE(anyPixelOf(*screen, Rectangle{b_row.x, b_row.y, 120, 20}, kButtonHeld));
  const Vector2 a_row = padViewerButtonRowPosition(layout, 7);
  EXPECT_FALSE(anyPixelOf(*screen, Rectangle{a_row.x, a_row.y, 120, 20}, kButtonHeld));

  // Left x at -0.5 fills the half of the bar's left half next to the centre; the rest is bare track.
  const float value = GetGamepadAxisMovement(0, 0);
  // raylib reads gamepad 0, axis 0, which is the left stick's x.
  ASSERT_NEAR(value, -0.5f, 0.01f);
  const PadViewerAxisBar bar = padViewerAxisBar(layout, 0, value);
  const int mid_y = static_cast<int>(bar.track.y + bar.track.height / 2);
  // A quarter of the track is half of its left half. At -0.5 the fill runs from the centre to
  // `quarter` left of it, so `centre - quarter/2` is filled, while `track.x + quarter/2` and
  // `centre + quarter` are bare track.
  const float quarter = bar.track.width / 4.0f;
  EXPECT_PIXEL(*screen, static_cast<int>(bar.centre_top.x - quarter / 2), mid_y, kStickFill);
  EXPECT_PIXEL(*screen, static_cast<int>(bar.track.x + quarter / 2), mid_y, kAxisTrack);
  EXPECT_PIXEL(*screen, static_cast<int>(bar.centre_top.x + quarter), mid_y, kAxisTrack);
  // The fixed rectangle is where the viewer draws the device line in this window.
  EXPECT_TRUE(anyPixelOf(*screen, Rectangle{40, 118, 300, 24}, kViewerDevice));
}

TEST_F(PadCommandsAppTest, EscapeLeavesTheViewerForTheSavedStateAndUnpluggingShowsNoPad) {
  plugPad();
  app_->enterPracticeState();
  ASSERT_EQ(command("pad_viewer on").output, "pad_viewer on");
  EXPECT_EQ(app_->padViewerReturnState(), ClientAppState::Practice);

  // Destroying the virtual joystick unplugs it; the two frames that follow let the application
  // notice the removal before the screen is drawn.
  pads_.clear();  // unplugged
  frame();
  frame();
  const auto screen = drawScreen();
  EXPECT_TRUE(anyPixelOf(*screen, Rectangle{40, 132, 320, 28}, kViewerWarning));
  EXPECT_FALSE(anyPixelOf(*screen, Rectangle{40, 118, 300, 24}, kViewerDevice));

  // Escape goes in through the frame-input hook, so it reaches the application as a key press in
  // that frame.
  frameWith([](FrameInput& input) { input.press(KEY_ESCAPE); });
  EXPECT_FALSE(app_->padViewerActive());
  EXPECT_EQ(app_->appState(), ClientAppState::Practice);
  EXPECT_FALSE(app_->overlayMenuVisible());
}

TEST_F(PadCommandsAppTest, ViewerModesAndDevicesFollowTheViewersState) {
  app_->enterPracticeState();
  struct Case {
    const char* line;
    Reply reply;
    bool active;
    int index;
    ClientAppState state;
  };
  // The cases run in order against one application, and each one's expected state depends on what
  // the earlier commands left.
  const std::vector<Case> cases = {
      // Leaving a viewer that is not shown keeps the running round instead of jumping to a stale state.
      {"pad_viewer off", {true, "pad_viewer off"}, false, -1, ClientAppState::Practice},
      {"pad_viewer bogus 2",
       {false, "usage: pad_viewer [on|off|toggle] [index|auto|active]"},
       false,
       2,
       ClientAppState::Practice},
      {"pad_viewer on 1x", {true, "pad_viewer on"}, true, 1, ClientAppState::Practice},
      {"pad_viewer toggle auto", {true, "pad_viewer off"}, false, -1, ClientAppState::Practice},
      {"pad_viewer on three",
       {false, "gamepad index must be an integer, auto, or active"},
       false,
       -1,
       ClientAppState::Practice},
      {"pad_viewer on active",
       {false, "no active gamepad detected; move an axis or hold a button while running the command"},
       false,
       -1,
       ClientAppState::Practice},
      {"pad_viewer", {true, "pad_viewer on"}, true, -1, ClientAppState::Practice},
      {"pad_viewer on", {true, "pad_viewer on"}, true, -1, ClientAppState::Practice},
      {"pad_viewer on auto extra",
       {false, "usage: pad_viewer [on|off|toggle] [index|auto|active]"},
       true,
       -1,
       ClientAppState::Practice},
      {"pad_viewer off", {true, "pad_viewer off"}, false, -1, ClientAppState::Practice},
  };
  // After each command, the reply and the viewer's active flag, device index and app state must
  // all match the case.
  for (const Case& c : cases) {
    const Reply reply = command(c.line);
    EXPECT_EQ(reply.output, c.reply.output) << c.line;
    EXPECT_EQ(reply.success, c.reply.success) << c.line;
    EXPECT_EQ(app_->padViewerActive(), c.active) << c.line;
    EXPECT_EQ(app_->padViewerGamepadIndex(), c.index) << c.line;
    EXPECT_EQ(app_->appState(), c.state) << c.line;
  }
}

}  // namespace
}  // namespace quorvantile

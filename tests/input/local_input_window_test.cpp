// Local input read through a real window with injected events: the keyboard, the mouse and a virtual
// game controller (the press latch between fixed steps is tested without a window, in
// local_input_test.cpp).

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "local_input.h"
#include "platform/platform_test_support.h"
#include "raylib.h"

namespace quorvantile {
namespace {

using platform_test::nextFrame;

// Opens one window for the whole suite. SetTargetFPS(0) removes raylib's frame limit, so each
// nextFrame runs without waiting.
class LocalInputWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitWindow(320, 240, "local input");
    SetTargetFPS(0);
  }
  static void TearDownTestSuite() { CloseWindow(); }

  // Advances two frames after pushing the events, so the change has been taken in and its press
  // frame has passed before the next case reads input.
  static void setKeys(std::initializer_list<SDL_Scancode> keys, bool down) {
    for (const SDL_Scancode key : keys) {
      platform_test::pushKey(key, down);
    }
    nextFrame();
    nextFrame();
  }

  // Read from the cases below: the second field is the player's own focus key (left shift for one,
  // space for two) and the third a focus key both share. The bool lets the mouse fire, and the
  // last field is the pad configuration, where null means no pad is read.
  LocalInputProfile playerOne() const {
    return LocalInputProfile{one_, KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT, true, nullptr};
  }
  LocalInputProfile playerTwo() const { return LocalInputProfile{two_, KEY_SPACE, KEY_RIGHT_SHIFT, false, &pad_}; }

  // The profiles point at pad_, so a test that changes pad_ in place affects every later read.
  ControlMap one_;
  ControlMap two_{true};
  GamepadInputConfig pad_ = defaultPlayerTwoGamepadConfig();
};

TEST_F(LocalInputWindowTest, HeldKeysGiveMovementFireAndFocus) {
  struct Case {
    bool player_two;
    std::vector<SDL_Scancode> keys;
    float move_x;
    float move_y;
    bool firing;
    bool focused;
  };
  // Opposing keys cancel to 0, and Up gives -1 on y. Keys from the other player's table, such as
  // Space and A for player one or left shift and Z for player two, change nothing. Player two
  // fires with left control and moves with A and S.
  const Case cases[] = {
      {false, {}, 0.0f, 0.0f, false, false},
      {false, {SDL_SCANCODE_LEFT}, -1.0f, 0.0f, false, false},
      {false, {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, 0.0f, 0.0f, false, false},
      {false, {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}, 1.0f, -1.0f, false, false},
      {false, {SDL_SCANCODE_DOWN, SDL_SCANCODE_UP}, 0.0f, 0.0f, false, false},
      {false, {SDL_SCANCODE_Z, SDL_SCANCODE_LSHIFT}, 0.0f, 0.0f, true, true},
      {false, {SDL_SCANCODE_RSHIFT}, 0.0f, 0.0f, false, true},
      {false, {SDL_SCANCODE_SPACE, SDL_SCANCODE_A}, 0.0f, 0.0f, false, false},
      {true, {SDL_SCANCODE_A, SDL_SCANCODE_S}, -1.0f, 1.0f, false, false},
      {true, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_SPACE}, 0.0f, 0.0f, true, true},
      {true, {SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LEFT}, 0.0f, 0.0f, false, true},
      {true, {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_Z}, 0.0f, 0.0f, false, false},
  };
  // Each case presses its keys, waits two frames so no press edge remains, reads, then releases
  // and waits two frames, so the next case starts with nothing held.
  for (const Case& c : cases) {
    for (const SDL_Scancode key : c.keys) {
      platform_test::pushKey(key, true);
    }
    nextFrame();
    nextFrame();
    const LiveGameInput input = buildLocalInput(c.player_two ? playerTwo() : playerOne(), readFrameInput());
    const std::string label = std::string(c.player_two ? "two" : "one") + " case with " +
                              std::to_string(c.keys.size()) + " keys, first " +
                              (c.keys.empty() ? "none" : SDL_GetScancodeName(c.keys[0]));
    EXPECT_EQ(input.move_x, c.move_x) << label;
    EXPECT_EQ(input.move_y, c.move_y) << label;
    EXPECT_EQ(input.firing, c.firing) << label;
    EXPECT_EQ(input.focused, c.focused) << label;
    // Only held keys are pushed here, and holding never raises the garbage trigger.
    EXPECT_FALSE(input.garbage_triggered) << label;
    for (const SDL_Scancode key : c.keys) {
      platform_test::pushKey(key, false);
    }
    nextFrame();
    nextFrame();
  }
}

// The first read shares the frame the key went down in, and the next frame's read shows the
// trigger has already cleared while the key is still held. F, X, C and V give player one's garbage
// and three abilities, while G and R give player two's garbage and third ability.
TEST_F(LocalInputWindowTest, PressesCountOnlyInTheFrameTheKeyWentDown) {
  struct Case {
    bool player_two;
    SDL_Scancode key;
    bool garbage;
    std::array<bool, 3> abilities;
  };
  for (const Case c : {Case{false, SDL_SCANCODE_F, true, {false, false, false}},
                       Case{false, SDL_SCANCODE_X, false, {true, false, false}},
                       Case{false, SDL_SCANCODE_C, false, {false, true, false}},
                       Case{false, SDL_SCANCODE_V, false, {false, false, true}},
                       Case{true, SDL_SCANCODE_G, true, {false, false, false}},
                       Case{true, SDL_SCANCODE_R, false, {false, false, true}}}) {
    // Only one frame passes before the read, so it lands in the frame of the press.
    platform_test::pushKey(c.key, true);
    nextFrame();
    const LocalInputProfile profile = c.player_two ? playerTwo() : playerOne();
    const LiveGameInput pressed = buildLocalInput(profile, readFrameInput());
    EXPECT_EQ(pressed.garbage_triggered, c.garbage) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(pressed.ability_triggered, c.abilities) << SDL_GetScancodeName(c.key);
    nextFrame();
    const LiveGameInput held = buildLocalInput(profile, readFrameInput());
    EXPECT_FALSE(held.garbage_triggered) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(held.ability_triggered, (std::array<bool, 3>{})) << SDL_GetScancodeName(c.key);
    setKeys({c.key}, false);
  }
}

// The left button is a primary press for player one in its first frame and keeps player one firing
// while held. Player two never fires with it. After the release and two frames, firing stops.
TEST_F(LocalInputWindowTest, OnlyPlayerOneFiresWithTheMouse) {
  platform_test::pushMouseButtonEvent(SDL_BUTTON_LEFT, true);
  nextFrame();
  EXPECT_TRUE(primaryPressedForProfile(playerOne(), readFrameInput()));
  EXPECT_FALSE(primaryPressedForProfile(playerTwo(), readFrameInput()));
  nextFrame();
  EXPECT_TRUE(buildLocalInput(playerOne(), readFrameInput()).firing);
  EXPECT_FALSE(buildLocalInput(playerTwo(), readFrameInput()).firing);
  EXPECT_FALSE(primaryPressedForProfile(playerOne(), readFrameInput()));
  platform_test::pushMouseButtonEvent(SDL_BUTTON_LEFT, false);
  nextFrame();
  nextFrame();
  EXPECT_FALSE(buildLocalInput(playerOne(), readFrameInput()).firing);
}

TEST_F(LocalInputWindowTest, PrimaryPressIsAnEdgeOfEachPlayersFireKey) {
  struct Case {
    SDL_Scancode key;
    bool one;
    bool two;
  };
  for (const Case c :
       {Case{SDL_SCANCODE_Z, true, false}, Case{SDL_SCANCODE_LCTRL, false, true}, Case{SDL_SCANCODE_F, false, false}}) {
    platform_test::pushKey(c.key, true);
    nextFrame();
    EXPECT_EQ(primaryPressedForProfile(playerOne(), readFrameInput()), c.one) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(primaryPressedForProfile(playerTwo(), readFrameInput()), c.two) << SDL_GetScancodeName(c.key);
    nextFrame();
    EXPECT_FALSE(primaryPressedForProfile(playerOne(), readFrameInput()));
    EXPECT_FALSE(primaryPressedForProfile(playerTwo(), readFrameInput()));
    setKeys({c.key}, false);
  }
}

// With no pad attached, every preferred index resolves to -1 and no pad counts as active. Each
// binding reads false for both down and pressed, whether the pad index is -1 or 3, the kind is
// None, or the index is negative.
TEST_F(LocalInputWindowTest, NoGamepadMeansNoPadInput) {
  EXPECT_EQ(resolveGamepad(readFrameInput(), -1), -1);
  EXPECT_EQ(resolveGamepad(readFrameInput(), 2), -1);
  EXPECT_EQ(findFirstActiveGamepad(readFrameInput()), -1);
  struct Case {
    int pad;
    GamepadBinding binding;
  };
  for (const Case& c : {Case{-1, GamepadBinding{GamepadBindingKind::Button, 6, 0.5f}},
                        Case{0, GamepadBinding{GamepadBindingKind::None, 6, 0.5f}},
                        Case{0, GamepadBinding{GamepadBindingKind::Button, -1, 0.5f}},
                        Case{0, GamepadBinding{GamepadBindingKind::AxisNegative, -3, 0.5f}},
                        Case{3, GamepadBinding{GamepadBindingKind::Button, 6, 0.5f}}}) {
    EXPECT_FALSE(gamepadBindingDown(readFrameInput(), c.pad, c.binding)) << c.pad << " " << c.binding.index;
    EXPECT_FALSE(gamepadBindingPressed(readFrameInput(), c.pad, c.binding)) << c.pad << " " << c.binding.index;
  }
  // Player two's gamepad profile without a pad reads the keyboard alone.
  setKeys({SDL_SCANCODE_D}, true);
  // D is player two's move right, so move_x is 1 from the keyboard alone.
  EXPECT_EQ(buildLocalInput(playerTwo(), readFrameInput()).move_x, 1.0f);
  setKeys({SDL_SCANCODE_D}, false);
}

}  // namespace
}  // namespace quorvantile

namespace quorvantile {
namespace {

// A virtual game controller (SDL's standard layout) plugged in as gamepad 0.
class LocalInputGamepadTest : public ::testing::Test {
 protected:
  // A fresh window and virtual pad are made for each test. The assert after one frame makes sure
  // the pad is registered as gamepad 0 before any test reads it.
  void SetUp() override {
    // Other windows on the display may hold the focus; the virtual pad must count all the same.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    InitWindow(320, 240, "gamepad input");
    SetTargetFPS(0);
    pad_device_ = std::make_unique<platform_test::VirtualJoystick>(platform_test::virtualGameControllerDesc());
    ASSERT_TRUE(pad_device_->open()) << SDL_GetError();
    nextFrame();
    ASSERT_TRUE(IsGamepadAvailable(0));
  }
  // The virtual device is released before the window is closed.
  void TearDown() override {
    pad_device_.reset();
    CloseWindow();
  }

  // Sticks span -1..1 over the whole raw range; SDL spreads a trigger's 0..1 over the whole range too.
  void setAxis(SDL_GameControllerAxis axis, float value) {
    const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // Trigger 0.3 gives -32768 + 19660.5 = -13107.5, which the cast truncates to -13107. Stick 0.5
    // gives 16383. Trigger 0 maps to -32768, which is the trigger's rest.
    const float raw = trigger ? -32768.0f + value * 65535.0f : value * 32767.0f;
    pad_device_->setAxis(axis, static_cast<Sint16>(raw));
  }
  void setButton(SDL_GameControllerButton button, bool down) { pad_device_->setButton(button, down); }
  // Zeroes every axis (triggers to their rest) and releases every button, then lets one frame take
  // the changes in.
  void releaseEverything() {
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
      setAxis(static_cast<SDL_GameControllerAxis>(axis), 0.0f);
    }
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
      setButton(static_cast<SDL_GameControllerButton>(button), false);
    }
    nextFrame();
  }
  // The pad-reading profile of player two, built on keys_ and pad_.
  LocalInputProfile playerTwo() const { return LocalInputProfile{keys_, KEY_SPACE, KEY_RIGHT_SHIFT, false, &pad_}; }
  LiveGameInput playerTwoInput() const { return buildLocalInput(playerTwo(), readFrameInput()); }

  ControlMap keys_{true};
  GamepadInputConfig pad_ = defaultPlayerTwoGamepadConfig();
  std::unique_ptr<platform_test::VirtualJoystick> pad_device_;
};

TEST_F(LocalInputGamepadTest, StickDeadzoneDpadAndKeyboardAddUpAndClamp) {
  struct Case {
    float stick_x;
    float stick_y;
    std::vector<SDL_GameControllerButton> buttons;
    std::vector<SDL_Scancode> keys;
    float move_x;
    float move_y;
  };
  // Stick 0.15 falls inside the deadzone and reads 0, while 0.5 reads back as about 0.5. Stick and
  // keys add: 0.5 plus D gives 1, 1 plus A gives 0, and -0.5 on y plus S gives 0.5. Sums beyond
  // the unit range are clamped, as with the d-pad plus D, or -0.5 plus the d-pad left.
  const Case cases[] = {
      {0.15f, -0.15f, {}, {}, 0.0f, 0.0f},
      {0.5f, 0.0f, {}, {}, 0.5f, 0.0f},
      {0.5f, 0.0f, {}, {SDL_SCANCODE_D}, 1.0f, 0.0f},
      {1.0f, 0.0f, {}, {SDL_SCANCODE_A}, 0.0f, 0.0f},
      {0.0f, -0.5f, {}, {SDL_SCANCODE_S}, 0.0f, 0.5f},
      {0.0f, 0.0f, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_UP}, {}, -1.0f, -1.0f},
      {0.0f, 0.0f, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN}, {SDL_SCANCODE_D}, 1.0f, 1.0f},
      {-0.5f, 0.0f, {SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {}, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, c.stick_x);
    setAxis(SDL_CONTROLLER_AXIS_LEFTY, c.stick_y);
    for (const auto button : c.buttons) {
      setButton(button, true);
    }
    for (const auto key : c.keys) {
      platform_test::pushKey(key, true);
    }
    nextFrame();
    nextFrame();
    const LiveGameInput input = playerTwoInput();
    // The tolerance absorbs the truncation of the raw axis value, for example 16383 / 32767
    // reading slightly under 0.5.
    EXPECT_NEAR(input.move_x, c.move_x, 1e-3f) << c.stick_x << "," << c.stick_y;
    EXPECT_NEAR(input.move_y, c.move_y, 1e-3f) << c.stick_x << "," << c.stick_y;
    EXPECT_LE(input.move_x, 1.0f);
    EXPECT_GE(input.move_x, -1.0f);
    for (const auto key : c.keys) {
      platform_test::pushKey(key, false);
    }
    // The extra frame after the release lets the next case start from a clear state.
    releaseEverything();
    nextFrame();
  }
}

TEST_F(LocalInputGamepadTest, FireFocusAndAbilitiesFromTheirBindings) {
  setButton(SDL_CONTROLLER_BUTTON_B, true);        // fire
  // 0.3 lies above the default 0.25 focus threshold. The release below sets 0.2 to show the other
  // side of it.
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.3f);  // focus axis, threshold 0.25
  setButton(SDL_CONTROLLER_BUTTON_Y, true);        // ability 1
  setButton(SDL_CONTROLLER_BUTTON_A, true);        // ability 3
  nextFrame();
  LiveGameInput input = playerTwoInput();
  EXPECT_TRUE(input.firing);
  EXPECT_TRUE(input.focused);
  EXPECT_EQ(input.ability_triggered, (std::array<bool, 3>{true, false, true}));
  EXPECT_FALSE(input.garbage_triggered);
  EXPECT_TRUE(primaryPressedForProfile(playerTwo(), readFrameInput()));
  // On the second frame, the held bindings still give firing and focus, but the ability and
  // primary presses have cleared.
  nextFrame();
  input = playerTwoInput();
  // Held buttons keep firing and focus, but presses were for one frame only.
  EXPECT_TRUE(input.firing);
  EXPECT_TRUE(input.focused);
  EXPECT_EQ(input.ability_triggered, (std::array<bool, 3>{}));
  EXPECT_FALSE(primaryPressedForProfile(playerTwo(), readFrameInput()));

  releaseEverything();
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.2f);  // below the focus threshold
  nextFrame();
  EXPECT_FALSE(playerTwoInput().focused);
  EXPECT_FALSE(playerTwoInput().firing);
}

// Bound to a button, garbage is a one-frame press. Bound to an axis, it reads true on every frame
// that the axis stays past its threshold, and the three frames below show this.
TEST_F(LocalInputGamepadTest, GarbageOnAnAxisRepeatsOnAButtonItIsOnePress) {
  setButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  nextFrame();
  EXPECT_TRUE(playerTwoInput().garbage_triggered);
  nextFrame();
  EXPECT_FALSE(playerTwoInput().garbage_triggered);
  releaseEverything();

  // pad_ is changed in place, and the profile reads it on each call. Axis 5 is SDL's right trigger
  // and axis 1 is the left stick's y.
  pad_.garbage = GamepadBinding{GamepadBindingKind::AxisPositive, 5, 0.5f};
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.8f);
  for (int frame = 0; frame < 3; ++frame) {
    nextFrame();
    EXPECT_TRUE(playerTwoInput().garbage_triggered) << frame;
  }
  pad_.garbage = GamepadBinding{GamepadBindingKind::AxisNegative, 1, 0.5f};
  setAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.6f);
  nextFrame();
  EXPECT_TRUE(playerTwoInput().garbage_triggered);
  // -0.4 does not reach the 0.5 threshold on the negative side, so garbage stops.
  setAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.4f);
  nextFrame();
  EXPECT_FALSE(playerTwoInput().garbage_triggered);
}

// Preferred index 2 is not plugged in, so it falls back to the first pad, 0, as does -1. Fire then
// works through the pad even though the configuration prefers pad 2.
TEST_F(LocalInputGamepadTest, AnUnpluggedPreferredPadFallsBackToTheFirstOne) {
  pad_.preferred_gamepad = 2;
  EXPECT_EQ(resolveGamepad(readFrameInput(), 2), 0);
  EXPECT_EQ(resolveGamepad(readFrameInput(), 0), 0);
  EXPECT_EQ(resolveGamepad(readFrameInput(), -1), 0);
  setButton(SDL_CONTROLLER_BUTTON_B, true);
  nextFrame();
  EXPECT_TRUE(playerTwoInput().firing);
  // Without a gamepad in the profile the pad is not read at all.
  EXPECT_FALSE(
      buildLocalInput(LocalInputProfile{keys_, KEY_SPACE, KEY_RIGHT_SHIFT, false, nullptr}, readFrameInput()).firing);
}

// An axis at 0.1 counts as noise and does not make the pad active, while 0.25 does. A button press
// alone, here Start, also does.
TEST_F(LocalInputGamepadTest, FirstActivePadIgnoresAxisNoise) {
  EXPECT_EQ(findFirstActiveGamepad(readFrameInput()), -1);
  setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.1f);
  nextFrame();
  EXPECT_EQ(findFirstActiveGamepad(readFrameInput()), -1);
  setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.25f);
  nextFrame();
  EXPECT_EQ(findFirstActiveGamepad(readFrameInput()), 0);
  releaseEverything();
  EXPECT_EQ(findFirstActiveGamepad(readFrameInput()), -1);
  setButton(SDL_CONTROLLER_BUTTON_START, true);
  nextFrame();
  EXPECT_EQ(findFirstActiveGamepad(readFrameInput()), 0);
}

// The default focus binding is the left shoulder button ("l1"). Focus stays on while the button is
// held, not just in its first frame, and stops on release.
TEST_F(LocalInputGamepadTest, TheFocusButtonFocusesPlayerTwoWhileHeld) {
  ASSERT_EQ(pad_.focus_button.kind, GamepadBindingKind::Button);
  ASSERT_EQ(describeGamepadBinding(pad_.focus_button), "l1");
  EXPECT_FALSE(playerTwoInput().focused);
  setButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  nextFrame();
  EXPECT_TRUE(playerTwoInput().focused);
  nextFrame();
  EXPECT_TRUE(playerTwoInput().focused) << "focus is held, not pressed";
  setButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
  nextFrame();
  EXPECT_FALSE(playerTwoInput().focused);
}

}  // namespace
}  // namespace quorvantile

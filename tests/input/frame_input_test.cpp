// The frame's input as a value: numbers out of range read as released, the keyboard can be left out,
// and the console gets its share of the frame.

#include "frame_input.h"

#include <gtest/gtest.h>

#include "controls.h"
#include "raylib.h"

namespace quorvantile {
namespace {

// Key -1, key 0, kFrameInputKeyCount and 100000 all read as released, not pressed. Z shows that
// press marks a key both pressed and down, while hold marks left shift down only.
TEST(FrameInputValue, OutOfRangeNumbersReadAsReleasedAndAbsent) {
  FrameInput input;
  input.press(KEY_Z).hold(KEY_LEFT_SHIFT);
  input.mouse_down.set();
  for (int key : {-1, 0, kFrameInputKeyCount, 100000}) {
    EXPECT_FALSE(input.keyPressed(key)) << key;
    EXPECT_FALSE(input.keyDown(key)) << key;
  }
  EXPECT_TRUE(input.keyPressed(KEY_Z));
  EXPECT_TRUE(input.keyDown(KEY_Z));
  EXPECT_FALSE(input.keyPressed(KEY_LEFT_SHIFT));
  EXPECT_TRUE(input.keyDown(KEY_LEFT_SHIFT));
  EXPECT_FALSE(input.mouseDown(-1));
  EXPECT_FALSE(input.mouseDown(kFrameInputMouseButtonCount));
  // Only pad 1 is made available. Pad indices outside the stored pads read as an unavailable pad,
  // and an axis index at the axis count reads 0.
  input.gamepads[1].available = true;
  input.gamepads[1].axes[2] = 0.5f;
  for (int pad : {-1, 4, 99}) {
    EXPECT_FALSE(input.gamepad(pad).available) << pad;
  }
  EXPECT_EQ(input.gamepad(1).axis(2), 0.5f);
  EXPECT_EQ(input.gamepad(1).axis(kFrameInputGamepadAxisCount), 0.0f);
  EXPECT_FALSE(input.gamepad(1).buttonDown(-1));
}

TEST(FrameInputValue, WithoutKeyboardKeepsMouseAndPads) {
  FrameInput input;
  input.press(KEY_E).hold(KEY_LEFT);
  input.characters = {'e'};
  input.mouse_pressed.set(0);
  input.gamepads[0].available = true;
  input.gamepads[0].buttons_pressed.set(GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
  // Strips the keys pressed, the keys held and the typed characters, but keeps the mouse and pad
  // state of the same frame.
  const FrameInput quiet = withoutKeyboard(input);
  EXPECT_TRUE(quiet.keys_pressed.none());
  EXPECT_TRUE(quiet.keys_down.none());
  EXPECT_TRUE(quiet.characters.empty());
  EXPECT_TRUE(quiet.mousePressed(0));
  EXPECT_TRUE(quiet.gamepad(0).buttonPressed(GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
}

// The console receives Enter, Tab, Escape and the typed characters only when it is visible and its
// toggle is not pressed in the same frame. The toggle itself is reported whether or not the
// console is shown.
TEST(FrameInputValue, TheConsoleGetsItsKeysOnlyWhileShownAndNotToggling) {
  const ControlMap controls;
  FrameInput input;
  input.press(KEY_ENTER).press(KEY_TAB).press(KEY_ESCAPE);
  input.characters = {'h', 'i'};
  struct Case {
    bool toggle;
    bool visible;
    bool gets_keys;
  };
  for (const Case c :
       {Case{false, true, true}, Case{false, false, false}, Case{true, true, false}, Case{true, false, false}}) {
    FrameInput frame = input;
    if (c.toggle) {
      // The toggle key is taken from the control map, which for player one's defaults is 96, so a
      // rebinding would move it.
      frame.press(controls.keyFor(ControlAction::ConsoleToggle));
    }
    const ConsoleFrameInput console = consoleFrameInput(frame, controls, c.visible);
    EXPECT_EQ(console.toggle_pressed, c.toggle);
    EXPECT_EQ(console.enter_pressed, c.gets_keys) << c.toggle << c.visible;
    EXPECT_EQ(console.tab_pressed, c.gets_keys) << c.toggle << c.visible;
    EXPECT_EQ(console.escape_pressed, c.gets_keys) << c.toggle << c.visible;
    EXPECT_EQ(console.characters.size(), c.gets_keys ? 2u : 0u) << c.toggle << c.visible;
  }
}

}  // namespace
}  // namespace quorvantile

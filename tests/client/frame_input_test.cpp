// The frame's input snapshot: read once from the real window, then handed around as a value.

#include "frame_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app_test_support.h"
#include "platform/platform_test_support.h"
#include "raylib.h"

namespace quorvantile {
namespace {

using platform_test::nextFrame;
using platform_test::pushKey;

// press marks a key both pressed and down, while hold marks it only down, as the checks on Z and
// left shift show; both return the input, so the calls chain.
TEST(FrameInputValue, OutOfRangeNumbersReadAsReleasedAndAbsent) {
  FrameInput input;
  input.press(KEY_Z).hold(KEY_LEFT_SHIFT);
  // set() with no argument marks every mouse button down, so the false results at -1 and at the
  // count can come only from the range check, not from an unset bit.
  input.mouse_down.set();
  // None of these keys was pressed or held, so false for each means that reading them neither
  // faults nor returns a set bit.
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
  // Pad 1 gets a real axis value so that reading it back through gamepad(1) proves in-range access
  // works, while the indices in the loop below read as unavailable pads.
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
  // The result drops every key bit and the typed characters but keeps the mouse press and pad 0's
  // button press unchanged.
  const FrameInput quiet = withoutKeyboard(input);
  EXPECT_TRUE(quiet.keys_pressed.none());
  EXPECT_TRUE(quiet.keys_down.none());
  EXPECT_TRUE(quiet.characters.empty());
  EXPECT_TRUE(quiet.mousePressed(0));
  EXPECT_TRUE(quiet.gamepad(0).buttonPressed(GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
}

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
  // Only a shown console that is not being toggled this frame gets Enter, Tab, Escape and the
  // typed text; toggle_pressed follows the toggle key whether or not the console is shown.
  for (const Case c : {Case{false, true, true}, Case{false, false, false}, Case{true, true, false},
                       Case{true, false, false}}) {
    // Each case works on its own copy, so the toggle press added for one case does not carry into
    // the next.
    FrameInput frame = input;
    if (c.toggle) {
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

class FrameInputWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One window serves every test in the suite; a target of 0 removes frame pacing, so nextFrame
    // does not wait.
    InitWindow(320, 240, "frame input");
    SetTargetFPS(0);
    waitForThePointersEntry();
  }
  // The window opens centred on the virtual screen, where the X pointer rests: the server then reports
  // the pointer entering at the window's centre, and if that report came in after the test's own mouse
  // events it would replace their position. Take it in first whenever the pointer lies over the window.
  static void waitForThePointersEntry() {
    int pointer_x = 0;
    int pointer_y = 0;
    SDL_GetGlobalMouseState(&pointer_x, &pointer_y);
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    // 320 and 240 must match the size passed to InitWindow above.
    const bool over_window = pointer_x >= left && pointer_x < left + 320 && pointer_y >= top && pointer_y < top + 240;
    // The wait is skipped when the pointer is outside the window, and it gives up after 600 frames
    // of at least 5 ms each, about three seconds.
    for (int frame = 0; over_window && SDL_GetMouseFocus() != window && frame < 600; ++frame) {
      nextFrame();
      SDL_Delay(5);
    }
  }
  static void TearDownTestSuite() { CloseWindow(); }
};

TEST_F(FrameInputWindowTest, ReadsKeysTypedTextAndTheMouseOfTheFrame) {
  // Events are queued before nextFrame so that frame's polling takes them in, and readFrameInput
  // then reads the state left by it.
  pushKey(SDL_SCANCODE_Z, true);
  pushKey(SDL_SCANCODE_TAB, true);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Copying at most size minus one bytes leaves the last byte of the zero-initialised event as the
  // terminator.
  std::strncpy(text.text.text, "ab", sizeof(text.text.text) - 1);
  SDL_PushEvent(&text);
  testing_support::pushMouseButtonEvent(SDL_BUTTON_LEFT, true, 40, 30);
  nextFrame();
  const FrameInput first = readFrameInput();
  EXPECT_TRUE(first.keyPressed(KEY_Z));
  EXPECT_TRUE(first.keyDown(KEY_Z));
  EXPECT_TRUE(first.keyPressed(KEY_TAB));
  EXPECT_FALSE(first.keyDown(KEY_X));
  EXPECT_EQ(first.characters, (std::vector<int>{'a', 'b'}));
  EXPECT_TRUE(first.mousePressed(MOUSE_BUTTON_LEFT));
  EXPECT_TRUE(first.mouseDown(MOUSE_BUTTON_LEFT));
  EXPECT_EQ(first.mouse_x, 40.0f);
  EXPECT_EQ(first.mouse_y, 30.0f);
  // No pad is attached.
  for (int pad = 0; pad < kFrameInputGamepadCount; ++pad) {
    EXPECT_FALSE(first.gamepad(pad).available) << pad;
  }

  // The next frame: still held, no longer pressed, nothing typed.
  nextFrame();
  const FrameInput second = readFrameInput();
  EXPECT_FALSE(second.keyPressed(KEY_Z));
  EXPECT_TRUE(second.keyDown(KEY_Z));
  EXPECT_TRUE(second.characters.empty());
  EXPECT_FALSE(second.mousePressed(MOUSE_BUTTON_LEFT));
  EXPECT_TRUE(second.mouseDown(MOUSE_BUTTON_LEFT));

  // The Z key and the left button are released.
  pushKey(SDL_SCANCODE_Z, false);
  pushKey(SDL_SCANCODE_TAB, false);
  testing_support::pushMouseButtonEvent(SDL_BUTTON_LEFT, false, 40, 30);
  nextFrame();
  const FrameInput released = readFrameInput();
  EXPECT_FALSE(released.keyDown(KEY_Z));
  EXPECT_FALSE(released.mouseDown(MOUSE_BUTTON_LEFT));
}

}  // namespace
}  // namespace quorvantile

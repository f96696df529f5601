// The frame's input snapshot read once from the real window (the value it is then handed around as is
// tested without one, in frame_input_test.cpp).

#include "frame_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/platform_test_support.h"
#include "raylib.h"

namespace quorvantile {
namespace {

using platform_test::nextFrame;
using platform_test::pushKey;

class FrameInputWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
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
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    const bool over_window = pointer_x >= left && pointer_x < left + 320 && pointer_y >= top && pointer_y < top + 240;
    for (int frame = 0; over_window && SDL_GetMouseFocus() != window && frame < 600; ++frame) {
      nextFrame();
      SDL_Delay(5);
    }
  }
  static void TearDownTestSuite() { CloseWindow(); }
};

TEST_F(FrameInputWindowTest, ReadsKeysTypedTextAndTheMouseOfTheFrame) {
  pushKey(SDL_SCANCODE_Z, true);
  pushKey(SDL_SCANCODE_TAB, true);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strncpy(text.text.text, "ab", sizeof(text.text.text) - 1);
  SDL_PushEvent(&text);
  platform_test::pushMouseButtonEvent(SDL_BUTTON_LEFT, true, 40, 30);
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

  pushKey(SDL_SCANCODE_Z, false);
  pushKey(SDL_SCANCODE_TAB, false);
  platform_test::pushMouseButtonEvent(SDL_BUTTON_LEFT, false, 40, 30);
  nextFrame();
  const FrameInput released = readFrameInput();
  EXPECT_FALSE(released.keyDown(KEY_Z));
  EXPECT_FALSE(released.mouseDown(MOUSE_BUTTON_LEFT));
}

}  // namespace
}  // namespace quorvantile

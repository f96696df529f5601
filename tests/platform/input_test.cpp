/*
 * Drives the layer's raylib-style keyboard, text and mouse queries with SDL events pushed onto a
 * live window from WindowTest. Each test queues events with pushKey or SDL_PushEvent and then
 * calls nextFrame, whose BeginDrawing/EndDrawing pair is where queued events become visible to the
 * queries. The checks pin per-frame edge rules: pressed and released edges last one frame, held
 * state lasts until the matching up event, and codes outside the tables read false.
 */
#include "platform_test_support.h"

#include <cstring>

namespace quorvantile::platform_test {
namespace {

using InputTest = WindowTest;

// The repeat event keeps the key down and raises IsKeyPressedRepeat but must not raise
// IsKeyPressed again; the following frame, with no events, shows that the press edge lapses after
// one frame while IsKeyDown stays true.
TEST_F(InputTest, KeyPressIsReportedForExactlyOneFrameAndNeverOnRepeat) {
  pushKey(SDL_SCANCODE_Z, true);
  nextFrame();
  EXPECT_TRUE(IsKeyPressed(KEY_Z));
  EXPECT_TRUE(IsKeyDown(KEY_Z));

  pushKey(SDL_SCANCODE_Z, true, /*repeat=*/true);
  nextFrame();
  EXPECT_FALSE(IsKeyPressed(KEY_Z));
  EXPECT_TRUE(IsKeyPressedRepeat(KEY_Z));
  EXPECT_TRUE(IsKeyDown(KEY_Z));

  nextFrame();
  EXPECT_FALSE(IsKeyPressed(KEY_Z));
  EXPECT_TRUE(IsKeyDown(KEY_Z));

  pushKey(SDL_SCANCODE_Z, false);
  nextFrame();
  EXPECT_FALSE(IsKeyDown(KEY_Z));
  EXPECT_TRUE(IsKeyReleased(KEY_Z));
  EXPECT_TRUE(IsKeyUp(KEY_Z));
}

// Down and up both arrive before one frame. The test expects the press in that frame and the
// release only in the next, so a quick tap loses neither edge.
TEST_F(InputTest, KeyTappedWithinOneFrameStillReadsAsOnePress) {
  pushKey(SDL_SCANCODE_X, true);
  pushKey(SDL_SCANCODE_X, false);
  nextFrame();
  EXPECT_TRUE(IsKeyPressed(KEY_X));
  nextFrame();
  EXPECT_FALSE(IsKeyPressed(KEY_X));
  EXPECT_FALSE(IsKeyDown(KEY_X));
  EXPECT_TRUE(IsKeyReleased(KEY_X));
}

// A real key is held so the state tables are not empty. Code 0, negatives and 512 upward must all
// read false from every query, so lookups must bounds-check before indexing.
TEST_F(InputTest, OutOfRangeKeysAreNeverPressedOrDown) {
  pushKey(SDL_SCANCODE_A, true);
  nextFrame();
  for (int key : {-1, 0, 512, 513, 100000, -100000}) {
    EXPECT_FALSE(IsKeyPressed(key)) << key;
    EXPECT_FALSE(IsKeyDown(key)) << key;
    EXPECT_FALSE(IsKeyReleased(key)) << key;
    EXPECT_FALSE(IsKeyPressedRepeat(key)) << key;
  }
}

// Every key the control map and the console use, from the physical key to raylib's code.
TEST_F(InputTest, ScancodesMapToRaylibKeyCodes) {
  struct Case {
    SDL_Scancode scancode;
    int key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_LEFT, 263},      {SDL_SCANCODE_RIGHT, 262},  {SDL_SCANCODE_UP, 265},
      {SDL_SCANCODE_DOWN, 264},      {SDL_SCANCODE_A, 65},       {SDL_SCANCODE_C, 67},
      {SDL_SCANCODE_Z, 90},          {SDL_SCANCODE_LCTRL, 341},  {SDL_SCANCODE_LSHIFT, 340},
      {SDL_SCANCODE_RSHIFT, 344},    {SDL_SCANCODE_GRAVE, 96},   {SDL_SCANCODE_TAB, 258},
      {SDL_SCANCODE_BACKSPACE, 259}, {SDL_SCANCODE_RETURN, 257}, {SDL_SCANCODE_SPACE, 32},
      {SDL_SCANCODE_KP_ENTER, 335},  {SDL_SCANCODE_ESCAPE, 256}, {SDL_SCANCODE_1, 49},
      {SDL_SCANCODE_9, 57},          {SDL_SCANCODE_0, 48},       {SDL_SCANCODE_P, 80},
      {SDL_SCANCODE_I, 73},          {SDL_SCANCODE_F1, 290},     {SDL_SCANCODE_F12, 301},
      {SDL_SCANCODE_KP_0, 320},      {SDL_SCANCODE_KP_9, 329},   {SDL_SCANCODE_RCTRL, 345},
      {SDL_SCANCODE_DELETE, 261},
  };
  // Disables the exit key so the ESCAPE case in the table does not end the window.
  SetExitKey(0);
  for (const Case& c : cases) {
    pushKey(c.scancode, true);
    nextFrame();
    EXPECT_TRUE(IsKeyPressed(c.key)) << SDL_GetScancodeName(c.scancode) << " -> " << c.key;
    // Each key is pressed alone in its frame, so the first entry GetKeyPressed returns must be
    // exactly this code.
    EXPECT_EQ(GetKeyPressed(), c.key) << SDL_GetScancodeName(c.scancode);
    // Releasing before the next case keeps each key isolated, so held state from one case cannot
    // satisfy the checks of a later one.
    pushKey(c.scancode, false);
    nextFrame();
    EXPECT_FALSE(IsKeyDown(c.key)) << SDL_GetScancodeName(c.scancode);
  }
}

TEST_F(InputTest, TypedCharactersQueueForOneFrameOnly) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Three characters in four bytes: the middle one is a two-byte UTF-8 sequence that must come
  // back as the single codepoint 0xE9. GetCharPressed pops one character per call and returns 0
  // once the queue is empty.
  std::strcpy(text.text.text, "h\xC3\xA9!");  // h, e with acute accent, !
  SDL_PushEvent(&text);
  nextFrame();
  EXPECT_EQ(GetCharPressed(), 'h');
  EXPECT_EQ(GetCharPressed(), 0xE9);
  EXPECT_EQ(GetCharPressed(), '!');
  EXPECT_EQ(GetCharPressed(), 0);

  std::strcpy(text.text.text, "ab");
  SDL_PushEvent(&text);
  nextFrame();
  EXPECT_EQ(GetCharPressed(), 'a');  // 'b' is left unread...
  nextFrame();
  EXPECT_EQ(GetCharPressed(), 0);  // ...and gone in the next frame
}

TEST_F(InputTest, MousePositionAndButtons) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 321;
  motion.motion.y = 123;
  // The motion event and the button event both land in the same frame; the button carries the same
  // coordinates as the motion.
  SDL_PushEvent(&motion);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_LEFT;
  button.button.state = SDL_PRESSED;
  button.button.x = 321;
  button.button.y = 123;
  SDL_PushEvent(&button);
  nextFrame();
  EXPECT_EQ(GetMousePosition().x, 321.0f);
  EXPECT_EQ(GetMousePosition().y, 123.0f);
  EXPECT_TRUE(IsMouseButtonPressed(MOUSE_BUTTON_LEFT));
  EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
  EXPECT_FALSE(IsMouseButtonDown(MOUSE_BUTTON_RIGHT));

  // An empty frame ends the press edge while the button stays held.
  nextFrame();
  EXPECT_FALSE(IsMouseButtonPressed(MOUSE_BUTTON_LEFT));
  EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));

  // The same event is reused with only its type and state flipped, so the release happens at the
  // same position.
  button.type = SDL_MOUSEBUTTONUP;
  button.button.state = SDL_RELEASED;
  SDL_PushEvent(&button);
  nextFrame();
  EXPECT_FALSE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
  EXPECT_TRUE(IsMouseButtonReleased(MOUSE_BUTTON_LEFT));
  // -1 is negative, and 7 and 99 lie past the supported buttons; none may read as pressed or down.
  for (int bad : {-1, 7, 99}) {
    EXPECT_FALSE(IsMouseButtonPressed(bad));
    EXPECT_FALSE(IsMouseButtonDown(bad));
  }
}

}  // namespace
}  // namespace quorvantile::platform_test

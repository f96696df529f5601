#pragma once

#include "raylib.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace quorvantile::platform_test {

// Opens a real 1280x720 window (under Xvfb in the test runs) for each test and closes it after.
class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  void SetUp() override {
    SetTraceLogLevel(LOG_WARNING);
    InitWindow(kWidth, kHeight, "platform test");
    ASSERT_TRUE(IsWindowReady()) << "no window: is an X server (Xvfb) available?";
  }
  void TearDown() override { CloseWindow(); }
};

// The framebuffer as drawn so far in the current frame (rows top-down).
class ScreenCapture {
 public:
  ScreenCapture() : image_(LoadImageFromScreen()) {}
  ~ScreenCapture() { UnloadImage(image_); }
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  Color at(int x, int y) const { return GetImageColor(image_, x, y); }
  const Image& image() const { return image_; }

 private:
  Image image_;
};

inline bool near(Color a, Color b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

inline std::string describe(Color c) {
  // Formatted in one call: GCC 12 at -O3 warns falsely (-Wrestrict) about "(" + std::string.
  char text[48];
  std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
  return text;
}

// Red, green and blue alike within the tolerance; alpha is not compared (a blended framebuffer's alpha
// depends on the blend state).
inline bool nearRgb(Color a, Color b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Expects the pixel at (x, y) to be `expected` within a small tolerance.
#define EXPECT_PIXEL(capture, x, y, expected)                                                                  \
  do {                                                                                                         \
    const Color actual_pixel_ = (capture).at((x), (y));                                                        \
    EXPECT_TRUE(::quorvantile::platform_test::near(actual_pixel_, (expected)))                                 \
        << "pixel (" << (x) << ", " << (y) << ") is " << ::quorvantile::platform_test::describe(actual_pixel_) \
        << ", expected " << ::quorvantile::platform_test::describe(expected);                                  \
  } while (0)

// The colour of the pixel at (x, y) is `expected`'s within nearRgb's tolerance, alpha aside.
inline ::testing::AssertionResult pixelRgbNear(const ScreenCapture& capture, int x, int y, Color expected) {
  const Color actual = capture.at(x, y);
  if (nearRgb(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe(actual) << ", expected "
                                       << describe(expected);
}

#define EXPECT_RGB_NEAR(capture, x, y, expected) \
  EXPECT_TRUE(::quorvantile::platform_test::pixelRgbNear((capture), (x), (y), (expected)))

// Opens a joystick that SDL simulates; it stays attached until it is destroyed.
class VirtualJoystick {
 public:
  explicit VirtualJoystick(const SDL_VirtualJoystickDesc& desc) {
    device_ = SDL_JoystickAttachVirtualEx(&desc);
    if (device_ >= 0) joystick_ = SDL_JoystickOpen(device_);
  }
  ~VirtualJoystick() {
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
  }
  VirtualJoystick(const VirtualJoystick&) = delete;
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;

  bool open() const { return joystick_ != nullptr; }
  int device() const { return device_; }
  void setAxis(int axis, Sint16 raw) { SDL_JoystickSetVirtualAxis(joystick_, axis, raw); }
  void setButton(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); }
  void detach() {
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(device_);
    device_ = -1;
  }

 private:
  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

// A virtual pad SDL knows as a game controller, named "virtual pad": its inputs are numbered like SDL's
// controller buttons and axes.
inline SDL_VirtualJoystickDesc virtualGameControllerDesc() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "virtual pad";
  return desc;
}

// Pushes an SDL key event as the keyboard would send it.
inline void pushKey(SDL_Scancode scancode, bool down, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  SDL_PushEvent(&event);
}

// Pushes an SDL mouse button event at (x, y) as the mouse would send it.
inline void pushMouseButtonEvent(Uint8 button, bool down, int x = 10, int y = 10) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

// One empty frame: the events pushed before it are seen by the input queries after it.
inline void nextFrame() {
  BeginDrawing();
  EndDrawing();
}

// Asks the window for sizes below and above 800x600, through the layer and from outside through SDL
// (as a window manager's resize arrives), and expects each axis that asks for less than 800x600 held
// there and the rest granted, in the reported size, in SDL's and in the frame drawn. `next_frame` runs
// one frame, so that SDL's events arrive.
inline void expectSizesHeldAt800x600(const std::function<void()>& next_frame) {
  struct Case {
    int width;
    int height;
    int held_width;
    int held_height;
  };
  const Case cases[] = {{640, 360, 800, 600},   {1024, 500, 1024, 600}, {700, 720, 800, 720},
                        {1024, 768, 1024, 768}, {1, 1, 800, 600},       {1280, 720, 1280, 720}};
  for (const bool from_outside : {false, true}) {
    for (const Case& c : cases) {
      if (from_outside) {
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), c.width, c.height);
      } else {
        SetWindowSize(c.width, c.height);
      }
      for (int frame = 0; frame < 60 && (GetScreenWidth() != c.held_width || GetScreenHeight() != c.held_height);
           ++frame) {
        next_frame();
      }
      const std::string what =
          std::to_string(c.width) + "x" + std::to_string(c.height) + (from_outside ? " from outside" : "");
      EXPECT_EQ(GetScreenWidth(), c.held_width) << what;
      EXPECT_EQ(GetScreenHeight(), c.held_height) << what;
      int sdl_width = 0;
      int sdl_height = 0;
      SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &sdl_width, &sdl_height);
      EXPECT_EQ(sdl_width, c.held_width) << what;
      EXPECT_EQ(sdl_height, c.held_height) << what;
      BeginDrawing();
      ClearBackground(BLACK);
      const ScreenCapture screen;
      EndDrawing();
      EXPECT_EQ(screen.image().width, c.held_width) << what;
      EXPECT_EQ(screen.image().height, c.held_height) << what;
    }
  }
}

}  // namespace quorvantile::platform_test

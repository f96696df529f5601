/*
 * Drives a virtual joystick through raylib's gamepad calls and checks what they report, frame by
 * frame. GamepadTest opens one pad that SDL treats as a game controller before each test. It drops
 * that pad before the window goes. Every change to the pad must be followed by nextFrame() before
 * raylib can read it back. GamepadMappingTest starts with no pad. It checks how SetGamepadMappings
 * counts lines and how a mapping turns an unknown joystick into pad 0. The case tables pin how
 * SDL's button and axis numbering translates into raylib's.
 */
#include "platform_test_support.h"

#include <memory>
#include <string>

namespace quorvantile::platform_test {
namespace {

// Raw positions of a trigger: SDL spreads its travel over the whole signed range of the device.
constexpr Sint16 kTriggerReleased = -32768;
// As the axis cases show, released reads 0.0, pulled reads 1.0 and a raw 0 reads halfway, 0.5.
constexpr Sint16 kTriggerPulled = 32767;

// A virtual pad SDL knows as a game controller: its inputs are numbered like SDL's controller
// buttons and axes.
class GamepadTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    pad_ = std::make_unique<VirtualJoystick>(virtualGameControllerDesc());
    ASSERT_TRUE(pad_->open()) << SDL_GetError();
    // A fresh virtual axis rests at raw 0, which reads 0.5 for a trigger. Releasing both triggers
    // lets the idle test expect 0.0 on all six axes and keeps the trigger buttons up.
    pad_->setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerReleased);
    pad_->setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
    // The opened pad is seen only after a frame has handled SDL's events, so availability is
    // checked after it.
    nextFrame();
    ASSERT_TRUE(IsGamepadAvailable(0));
  }
  void TearDown() override {
    // The pad is closed first, while the window state that WindowTest owns is still up.
    pad_.reset();
    WindowTest::TearDown();
  }

  std::unique_ptr<VirtualJoystick> pad_;
};

TEST_F(GamepadTest, PadIsNumberedFromZeroWithItsNameAndSixAxes) {
  EXPECT_STREQ(GetGamepadName(0), "virtual pad");
  EXPECT_EQ(GetGamepadAxisCount(0), 6);
  for (int other : {1, 2, 3}) EXPECT_FALSE(IsGamepadAvailable(other)) << other;
}

TEST_F(GamepadTest, AnIdlePadReadsAsIdleWithTriggersAtZero) {
  for (int axis = 0; axis < 6; ++axis) EXPECT_EQ(GetGamepadAxisMovement(0, axis), 0.0f) << axis;
  for (int button = 1; button <= 17; ++button) EXPECT_FALSE(IsGamepadButtonDown(0, button)) << button;
  // GAMEPAD_BUTTON_UNKNOWN here means no button has gone down.
  EXPECT_EQ(GetGamepadButtonPressed(), GAMEPAD_BUTTON_UNKNOWN);
}

TEST_F(GamepadTest, AxesSpanMinusOneToOne) {
  struct Case {
    SDL_GameControllerAxis sdl_axis;
    Sint16 raw;
    int axis;
    float expected;
  };
  const Sint16 rest = 0;
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, GAMEPAD_AXIS_LEFT_X, 1.0f},
      {SDL_CONTROLLER_AXIS_LEFTY, -32768, GAMEPAD_AXIS_LEFT_Y, -1.0f},
      {SDL_CONTROLLER_AXIS_RIGHTX, -16384, GAMEPAD_AXIS_RIGHT_X, -0.5f},
      {SDL_CONTROLLER_AXIS_RIGHTY, 16384, GAMEPAD_AXIS_RIGHT_Y, 0.5f},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerPulled, GAMEPAD_AXIS_LEFT_TRIGGER, 1.0f},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerPulled, GAMEPAD_AXIS_RIGHT_TRIGGER, 1.0f},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, GAMEPAD_AXIS_RIGHT_TRIGGER, 0.5f},
  };
  for (const Case& c : cases) {
    pad_->setAxis(c.sdl_axis, c.raw);
    nextFrame();
    // Stick axes scale the signed raw value, so 16384 reads 0.5 and -32768 reads -1.0. A trigger's
    // whole raw range maps onto 0..1 instead.
    EXPECT_NEAR(GetGamepadAxisMovement(0, c.axis), c.expected, 0.01f) << c.axis << " at " << c.raw;
    for (int other = 0; other < 6; ++other) {
      if (other != c.axis) {
        EXPECT_EQ(GetGamepadAxisMovement(0, other), 0.0f) << other;
      }
    }
    const bool trigger =
        c.sdl_axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || c.sdl_axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // Each axis goes back to rest so that the next case's check that every other axis reads 0.0
    // holds. A trigger rests at kTriggerReleased, because 0 would read 0.5.
    pad_->setAxis(c.sdl_axis, trigger ? kTriggerReleased : rest);
  }
  // Axis numbers outside 0..5 read 0.0 rather than failing.
  for (int axis : {-1, 6, 100}) EXPECT_EQ(GetGamepadAxisMovement(0, axis), 0.0f) << axis;
}

TEST_F(GamepadTest, ButtonsUseRaylibNumbersAndPressedIsOneFrameEdge) {
  struct Case {
    SDL_GameControllerButton sdl_button;
    int button;
  };
  // Raylib numbers 10 and 12 are absent because they are the trigger buttons, driven by the
  // trigger axes in a later test. Number 0 is GAMEPAD_BUTTON_UNKNOWN.
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 1},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 2},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 3},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 4},
      {SDL_CONTROLLER_BUTTON_Y, 5},
      {SDL_CONTROLLER_BUTTON_B, 6},
      {SDL_CONTROLLER_BUTTON_A, 7},
      {SDL_CONTROLLER_BUTTON_X, 8},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 9},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 11},
      {SDL_CONTROLLER_BUTTON_BACK, 13},
      {SDL_CONTROLLER_BUTTON_GUIDE, 14},
      {SDL_CONTROLLER_BUTTON_START, 15},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 16},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    pad_->setButton(c.sdl_button, true);
    // Pressed holds only in the frame the button went down. The second nextFrame below clears it
    // while Down stays true. Release then reports Released for one frame.
    nextFrame();
    EXPECT_TRUE(IsGamepadButtonPressed(0, c.button));
    EXPECT_TRUE(IsGamepadButtonDown(0, c.button));
    EXPECT_EQ(GetGamepadButtonPressed(), c.button);
    for (int other = 1; other <= 17; ++other) {
      if (other != c.button) {
        EXPECT_FALSE(IsGamepadButtonDown(0, other)) << other;
      }
    }
    nextFrame();
    EXPECT_FALSE(IsGamepadButtonPressed(0, c.button));
    EXPECT_TRUE(IsGamepadButtonDown(0, c.button));
    pad_->setButton(c.sdl_button, false);
    nextFrame();
    EXPECT_FALSE(IsGamepadButtonDown(0, c.button));
    EXPECT_TRUE(IsGamepadButtonReleased(0, c.button));
    // Once the button is released, nothing counts as pressed, so the last-pressed query falls back
    // to UNKNOWN.
    EXPECT_EQ(GetGamepadButtonPressed(), GAMEPAD_BUTTON_UNKNOWN);
  }
}

TEST_F(GamepadTest, PulledTriggersCountAsTheTriggerButtons) {
  // Only a full pull is checked here, so the threshold at which a trigger becomes a button stays
  // untested.
  pad_->setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerPulled);
  nextFrame();
  EXPECT_TRUE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_LEFT_TRIGGER_2));
  EXPECT_FALSE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_TRIGGER_2));
  pad_->setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerReleased);
  pad_->setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerPulled);
  nextFrame();
  EXPECT_FALSE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_LEFT_TRIGGER_2));
  EXPECT_TRUE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_TRIGGER_2));
}

TEST_F(GamepadTest, OutOfRangeButtonsAndPadsAreNeverDown) {
  // Every SDL button is held, so an out-of-range number that slipped through to a real button
  // would read down. In raylib, 0 is UNKNOWN and 18 lies past the last button in the table above.
  for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) pad_->setButton(button, true);
  nextFrame();
  for (int button : {-1, 0, 18, 1000}) {
    EXPECT_FALSE(IsGamepadButtonDown(0, button)) << button;
    EXPECT_FALSE(IsGamepadButtonPressed(0, button)) << button;
  }
  // The fixture's pad is index 0, and 4 or any negative index must read as absent even while it is
  // connected.
  for (int pad : {-1, 4, 1000}) {
    EXPECT_FALSE(IsGamepadAvailable(pad)) << pad;
    EXPECT_FALSE(IsGamepadButtonDown(pad, GAMEPAD_BUTTON_RIGHT_FACE_DOWN)) << pad;
    EXPECT_EQ(GetGamepadAxisMovement(pad, GAMEPAD_AXIS_LEFT_X), 0.0f) << pad;
  }
}

TEST_F(GamepadTest, PadKeepsReportingWhileTheWindowHasNoFocus) {
  // Hiding the window takes keyboard focus away. The loop waits up to 60 frames for SDL to report
  // that.
  SDL_HideWindow(SDL_GL_GetCurrentWindow());
  for (int frame = 0; frame < 60 && SDL_GetKeyboardFocus() != nullptr; ++frame) nextFrame();
  ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr);
  pad_->setButton(SDL_CONTROLLER_BUTTON_A, true);
  pad_->setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  nextFrame();
  EXPECT_TRUE(IsGamepadButtonPressed(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
  EXPECT_NEAR(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X), 1.0f, 0.01f);
}

TEST_F(GamepadTest, UnpluggedPadIsGone) {
  pad_->setButton(SDL_CONTROLLER_BUTTON_A, true);
  nextFrame();
  ASSERT_TRUE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
  // After detach, the A button that was held must not stay down from the last state read.
  pad_->detach();
  nextFrame();
  EXPECT_FALSE(IsGamepadAvailable(0));
  EXPECT_EQ(GetGamepadName(0), nullptr);
  EXPECT_FALSE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
}

using GamepadMappingTest = WindowTest;

TEST_F(GamepadMappingTest, NoPadsMeansEveryPadReadsAsIdle) {
  for (int pad : {-1, 0, 3, 4, 100}) {
    EXPECT_FALSE(IsGamepadAvailable(pad)) << pad;
    EXPECT_EQ(GetGamepadName(pad), nullptr) << pad;
    EXPECT_EQ(GetGamepadAxisCount(pad), 0) << pad;
    EXPECT_EQ(GetGamepadAxisMovement(pad, GAMEPAD_AXIS_LEFT_X), 0.0f) << pad;
    EXPECT_FALSE(IsGamepadButtonDown(pad, GAMEPAD_BUTTON_RIGHT_FACE_DOWN)) << pad;
    EXPECT_FALSE(IsGamepadButtonPressed(pad, GAMEPAD_BUTTON_RIGHT_FACE_DOWN)) << pad;
  }
  EXPECT_EQ(GetGamepadButtonPressed(), GAMEPAD_BUTTON_UNKNOWN);
}

TEST_F(GamepadMappingTest, MappingsAreCountedPerAcceptedLine) {
  const std::string mapping =
      "03000000790000001100000010010000,Test Pad One,a:b2,b:b1,x:b3,y:b0,back:b8,start:b9,"
      "leftshoulder:b4,rightshoulder:b5,leftx:a0,lefty:a1,platform:Linux,";
  // The result counts lines that SDL accepted, not pads whose mapping changed.
  EXPECT_EQ(SetGamepadMappings(mapping.c_str()), 1);
  // SDL already knows it now; giving it again still counts as accepted.
  EXPECT_EQ(SetGamepadMappings(mapping.c_str()), 1);
  // The comment line, the CRLF endings and the blank line are skipped, so only the two mapping
  // lines count.
  const std::string two = "# two pads\r\n" + mapping + "\r\n\n" +
                          "03000000790000002200000010010000,Test Pad Two,a:b1,b:b2,platform:Linux,\n";
  EXPECT_EQ(SetGamepadMappings(two.c_str()), 2);
  // A line written for another system is still taken.
  EXPECT_EQ(SetGamepadMappings("030000008f0e00000300000009010000,Other System Pad,a:b2,b:b1,start:b9,"
                               "platform:Mac OS X,"),
            1);
  EXPECT_EQ(SetGamepadMappings("not a mapping"), 0);
  EXPECT_EQ(SetGamepadMappings(""), 0);
  // A null string yields zero rather than failing.
  EXPECT_EQ(SetGamepadMappings(nullptr), 0);
}

TEST_F(GamepadMappingTest, MappingAJoystickSdlDidNotKnowMakesItAPad) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  // With an unknown type and a GUID no mapping names, SDL sees a plain joystick, so it is not a
  // gamepad until mapped.
  desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = 2;
  desc.nbuttons = 4;
  desc.vendor_id = 0x1234;
  desc.product_id = 0x5678;
  desc.name = "plain stick";
  VirtualJoystick stick(desc);
  ASSERT_TRUE(stick.open()) << SDL_GetError();
  nextFrame();
  ASSERT_FALSE(IsGamepadAvailable(0));

  // The buffer holds the GUID's 32 hex characters plus the terminator.
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(stick.device()), guid, sizeof(guid));
  // The mapping routes joystick button 3 to SDL's A, which raylib calls RIGHT_FACE_DOWN. It routes
  // joystick axis 1 to left X. Button 0 goes to B, which stays up here.
  const std::string mapping = std::string(guid) + ",plain stick,a:b3,b:b0,leftx:a1,lefty:a0,";
  EXPECT_EQ(SetGamepadMappings(mapping.c_str()), 1);
  nextFrame();
  ASSERT_TRUE(IsGamepadAvailable(0));
  stick.setButton(3, true);
  stick.setAxis(1, 32767);
  nextFrame();
  EXPECT_TRUE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
  EXPECT_FALSE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT));
  EXPECT_NEAR(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X), 1.0f, 0.01f);
  // Axis 0 is mapped to left Y and stays at rest, so left Y reads 0.0.
  EXPECT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_Y), 0.0f);
}

}  // namespace
}  // namespace quorvantile::platform_test

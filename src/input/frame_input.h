#pragma once

// One frame's input as a plain value: every key, the typed characters, the mouse and the four pads,
// read once at the start of the frame (readFrameInput is the one place that asks the window). Menus,
// the console, local input, hot keys and screens take this value instead of polling the device, so
// they can be driven in tests without a window. Key, button and axis numbers are raylib's.

#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

#include "console.h"
#include "controls.h"

namespace quorvantile {

inline constexpr int kFrameInputKeyCount = 512;
inline constexpr int kFrameInputMouseButtonCount = 7;
inline constexpr int kFrameInputGamepadCount = 4;
inline constexpr int kFrameInputGamepadButtonCount = 18;
inline constexpr int kFrameInputGamepadAxisCount = 6;

struct GamepadFrameState {
  bool available = false;
  std::string name;
  std::bitset<kFrameInputGamepadButtonCount> buttons_pressed;
  std::bitset<kFrameInputGamepadButtonCount> buttons_down;
  int axis_count = 0;
  std::array<float, kFrameInputGamepadAxisCount> axes{};

  // Out-of-range numbers read as released and centred.
  bool buttonPressed(int button) const;
  bool buttonDown(int button) const;
  float axis(int axis) const;
};

struct FrameInput {
  std::bitset<kFrameInputKeyCount> keys_pressed;
  std::bitset<kFrameInputKeyCount> keys_pressed_repeat;
  std::bitset<kFrameInputKeyCount> keys_down;
  // Unicode code points typed this frame, in order.
  std::vector<int> characters;
  float mouse_x = 0.0f;
  float mouse_y = 0.0f;
  std::bitset<kFrameInputMouseButtonCount> mouse_pressed;
  std::bitset<kFrameInputMouseButtonCount> mouse_down;
  std::array<GamepadFrameState, kFrameInputGamepadCount> gamepads;
  // The button of any pad pressed most recently (raylib's GetGamepadButtonPressed), 0 for none yet.
  int last_gamepad_button_pressed = 0;

  // Out-of-range numbers read as released.
  bool keyPressed(int key) const;
  bool keyDown(int key) const;
  bool mousePressed(int button) const;
  bool mouseDown(int button) const;
  // The pad's state; a pad number outside 0..3 reads as a pad that is not there.
  const GamepadFrameState& gamepad(int index) const;

  // For tests and tools: a key pressed in this frame (and so held).
  FrameInput& press(int key);
  FrameInput& hold(int key);
};

// Reads the window's keyboard, typed characters, mouse and pads for this frame.
FrameInput readFrameInput();

// The same frame without anything the keyboard did (keys and typed characters); mouse and pads stay.
FrameInput withoutKeyboard(const FrameInput& input);

// A control of a key map, as this frame has it; actions without a usable key read as released.
bool controlPressed(const FrameInput& input, const ControlMap& controls, ControlAction action);
bool controlDown(const FrameInput& input, const ControlMap& controls, ControlAction action);

// What the console reads from this frame: its toggle, and, only while it is shown and not being
// toggled, its keys and the typed characters (so nothing else loses them to a hidden console).
ConsoleFrameInput consoleFrameInput(const FrameInput& input, const ControlMap& controls, bool console_visible);

}  // namespace quorvantile

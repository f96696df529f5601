/*
 * Captures raylib's keyboard, character queue, mouse and pad state into a FrameInput value and
 * answers queries on it with range-checked bit lookups. readFrameInput is the only function here
 * that polls the window. The query methods, withoutKeyboard, controlPressed and consoleFrameInput
 * work on the stored value alone, and press and hold build values by hand. Each index lookup
 * treats a negative or too-large number as released instead of reading outside the bitset.
 */
#include "frame_input.h"

#include "raylib.h"

namespace quorvantile {
namespace {

// The int is range-checked before the cast because a negative number cast to size_t would become
// huge, and std::bitset's operator[] does no bounds check.
template <std::size_t N>
bool bitAt(const std::bitset<N>& bits, int index) {
  return index >= 0 && index < static_cast<int>(N) && bits[static_cast<std::size_t>(index)];
}

template <std::size_t N>
void setBit(std::bitset<N>& bits, int index) {
  if (index >= 0 && index < static_cast<int>(N)) {
    bits.set(static_cast<std::size_t>(index));
  }
}

// An absent pad returns the default state, so its buttons read released and its axes 0. All six
// axis slots are read even when axis_count is smaller.
GamepadFrameState readGamepad(int pad) {
  GamepadFrameState state;
  state.available = IsGamepadAvailable(pad);
  if (!state.available) {
    return state;
  }
  // A null name leaves name empty.
  if (const char* name = GetGamepadName(pad)) {
    state.name = name;
  }
  for (int button = 0; button < kFrameInputGamepadButtonCount; ++button) {
    state.buttons_pressed[static_cast<std::size_t>(button)] = IsGamepadButtonPressed(pad, button);
    state.buttons_down[static_cast<std::size_t>(button)] = IsGamepadButtonDown(pad, button);
  }
  state.axis_count = GetGamepadAxisCount(pad);
  for (int axis = 0; axis < kFrameInputGamepadAxisCount; ++axis) {
    state.axes[static_cast<std::size_t>(axis)] = GetGamepadAxisMovement(pad, axis);
  }
  return state;
}

}  // namespace

bool GamepadFrameState::buttonPressed(int button) const { return bitAt(buttons_pressed, button); }
bool GamepadFrameState::buttonDown(int button) const { return bitAt(buttons_down, button); }
float GamepadFrameState::axis(int index) const {
  return index >= 0 && index < kFrameInputGamepadAxisCount ? axes[static_cast<std::size_t>(index)] : 0.0f;
}

bool FrameInput::keyPressed(int key) const { return bitAt(keys_pressed, key); }
bool FrameInput::keyDown(int key) const { return bitAt(keys_down, key); }
bool FrameInput::mousePressed(int button) const { return bitAt(mouse_pressed, button); }
bool FrameInput::mouseDown(int button) const { return bitAt(mouse_down, button); }

const GamepadFrameState& FrameInput::gamepad(int index) const {
  // One shared default state is returned for every pad number outside 0..3, so callers always get
  // a reference they can query, with available false.
  static const GamepadFrameState kAbsent;
  return index >= 0 && index < kFrameInputGamepadCount ? gamepads[static_cast<std::size_t>(index)] : kAbsent;
}

// The held bit is set too because a key pressed in a frame is also down in that frame.
FrameInput& FrameInput::press(int key) {
  setBit(keys_pressed, key);
  return hold(key);
}

FrameInput& FrameInput::hold(int key) {
  setBit(keys_down, key);
  return *this;
}

FrameInput readFrameInput() {
  FrameInput input;
  // Key 0 is skipped, so bit 0 is never set from the window.
  for (int key = 1; key < kFrameInputKeyCount; ++key) {
    const auto bit = static_cast<std::size_t>(key);
    input.keys_pressed[bit] = IsKeyPressed(key);
    input.keys_pressed_repeat[bit] = IsKeyPressedRepeat(key);
    input.keys_down[bit] = IsKeyDown(key);
  }
  // GetCharPressed takes one code point per call from raylib's queue and returns 0 once it is
  // empty, so the loop drains every character typed this frame.
  for (int character = GetCharPressed(); character > 0; character = GetCharPressed()) {
    input.characters.push_back(character);
  }
  const Vector2 mouse = GetMousePosition();
  input.mouse_x = mouse.x;
  input.mouse_y = mouse.y;
  for (int button = 0; button < kFrameInputMouseButtonCount; ++button) {
    input.mouse_pressed[static_cast<std::size_t>(button)] = IsMouseButtonPressed(button);
    input.mouse_down[static_cast<std::size_t>(button)] = IsMouseButtonDown(button);
  }
  for (int pad = 0; pad < kFrameInputGamepadCount; ++pad) {
    input.gamepads[static_cast<std::size_t>(pad)] = readGamepad(pad);
  }
  input.last_gamepad_button_pressed = GetGamepadButtonPressed();
  return input;
}

FrameInput withoutKeyboard(const FrameInput& input) {
  FrameInput result = input;
  result.keys_pressed.reset();
  result.keys_pressed_repeat.reset();
  result.keys_down.reset();
  // Mouse, pads and last_gamepad_button_pressed keep the values copied from input.
  result.characters.clear();
  return result;
}

bool controlPressed(const FrameInput& input, const ControlMap& controls, ControlAction action) {
  return input.keyPressed(controls.keyFor(action));
}

bool controlDown(const FrameInput& input, const ControlMap& controls, ControlAction action) {
  return input.keyDown(controls.keyFor(action));
}

ConsoleFrameInput consoleFrameInput(const FrameInput& input, const ControlMap& controls, bool console_visible) {
  ConsoleFrameInput frame;
  frame.toggle_pressed = controlPressed(input, controls, ControlAction::ConsoleToggle);
  // While the console is being toggled or is hidden, only toggle_pressed can be true and every
  // other field keeps its default, so typed characters are not handed to the console.
  if (frame.toggle_pressed || !console_visible) {
    return frame;
  }
  frame.escape_pressed = input.keyPressed(KEY_ESCAPE);
  frame.characters = input.characters;
  frame.backspace_pressed = input.keyPressed(KEY_BACKSPACE);
  frame.up_pressed = input.keyPressed(KEY_UP);
  frame.down_pressed = input.keyPressed(KEY_DOWN);
  frame.tab_pressed = input.keyPressed(KEY_TAB);
  frame.enter_pressed = input.keyPressed(KEY_ENTER);
  frame.keypad_enter_pressed = input.keyPressed(KEY_KP_ENTER);
  return frame;
}

}  // namespace quorvantile

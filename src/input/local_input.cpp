/*
 * Turns one FrameInput into the LiveGameInput a local player feeds the simulation, combining the
 * key map, optional mouse fire and an optional pad. buildLocalInput ORs together the held and
 * pressed controls of keyboard and pad, and sums the movement from both before clamping each axis
 * to -1..1. PendingGameplayTriggers links rendered frames to simulation steps: latch is called
 * each frame to remember one-shot triggers, and takeStepInput hands them to the next step and
 * clears them, so a press in a frame without a step is not lost.
 */
#include "local_input.h"

#include <algorithm>
#include <cmath>

#include "raylib.h"

namespace quorvantile {
namespace {

constexpr float kGamepadActivityThreshold = 0.2f;

// Returns false for no pad (-1), an unbound action or a negative index. edge_for_buttons picks the
// pressed-this-frame bit for buttons. Axis bindings ignore it and compare with their threshold:
// AxisNegative with threshold 0.5 holds when the axis reads -0.5 or lower.
bool bindingHeld(const FrameInput& frame, int gamepad, const GamepadBinding& binding, bool edge_for_buttons) {
  if (gamepad < 0 || binding.kind == GamepadBindingKind::None || binding.index < 0) {
    return false;
  }
  const GamepadFrameState& pad = frame.gamepad(gamepad);
  switch (binding.kind) {
    case GamepadBindingKind::Button:
      return edge_for_buttons ? pad.buttonPressed(binding.index) : pad.buttonDown(binding.index);
    case GamepadBindingKind::AxisPositive:
      return pad.axis(binding.index) >= binding.threshold;
    case GamepadBindingKind::AxisNegative:
      return pad.axis(binding.index) <= -binding.threshold;
    case GamepadBindingKind::None:
      break;
  }
  return false;
}

// The reading passes through unscaled: with deadzone 0.2, a reading of 0.15 gives 0 and 0.3 gives
// 0.3.
float axisBeyondDeadzone(const GamepadFrameState& pad, int axis, float deadzone) {
  if (axis < 0) {
    return 0.0f;
  }
  const float movement = pad.axis(axis);
  return std::fabs(movement) >= deadzone ? movement : 0.0f;
}

bool buttonDown(const GamepadFrameState& pad, int button) { return button >= 0 && pad.buttonDown(button); }

}  // namespace

// Falls back to the lowest-numbered available pad when the preferred one is negative or absent. A
// result of -1 means no pad is available.
int resolveGamepad(const FrameInput& frame, int preferred_gamepad) {
  if (preferred_gamepad >= 0 && frame.gamepad(preferred_gamepad).available) {
    return preferred_gamepad;
  }
  for (int pad = 0; pad < kFrameInputGamepadCount; ++pad) {
    if (frame.gamepad(pad).available) {
      return pad;
    }
  }
  return -1;
}

LiveGameInput buildLocalInput(const LocalInputProfile& profile, const FrameInput& frame) {
  const ControlMap& controls = profile.controls;
  const auto down = [&](ControlAction action) { return controlDown(frame, controls, action); };
  const auto pressed = [&](ControlAction action) { return controlPressed(frame, controls, action); };
  float x = 0.0f;
  float y = 0.0f;
  // Left sets -1 and right adds 1, so holding both cancels to 0.
  if (down(ControlAction::MoveLeft)) {
    x = -1.0f;
  }
  if (down(ControlAction::MoveRight)) {
    x += 1.0f;
  }
  if (down(ControlAction::MoveUp)) {
    y = -1.0f;
  }
  if (down(ControlAction::MoveDown)) {
    y += 1.0f;
  }
  bool firing = down(ControlAction::Primary) || (profile.allow_mouse_fire && frame.mouseDown(MOUSE_BUTTON_LEFT));
  // Focus reads two raw keys of the profile rather than the key map.
  bool focused = frame.keyDown(profile.focus_key) || frame.keyDown(profile.alternate_focus_key);
  bool garbage = pressed(ControlAction::SendGarbage);
  std::array<bool, 3> abilities = {pressed(ControlAction::Ability1), pressed(ControlAction::Ability2),
                                   pressed(ControlAction::Ability3)};

  if (profile.gamepad_config != nullptr) {
    const GamepadInputConfig& pad_config = *profile.gamepad_config;
    const int pad = resolveGamepad(frame, pad_config.preferred_gamepad);
    if (pad >= 0) {
      const GamepadFrameState& state = frame.gamepad(pad);
      // Pad movement adds to the keyboard's and is clamped only at the end. The right key (1) plus
      // a stick at 0.6 gives 1.6, clamped to 1, while the left key plus the same stick gives -0.4.
      x += axisBeyondDeadzone(state, pad_config.move_x_axis, pad_config.axis_deadzone);
      y += axisBeyondDeadzone(state, pad_config.move_y_axis, pad_config.axis_deadzone);
      if (buttonDown(state, pad_config.dpad_left_button)) {
        x -= 1.0f;
      }
      if (buttonDown(state, pad_config.dpad_right_button)) {
        x += 1.0f;
      }
      if (buttonDown(state, pad_config.dpad_up_button)) {
        y -= 1.0f;
      }
      if (buttonDown(state, pad_config.dpad_down_button)) {
        y += 1.0f;
      }
      // Fire and focus are held states, while garbage and abilities use the pressed edge, so a
      // held pad button triggers once.
      firing = firing || gamepadBindingDown(frame, pad, pad_config.fire);
      focused = focused || gamepadBindingDown(frame, pad, pad_config.focus_button) ||
                gamepadBindingDown(frame, pad, pad_config.focus_axis);
      garbage = garbage || gamepadBindingPressed(frame, pad, pad_config.garbage);
      abilities[0] = abilities[0] || gamepadBindingPressed(frame, pad, pad_config.ability1);
      abilities[1] = abilities[1] || gamepadBindingPressed(frame, pad, pad_config.ability2);
      abilities[2] = abilities[2] || gamepadBindingPressed(frame, pad, pad_config.ability3);
    }
  }

  LiveGameInput input{};
  input.move_x = std::clamp(x, -1.0f, 1.0f);
  input.move_y = std::clamp(y, -1.0f, 1.0f);
  input.firing = firing;
  input.focused = focused;
  input.garbage_triggered = garbage;
  input.ability_triggered = abilities;
  return input;
}

bool gamepadBindingDown(const FrameInput& frame, int gamepad, const GamepadBinding& binding) {
  return bindingHeld(frame, gamepad, binding, false);
}

bool gamepadBindingPressed(const FrameInput& frame, int gamepad, const GamepadBinding& binding) {
  // Axis bindings have no edge: they count as pressed on every frame the axis is past its threshold.
  return bindingHeld(frame, gamepad, binding, true);
}

int findFirstActiveGamepad(const FrameInput& frame) {
  for (int index = 0; index < kFrameInputGamepadCount; ++index) {
    const GamepadFrameState& pad = frame.gamepad(index);
    if (!pad.available) {
      continue;
    }
    // Only buttons from left-face-up through right-thumb are scanned, which leaves out raylib's
    // unknown button 0. A held or just-pressed button marks the pad as active.
    for (int button = GAMEPAD_BUTTON_LEFT_FACE_UP; button <= GAMEPAD_BUTTON_RIGHT_THUMB; ++button) {
      if (pad.buttonDown(button) || pad.buttonPressed(button)) {
        return index;
      }
    }
    // Axes beyond axis_count are not checked. A deflection of 0.2 or more either way counts, so a
    // stick resting near the centre does not.
    for (int axis = 0; axis < pad.axis_count; ++axis) {
      if (std::fabs(pad.axis(axis)) >= kGamepadActivityThreshold) {
        return index;
      }
    }
  }
  return -1;
}

// Checks the keyboard, then the mouse, then the resolved pad. Keys and buttons count only in the
// frame they are pressed, so holding fire returns true once.
bool primaryPressedForProfile(const LocalInputProfile& profile, const FrameInput& frame) {
  if (controlPressed(frame, profile.controls, ControlAction::Primary)) {
    return true;
  }
  if (profile.allow_mouse_fire && frame.mousePressed(MOUSE_BUTTON_LEFT)) {
    return true;
  }
  if (profile.gamepad_config == nullptr) {
    return false;
  }
  const int pad = resolveGamepad(frame, profile.gamepad_config->preferred_gamepad);
  return pad >= 0 && gamepadBindingPressed(frame, pad, profile.gamepad_config->fire);
}

// Triggers are ORed in, so several presses before a step count once, and nothing set here is
// dropped until takeStepInput or clear runs.
void PendingGameplayTriggers::latch(const LiveGameInput& frame_input) {
  garbage_triggered = garbage_triggered || frame_input.garbage_triggered;
  for (std::size_t slot = 0; slot < ability_triggered.size(); ++slot) {
    ability_triggered[slot] = ability_triggered[slot] || frame_input.ability_triggered[slot];
  }
}

// Movement, fire and focus come from the latest frame, while the triggers are those latched since
// the last step. The triggers in frame_input are replaced, so they count only if latch has already
// seen them.
LiveGameInput PendingGameplayTriggers::takeStepInput(const LiveGameInput& frame_input) {
  LiveGameInput step = frame_input;
  step.garbage_triggered = garbage_triggered;
  for (std::size_t slot = 0; slot < ability_triggered.size(); ++slot) {
    step.ability_triggered[slot] = ability_triggered[slot];
  }
  clear();
  return step;
}

void PendingGameplayTriggers::clear() {
  garbage_triggered = false;
  ability_triggered = {};
}

}  // namespace quorvantile

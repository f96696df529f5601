#include "local_input.h"

#include <algorithm>
#include <cmath>

#include "raylib.h"

namespace quorvantile {
namespace {

constexpr int kMaxGamepads = 4;
constexpr float kGamepadActivityThreshold = 0.2f;

bool bindingHeld(int gamepad, const GamepadBinding& binding, bool edge_for_buttons) {
  if (gamepad < 0 || binding.kind == GamepadBindingKind::None || binding.index < 0) {
    return false;
  }
  switch (binding.kind) {
    case GamepadBindingKind::Button:
      return edge_for_buttons ? IsGamepadButtonPressed(gamepad, binding.index)
                              : IsGamepadButtonDown(gamepad, binding.index);
    case GamepadBindingKind::AxisPositive:
      return GetGamepadAxisMovement(gamepad, binding.index) >= binding.threshold;
    case GamepadBindingKind::AxisNegative:
      return GetGamepadAxisMovement(gamepad, binding.index) <= -binding.threshold;
    case GamepadBindingKind::None:
      break;
  }
  return false;
}

float axisBeyondDeadzone(int gamepad, int axis, float deadzone) {
  if (axis < 0) {
    return 0.0f;
  }
  const float movement = GetGamepadAxisMovement(gamepad, axis);
  return std::fabs(movement) >= deadzone ? movement : 0.0f;
}

bool buttonDown(int gamepad, int button) { return button >= 0 && IsGamepadButtonDown(gamepad, button); }

}  // namespace

int resolveGamepad(int preferred_gamepad) {
  if (preferred_gamepad >= 0 && IsGamepadAvailable(preferred_gamepad)) {
    return preferred_gamepad;
  }
  for (int pad = 0; pad < kMaxGamepads; ++pad) {
    if (IsGamepadAvailable(pad)) {
      return pad;
    }
  }
  return -1;
}

LiveGameInput buildLocalInput(const LocalInputProfile& profile) {
  const ControlMap& controls = profile.controls;
  float x = 0.0f;
  float y = 0.0f;
  if (controls.isDown(ControlAction::MoveLeft)) {
    x = -1.0f;
  }
  if (controls.isDown(ControlAction::MoveRight)) {
    x += 1.0f;
  }
  if (controls.isDown(ControlAction::MoveUp)) {
    y = -1.0f;
  }
  if (controls.isDown(ControlAction::MoveDown)) {
    y += 1.0f;
  }
  bool firing =
      controls.isDown(ControlAction::Primary) || (profile.allow_mouse_fire && IsMouseButtonDown(MOUSE_BUTTON_LEFT));
  bool focused = IsKeyDown(profile.focus_key) || IsKeyDown(profile.alternate_focus_key);
  bool garbage = controls.isPressed(ControlAction::SendGarbage);
  std::array<bool, 3> abilities = {controls.isPressed(ControlAction::Ability1),
                                   controls.isPressed(ControlAction::Ability2),
                                   controls.isPressed(ControlAction::Ability3)};

  if (profile.gamepad_config != nullptr) {
    const GamepadInputConfig& pad_config = *profile.gamepad_config;
    const int pad = resolveGamepad(pad_config.preferred_gamepad);
    if (pad >= 0) {
      x += axisBeyondDeadzone(pad, pad_config.move_x_axis, pad_config.axis_deadzone);
      y += axisBeyondDeadzone(pad, pad_config.move_y_axis, pad_config.axis_deadzone);
      if (buttonDown(pad, pad_config.dpad_left_button)) {
        x -= 1.0f;
      }
      if (buttonDown(pad, pad_config.dpad_right_button)) {
        x += 1.0f;
      }
      if (buttonDown(pad, pad_config.dpad_up_button)) {
        y -= 1.0f;
      }
      if (buttonDown(pad, pad_config.dpad_down_button)) {
        y += 1.0f;
      }
      firing = firing || gamepadBindingDown(pad, pad_config.fire);
      focused = focused || gamepadBindingDown(pad, pad_config.focus_button) ||
                gamepadBindingDown(pad, pad_config.focus_axis);
      garbage = garbage || gamepadBindingPressed(pad, pad_config.garbage);
      abilities[0] = abilities[0] || gamepadBindingPressed(pad, pad_config.ability1);
      abilities[1] = abilities[1] || gamepadBindingPressed(pad, pad_config.ability2);
      abilities[2] = abilities[2] || gamepadBindingPressed(pad, pad_config.ability3);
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

bool gamepadBindingDown(int gamepad, const GamepadBinding& binding) { return bindingHeld(gamepad, binding, false); }

bool gamepadBindingPressed(int gamepad, const GamepadBinding& binding) {
  // Axis bindings have no edge: they count as pressed on every frame the axis is past its threshold.
  return bindingHeld(gamepad, binding, true);
}

int findFirstActiveGamepad() {
  for (int pad = 0; pad < kMaxGamepads; ++pad) {
    if (!IsGamepadAvailable(pad)) {
      continue;
    }
    for (int button = GAMEPAD_BUTTON_LEFT_FACE_UP; button <= GAMEPAD_BUTTON_RIGHT_THUMB; ++button) {
      if (IsGamepadButtonDown(pad, button) || IsGamepadButtonPressed(pad, button)) {
        return pad;
      }
    }
    const int axis_count = GetGamepadAxisCount(pad);
    for (int axis = 0; axis < axis_count; ++axis) {
      if (std::fabs(GetGamepadAxisMovement(pad, axis)) >= kGamepadActivityThreshold) {
        return pad;
      }
    }
  }
  return -1;
}

bool primaryPressedForProfile(const LocalInputProfile& profile) {
  if (profile.controls.isPressed(ControlAction::Primary)) {
    return true;
  }
  if (profile.allow_mouse_fire && IsMouseButtonPressed(MOUSE_BUTTON_LEFT)) {
    return true;
  }
  if (profile.gamepad_config == nullptr) {
    return false;
  }
  const int pad = resolveGamepad(profile.gamepad_config->preferred_gamepad);
  return pad >= 0 && gamepadBindingPressed(pad, profile.gamepad_config->fire);
}

void PendingGameplayTriggers::latch(const LiveGameInput& frame_input) {
  garbage_triggered = garbage_triggered || frame_input.garbage_triggered;
  for (std::size_t slot = 0; slot < ability_triggered.size(); ++slot) {
    ability_triggered[slot] = ability_triggered[slot] || frame_input.ability_triggered[slot];
  }
}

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

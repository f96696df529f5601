#pragma once

// Local input of the application: turns the frame's keyboard, mouse and gamepad state into one
// player's LiveGameInput, and latches presses between fixed steps.

#include <array>

#include "controls.h"
#include "frame_input.h"
#include "input_config.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// How one player's input is read; built on the stack each frame.
struct LocalInputProfile {
  const ControlMap& controls;
  int focus_key = 0;
  int alternate_focus_key = 0;
  bool allow_mouse_fire = false;
  // Null means the player has no gamepad.
  const GamepadInputConfig* gamepad_config = nullptr;
};

LiveGameInput buildLocalInput(const LocalInputProfile& profile, const FrameInput& frame);
bool gamepadBindingDown(const FrameInput& frame, int gamepad, const GamepadBinding& binding);
bool gamepadBindingPressed(const FrameInput& frame, int gamepad, const GamepadBinding& binding);
// The preferred pad when it is available, else the lowest available of pads 0..3, else -1.
int resolveGamepad(const FrameInput& frame, int preferred_gamepad);
// The first pad with a button held or pressed or an axis moved, else -1.
int findFirstActiveGamepad(const FrameInput& frame);
bool primaryPressedForProfile(const LocalInputProfile& profile, const FrameInput& frame);

// Presses (garbage and the three abilities) made since the last fixed step. Every frame OR-s its presses
// in; only the first step of a frame carries them, so a press is never lost and never applied twice.
struct PendingGameplayTriggers {
  bool garbage_triggered = false;
  std::array<bool, 3> ability_triggered{};

  void latch(const LiveGameInput& frame_input);
  // The frame's input with its trigger flags replaced by the pending ones, which are then cleared.
  LiveGameInput takeStepInput(const LiveGameInput& frame_input);
  void clear();
};

}  // namespace quorvantile

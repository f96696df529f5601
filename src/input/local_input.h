#pragma once

// Local input of the application: turns the keyboard, the mouse and one gamepad into one player's
// LiveGameInput each frame, and latches presses between fixed steps. Reads raylib's input state only.

#include <array>

#include "controls.h"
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

LiveGameInput buildLocalInput(const LocalInputProfile& profile);
bool gamepadBindingDown(int gamepad, const GamepadBinding& binding);
bool gamepadBindingPressed(int gamepad, const GamepadBinding& binding);
// The preferred pad when it is available, else the lowest available of pads 0..3, else -1.
int resolveGamepad(int preferred_gamepad);
int findFirstActiveGamepad();
bool primaryPressedForProfile(const LocalInputProfile& profile);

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

#pragma once

// The gamepad console commands: discovery and diagnostics (pads, pad_find_active, pad_use_active_p2,
// pad_status), SDL game-controller mappings (pad_mapping, pad_mapping_preset), the gamepad viewer
// (pad_viewer), player two's pad (pad_device_p2, pad_bind_p2, pad_axis_p2) and the three resets
// (pad_bind_defaults_p2, bind_defaults, bind_defaults_p2), registered in that order. Pads are read
// from the frame's input snapshot; every binding or device change is saved at once.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "controls.h"
#include "frame_input.h"
#include "input_config.h"

namespace quorvantile {

struct GamepadCommandTargets {
  ControlMap* controls = nullptr;
  ControlMap* controls_player_two = nullptr;
  GamepadInputConfig* player_two_gamepad = nullptr;
  // The input of the frame the command runs in.
  std::function<const FrameInput&()> frame_input;
  // Hands SDL game-controller mapping lines to the window layer; the number of mappings taken.
  std::function<int(const std::string&)> set_gamepad_mappings;
  // Saves the input configuration; an error text when that failed.
  std::function<std::optional<std::string>()> persist_input_config;
  // The gamepad viewer: whether it is shown, the pad it prefers (-1 automatic), and entering and
  // leaving it (which save and restore the application state).
  const bool* pad_viewer_active = nullptr;
  int* pad_viewer_gamepad_index = nullptr;
  std::function<void()> enter_pad_viewer;
  std::function<void()> leave_pad_viewer;
};

void registerGamepadConsoleCommands(InGameConsole& console, const GamepadCommandTargets& targets);

}  // namespace quorvantile

#pragma once

// The gamepad console commands: discovery and diagnostics (pads, pad_find_active, pad_use_active_p2,
// pad_status), SDL game-controller mappings (pad_mapping, pad_mapping_preset), the gamepad viewer
// (pad_viewer), player two's pad (pad_device_p2, pad_bind_p2, pad_axis_p2) and the three resets
// (pad_bind_defaults_p2, bind_defaults, bind_defaults_p2), registered in that order. Pads are read
// from the frame's input snapshot; every binding or device change is saved at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "controls.h"
#include "frame_input.h"
#include "input_config.h"
#include "input_settings.h"

namespace quorvantile {

// The gamepad viewer as pad_viewer sees it: whether it is shown, the pad it prefers (-1 automatic), and
// showing and hiding it (the owner keeps and restores the application state around it).
class PadViewerControl {
 public:
  virtual bool active() const = 0;
  virtual std::int32_t gamepadIndex() const = 0;
  virtual void setGamepadIndex(std::int32_t index) = 0;
  virtual void enter() = 0;
  virtual void leave() = 0;

 protected:
  ~PadViewerControl() = default;
};

struct GamepadCommandTargets {
  // The key maps the resets restore and player two's pad, saved after every change.
  InputSettings* settings = nullptr;
  // The input of the frame the command runs in.
  std::function<const FrameInput&()> frame_input;
  // Hands SDL game-controller mapping lines to the window layer; the number of mappings taken.
  std::function<int(const std::string&)> set_gamepad_mappings;
  PadViewerControl* pad_viewer = nullptr;
};

void registerGamepadConsoleCommands(InGameConsole& console, const GamepadCommandTargets& targets);

}  // namespace quorvantile

#pragma once

// The keyboard binding console commands: bind, bind_p2, binds, binds_p2, registered in that order.
// Every change is saved at once through the persist target.

#include <functional>
#include <optional>
#include <string>

#include "console.h"
#include "controls.h"
#include "input_config.h"

namespace quorvantile {

struct BindingCommandTargets {
  ControlMap* controls = nullptr;
  ControlMap* controls_player_two = nullptr;
  // Read by binds_p2, which lists player two's pad settings after the keys.
  const GamepadInputConfig* player_two_gamepad = nullptr;
  // Saves the input configuration; an error text when that failed.
  std::function<std::optional<std::string>()> persist_input_config;
};

void registerBindingConsoleCommands(InGameConsole& console, const BindingCommandTargets& targets);

// The reply of binds: "bindings" and one line per action of player one's map.
std::string describeBindings(const ControlMap& controls);
// The reply of binds_p2: player two's nine gameplay keys, then the seven pad lines.
std::string describePlayerTwoBindings(const ControlMap& controls, const GamepadInputConfig& gamepad);

}  // namespace quorvantile

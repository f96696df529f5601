#pragma once

// The keyboard binding console commands: bind, bind_p2, binds, binds_p2, registered in that order.
// Every change is saved at once.

#include <functional>
#include <optional>
#include <string>

#include "console.h"
#include "controls.h"
#include "input_config.h"
#include "input_settings.h"

namespace quorvantile {

// The commands change the settings' key maps (binds_p2 also lists player two's pad) and save them.
void registerBindingConsoleCommands(InGameConsole& console, InputSettings& settings);

// The reply of binds: "bindings" and one line per action of player one's map.
std::string describeBindings(const ControlMap& controls);
// The reply of binds_p2: player two's nine gameplay keys, then the seven pad lines.
std::string describePlayerTwoBindings(const ControlMap& controls, const GamepadInputConfig& gamepad);

}  // namespace quorvantile

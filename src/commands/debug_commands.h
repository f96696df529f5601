#pragma once

// The debug switches: input_display, debug_auto_garbage, profiler and bullet_telegraph, registered in
// that order, each an on/off command over one of the debug switches.

#include <functional>
#include <string>

#include "console.h"
#include "debug_switches.h"

namespace quorvantile {

// One switch: NAME alone tells its state, NAME on|off sets it, runs `persist` (a failure fails the
// command with its error text, the flag keeping its new value) and replies with `describe`'s text or
// NAME enabled|disabled.
ConsoleCommand makeSwitchCommand(std::string name, std::string description, bool& flag,
                                 std::function<bool(std::string& error)> persist = {},
                                 std::function<std::string(bool)> describe = {});

// Each command switches one of the switches; all but profiler are saved at once.
void registerDebugConsoleCommands(InGameConsole& console, DebugSwitches& switches);

}  // namespace quorvantile

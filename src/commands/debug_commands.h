#pragma once

// The debug switches: input_display, debug_auto_garbage, profiler and bullet_telegraph, registered in
// that order, each an on/off command over one of the application's flags.

#include <functional>
#include <optional>
#include <string>

#include "console.h"

namespace quorvantile {

struct DebugSwitchTargets {
  bool* input_display = nullptr;
  bool* auto_garbage = nullptr;
  bool* profiler_overlay = nullptr;
  bool* bullet_telegraph = nullptr;
  // Saves the debug settings file; returns the error text on failure.
  std::function<std::optional<std::string>()> persist_debug_settings;
};

// One switch: NAME alone tells its state, NAME on|off sets it, runs `persist` (a failure fails the
// command, the flag keeping its new value) and replies with `describe`'s text or NAME enabled|disabled.
ConsoleCommand makeSwitchCommand(std::string name, std::string description, bool& flag,
                                 std::function<std::optional<std::string>()> persist = {},
                                 std::function<std::string(bool)> describe = {});

void registerDebugConsoleCommands(InGameConsole& console, const DebugSwitchTargets& targets);

}  // namespace quorvantile

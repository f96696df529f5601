/*
 * Builds on/off console commands over bool fields of DebugSwitches. Each handler reads, sets,
 * optionally saves and reports one flag, which it holds by reference, so the switches must outlive
 * the console. profiler is registered without a persist callback, so its changes are not saved.
 */
#include "debug_commands.h"

#include <utility>

#include "command_usage.h"

namespace quorvantile {

ConsoleCommand makeSwitchCommand(std::string name, std::string description, bool& flag,
                                 std::function<bool(std::string& error)> persist,
                                 std::function<std::string(bool)> describe) {
  ConsoleCommand command;
  command.name = name;
  command.description = description;
  // name and description are copied into the closure for the replies; only the flag is held by
  // reference.
  command.handler = [name, description, &flag, persist = std::move(persist),
                     describe = std::move(describe)](const std::vector<std::string>& tokens) -> CommandResult {
    // The bare command reports the current state and changes nothing.
    if (tokens.size() == 1) {
      return {true, name + (flag ? ": on" : ": off")};
    }
    if (tokens.size() != 2 || (tokens[1] != "on" && tokens[1] != "off")) {
      // The description doubles as the usage line, e.g. "usage: profiler [on|off]".
      return usageFailure(description);
    }
    // The flag changes before the save, so a failed persist leaves the new value in effect for
    // this run.
    flag = tokens[1] == "on";
    if (std::string error; persist && !persist(error)) {
      return {false, std::move(error)};
    }
    if (describe) {
      return {true, describe(flag)};
    }
    // Without a describe callback the reply is e.g. "input_display enabled".
    return {true, name + (flag ? " enabled" : " disabled")};
  };
  return command;
}

void registerDebugConsoleCommands(InGameConsole& console, DebugSwitches& switches) {
  const auto persist = [&switches](std::string& error) { return switches.persist(error); };
  console.registerCommand(
      makeSwitchCommand("input_display", "input_display [on|off]", switches.input_display, persist));
  console.registerCommand(
      makeSwitchCommand("debug_auto_garbage", "debug_auto_garbage [on|off]", switches.auto_garbage, persist));
  console.registerCommand(makeSwitchCommand("profiler", "profiler [on|off]", switches.profiler_overlay));
  console.registerCommand(
      makeSwitchCommand("bullet_telegraph", "bullet_telegraph [on|off]", switches.bullet_telegraph, persist));
}

}  // namespace quorvantile

/*
 * Builds the console's key-binding commands over InputSettings. bind and bind_p2 share bindKey and
 * differ only in which ControlMap they edit, their usage text and the reply prefix. binds and
 * binds_p2 format the maps and player two's pad into text, walking kAllActions so the lines follow
 * that array's order. The lambdas hold settings by reference, so it must outlive the console.
 */
#include "binding_commands.h"

#include <string_view>
#include <utility>
#include <vector>

#include "command_usage.h"

namespace quorvantile {
namespace {

using Tokens = std::vector<std::string>;

// Player two's list stops before the menu and console keys, which only player one's map drives.
constexpr std::size_t kPlayerTwoListedActions = 9;

// Takes over the heading, then appends one "\n - action: key" line for each of the first
// action_count entries of kAllActions, which must not exceed that array's size.
std::string bindingLines(std::string heading, const ControlMap& controls, std::size_t action_count) {
  std::string text = std::move(heading);
  for (std::size_t i = 0; i < action_count; ++i) {
    const ControlAction action = kAllActions[i];
    text.append("\n - ")
        .append(ControlMap::actionName(action))
        .append(": ")
        .append(ControlMap::keyName(controls.keyFor(action)));
  }
  return text;
}

CommandResult bindKey(const Tokens& tokens, ControlMap& controls, std::string_view usage, std::string_view prefix,
                      const InputSettings& settings) {
  // A call must be exactly the name plus two words, the action and the key.
  if (!argumentCountWithin(tokens, 2, 2)) {
    return usageFailure(usage);
  }
  const std::optional<ControlAction> action = ControlMap::actionFromName(tokens[1]);
  // The action is checked before the key, so a call with both wrong reports only the unknown
  // action.
  if (!action) {
    return {false, "unknown action"};
  }
  const std::optional<int> key = ControlMap::keycodeFromName(tokens[2]);
  if (!key) {
    return {false, "unknown key"};
  }
  // The binding takes effect before the save; if persist fails, the new key stays for this run and
  // only the error is returned.
  controls.bind(*action, *key);
  if (std::string error; !settings.persist(error)) {
    return {false, std::move(error)};
  }
  // The reply is built from ControlMap's names for the action and key, not from the typed words,
  // with "p2 " in front for player two.
  return {true, std::string(prefix) + std::string(ControlMap::actionName(*action)) + " = " +
                    std::string(ControlMap::keyName(*key))};
}

}  // namespace

std::string describeBindings(const ControlMap& controls) {
  return bindingLines("bindings", controls, kAllActions.size());
}

std::string describePlayerTwoBindings(const ControlMap& controls, const GamepadInputConfig& gamepad) {
  std::string text = bindingLines("p2 bindings", controls, kPlayerTwoListedActions);
  text.append("\n - pad_device: ")
      .append(gamepad.preferred_gamepad < 0 ? "auto" : std::to_string(gamepad.preferred_gamepad));
  text.append("\n - pad_move_axes: ")
      .append(gamepadAxisName(gamepad.move_x_axis))
      .append("/")
      .append(gamepadAxisName(gamepad.move_y_axis));
  // Label and binding pairs, each listed as "pad_<label>: <binding>" in this order after the
  // device and axes lines.
  const std::pair<std::string_view, const GamepadBinding*> pad_lines[] = {
      {"fire", &gamepad.fire},          {"focus_button", &gamepad.focus_button}, {"focus_axis", &gamepad.focus_axis},
      {"garbage", &gamepad.garbage},    {"ability_1", &gamepad.ability1},        {"ability_2", &gamepad.ability2},
      {"ability_3", &gamepad.ability3},
  };
  for (const auto& [name, binding] : pad_lines) {
    text.append("\n - pad_").append(name).append(": ").append(describeGamepadBinding(*binding));
  }
  return text;
}

void registerBindingConsoleCommands(InGameConsole& console, InputSettings& settings) {
  constexpr std::string_view kBindUsage = "bind <action> <key>";
  constexpr std::string_view kBindPlayerTwoUsage = "bind_p2 <action> <key>";
  console.registerCommand({"bind",
                           std::string(kBindUsage),
                           [&settings, kBindUsage](const Tokens& tokens) {
                             return bindKey(tokens, settings.controls(), kBindUsage, "", settings);
                           },
                           {}});
  console.registerCommand({"bind_p2",
                           std::string(kBindPlayerTwoUsage),
                           [&settings, kBindPlayerTwoUsage](const Tokens& tokens) {
                             return bindKey(tokens, settings.controlsPlayerTwo(), kBindPlayerTwoUsage, "p2 ", settings);
                           },
                           {}});
  console.registerCommand({"binds",
                           "List current control bindings.",
                           [&settings](const Tokens&) {
                             return CommandResult{true, describeBindings(settings.controls())};
                           },
                           {}});
  console.registerCommand({"binds_p2",
                           "List current player 2 control bindings.",
                           [&settings](const Tokens&) {
                             return CommandResult{true, describePlayerTwoBindings(settings.controlsPlayerTwo(),
                                                                                  settings.playerTwoGamepad())};
                           },
                           {}});
}

}  // namespace quorvantile

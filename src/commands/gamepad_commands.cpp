/*
 * Registers the console commands that inspect gamepads, load SDL game-controller mapping text,
 * drive the gamepad viewer and edit player two's pad settings. Each handler is a lambda holding
 * its own copy of GamepadCommandTargets. It reads the input snapshot through frame_input each time
 * it runs, so every report reflects the frame the command runs in. Tokens hold the command name
 * first, so one argument means two tokens. Every change to a binding, device or reset goes through
 * persisted, which saves the settings at once and turns a save error into the command's failure
 * without undoing the change.
 */
#include "gamepad_commands.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "command_usage.h"
#include "gamepad_mapping_presets.h"
#include "local_input.h"

namespace quorvantile {
namespace {

using Tokens = std::vector<std::string>;

// Every path that relies on findFirstActiveGamepad fails with this text when no pad shows live
// input in the current frame.
constexpr std::string_view kNoActivePad =
    "no active gamepad detected; move an axis or hold a button while running the command";
constexpr std::string_view kNoPadAtIndex = "no gamepad available at that index";
constexpr std::string_view kStatusUsage = "pad_status [index]";
constexpr std::string_view kMappingUsage = "pad_mapping <sdl_mapping_string>";
constexpr std::string_view kPresetUsage = "pad_mapping_preset <2in1|innexsnes|greenasia|twinusb|retrolink|ibuffalo>";
constexpr std::string_view kViewerUsage = "pad_viewer [on|off|toggle] [index|auto|active]";
constexpr std::string_view kDeviceUsage = "pad_device_p2 <index|auto|active>";
constexpr std::string_view kBindUsage =
    "pad_bind_p2 <fire|focus_button|focus_axis|garbage|ability_1|ability_2|ability_3> <binding>";
constexpr std::string_view kAxisUsage = "pad_axis_p2 <move_x|move_y> <axis|none>";
constexpr std::string_view kDeviceWordError = "gamepad index must be an integer, auto, or active";
// pad_status checks buttons 1 through 17 inclusive; 0 is not a button, which matches
// last_gamepad_button_pressed > 0 meaning a press was seen.
constexpr int kFirstButton = 1;
constexpr int kLastButton = 17;
// Axes nearer the centre than this are left out of pad_status as resting noise.
constexpr float kStatusAxisMinimum = 0.05f;

// Builds the {success, text} results shared by every handler in this file.
CommandResult ok(std::string text) { return {true, std::move(text)}; }
CommandResult fail(std::string_view text) { return {false, std::string(text)}; }

// The fourth member, the completion handler, is left empty, so none of these commands offers
// argument completion.
void addCommand(InGameConsole& console, std::string_view name, std::string_view description,
                ConsoleCommandHandler handler) {
  console.registerCommand({std::string(name), std::string(description), std::move(handler), {}});
}

// Gives the index and the device name, for example "1: " followed by the name of pad 1.
std::string padLabel(const FrameInput& frame, int pad) { return std::to_string(pad) + ": " + frame.gamepad(pad).name; }

// The precision comes from the decimals argument, so fixed(0.456f, 2) gives "0.46" and
// fixed(-0.437f, 2) gives "-0.44".
std::string fixed(float value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

// A saved change replies with its text; a failed save is the command's failure (the change stays).
CommandResult persisted(const GamepadCommandTargets& targets, std::string reply) {
  // persist fills error only on failure; the settings already hold the change, so a failed save
  // leaves it in memory but unsaved.
  if (std::string error; !targets.settings->persist(error)) {
    return {false, std::move(error)};
  }
  return ok(std::move(reply));
}

// Lists every available pad and tags the ones player two and the viewer would use this frame. Each
// preference is turned into a pad index with resolveGamepad first, so the tags reflect resolution
// rather than the raw stored number.
std::string describePads(const FrameInput& frame, const GamepadCommandTargets& targets) {
  std::string text = "gamepads";
  const int player_two = resolveGamepad(frame, targets.settings->playerTwoGamepad().preferred_gamepad);
  const int viewer = resolveGamepad(frame, targets.pad_viewer->gamepadIndex());
  bool any = false;
  for (int pad = 0; pad < kFrameInputGamepadCount; ++pad) {
    if (!frame.gamepad(pad).available) {
      continue;
    }
    any = true;
    text.append("\n - ").append(padLabel(frame, pad));
    if (pad == player_two) text.append(" [p2]");
    if (pad == viewer) text.append(" [viewer]");
  }
  // With no pad available the list still gets a "none" line instead of ending at the header.
  if (!any) {
    text.append("\n - none");
  }
  return text;
}

// Reports one pad: its axis count, the last button pressed, the buttons held and the axes away
// from rest.
std::string describePadStatus(const FrameInput& frame, int pad) {
  const GamepadFrameState& state = frame.gamepad(pad);
  std::string text = "gamepad " + padLabel(frame, pad);
  text.append("\naxis_count: ").append(std::to_string(state.axis_count));
  text.append("\nlast_button: ")
      .append(frame.last_gamepad_button_pressed > 0 ? gamepadButtonName(frame.last_gamepad_button_pressed)
                                                    : std::string_view("none"));
  text.append("\nbuttons_down");
  // The separator starts as ": " and becomes ", " after the first item, so two held buttons give
  // "buttons_down: X, Y". If it is still ": " after the loop, nothing matched and ": none" is
  // appended.
  std::string_view separator = ": ";
  for (int button = kFirstButton; button <= kLastButton; ++button) {
    if (state.buttonDown(button)) {
      text.append(separator).append(gamepadButtonName(button));
      separator = ", ";
    }
  }
  if (separator == ": ") text.append(": none");
  text.append("\naxes");
  separator = ": ";
  // Only the first axis_count axes are read; a value of -0.437 is listed as "=-0.44", while 0.03
  // falls under kStatusAxisMinimum and is skipped.
  for (int axis = 0; axis < state.axis_count; ++axis) {
    const float value = state.axis(axis);
    if (std::fabs(value) >= kStatusAxisMinimum) {
      text.append(separator).append(gamepadAxisName(axis)).append("=").append(fixed(value, 2));
      separator = ", ";
    }
  }
  if (separator == ": ") text.append(": none");
  return text;
}

// This is the pad the automatic preference (-1) resolves to.
int lowestAvailablePad(const FrameInput& frame) { return resolveGamepad(frame, -1); }

CommandResult padStatus(const Tokens& tokens, const FrameInput& frame) {
  if (!argumentCountWithin(tokens, 0, 1)) {
    return usageFailure(kStatusUsage);
  }
  // Without an index argument, the default is the pad the automatic preference resolves to; when
  // none is available the result fails the check below.
  int pad = lowestAvailablePad(frame);
  if (tokens.size() == 2) {
    const std::optional<int> index = parseLeadingInt(tokens[1]);
    if (!index) {
      return fail("gamepad index must be an integer");
    }
    pad = *index;
  }
  // pad < 0 is tested first, so frame.gamepad is never asked for a negative index.
  if (pad < 0 || !frame.gamepad(pad).available) {
    return fail(kNoPadAtIndex);
  }
  return ok(describePadStatus(frame, pad));
}

CommandResult padViewer(const Tokens& tokens, const GamepadCommandTargets& targets) {
  if (!argumentCountWithin(tokens, 0, 2)) {
    return usageFailure(kViewerUsage);
  }
  // With no arguments the mode is toggle.
  const std::string mode = tokens.size() >= 2 ? tokens[1] : "toggle";
  // The device word takes effect before the mode is looked at, so it stays set when the mode is bad.
  if (tokens.size() == 3) {
    const std::string& device = tokens[2];
    if (device == "auto") {
      targets.pad_viewer->setGamepadIndex(-1);
    } else if (device == "active") {
      // The index is stored even when no pad is active, so the viewer is left with a negative
      // preference. The command then fails before the mode is applied.
      const int active = findFirstActiveGamepad(targets.frame_input());
      targets.pad_viewer->setGamepadIndex(active);
      if (active < 0) {
        return fail(kNoActivePad);
      }
    } else if (const std::optional<int> index = parseLeadingInt(device)) {
      targets.pad_viewer->setGamepadIndex(*index);
    } else {
      return fail(kDeviceWordError);
    }
  }
  // Whether the viewer is shown is read after any device change, so toggle decides from its
  // current state.
  const bool active = targets.pad_viewer->active();
  // "on" calls enter whatever the current state is; toggle enters only when the viewer is hidden.
  if (mode == "on" || (mode == "toggle" && !active)) {
    targets.pad_viewer->enter();
    return ok("pad_viewer on");
  }
  if (mode == "off" || mode == "toggle") {
    // Leaving restores the state saved on entry; with the viewer not shown there is nothing to leave,
    // and the saved state may be long stale (a round started since), so nothing changes.
    if (active) {
      targets.pad_viewer->leave();
    }
    return ok("pad_viewer off");
  }
  // Any other mode word fails here, after a valid device word has already been applied.
  return usageFailure(kViewerUsage);
}

// pad_device_p2 takes exactly one word; every accepted form writes preferred_gamepad and saves at
// once.
CommandResult padDevice(const Tokens& tokens, const GamepadCommandTargets& targets) {
  if (!argumentCountWithin(tokens, 1, 1)) {
    return usageFailure(kDeviceUsage);
  }
  GamepadInputConfig& config = targets.settings->playerTwoGamepad();
  const std::string& word = tokens[1];
  // -1 stands for automatic, matching the viewer's convention.
  if (word == "auto") {
    config.preferred_gamepad = -1;
    return persisted(targets, "p2 gamepad device = auto");
  }
  // Chooses the first pad with live input this frame; with none, nothing is changed or saved.
  if (word == "active") {
    const FrameInput& frame = targets.frame_input();
    const int active = findFirstActiveGamepad(frame);
    if (active < 0) {
      return fail(kNoActivePad);
    }
    config.preferred_gamepad = active;
    return persisted(targets, "p2 gamepad device = " + padLabel(frame, active));
  }
  const std::optional<int> index = parseLeadingInt(word);
  if (!index) {
    return fail(kDeviceWordError);
  }
  // No range or availability check: a pad plugged in later is taken up, a negative number is automatic.
  config.preferred_gamepad = *index;
  return persisted(targets, "p2 gamepad device = " + std::to_string(*index));
}

// Maps an action word to the matching field of the given config. The table is rebuilt on each
// call, so its pointers always point into the config passed in; an unknown word gives null.
GamepadBinding* playerTwoPadAction(GamepadInputConfig& config, std::string_view word) {
  const std::pair<std::string_view, GamepadBinding*> actions[] = {
      {"fire", &config.fire},          {"focus_button", &config.focus_button}, {"focus_axis", &config.focus_axis},
      {"garbage", &config.garbage},    {"ability_1", &config.ability1},        {"ability_2", &config.ability2},
      {"ability_3", &config.ability3},
  };
  for (const auto& [name, binding] : actions) {
    if (name == word) return binding;
  }
  return nullptr;
}

// Both words are validated before anything is written, so a failure leaves player two's bindings
// unchanged.
CommandResult padBind(const Tokens& tokens, const GamepadCommandTargets& targets) {
  if (!argumentCountWithin(tokens, 2, 2)) {
    return usageFailure(kBindUsage);
  }
  // The binding word is checked before the action word.
  const std::optional<GamepadBinding> binding = parseGamepadBindingSpec(tokens[2]);
  if (!binding) {
    return fail("unknown pad binding; use button names like a/b/x/y/l1/r1 or axes like +rt/-ly");
  }
  GamepadBinding* target = playerTwoPadAction(targets.settings->playerTwoGamepad(), tokens[1]);
  if (target == nullptr) {
    return fail("unknown p2 pad action");
  }
  *target = *binding;
  // The reply shows the binding as describeGamepadBinding renders it, not the word as it was
  // typed.
  return persisted(targets, "p2 " + tokens[1] + " = " + describeGamepadBinding(*binding));
}

CommandResult padAxis(const Tokens& tokens, const GamepadCommandTargets& targets) {
  if (!argumentCountWithin(tokens, 2, 2)) {
    return usageFailure(kAxisUsage);
  }
  // "none" is stored as axis -1; any other word must be accepted by parseGamepadAxisName.
  std::optional<int> axis = tokens[2] == "none" ? std::optional<int>(-1) : parseGamepadAxisName(tokens[2]);
  if (!axis) {
    return fail("unknown axis; use left_x, left_y, right_x, right_y, lt, rt, or none");
  }
  GamepadInputConfig& config = targets.settings->playerTwoGamepad();
  // The axis word is validated before the target word, and nothing is stored or saved when either
  // is unknown.
  if (tokens[1] == "move_x") {
    config.move_x_axis = *axis;
  } else if (tokens[1] == "move_y") {
    config.move_y_axis = *axis;
  } else {
    return fail("unknown axis target");
  }
  return persisted(targets, "p2 " + tokens[1] + " axis updated");
}

}  // namespace

// Each lambda copies targets, meaning the std::function members and the raw pointers; settings and
// pad_viewer must therefore outlive the registered commands.
void registerGamepadConsoleCommands(InGameConsole& console, const GamepadCommandTargets& targets) {
  addCommand(console, "pads", "List available gamepad devices.",
             [targets](const Tokens&) { return ok(describePads(targets.frame_input(), targets)); });
  addCommand(console, "pad_find_active", "Find the first gamepad with live button/axis activity.",
             [targets](const Tokens&) {
               const FrameInput& frame = targets.frame_input();
               const int active = findFirstActiveGamepad(frame);
               return active < 0 ? fail(kNoActivePad) : ok("active gamepad " + padLabel(frame, active));
             });
  addCommand(console, "pad_use_active_p2", "Assign player 2 to the first currently active gamepad.",
             [targets](const Tokens&) {
               const FrameInput& frame = targets.frame_input();
               const int active = findFirstActiveGamepad(frame);
               if (active < 0) {
                 return fail(kNoActivePad);
               }
               // Same effect as "pad_device_p2 active", but the reply carries the pad's name.
               targets.settings->playerTwoGamepad().preferred_gamepad = active;
               return persisted(targets, "p2 gamepad device = " + padLabel(frame, active));
             });
  addCommand(console, "pad_status", kStatusUsage,
             [targets](const Tokens& tokens) { return padStatus(tokens, targets.frame_input()); });
  addCommand(console, "pad_mapping", kMappingUsage, [targets](const Tokens& tokens) {
    if (!argumentCountWithin(tokens, 1, 1)) {
      return usageFailure(kMappingUsage);
    }
    // The callback returns how many mappings it took; fewer than one counts as rejected, and
    // nothing is saved to settings here.
    const int count = targets.set_gamepad_mappings(tokens[1]);
    if (count < 1) {
      return fail("mapping was not accepted");
    }
    return ok("loaded " + std::to_string(count) + " gamepad mapping(s)");
  });
  addCommand(console, "pad_mapping_preset", kPresetUsage, [targets](const Tokens& tokens) {
    if (!argumentCountWithin(tokens, 1, 1)) {
      return usageFailure(kPresetUsage);
    }
    // builtInMappingPreset gives the mapping text for a preset name, or nothing for an unknown
    // name.
    const std::optional<std::string_view> mapping = builtInMappingPreset(tokens[1]);
    if (!mapping) {
      return fail("unknown mapping preset");
    }
    // A std::string is built from the view because set_gamepad_mappings takes const std::string&.
    const int count = targets.set_gamepad_mappings(std::string(*mapping));
    if (count < 1) {
      return fail("mapping preset was not accepted");
    }
    return ok("loaded preset " + tokens[1] + " (" + std::to_string(count) + " mapping(s))");
  });
  addCommand(console, "pad_viewer", kViewerUsage,
             [targets](const Tokens& tokens) { return padViewer(tokens, targets); });
  addCommand(console, "pad_device_p2", kDeviceUsage,
             [targets](const Tokens& tokens) { return padDevice(tokens, targets); });
  addCommand(console, "pad_bind_p2", kBindUsage, [targets](const Tokens& tokens) { return padBind(tokens, targets); });
  addCommand(console, "pad_axis_p2", kAxisUsage, [targets](const Tokens& tokens) { return padAxis(tokens, targets); });
  addCommand(console, "pad_bind_defaults_p2", "Reset player 2 gamepad bindings to defaults.", [targets](const Tokens&) {
    // The whole config is replaced, so preferred_gamepad and both move axes go back to their
    // defaults along with the bindings.
    targets.settings->playerTwoGamepad() = defaultPlayerTwoGamepadConfig();
    return persisted(targets, "p2 gamepad bindings reset to defaults");
  });
  addCommand(console, "bind_defaults", "Reset control bindings to defaults.", [targets](const Tokens&) {
    // bind_defaults and bind_defaults_p2 reset the control maps held in settings, not player two's
    // gamepad config.
    targets.settings->controls().resetDefaults();
    return persisted(targets, "bindings reset to defaults");
  });
  addCommand(console, "bind_defaults_p2", "Reset player 2 control bindings to defaults.", [targets](const Tokens&) {
    targets.settings->controlsPlayerTwo().resetDefaultsPlayerTwo();
    return persisted(targets, "p2 bindings reset to defaults");
  });
}

}  // namespace quorvantile

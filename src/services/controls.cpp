/*
 * Holds the tables behind ControlMap: persisted action names, both players' default keys, and
 * display names and typed aliases for keys. Each action's enumeration value indexes the per-action
 * arrays through slotOf. keyName and keycodeFromName read two separate tables, so a key added to
 * one must also be added to the other for a name written to the input file to read back.
 */
#include "controls.h"

#include <raylib.h>

#include <string>

#include "text_rules.h"

namespace quorvantile {
namespace {

// Position is the action's enumeration value, so the order must follow ControlAction.
constexpr std::array<std::string_view, ControlMap::kActionCount> kActionNames = {
    "move_left", "move_right", "move_up", "move_down", "primary",      "send_garbage", "ability_1",
    "ability_2", "ability_3",  "menu_up", "menu_down", "menu_confirm", "menu_cancel",  "console_toggle",
};

// Keys may repeat: Up serves move_up and menu_up, Z serves primary and menu_confirm, and X serves
// ability_1 and menu_cancel.
constexpr std::array<int, ControlMap::kActionCount> kPlayerOneDefaults = {
    KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_Z, KEY_F, KEY_X, KEY_C, KEY_V, KEY_UP, KEY_DOWN, KEY_Z, KEY_X, KEY_GRAVE,
};

constexpr std::array<int, ControlMap::kActionCount> kPlayerTwoDefaults = {
    KEY_A, KEY_D, KEY_W, KEY_S, KEY_LEFT_CONTROL, KEY_G, KEY_Q,
    KEY_E, KEY_R, KEY_W, KEY_S, KEY_LEFT_CONTROL, KEY_Q, KEY_GRAVE,
};

struct KeyDisplayName {
  int code;
  std::string_view name;
};

// keyName scans this in order and takes the first matching code; a code absent here is shown as
// "Unknown".
constexpr std::array<KeyDisplayName, 26> kKeyDisplayNames = {{
    {KEY_SPACE, "Space"},
    {KEY_A, "A"},
    {KEY_C, "C"},
    {KEY_D, "D"},
    {KEY_E, "E"},
    {KEY_F, "F"},
    {KEY_G, "G"},
    {KEY_Q, "Q"},
    {KEY_R, "R"},
    {KEY_S, "S"},
    {KEY_V, "V"},
    {KEY_W, "W"},
    {KEY_X, "X"},
    {KEY_Z, "Z"},
    {KEY_GRAVE, "`"},
    {KEY_ENTER, "Enter"},
    {KEY_TAB, "Tab"},
    {KEY_BACKSPACE, "Backspace"},
    {KEY_RIGHT, "Right"},
    {KEY_LEFT, "Left"},
    {KEY_DOWN, "Down"},
    {KEY_UP, "Up"},
    {KEY_KP_ENTER, "NumpadEnter"},
    {KEY_LEFT_SHIFT, "LeftShift"},
    {KEY_LEFT_CONTROL, "LeftCtrl"},
    {KEY_RIGHT_SHIFT, "RightShift"},
}};

// Typed names in normalised form. The grave accent itself and "numpadenter" are here so that every
// name keyName writes to the input file reads back as the same key.
struct KeyAlias {
  std::string_view normalized;
  int code;
};

// Entries must already be in the form normalizedName produces, since the typed name is normalised
// and then compared exactly.
constexpr std::array<KeyAlias, 34> kKeyAliases = {{
    {"left", KEY_LEFT},
    {"right", KEY_RIGHT},
    {"up", KEY_UP},
    {"down", KEY_DOWN},
    {"a", KEY_A},
    {"d", KEY_D},
    {"w", KEY_W},
    {"s", KEY_S},
    {"q", KEY_Q},
    {"e", KEY_E},
    {"r", KEY_R},
    {"g", KEY_G},
    {"z", KEY_Z},
    {"f", KEY_F},
    {"x", KEY_X},
    {"c", KEY_C},
    {"v", KEY_V},
    {"ctrl", KEY_LEFT_CONTROL},
    {"control", KEY_LEFT_CONTROL},
    {"leftctrl", KEY_LEFT_CONTROL},
    {"leftcontrol", KEY_LEFT_CONTROL},
    {"shift", KEY_LEFT_SHIFT},
    {"leftshift", KEY_LEFT_SHIFT},
    {"rightshift", KEY_RIGHT_SHIFT},
    {"grave", KEY_GRAVE},
    {"backtick", KEY_GRAVE},
    {"tick", KEY_GRAVE},
    {"`", KEY_GRAVE},
    {"tab", KEY_TAB},
    {"backspace", KEY_BACKSPACE},
    {"enter", KEY_ENTER},
    {"return", KEY_ENTER},
    {"numpadenter", KEY_KP_ENTER},
    {"space", KEY_SPACE},
}};

}  // namespace

ControlMap::ControlMap() { resetDefaults(); }

ControlMap::ControlMap(bool player_two) {
  if (player_two) {
    resetDefaultsPlayerTwo();
  } else {
    resetDefaults();
  }
}

std::optional<std::size_t> ControlMap::slotOf(ControlAction action) {
  const int index = actionIndex(action);
  // Rejects values made by casting an out-of-range integer to ControlAction, so no array is read
  // past its end.
  if (index < 0 || index >= static_cast<int>(kActionCount)) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(index);
}

int ControlMap::keyFor(ControlAction action) const {
  const auto slot = slotOf(action);
  // 0 doubles as "unbound", which is why bind refuses codes below 1.
  return slot ? bindings_[*slot] : 0;
}

bool ControlMap::bind(ControlAction action, int key_code) {
  const auto slot = slotOf(action);
  if (!slot || key_code < 1) {
    return false;
  }
  bindings_[*slot] = key_code;
  return true;
}

void ControlMap::resetDefaults() { bindings_ = kPlayerOneDefaults; }

void ControlMap::resetDefaultsPlayerTwo() { bindings_ = kPlayerTwoDefaults; }

std::string_view ControlMap::actionName(ControlAction action) {
  const auto slot = slotOf(action);
  return slot ? kActionNames[*slot] : std::string_view{};
}

std::string_view ControlMap::keyName(int key_code) {
  for (const KeyDisplayName& entry : kKeyDisplayNames) {
    if (entry.code == key_code) {
      return entry.name;
    }
  }
  return "Unknown";
}

int ControlMap::actionIndex(ControlAction action) { return static_cast<int>(action); }

std::optional<int> ControlMap::keycodeFromName(std::string_view name) {
  const std::string normalized = normalizedName(name);
  for (const KeyAlias& alias : kKeyAliases) {
    if (alias.normalized == normalized) {
      return alias.code;
    }
  }
  return std::nullopt;
}

std::optional<ControlAction> ControlMap::actionFromName(std::string_view name) {
  const std::string normalized = normalizedName(name);
  // The ability aliases are tested before the table of persisted names.
  if (normalized == "secondary") {
    return ControlAction::Ability1;
  }
  if (normalized == "tertiary") {
    return ControlAction::Ability2;
  }
  if (normalized == "ability" || normalized == "quaternary") {
    return ControlAction::Ability3;
  }
  for (const ControlAction action : kAllActions) {
    // Each persisted name is normalised the same way as the input, so the typed form only has to
    // match after normalisation.
    if (normalizedName(actionName(action)) == normalized) {
      return action;
    }
  }
  // nullopt for a name that is neither an alias nor a persisted action name.
  return std::nullopt;
}

}  // namespace quorvantile

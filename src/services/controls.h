#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvantile {

// One player's keyboard actions; the values index the bindings.
enum class ControlAction : std::int32_t {
  MoveLeft = 0,
  MoveRight = 1,
  MoveUp = 2,
  MoveDown = 3,
  Primary = 4,
  SendGarbage = 5,
  Ability1 = 6,
  Ability2 = 7,
  Ability3 = 8,
  MenuUp = 9,
  MenuDown = 10,
  MenuConfirm = 11,
  MenuCancel = 12,
  ConsoleToggle = 13,
};

inline constexpr std::array<ControlAction, 14> kAllActions = {
    ControlAction::MoveLeft,   ControlAction::MoveRight,     ControlAction::MoveUp,   ControlAction::MoveDown,
    ControlAction::Primary,    ControlAction::SendGarbage,   ControlAction::Ability1, ControlAction::Ability2,
    ControlAction::Ability3,   ControlAction::MenuUp,        ControlAction::MenuDown, ControlAction::MenuConfirm,
    ControlAction::MenuCancel, ControlAction::ConsoleToggle,
};

// Keyboard bindings of one player: one raylib key code per action, 0 meaning unbound.
// One key may serve several actions (player one's Z fires and confirms).
class ControlMap {
 public:
  static constexpr std::size_t kActionCount = 14;

  // Player one's defaults.
  ControlMap();
  // Player two's defaults when the flag is set, player one's otherwise.
  explicit ControlMap(bool player_two);

  // The bound code; 0 for an action outside the enumeration.
  int keyFor(ControlAction action) const;
  // Stores the code; a code below 1 or an action outside the enumeration is refused.
  bool bind(ControlAction action, int key_code);

  void resetDefaults();
  void resetDefaultsPlayerTwo();

  // The persisted name ("move_left"); empty for a value outside the enumeration.
  static std::string_view actionName(ControlAction action);
  // The display name of a key, also the form written to the input configuration file: "Left",
  // "LeftCtrl", "`", ...; "Unknown" for a code without a name.
  static std::string_view keyName(int key_code);
  static int actionIndex(ControlAction action);
  // Reads a typed key name after name normalisation; every name keyName writes is accepted,
  // together with a few aliases ("ctrl", "backtick", "return", ...).
  static std::optional<int> keycodeFromName(std::string_view name);
  // Reads a typed action name after name normalisation, with the aliases "secondary", "tertiary",
  // "ability" and "quaternary" for the three ability slots.
  static std::optional<ControlAction> actionFromName(std::string_view name);

  bool operator==(const ControlMap&) const = default;

 private:
  static std::optional<std::size_t> slotOf(ControlAction action);

  std::array<int, kActionCount> bindings_{};
};

}  // namespace quorvantile

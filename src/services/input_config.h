#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <quorvantile/sim/live_game_state.h>

#include "controls.h"

namespace quorvantile {

// Button and axis numbers are raylib's gamepad button and axis numbers.
enum class GamepadBindingKind : std::int32_t {
  None = 0,
  Button = 1,
  AxisPositive = 2,  // the axis pushed to its positive side
  AxisNegative = 3,
};

struct GamepadBinding {
  GamepadBindingKind kind = GamepadBindingKind::None;
  std::int32_t index = -1;  // button or axis number; -1 for None
  float threshold = 0.5f;   // how far an axis must be pushed to count

  bool operator==(const GamepadBinding&) const = default;
};

// Player two's gamepad: which pad, which axes move the ship, and what fires, focuses, sends garbage
// and triggers the abilities.
struct GamepadInputConfig {
  int preferred_gamepad = 0;  // -1: choose automatically
  int move_x_axis = 0;        // -1: none
  int move_y_axis = 1;        // -1: none
  float axis_deadzone = 0.2f;
  int dpad_left_button = 4;
  int dpad_right_button = 2;
  int dpad_up_button = 1;
  int dpad_down_button = 3;
  GamepadBinding fire{GamepadBindingKind::Button, 6, 0.5f};
  GamepadBinding focus_button{GamepadBindingKind::Button, 9, 0.5f};
  GamepadBinding focus_axis{GamepadBindingKind::AxisPositive, 4, 0.25f};
  GamepadBinding garbage{GamepadBindingKind::Button, 11, 0.5f};
  GamepadBinding ability1{GamepadBindingKind::Button, 5, 0.5f};
  GamepadBinding ability2{GamepadBindingKind::Button, 8, 0.5f};
  GamepadBinding ability3{GamepadBindingKind::Button, 7, 0.5f};

  bool operator==(const GamepadInputConfig&) const = default;
};

GamepadBinding makeButtonBinding(int button);
GamepadBinding makeAxisPositiveBinding(int axis, float threshold);
GamepadInputConfig defaultPlayerTwoGamepadConfig();

// "dpad_up", "y", "l1", ... and "left_x", "right_trigger", ...; "unknown" for any other number.
std::string_view gamepadButtonName(int button);
std::string_view gamepadAxisName(int axis);
// Read a typed name or its alias ("lb", "guide", "lx", "rt", ...) after name normalisation.
std::optional<int> parseGamepadButtonName(std::string_view name);
std::optional<int> parseGamepadAxisName(std::string_view name);
std::optional<PlayerPrimaryShotKind> parsePrimaryShotKind(std::string_view name);

// The text form of a binding: "none", a button name, or "+"/"-" and an axis name. A parsed binding
// always has the threshold 0.5; the threshold is not part of the text.
std::optional<GamepadBinding> parseGamepadBindingSpec(std::string_view text);
std::string describeGamepadBinding(const GamepadBinding& binding);

inline constexpr std::array<ControlAction, ControlMap::kActionCount> kPersistedActions = kAllActions;

// Everything "input_config.txt" stores: both players' keys, player two's gamepad and the primary shot.
struct InputConfigSnapshot {
  std::array<int, ControlMap::kActionCount> player_one_keys{};
  std::array<int, ControlMap::kActionCount> player_two_keys{};
  GamepadInputConfig player_two_gamepad_config;
  PlayerPrimaryShotKind equipped_primary_shot = PlayerPrimaryShotKind::Straight;

  bool operator==(const InputConfigSnapshot&) const = default;
};

InputConfigSnapshot captureInputConfigSnapshot(const ControlMap& player_one, const ControlMap& player_two,
                                               const GamepadInputConfig& gamepad, PlayerPrimaryShotKind primary_shot);
// Binds every action of both maps from the snapshot (a code below 1 keeps that binding), then copies
// the gamepad configuration and the primary shot.
void applyInputConfigSnapshot(const InputConfigSnapshot& snapshot, ControlMap& player_one, ControlMap& player_two,
                              GamepadInputConfig& gamepad, PlayerPrimaryShotKind& primary_shot);

std::filesystem::path inputConfigFilePath();

// The lines a save writes.
std::string formatInputConfig(const InputConfigSnapshot& snapshot);

// "input_config.txt": key=value lines. Loading changes only what the file names and can be read;
// a missing file is no error. Saving replaces the file whole, so a failed save keeps the old one.
class InputConfigStore {
 public:
  bool load(const std::filesystem::path& path, InputConfigSnapshot& snapshot, std::string& error) const;
  bool save(const std::filesystem::path& path, const InputConfigSnapshot& snapshot, std::string& error) const;
};

}  // namespace quorvantile

#pragma once

// The input configuration as the application holds it: both keyboard maps, player two's pad and the
// equipped primary shot, with the file they live in. Loaded once at start-up, saved after every change
// the console makes and at shutdown; before a save would lose something of the user's own file, that
// file is copied aside with a warning on the "input" channel.

#include <memory>
#include <string>

#include "controls.h"
#include "guarded_settings_file.h"
#include "input_config.h"
#include "log.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

class InputSettings {
 public:
  explicit InputSettings(const Logger& logger);

  // The console reads player one's map too, so the map is shared.
  const std::shared_ptr<ControlMap>& sharedControls() const { return controls_; }
  ControlMap& controls() { return *controls_; }
  const ControlMap& controls() const { return *controls_; }
  ControlMap& controlsPlayerTwo() { return controls_player_two_; }
  const ControlMap& controlsPlayerTwo() const { return controls_player_two_; }
  GamepadInputConfig& playerTwoGamepad() { return player_two_gamepad_; }
  const GamepadInputConfig& playerTwoGamepad() const { return player_two_gamepad_; }
  PlayerPrimaryShotKind primaryShot() const { return primary_shot_; }
  void setPrimaryShot(PlayerPrimaryShotKind shot) { primary_shot_ = shot; }

  // Reads the file over the current settings; false with the error text when it could not be used.
  bool load(std::string& error);
  // Start-up's load; a failure is a warning and the settings stay as they were.
  void loadOrWarn();
  // Saves, unless the file was left as it was at start-up; false with the error text when nothing was
  // saved (what changed holds for this run only).
  bool persist(std::string& error) const;
  // Shutdown's save; a failure is a warning.
  void saveOrWarn() const;

 private:
  InputConfigSnapshot snapshot() const;

  std::shared_ptr<ControlMap> controls_ = std::make_shared<ControlMap>();
  ControlMap controls_player_two_{true};
  GamepadInputConfig player_two_gamepad_ = defaultPlayerTwoGamepadConfig();
  PlayerPrimaryShotKind primary_shot_ = kDefaultPlayerPrimaryShot;
  GuardedSettingsFile file_;
};

}  // namespace quorvantile

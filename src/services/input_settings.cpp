#include "input_settings.h"

namespace quorvantile {

InputSettings::InputSettings(const Logger& logger) : file_(logger, "input", "input config") {}

InputConfigSnapshot InputSettings::snapshot() const {
  return captureInputConfigSnapshot(*controls_, controls_player_two_, player_two_gamepad_, primary_shot_);
}

bool InputSettings::load(std::string& error) {
  InputConfigSnapshot loaded = snapshot();
  const bool parsed = InputConfigStore{}.load(inputConfigFilePath(), loaded, error);
  file_.noteLoad(inputConfigFilePath(), parsed, formatInputConfig(loaded));
  if (parsed) {
    applyInputConfigSnapshot(loaded, *controls_, controls_player_two_, player_two_gamepad_, primary_shot_);
  }
  return parsed;
}

void InputSettings::loadOrWarn() {
  std::string error;
  file_.warnOnFailure(load(error), "load", error);
}

bool InputSettings::persist(std::string& error) const {
  error.clear();
  return !file_.prepareSave() || InputConfigStore{}.save(inputConfigFilePath(), snapshot(), error);
}

void InputSettings::saveOrWarn() const {
  std::string error;
  file_.warnOnFailure(persist(error), "save", error);
}

}  // namespace quorvantile

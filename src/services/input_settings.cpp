/*
 * Connects the live input settings to their file: a load is applied over the current maps, pad and
 * shot, and every save goes through the guarded file first.
 */
#include "input_settings.h"

namespace quorvantile {

InputSettings::InputSettings(const Logger& logger) : file_(logger, "input", "input config") {}

InputConfigSnapshot InputSettings::snapshot() const {
  return captureInputConfigSnapshot(*controls_, controls_player_two_, player_two_gamepad_, primary_shot_);
}

bool InputSettings::load(std::string& error) {
  // Starting from the current settings means any key the file lacks keeps its current value.
  InputConfigSnapshot loaded = snapshot();
  const bool parsed = InputConfigStore{}.load(inputConfigFilePath(), loaded, error);
  // Gives the guard the text a save would write now; the guard ignores it when the parse failed.
  file_.noteLoad(inputConfigFilePath(), parsed, formatInputConfig(loaded));
  if (parsed) {
    applyInputConfigSnapshot(loaded, *controls_, controls_player_two_, player_two_gamepad_, primary_shot_);
  }
  return parsed;
}

void InputSettings::loadOrWarn() {
  std::string error;
  file_.warnOnLoadFailure(load(error), error);
}

bool InputSettings::persist(std::string& error) const {
  // The && stops at a skipped save: nothing is written, and prepareSave's reason stays in error.
  return file_.prepareSave(error) && InputConfigStore{}.save(inputConfigFilePath(), snapshot(), error);
}

void InputSettings::saveOrWarn() const {
  std::string error;
  file_.warnOnSaveFailure(persist(error), error);
}

}  // namespace quorvantile

#include "input_settings.h"

namespace quorvantile {

InputSettings::InputSettings(const Logger& logger) : logger_(logger) {}

InputConfigSnapshot InputSettings::snapshot() const {
  return captureInputConfigSnapshot(*controls_, controls_player_two_, player_two_gamepad_, primary_shot_);
}

bool InputSettings::load(std::string& error) {
  InputConfigSnapshot loaded = snapshot();
  const bool parsed = InputConfigStore{}.load(inputConfigFilePath(), loaded, error);
  guard_.noteLoad(inputConfigFilePath(), parsed, formatInputConfig(loaded));
  if (parsed) {
    applyInputConfigSnapshot(loaded, *controls_, controls_player_two_, player_two_gamepad_, primary_shot_);
  }
  return parsed;
}

bool InputSettings::save(std::string& error) const {
  // A file that could not be read was warned about at start-up and is left as it is.
  if (!guard_.mayReplace()) {
    return true;
  }
  const InputConfigSnapshot saved = snapshot();
  if (const std::optional<std::string> kept = guard_.keepBeforeSave()) {
    logger_.log(LogLevel::Warning, "input", *kept);
  }
  return InputConfigStore{}.save(inputConfigFilePath(), saved, error);
}

std::optional<std::string> InputSettings::persist() const {
  std::string error;
  if (save(error)) {
    return std::nullopt;
  }
  return error;
}

}  // namespace quorvantile

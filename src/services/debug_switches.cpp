#include "debug_switches.h"

namespace quorvantile {

DebugSettingsSnapshot DebugSwitches::snapshot() const {
  DebugSettingsSnapshot snapshot;
  snapshot.input_display_enabled = input_display;
  snapshot.bullet_telegraph_enabled = bullet_telegraph;
  snapshot.auto_p2_garbage_enabled = auto_garbage;
  return snapshot;
}

bool DebugSwitches::load(std::string& error) {
  DebugSettingsSnapshot loaded;
  const bool parsed = DebugSettingsStore{}.load(debugSettingsFilePath(), loaded, error);
  guard_.noteLoad(debugSettingsFilePath(), parsed, formatDebugSettings(loaded));
  input_display = loaded.input_display_enabled;
  bullet_telegraph = loaded.bullet_telegraph_enabled;
  auto_garbage = loaded.auto_p2_garbage_enabled;
  return parsed;
}

std::optional<std::string> DebugSwitches::persist() const {
  std::string error;
  // A file that could not be read was warned about at start-up and is left as it is.
  if (!guard_.mayReplace()) {
    return std::nullopt;
  }
  if (const std::optional<std::string> kept = guard_.keepBeforeSave()) {
    logger_.log(LogLevel::Warning, "debug", *kept);
  }
  if (DebugSettingsStore{}.save(debugSettingsFilePath(), snapshot(), error)) {
    return std::nullopt;
  }
  return error;
}

void DebugSwitches::saveOrWarn() const {
  if (const std::optional<std::string> error = persist(); error && !error->empty()) {
    logger_.log(LogLevel::Warning, "debug", "Failed to save debug settings: " + *error);
  }
}

}  // namespace quorvantile

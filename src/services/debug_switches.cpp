/*
 * Bridges the public switch fields and the debug settings file, with file_ taking part in each
 * load and save. profiler_overlay is neither read nor written here, so it starts off on every run.
 */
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
  // Records the outcome before the fields are set. On a parse failure the fields still take
  // whatever the load had filled in, and defaults otherwise.
  file_.noteLoad(debugSettingsFilePath(), parsed, formatDebugSettings(loaded));
  input_display = loaded.input_display_enabled;
  bullet_telegraph = loaded.bullet_telegraph_enabled;
  auto_garbage = loaded.auto_p2_garbage_enabled;
  return parsed;
}

void DebugSwitches::loadOrWarn() {
  std::string error;
  file_.warnOnLoadFailure(load(error), error);
}

bool DebugSwitches::persist(std::string& error) const {
  // Short-circuits: when prepareSave refuses, nothing is written.
  return file_.prepareSave(error) && DebugSettingsStore{}.save(debugSettingsFilePath(), snapshot(), error);
}

void DebugSwitches::saveOrWarn() const {
  std::string error;
  file_.warnOnSaveFailure(persist(error), error);
}

}  // namespace quorvantile

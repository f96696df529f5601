#pragma once

// The debug switches: the input display, automatic garbage for player two, the profiler panel and the
// bullet telegraph. All but the profiler panel live in the debug settings file, loaded once at start-up
// and saved after every change; before a save would lose something of the user's own file, that file is
// copied aside with a warning on the "debug" channel.

#include <optional>
#include <string>

#include "debug_settings.h"
#include "log.h"
#include "settings_file.h"

namespace quorvantile {

class DebugSwitches {
 public:
  explicit DebugSwitches(const Logger& logger) : logger_(logger) {}

  // Reads the file; a file that fails to parse still applies what the load left. False with the error
  // text when the file could not be used.
  bool load(std::string& error);
  // Saves the three saved switches; the error text when that failed.
  std::optional<std::string> persist() const;
  // Saves; a failure with an error text is logged as a warning and passed over.
  void saveOrWarn() const;

  bool input_display = false;
  bool auto_garbage = false;
  bool profiler_overlay = false;
  bool bullet_telegraph = false;

 private:
  DebugSettingsSnapshot snapshot() const;

  const Logger& logger_;
  mutable SettingsFileGuard guard_;
};

}  // namespace quorvantile

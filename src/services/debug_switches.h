#pragma once

// The debug switches: the input display, automatic garbage for player two, the profiler panel and the
// bullet telegraph. All but the profiler panel live in the debug settings file, loaded once at start-up
// and saved after every change; before a save would lose something of the user's own file, that file is
// copied aside with a warning on the "debug" channel.

#include <string>

#include "debug_settings.h"
#include "guarded_settings_file.h"
#include "log.h"

namespace quorvantile {

class DebugSwitches {
 public:
  explicit DebugSwitches(const Logger& logger) : file_(logger, "debug", "debug settings") {}

  // Reads the file; a file that fails to parse still applies what the load left. False with the error
  // text when the file could not be used.
  bool load(std::string& error);
  // Start-up's load; a failure is a warning.
  void loadOrWarn();
  // Saves the three saved switches, unless the file was left as it was at start-up; false with the
  // error text when nothing was saved (the switches hold for this run only).
  bool persist(std::string& error) const;
  // Shutdown's save; a failure is a warning.
  void saveOrWarn() const;

  bool input_display = false;
  bool auto_garbage = false;
  bool profiler_overlay = false;
  bool bullet_telegraph = false;

 private:
  DebugSettingsSnapshot snapshot() const;

  GuardedSettingsFile file_;
};

}  // namespace quorvantile

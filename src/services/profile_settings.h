#pragma once

// The player's profile as the application holds it, with its file: loaded once at start-up and saved
// when the nickname changes; before a save would lose something of the user's own file, that file is
// copied aside with a warning on the "profile" channel.

#include <string>

#include "client_profile.h"
#include "guarded_settings_file.h"
#include "log.h"

namespace quorvantile {

class ProfileSettings {
 public:
  // The profile starts as "pilot" until its file names someone else.
  explicit ProfileSettings(const Logger& logger);

  ClientProfile& profile() { return profile_; }
  const ClientProfile& profile() const { return profile_; }

  // Reads the file over the current profile; false with the error text when it could not be used.
  bool load(std::string& error);
  // Start-up's load; a failure is a warning and the profile stays as it was.
  void loadOrWarn();
  // Saves, unless the file was left as it was at start-up; false with the error text when nothing was
  // saved (what changed holds for this run only).
  bool persist(std::string& error) const;

 private:
  ClientProfile profile_;
  GuardedSettingsFile file_;
};

}  // namespace quorvantile

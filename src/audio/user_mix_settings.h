#pragma once

// The user's four gains with their file, the audio settings: loaded once at start-up into the director's
// user mix and saved from it at shutdown; before a save would lose something of the user's own file,
// that file is copied aside with a warning on the "audio" channel. The director keeps the gains.

#include <string>

#include "audio/audio_director.h"
#include "guarded_settings_file.h"
#include "log.h"

namespace quorvantile {

class UserMixSettings {
 public:
  explicit UserMixSettings(const Logger& logger);

  // Reads the file over `mix`, which keeps the gains read before a failure; false with the error text
  // when the file could not be used.
  bool load(AudioMixSnapshot& mix, std::string& error);
  // Start-up's load: the user's gains as far as the file could be read, the defaults for the rest; a
  // failure is a warning.
  AudioMixSnapshot loadOrWarn();
  // Saves, unless the file was left as it was at start-up; false with the error text when nothing was
  // saved (what changed holds for this run only).
  bool persist(const AudioMixSnapshot& mix, std::string& error) const;
  // Shutdown's save; a failure is a warning.
  void saveOrWarn(const AudioMixSnapshot& mix) const;

 private:
  GuardedSettingsFile file_;
};

}  // namespace quorvantile

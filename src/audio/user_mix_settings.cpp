/*
 * Loads and saves the user's gains through AudioSettingsStore at audioSettingsFilePath(), with
 * file_ reporting each load and guarding each save. The OrWarn forms turn a failure into a logged
 * warning instead of a returned error.
 */
#include "audio/user_mix_settings.h"

#include "audio/audio_settings.h"

namespace quorvantile {

UserMixSettings::UserMixSettings(const Logger& logger) : file_(logger, "audio", "audio settings") {}

bool UserMixSettings::load(AudioMixSnapshot& mix, std::string& error) {
  const bool loaded = AudioSettingsStore{}.load(audioSettingsFilePath(), mix, error);
  // The formatted mix is handed over whether or not the load succeeded.
  file_.noteLoad(audioSettingsFilePath(), loaded, formatAudioSettings(mix));
  return loaded;
}

AudioMixSnapshot UserMixSettings::loadOrWarn() {
  AudioMixSnapshot mix;
  std::string error;
  file_.warnOnLoadFailure(load(mix, error), error);
  return mix;
}

bool UserMixSettings::persist(const AudioMixSnapshot& mix, std::string& error) const {
  // prepareSave runs first, and when it fails the store never writes the file.
  return file_.prepareSave(error) && AudioSettingsStore{}.save(audioSettingsFilePath(), mix, error);
}

void UserMixSettings::saveOrWarn(const AudioMixSnapshot& mix) const {
  std::string error;
  file_.warnOnSaveFailure(persist(mix, error), error);
}

}  // namespace quorvantile

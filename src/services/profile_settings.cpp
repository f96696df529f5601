/*
 * Joins a client profile to its guarded file: a load reports its parse result and the profile's
 * written form to the guard, and a save goes through the guard's preparation first.
 */
#include "profile_settings.h"

namespace quorvantile {

ProfileSettings::ProfileSettings(const Logger& logger) : file_(logger, "profile", "client profile") {
  profile_.setNickname("pilot");
}

bool ProfileSettings::load(std::string& error) {
  const bool loaded = profile_.load(error);
  file_.noteLoad(profileFilePath(), loaded, formatProfile(profile_.nickname()));
  return loaded;
}

void ProfileSettings::loadOrWarn() {
  std::string error;
  file_.warnOnLoadFailure(load(error), error);
}

bool ProfileSettings::persist(std::string& error) const { return file_.prepareSave(error) && profile_.save(error); }

}  // namespace quorvantile

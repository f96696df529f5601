#pragma once

// One of the user's settings files as a settings component keeps it: the guard over the user's own text
// and the log channel its warnings go to. The input settings, the debug switches, the profile and the
// audio settings share these rules through it:
//   - a file that was there but was not read at start-up (it could not be, was no regular file, or was
//     larger than any settings file) was warned about then, and no save of this run writes over it: a
//     save says so instead, and what changed holds for this run only;
//   - before the first save that would lose something of the user's own file, the file is copied aside
//     with a warning; when the copy fails (a full disk), that save leaves the file as it is and says so,
//     what changed holds for this run only, and the next save tries the copy again;
//   - a load or a save that failed with an error text is a warning, "Failed to load <subject>: ...".

#include <filesystem>
#include <string>
#include <string_view>

#include "log.h"
#include "settings_file.h"

namespace quorvantile {

class GuardedSettingsFile {
 public:
  // `subject` names the file in the warnings ("input config", "audio settings").
  GuardedSettingsFile(const Logger& logger, std::string_view channel, std::string_view subject);

  // After a load: `written_form` is what a save would write from what the load left; ignored when not
  // parsed.
  void noteLoad(const std::filesystem::path& path, bool parsed, std::string_view written_form);
  // Before a save: false when the save is skipped, with `error` saying why, as in "profile.txt could not
  // be read at start-up, so the change holds for this run only and was not saved" or "could not keep
  // profile.txt as profile.txt.bak: failed to write backup file, so the change holds ..."; otherwise the
  // user's file is kept aside first when the save would lose it, and true.
  bool prepareSave(std::string& error) const;
  // The failure of a load as a warning; nothing when it succeeded or failed without an error text.
  void warnOnLoadFailure(bool succeeded, const std::string& error) const;
  // The failure of a save as a warning, as for a load; a save skipped for a file left as it is at start-up
  // is none, since the load warned.
  void warnOnSaveFailure(bool succeeded, const std::string& error) const;

 private:
  void warnOnFailure(bool succeeded, std::string_view action, const std::string& error) const;

  const Logger& logger_;
  std::string channel_;
  std::string subject_;
  // Saves are const operations of the components; only the guard's keep-aside note changes.
  mutable SettingsFileGuard guard_;
};

}  // namespace quorvantile

#include "guarded_settings_file.h"

#include <optional>

namespace quorvantile {

GuardedSettingsFile::GuardedSettingsFile(const Logger& logger, std::string_view channel, std::string_view subject)
    : logger_(logger), channel_(channel), subject_(subject) {}

void GuardedSettingsFile::noteLoad(const std::filesystem::path& path, bool parsed, std::string_view written_form) {
  guard_.noteLoad(path, parsed, written_form);
}

bool GuardedSettingsFile::prepareSave(std::string& error) const {
  static constexpr char kNotSaved[] = ", so the change holds for this run only and was not saved";
  error.clear();
  // A file that was not read was warned about at start-up and is left as it is.
  if (const std::optional<std::string>& left = guard_.leftAsItIs()) {
    error = *left + kNotSaved;
    return false;
  }
  if (const std::optional<KeptAside> kept = guard_.keepBeforeSave()) {
    // Without its copy, the user's file is the only one of their comments and lines: it stays.
    if (!kept->may_save) {
      error = kept->text + kNotSaved;
      return false;
    }
    logger_.log(LogLevel::Warning, channel_, kept->text);
  }
  return true;
}

void GuardedSettingsFile::warnOnLoadFailure(bool succeeded, const std::string& error) const {
  warnOnFailure(succeeded, "load", error);
}

void GuardedSettingsFile::warnOnSaveFailure(bool succeeded, const std::string& error) const {
  if (!guard_.leftAsItIs()) {
    warnOnFailure(succeeded, "save", error);
  }
}

void GuardedSettingsFile::warnOnFailure(bool succeeded, std::string_view action, const std::string& error) const {
  if (!succeeded && !error.empty()) {
    logger_.log(LogLevel::Warning, channel_, "Failed to " + std::string(action) + " " + subject_ + ": " + error);
  }
}

}  // namespace quorvantile

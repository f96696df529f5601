#pragma once

// What every settings store does around its own format: look at the file before opening it, and keep
// the user's own text aside before a save would overwrite it.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace quorvantile {

// True when `path` is a regular file (through symbolic links) that a load may open. A missing file or a
// directory is false with an empty error (the defaults stay, as for any file that cannot be opened);
// anything else, such as a named pipe whose opening would wait for a writer, is false with the error
// "<subject> file is not a regular file; skipped".
bool settingsFileReadable(const std::filesystem::path& path, std::string_view subject, std::string& error);

// Opens a settings file for a load: empties `error` first, then gives the open stream, or nothing when
// the file is missing, is skipped or cannot be read (then `error` holds the reason, or is empty when the
// defaults simply stay). A load returns `error.empty()` when it gets nothing.
std::optional<std::ifstream> openSettingsFile(const std::filesystem::path& path, std::string_view subject,
                                              std::string& error);

// The backup of a settings file: "<name>.bak" beside it.
std::filesystem::path settingsBackupPath(const std::filesystem::path& path);

// Guards one settings file the user may have written by hand. After the load it knows whether a save
// would lose something of the file (it did not parse, or the store writes it back differently:
// comments, unknown lines, other spellings); before the first such save it copies the file to
// "<name>.bak" and says so.
class SettingsFileGuard {
 public:
  // `written_form` is what a save would write from the state the load left; ignored when not parsed.
  void noteLoad(const std::filesystem::path& path, bool parsed, std::string_view written_form);
  // Before a save: the warning text when the user's file was just copied aside (or could not be).
  std::optional<std::string> keepBeforeSave();
  // False when the file was there but could not be read: nothing of this run may write over it, since
  // its values were never known (the load said so once).
  bool mayReplace() const { return !unreadable_; }

 private:
  std::filesystem::path path_;
  bool keep_pending_ = false;
  bool unreadable_ = false;
};

}  // namespace quorvantile

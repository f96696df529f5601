#pragma once

// What every settings store does around its own format: look at the file before opening it, and keep
// the user's own text aside before a save would overwrite it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace quorvantile {

// The largest settings file a load reads. The longest file the client writes, the input configuration,
// is under 2 KB, and a hand-edited one grows by comments, not by megabytes: a larger file is damaged or
// no settings file at all. It is warned about once and left as it is (never read, copied or written
// over), and the defaults stand in for it.
inline constexpr std::uintmax_t kMaxSettingsFileBytes = std::uintmax_t{1} << 20;
// For a file read in bounded memory whatever its size, as the console history (which keeps only its
// newest lines and writes back no more than those).
inline constexpr std::uintmax_t kAnySettingsFileSize = std::numeric_limits<std::uintmax_t>::max();

// Opens a settings file for a load: empties `error` first, then gives the open stream, or nothing when
// the file is missing, is skipped or cannot be read (then `error` holds the reason, or is empty when the
// defaults simply stay). A load returns `error.empty()` when it gets nothing.
//   - A missing file or a directory: nothing, no error (the defaults stay).
//   - Anything but a regular file (through symbolic links), such as a named pipe whose opening would
//     wait for a writer: "<subject> file is not a regular file; skipped".
//   - A file larger than `max_bytes`: "<subject> file is larger than <max_bytes> bytes; it is left as it is".
//   - A file this user cannot open: "<subject> file cannot be read: <reason>; it is left as it is".
std::optional<std::ifstream> openSettingsFile(const std::filesystem::path& path, std::string_view subject,
                                              std::string& error, std::uintmax_t max_bytes = kMaxSettingsFileBytes);

// The backup of a settings file: "<name>.bak" beside it.
std::filesystem::path settingsBackupPath(const std::filesystem::path& path);

// What became of the user's file before a save that would lose something of it.
struct KeptAside {
  // False when the file is there but could not be copied (a full disk): the save must leave it as it is.
  bool may_save = true;
  // The warning when the file was copied aside (or is gone, so nothing of it is lost), as in "kept your
  // profile.txt as profile.txt.bak before writing a new one"; why not when it could not be, as in
  // "could not keep profile.txt as profile.txt.bak: failed to write backup file".
  std::string text;
};

// Guards one settings file the user may have written by hand. After the load it knows whether a save
// would lose something of the file (it did not parse, or the store writes it back differently:
// comments, unknown lines, other spellings); before the first such save it copies the file to
// "<name>.bak" and says so.
class SettingsFileGuard {
 public:
  // `written_form` is what a save would write from the state the load left; ignored when not parsed.
  void noteLoad(const std::filesystem::path& path, bool parsed, std::string_view written_form);
  // Before a save: nothing when there is nothing to keep aside (any more); else what became of the user's
  // file. A copy that failed is tried again before the next save.
  std::optional<KeptAside> keepBeforeSave();
  // Nothing when a save may replace the file. Otherwise why it may not: the file was there at the load
  // but was not read (no regular file, too large, or not readable), so its values were never known and
  // nothing of this run writes over it (the load said so once). As in "profile.txt could not be read at
  // start-up".
  const std::optional<std::string>& leftAsItIs() const { return left_as_it_is_; }

 private:
  std::filesystem::path path_;
  bool keep_pending_ = false;
  std::optional<std::string> left_as_it_is_;
};

}  // namespace quorvantile

#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvantile {

enum class FileReplaceError {
  None,
  CreateDirectory,  // the parent directory could not be created
  Open,             // the temporary file beside the target could not be opened
  Write,            // writing, flushing, closing or renaming failed
};

// Writes the whole contents through a ReplacementFile (replacement_file.h): a new file beside the target,
// under a name of its own for every save (two programs saving the same file at once never share one),
// renamed over the target once written and closed whole, so a reader sees the old file or the new one,
// never part of one. The previous file survives any failure untouched, and the parent directory (with its
// missing parents) is created first; a save that fails removes the directories it created. A symbolic link
// is followed: its target is replaced and the link kept.
// When a directory cannot be created, `directory_error` (if given) receives the system's reason.
FileReplaceError replaceFileContents(const std::filesystem::path& path, std::string_view contents,
                                     std::error_code* directory_error = nullptr);

// Replaces a settings file as above and reports a failure as text naming the file's subject:
// "failed to create <subject> directory", "failed to open <subject> file" or
// "failed to write <subject> file". On success the error text is emptied.
bool replaceSettingsFile(const std::filesystem::path& path, std::string_view contents, std::string_view subject,
                         std::string& error);

}  // namespace quorvantile

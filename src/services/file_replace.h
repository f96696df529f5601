#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvantile {

enum class FileReplaceError {
  None,
  CreateDirectory,  // the parent directory could not be created
  Open,             // the temporary file beside the target, or the folder to sync, could not be opened
  Write,            // writing, flushing, syncing, closing or renaming failed
};

// Writes the whole contents through a ReplacementFile (replacement_file.h): a new file beside the target,
// under a name of its own for every save (two programs saving the same file at once never share one),
// renamed over the target once written and closed whole, so a reader sees the old file or the new one,
// never part of one. The new file is private while written, then takes the previous one's permission bits
// (and group where allowed; where not, no group bits), and what a killed save left beside the file goes at
// its next save. It is synced to the disk with its folder, so that after a power cut the old contents or
// the new ones are there whole; a sync that fails is a failed write. A failure before the rename leaves the
// previous file untouched; only the folder's sync comes after it, and when that fails the new contents are
// in place but the save is still reported failed. The parent directory (with its missing parents) is
// created first, and the folder holding each directory it creates is synced, so the new directories
// outlive a power cut with the file; a save that fails removes the directories it created that are still
// empty. A symbolic link is followed: its target is replaced and the link kept.
// When a directory cannot be created, `directory_error` (if given) receives the system's reason. A copy of
// another file names it as `permissions_from`: the new file takes that file's permissions instead.
FileReplaceError replaceFileContents(const std::filesystem::path& path, std::string_view contents,
                                     std::error_code* directory_error = nullptr,
                                     const std::filesystem::path& permissions_from = {});

// Replaces a settings file as above and reports a failure as text naming the file's subject:
// "failed to create <subject> directory", "failed to open <subject> file" or
// "failed to write <subject> file". On success the error text is emptied.
bool replaceSettingsFile(const std::filesystem::path& path, std::string_view contents, std::string_view subject,
                         std::string& error, const std::filesystem::path& permissions_from = {});

}  // namespace quorvantile

#include "file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "replacement_file.h"

namespace quorvantile {
namespace {

// Creates the missing directories on the way to `folder`, outermost first, and lists the ones it made:
// a save that fails takes those away again. Following the path name by name also creates the folder
// a ".." steps out of ("small" of "small/../run.qvr").
bool createMissingDirectories(const std::filesystem::path& folder, std::vector<std::filesystem::path>& created,
                              std::error_code& ec) {
  std::filesystem::path partial;
  for (const std::filesystem::path& name : folder) {
    partial /= name;
    if (std::filesystem::create_directory(partial, ec)) {
      created.push_back(partial);
    } else if (ec) {
      return false;
    }
  }
  return true;
}

// Syncs the folder that holds each directory the save created, so that after a power cut the new
// directories are still found: syncing the file and its own folder makes only the file's entry last.
// The innermost directory's own entries are the replacement file's to sync. False when one fails.
bool syncParentsOf(const std::vector<std::filesystem::path>& created) {
  for (const std::filesystem::path& directory : created) {
    const std::filesystem::path parent = directory.parent_path().empty() ? "." : directory.parent_path();
    const int descriptor = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && fsync(descriptor) == 0;
    if (descriptor >= 0) close(descriptor);
    if (!synced) return false;
  }
  return true;
}

// Removes the directories a failed save created, innermost first; one that holds something by now
// (another program's file) stays.
void removeCreatedDirectories(const std::vector<std::filesystem::path>& created) {
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    std::error_code ignored;
    std::filesystem::remove(*it, ignored);
  }
}

FileReplaceError replaceCreatingDirectories(const std::filesystem::path& path, std::string_view contents,
                                            std::vector<std::filesystem::path>& created,
                                            std::error_code* directory_error,
                                            const std::filesystem::path& permissions_from) {
  std::error_code ec;
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty() && !createMissingDirectories(parent, created, ec)) {
    if (directory_error != nullptr) *directory_error = ec;
    return FileReplaceError::CreateDirectory;
  }
  if (!syncParentsOf(created)) {
    return FileReplaceError::Write;
  }
  ReplacementFile file(path);
  if (!permissions_from.empty()) file.takePermissionsFrom(permissions_from);
  if (!file.isOpen()) {
    return FileReplaceError::Open;
  }
  return file.write(contents) && file.commit() ? FileReplaceError::None : FileReplaceError::Write;
}

}  // namespace

FileReplaceError replaceFileContents(const std::filesystem::path& link_or_path, std::string_view contents,
                                     std::error_code* directory_error, const std::filesystem::path& permissions_from) {
  std::vector<std::filesystem::path> created;
  const FileReplaceError result = replaceCreatingDirectories(followSymbolicLinks(link_or_path), contents, created,
                                                             directory_error, permissions_from);
  if (result != FileReplaceError::None) {
    removeCreatedDirectories(created);
  }
  return result;
}

bool replaceSettingsFile(const std::filesystem::path& path, std::string_view contents, std::string_view subject,
                         std::string& error, const std::filesystem::path& permissions_from) {
  error.clear();
  const auto failed = [&](std::string_view action, std::string_view object) {
    error.append("failed to ").append(action).append(" ").append(subject).append(" ").append(object);
    return false;
  };
  switch (replaceFileContents(path, contents, nullptr, permissions_from)) {
    case FileReplaceError::None:
      return true;
    case FileReplaceError::CreateDirectory:
      return failed("create", "directory");
    case FileReplaceError::Open:
      return failed("open", "file");
    case FileReplaceError::Write:
      return failed("write", "file");
  }
  return false;
}

}  // namespace quorvantile

#include "file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quorvantile {
namespace {

// Where the contents of `path` really live: a symbolic link (a common way to keep dotfiles) is followed,
// link by link, so the save replaces its target and the link stays. A path that is no link is itself.
std::filesystem::path throughLinks(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  std::error_code ec;
  // A bound on the chain, as the system has, so a loop of links ends.
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, ec); ++hops) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) {
      break;
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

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

// Removes the directories a failed save created, innermost first; one that holds something by now
// (another program's file) stays.
void removeCreatedDirectories(const std::vector<std::filesystem::path>& created) {
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    std::error_code ignored;
    std::filesystem::remove(*it, ignored);
  }
}

// A new file beside `path` under a name no other save uses: the process id and a counter of this
// process's saves, so two programs (or two saves in one) saving the same file never share a temporary.
// A leftover of the same name from a crashed run is stepped over. Created for writing only, with the
// permissions a new file gets from the umask; its name goes to `temporary_path`.
std::optional<int> createTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& temporary_path) {
  static std::atomic<std::uint64_t> saves{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Appended piece by piece: GCC 12 at -O3 falsely flags "." + std::string as an overlapping copy
    // (-Wrestrict).
    temporary_path = path;
    temporary_path += ".";
    temporary_path += std::to_string(getpid());
    temporary_path += "-";
    temporary_path += std::to_string(saves.fetch_add(1));
    temporary_path += ".tmp";
    const int descriptor = open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      return descriptor;
    }
    if (errno != EEXIST) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Writes every byte, going on after partial writes and interruptions; false on the first error (a full
// disk, or a file-size limit once SIGXFSZ is ignored).
bool writeAll(int descriptor, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = write(descriptor, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

FileReplaceError replaceCreatingDirectories(const std::filesystem::path& path, std::string_view contents,
                                            std::vector<std::filesystem::path>& created,
                                            std::error_code* directory_error) {
  std::error_code ec;
  // Something that is not a regular file (a named pipe, a directory) is never replaced by a save.
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return FileReplaceError::Write;
  }
  ec.clear();
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty() && !createMissingDirectories(parent, created, ec)) {
    if (directory_error != nullptr) *directory_error = ec;
    return FileReplaceError::CreateDirectory;
  }

  std::filesystem::path temporary_path;
  const std::optional<int> descriptor = createTemporaryBeside(path, temporary_path);
  if (!descriptor) {
    return FileReplaceError::Open;
  }
  const bool written = writeAll(*descriptor, contents);
  const bool closed = close(*descriptor) == 0;
  if (!written || !closed) {
    std::filesystem::remove(temporary_path, ec);
    return FileReplaceError::Write;
  }

  std::filesystem::rename(temporary_path, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary_path, ignored);
    return FileReplaceError::Write;
  }
  return FileReplaceError::None;
}

}  // namespace

FileReplaceError replaceFileContents(const std::filesystem::path& link_or_path, std::string_view contents,
                                     std::error_code* directory_error) {
  std::vector<std::filesystem::path> created;
  const FileReplaceError result =
      replaceCreatingDirectories(throughLinks(link_or_path), contents, created, directory_error);
  if (result != FileReplaceError::None) {
    removeCreatedDirectories(created);
  }
  return result;
}

bool replaceSettingsFile(const std::filesystem::path& path, std::string_view contents, std::string_view subject,
                         std::string& error) {
  error.clear();
  const auto failed = [&](std::string_view action, std::string_view object) {
    error.append("failed to ").append(action).append(" ").append(subject).append(" ").append(object);
    return false;
  };
  switch (replaceFileContents(path, contents)) {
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

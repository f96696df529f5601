#include "file_replace.h"

#include <fstream>
#include <system_error>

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

}  // namespace

FileReplaceError replaceFileContents(const std::filesystem::path& link_or_path, std::string_view contents) {
  std::error_code ec;
  const std::filesystem::path path = throughLinks(link_or_path);
  // Something that is not a regular file (a named pipe, a directory) is never replaced by a save.
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return FileReplaceError::Write;
  }
  ec.clear();
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      return FileReplaceError::CreateDirectory;
    }
  }

  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
      return FileReplaceError::Open;
    }
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.flush();
    const bool written = static_cast<bool>(out);
    out.close();
    if (!written || out.fail()) {
      std::filesystem::remove(temporary, ec);
      return FileReplaceError::Write;
    }
  }

  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return FileReplaceError::Write;
  }
  return FileReplaceError::None;
}

bool replaceSettingsFile(const std::filesystem::path& path, std::string_view contents, std::string_view subject,
                         std::string& error) {
  error.clear();
  const auto failed = [&](std::string_view action, std::string_view object) {
    error.append("failed to ").append(action).append(" ").append(subject).append(" ").append(object);
    return false;
  };
  switch (replaceFileContents(path, contents)) {
    case FileReplaceError::None: return true;
    case FileReplaceError::CreateDirectory: return failed("create", "directory");
    case FileReplaceError::Open: return failed("open", "file");
    case FileReplaceError::Write: return failed("write", "file");
  }
  return false;
}

}  // namespace quorvantile

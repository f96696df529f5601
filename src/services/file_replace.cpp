#include "file_replace.h"

#include <fstream>
#include <system_error>

namespace quorvantile {

FileReplaceError replaceFileContents(const std::filesystem::path& path, std::string_view contents) {
  std::error_code ec;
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

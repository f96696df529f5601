#include "settings_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quorvantile {

bool settingsFileReadable(const std::filesystem::path& path, std::string_view subject, std::string& error) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // A directory cannot be opened as a file, which is no error, as for a missing file.
  if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = std::string(subject) + " file is not a regular file; skipped";
    return false;
  }
  return true;
}

std::optional<std::ifstream> openSettingsFile(const std::filesystem::path& path, std::string_view subject,
                                              std::string& error) {
  error.clear();
  if (!settingsFileReadable(path, subject, error)) {
    return std::nullopt;
  }
  std::ifstream in(path);
  if (!in.is_open()) {
    const int reason = errno;
    // The file is there but this user cannot read it: its values are unknown, so it is never written over.
    error = std::string(subject) + " file cannot be read: " +
            (reason != 0 ? std::generic_category().message(reason) : std::string("unknown error")) +
            "; it is left as it is";
    return std::nullopt;
  }
  return in;
}

std::filesystem::path settingsBackupPath(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  backup += ".bak";
  return backup;
}

void SettingsFileGuard::noteLoad(const std::filesystem::path& path, bool parsed, std::string_view written_form) {
  path_ = path;
  keep_pending_ = false;
  unreadable_ = false;
  std::string ignored;
  if (!settingsFileReadable(path, "", ignored)) {
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    unreadable_ = true;
    return;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  keep_pending_ = !parsed || text != written_form;
}

std::optional<std::string> SettingsFileGuard::keepBeforeSave() {
  if (!keep_pending_ || unreadable_) {
    return std::nullopt;
  }
  keep_pending_ = false;
  std::error_code ec;
  const std::filesystem::path backup = settingsBackupPath(path_);
  std::filesystem::copy_file(path_, backup, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    return "could not keep " + path_.filename().string() + " as " + backup.filename().string() + ": " + ec.message();
  }
  return "kept your " + path_.filename().string() + " as " + backup.filename().string() + " before writing a new one";
}

}  // namespace quorvantile

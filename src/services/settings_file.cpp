#include "settings_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "file_replace.h"

namespace quorvantile {

namespace {

// What a load finds at a settings file's path, before opening it.
enum class SettingsFileKind {
  Absent,      // missing, or a directory, which cannot be opened as a file: no error
  NotRegular,  // a named pipe, a device: opening it could wait or read without end
  TooLarge,    // over the load's bound
  Regular,
};

SettingsFileKind settingsFileKind(const std::filesystem::path& path, std::uintmax_t max_bytes) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
    return SettingsFileKind::Absent;
  }
  if (!std::filesystem::is_regular_file(status)) {
    return SettingsFileKind::NotRegular;
  }
  // A size that cannot be learnt is left to the opening, which says why the file cannot be read.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return !ec && size > max_bytes ? SettingsFileKind::TooLarge : SettingsFileKind::Regular;
}

// Why a file of this kind is not read, after its name: "is not a regular file".
std::string unreadCause(SettingsFileKind kind, std::uintmax_t max_bytes) {
  if (kind == SettingsFileKind::TooLarge) {
    return "is larger than " + std::to_string(max_bytes) + " bytes";
  }
  return "is not a regular file";
}

}  // namespace

std::optional<std::ifstream> openSettingsFile(const std::filesystem::path& path, std::string_view subject,
                                              std::string& error, std::uintmax_t max_bytes) {
  error.clear();
  const SettingsFileKind kind = settingsFileKind(path, max_bytes);
  if (kind == SettingsFileKind::Absent) {
    return std::nullopt;
  }
  if (kind != SettingsFileKind::Regular) {
    error = std::string(subject) + " file " + unreadCause(kind, max_bytes) +
            (kind == SettingsFileKind::TooLarge ? "; it is left as it is" : "; skipped");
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
  left_as_it_is_.reset();
  const std::string name = path.filename().string();
  const SettingsFileKind kind = settingsFileKind(path, kMaxSettingsFileBytes);
  if (kind == SettingsFileKind::Absent) {
    return;
  }
  if (kind != SettingsFileKind::Regular) {
    left_as_it_is_ = name + " " + unreadCause(kind, kMaxSettingsFileBytes);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    left_as_it_is_ = name + " could not be read at start-up";
    return;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  keep_pending_ = !parsed || text != written_form;
}

std::optional<KeptAside> SettingsFileGuard::keepBeforeSave() {
  if (!keep_pending_ || left_as_it_is_) {
    return std::nullopt;
  }
  const std::filesystem::path backup = settingsBackupPath(path_);
  const std::string kept_as = path_.filename().string() + " as " + backup.filename().string();
  // The copy replaces the backup as a save replaces a settings file: a disk that fills up leaves the
  // previous backup (or none), never a cut copy that passes for the user's file. It is as private as the
  // user's file.
  std::string error;
  std::optional<std::ifstream> in = openSettingsFile(path_, "settings", error);
  if (!in && error.empty()) {
    // Nothing of the user's file is left to lose.
    keep_pending_ = false;
    return KeptAside{true, "could not keep " + kept_as + ": the file is gone"};
  }
  if (in) {
    const std::string text{std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>()};
    if (!in->bad() && replaceSettingsFile(backup, text, "backup", error, path_)) {
      keep_pending_ = false;
      return KeptAside{true, "kept your " + kept_as + " before writing a new one"};
    }
  }
  // Tried again before the next save.
  return KeptAside{false,
                   "could not keep " + kept_as + ": " + (error.empty() ? "failed to read settings file" : error)};
}

}  // namespace quorvantile

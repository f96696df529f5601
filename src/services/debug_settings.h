#pragma once

#include <filesystem>
#include <string>

namespace quorvantile {

struct DebugSettingsSnapshot {
  bool input_display_enabled = false;
  bool bullet_telegraph_enabled = false;
  bool auto_p2_garbage_enabled = false;
};

std::filesystem::path debugSettingsFilePath();

// "debug_settings.cfg": key=value lines with on/off values. Keys and values are compared in their
// normalised form; a missing file is no error and leaves the snapshot untouched.
// The three lines a save writes.
std::string formatDebugSettings(const DebugSettingsSnapshot& snapshot);

class DebugSettingsStore {
 public:
  bool load(const std::filesystem::path& path, DebugSettingsSnapshot& snapshot, std::string& error) const;
  bool save(const std::filesystem::path& path, const DebugSettingsSnapshot& snapshot, std::string& error) const;
};

}  // namespace quorvantile

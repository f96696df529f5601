/*
 * Reads and writes the three saved debug switches as key=value lines with on/off values. load sets
 * only the snapshot fields whose keys appear, so fields absent from the file keep what the caller
 * passed in. save formats the snapshot and hands it to replaceSettingsFile.
 */
#include "debug_settings.h"

#include <fstream>
#include <optional>
#include <string_view>

#include "file_replace.h"
#include "settings_file.h"
#include "text_rules.h"
#include "user_paths.h"

namespace quorvantile {
namespace {

std::optional<bool> parseSwitchValue(std::string_view value) {
  // Takes the value after normalizedName; any word outside these eight fails the load.
  if (value == "on" || value == "true" || value == "1" || value == "yes") {
    return true;
  }
  if (value == "off" || value == "false" || value == "0" || value == "no") {
    return false;
  }
  return std::nullopt;
}

const char* switchText(bool enabled) { return enabled ? "on" : "off"; }

}  // namespace

std::filesystem::path debugSettingsFilePath() { return configFilePath("debug_settings.cfg"); }

bool DebugSettingsStore::load(const std::filesystem::path& path, DebugSettingsSnapshot& snapshot,
                              std::string& error) const {
  std::optional<std::ifstream> in = openSettingsFile(path, "debug settings", error);
  if (!in) {
    // No stream: the result is success only if no error text was set, and the snapshot is left as
    // passed in.
    return error.empty();
  }
  std::string line;
  while (std::getline(*in, line)) {
    const std::optional<SettingsLine> entry = parseSettingsLine(line);
    if (!entry) {
      continue;
    }
    const std::optional<bool> value = parseSwitchValue(normalizedName(entry->value));
    if (!value) {
      // One bad value ends the load, but fields set by earlier lines stay in the snapshot.
      error = "failed to parse debug settings";
      return false;
    }
    // The key is matched against the written names without their underscores; any other key is
    // skipped.
    if (entry->key == "inputdisplay") {
      snapshot.input_display_enabled = *value;
    } else if (entry->key == "bullettelegraph") {
      snapshot.bullet_telegraph_enabled = *value;
    } else if (entry->key == "autop2garbage") {
      snapshot.auto_p2_garbage_enabled = *value;
    }
  }
  return true;
}

std::string formatDebugSettings(const DebugSettingsSnapshot& snapshot) {
  std::string contents;
  contents.append("input_display=").append(switchText(snapshot.input_display_enabled)).append("\n");
  contents.append("bullet_telegraph=").append(switchText(snapshot.bullet_telegraph_enabled)).append("\n");
  contents.append("auto_p2_garbage=").append(switchText(snapshot.auto_p2_garbage_enabled)).append("\n");
  return contents;
}

bool DebugSettingsStore::save(const std::filesystem::path& path, const DebugSettingsSnapshot& snapshot,
                              std::string& error) const {
  return replaceSettingsFile(path, formatDebugSettings(snapshot), "debug settings", error);
}

}  // namespace quorvantile

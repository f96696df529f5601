/*
 * Reads and writes the three debug switches as key=value lines in the configuration directory.
 * load fills only the snapshot fields whose keys it finds, so the caller's defaults stand for a
 * missing file or missing keys, while save always writes all three switches in a fixed order
 * through replaceSettingsFile.
 */
#include "debug_settings.h"

#include <fstream>
#include <optional>
#include <string_view>

#include "file_replace.h"
#include "text_rules.h"
#include "user_paths.h"

namespace quorvantile {
namespace {

// Called with a normalizedName result, so the words are compared in that form.
std::optional<bool> parseSwitchValue(std::string_view value) {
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
  error.clear();
  std::ifstream in(path);
  if (!in.is_open()) {
    // A missing or unreadable file counts as success with the snapshot untouched.
    return true;
  }
  std::string raw_line;
  while (std::getline(in, raw_line)) {
    const std::string_view line = trimmedView(raw_line);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    // Keys are matched after normalizedName, so a written key such as input_display must reach
    // inputdisplay through it for a saved file to load back.
    const std::string key = normalizedName(trimmedView(line.substr(0, equals)));
    const std::optional<bool> value = parseSwitchValue(normalizedName(trimmedView(line.substr(equals + 1))));
    // One bad value stops the whole load with an error, but fields set by earlier lines stay in
    // the snapshot; an unknown key is ignored only after its value parsed.
    if (!value) {
      error = "failed to parse debug settings";
      return false;
    }
    if (key == "inputdisplay") {
      snapshot.input_display_enabled = *value;
    } else if (key == "bullettelegraph") {
      snapshot.bullet_telegraph_enabled = *value;
    } else if (key == "autop2garbage") {
      snapshot.auto_p2_garbage_enabled = *value;
    }
  }
  return true;
}

bool DebugSettingsStore::save(const std::filesystem::path& path, const DebugSettingsSnapshot& snapshot,
                              std::string& error) const {
  std::string contents;
  contents.append("input_display=").append(switchText(snapshot.input_display_enabled)).append("\n");
  contents.append("bullet_telegraph=").append(switchText(snapshot.bullet_telegraph_enabled)).append("\n");
  contents.append("auto_p2_garbage=").append(switchText(snapshot.auto_p2_garbage_enabled)).append("\n");
  return replaceSettingsFile(path, contents, "debug settings", error);
}

}  // namespace quorvantile

#include "audio/audio_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "file_replace.h"
#include "settings_file.h"
#include "text_rules.h"
#include "user_paths.h"

namespace quorvantile {
namespace {

// The leading number of a value, as the standard string-to-float conversion reads it (trailing text
// is ignored). None when no number can be read, when it lies outside the float range, or when it is
// not a number at all ("nan"), which no clamp could turn into a gain.
std::optional<float> parseGainValue(const std::string& value) {
  errno = 0;
  char* end = nullptr;
  const float number = std::strtof(value.c_str(), &end);
  if (end == value.c_str() || errno == ERANGE || std::isnan(number)) {
    return std::nullopt;
  }
  return number;
}

float* gainForKey(AudioMixSnapshot& snapshot, std::string_view key) {
  if (key == "master") return &snapshot.master_gain;
  if (key == "music") return &snapshot.music_gain;
  if (key == "sfx") return &snapshot.sfx_gain;
  if (key == "ui") return &snapshot.ui_gain;
  return nullptr;
}

}  // namespace

std::filesystem::path audioSettingsFilePath() { return configFilePath("audio_settings.cfg"); }

bool AudioSettingsStore::load(const std::filesystem::path& path, AudioMixSnapshot& snapshot, std::string& error) const {
  std::optional<std::ifstream> in = openSettingsFile(path, "audio settings", error);
  if (!in) {
    return error.empty();
  }
  std::string line;
  while (std::getline(*in, line)) {
    // Unlike the other settings files, keys are not normalised and "#" starts no comment.
    const std::string_view text = trimmedView(line);
    const std::size_t equals = text.find('=');
    if (text.empty() || equals == std::string_view::npos) {
      continue;
    }
    // The value is read before the key is looked at: an unknown key must still carry a number.
    const std::optional<float> value = parseGainValue(std::string(trimmedView(text.substr(equals + 1))));
    if (!value) {
      error = "failed to parse audio settings";
      return false;
    }
    if (float* gain = gainForKey(snapshot, trimmedView(text.substr(0, equals)))) {
      *gain = AudioDirector::clampGain(*value);
    }
  }
  return true;
}

std::string formatAudioSettings(const AudioMixSnapshot& snapshot) {
  std::ostringstream contents;
  const auto line = [&](const char* key, float gain) {
    contents << key << '=' << static_cast<double>(AudioDirector::clampGain(gain)) << '\n';
  };
  line("master", snapshot.master_gain);
  line("music", snapshot.music_gain);
  line("sfx", snapshot.sfx_gain);
  line("ui", snapshot.ui_gain);
  return contents.str();
}

bool AudioSettingsStore::save(const std::filesystem::path& path, const AudioMixSnapshot& snapshot,
                              std::string& error) const {
  return replaceSettingsFile(path, formatAudioSettings(snapshot), "audio settings", error);
}

}  // namespace quorvantile

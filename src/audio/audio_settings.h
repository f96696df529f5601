#pragma once

#include <filesystem>
#include <string>

#include "audio/audio_director.h"

namespace quorvantile {

std::filesystem::path audioSettingsFilePath();

// The four lines a save writes.
std::string formatAudioSettings(const AudioMixSnapshot& snapshot);

// "audio_settings.cfg": the user's four gains as master=, music=, sfx= and ui= lines. Keys match
// exactly; values are decimal numbers clamped to 0..1. A missing file is no error and leaves the
// snapshot untouched; a value that is not a number stops the load with an error, keeping the gains
// read before it. Saving replaces the file whole, so a failed save keeps the old one.
class AudioSettingsStore {
 public:
  bool load(const std::filesystem::path& path, AudioMixSnapshot& snapshot, std::string& error) const;
  bool save(const std::filesystem::path& path, const AudioMixSnapshot& snapshot, std::string& error) const;
};

}  // namespace quorvantile

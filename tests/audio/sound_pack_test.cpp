#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_director.h"
#include "audio/audio_system.h"
#include "common/disk_audio_capture.h"
#include "common/temp_directory.h"

namespace quorvantile {
namespace {

const std::filesystem::path kAssetRoot = QV_ASSET_DIR;

struct PcmWav {
  bool pcm16 = false;
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
  double seconds() const { return channels > 0 ? static_cast<double>(samples.size()) / channels / rate : 0; }
};

std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
std::uint16_t le16(const std::string& bytes, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// Reads the format and the samples of a 16-bit PCM WAV file, walking its chunks.
PcmWav readWav(const std::filesystem::path& path) {
  const std::string bytes = testing_support::readWholeFile(path);
  PcmWav wav;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return wav;
  }
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t size = le32(bytes, at + 4);
    const std::size_t body = at + 8;
    if (body + size > bytes.size()) {
      break;
    }
    if (id == "fmt " && size >= 16) {
      wav.pcm16 = le16(bytes, body) == 1 && le16(bytes, body + 14) == 16;
      wav.channels = le16(bytes, body + 2);
      wav.rate = static_cast<int>(le32(bytes, body + 4));
    } else if (id == "data") {
      wav.samples.resize(size / 2);
      std::memcpy(wav.samples.data(), bytes.data() + body, wav.samples.size() * 2);
    }
    at = body + size + (size & 1);
  }
  return wav;
}

std::vector<std::filesystem::path> packFiles() {
  std::set<std::filesystem::path> files{kBackgroundMusicAssetPath};
  for (std::size_t slot = 0; slot < kAudioCueSlotCount; ++slot) {
    const std::string_view path = defaultAudioCueAssetPath(static_cast<AudioCueSlot>(slot));
    if (!path.empty()) {
      files.insert(path);
    }
  }
  for (unsigned value = 0; value < kCountdownSlotCount; ++value) {
    files.insert(countdownAudioAssetPath(value));
  }
  return {files.begin(), files.end()};
}

TEST(SoundPack, EveryFileIsSmallPcmTheDeviceTakesAndStartsAndEndsQuietly) {
  const std::vector<std::filesystem::path> files = packFiles();
  EXPECT_EQ(files.size(), 18u);  // one music loop, six cue files, eleven countdown values
  std::uintmax_t total_bytes = 0;
  for (const std::filesystem::path& relative : files) {
    SCOPED_TRACE(relative.string());
    const std::filesystem::path path = kAssetRoot / relative;
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    total_bytes += std::filesystem::file_size(path);
    const PcmWav wav = readWav(path);
    EXPECT_TRUE(wav.pcm16);
    EXPECT_TRUE(wav.rate == 22050 || wav.rate == 44100) << wav.rate;
    EXPECT_TRUE(wav.channels == 1 || wav.channels == 2) << wav.channels;
    ASSERT_FALSE(wav.samples.empty());
    if (relative != kBackgroundMusicAssetPath) {
      // Short cues that begin and end at rest: no click when they start or stop.
      EXPECT_LE(wav.seconds(), 2.0);
      EXPECT_LE(std::abs(wav.samples.front()), 64);
      EXPECT_LE(std::abs(wav.samples.back()), 64);
    }
  }
  EXPECT_LT(total_bytes, 3u * 1024 * 1024);
}

TEST(SoundPack, MusicLoopsWithoutAClick) {
  const PcmWav music = readWav(kAssetRoot / kBackgroundMusicAssetPath);
  ASSERT_EQ(music.channels, 1);
  EXPECT_GE(music.seconds(), 8.0);
  // The step from the last sample back to the first is no bigger than the music's ordinary steps
  // from one sample to the next; a cut loop jumps by about the signal's own level.
  std::vector<int> steps;
  for (std::size_t i = 1; i < music.samples.size(); ++i) {
    steps.push_back(std::abs(music.samples[i] - music.samples[i - 1]));
  }
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
  const int median_step = steps[steps.size() / 2];
  EXPECT_LE(std::abs(music.samples.front() - music.samples.back()), 3 * median_step);
  // And the music is playing at the seam, not faded out to hide it.
  const auto rms = [&](std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      sum += static_cast<double>(music.samples[i]) * music.samples[i];
    }
    return std::sqrt(sum / static_cast<double>(count));
  };
  const std::size_t window = static_cast<std::size_t>(music.rate / 20);
  const double overall = rms(0, music.samples.size());
  EXPECT_GT(rms(0, window), 0.3 * overall);
  EXPECT_GT(rms(music.samples.size() - window, window), 0.3 * overall);
}

TEST(SoundPack, CountdownValuesAreElevenDifferentRecordings) {
  std::set<std::vector<std::int16_t>> recordings;
  for (unsigned value = 0; value < kCountdownSlotCount; ++value) {
    recordings.insert(readWav(kAssetRoot / countdownAudioAssetPath(value)).samples);
  }
  EXPECT_EQ(recordings.size(), kCountdownSlotCount);
}

TEST(SoundPack, LoadsWholeAndTheMusicIsHeard) {
  testing_support::DiskAudioCapture capture;
  AudioSystem audio;
  std::string error;
  ASSERT_TRUE(audio.init(kAssetRoot, error)) << error;
  for (std::size_t slot = 0; slot < kAudioCueSlotCount; ++slot) {
    EXPECT_TRUE(audio.hasCue(static_cast<AudioCueSlot>(slot))) << slot;
  }
  for (unsigned value = 0; value < kCountdownSlotCount; ++value) {
    EXPECT_TRUE(audio.hasCountdownCue(value)) << value;
  }
  const testing_support::SignalLevel level = capture.listen(0.1, 0.5, [&] { audio.update(1.0f / 60.0f); });
  EXPECT_TRUE(level.complete);
  EXPECT_GT(level.rms, 1000.0);
  audio.shutdown();
}

TEST(SoundPack, TheMusicAloneKeepsItsLevelAtTheLoudestDefaultGain) {
  // The mix's headroom must not cost the music its level: at the loudest gain the defaults give it (a
  // live game with the menu closed) it comes out as loud as the file at that gain, peak and RMS.
  AudioDirector director;
  director.reset();
  director.setMode(AudioMode::LiveGame);
  director.setOverlayMenuVisible(false);
  const AudioMixSnapshot mix = director.targetMix();
  const double gain = static_cast<double>(mix.master_gain) * mix.music_gain;
  const PcmWav music = readWav(kAssetRoot / kBackgroundMusicAssetPath);
  ASSERT_FALSE(music.samples.empty());
  double sum = 0;
  int peak = 0;
  for (const std::int16_t sample : music.samples) {
    sum += static_cast<double>(sample) * sample;
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  const double file_rms = std::sqrt(sum / static_cast<double>(music.samples.size()));

  testing_support::DiskAudioCapture capture;
  AudioSystem audio;
  std::string error;
  ASSERT_TRUE(audio.init(kAssetRoot, error)) << error;
  audio.setMix(mix);
  // One whole loop, so the level does not depend on where in the loop the window starts.
  const testing_support::SignalLevel level = capture.listen(0.2, music.seconds(), [&] { audio.update(1.0f / 60.0f); });
  audio.shutdown();
  ASSERT_TRUE(level.complete);
  const double rms_db = 20 * std::log10(level.rms / (file_rms * gain));
  const double peak_db = 20 * std::log10(level.peak / (peak * gain));
  EXPECT_NEAR(rms_db, 0.0, 1.0) << level.rms;
  EXPECT_NEAR(peak_db, 0.0, 1.0) << level.peak;
  RecordProperty("music_rms", std::to_string(level.rms));
  RecordProperty("music_peak", level.peak);
}

}  // namespace
}  // namespace quorvantile

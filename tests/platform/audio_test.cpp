#include "raylib.h"

#include "common/disk_audio_capture.h"
#include "common/temp_directory.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace quorvantile::platform_test {
namespace {

constexpr int kRate = 44100;

// Writes a PCM WAV file of `frames` frames with 16 or 24 bits per sample; `sampleAt(frame, channel)`
// gives each sample on the 16-bit scale.
template <typename SampleAt>
void writeWavFrames(const std::string& path, uint32_t frames, int channels, int rate, int bits, SampleAt sampleAt) {
  const auto sample_bytes = static_cast<uint32_t>(bits / 8);
  const uint32_t data_bytes = frames * static_cast<uint32_t>(channels) * sample_bytes;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels) * sample_bytes);
  u16(static_cast<uint16_t>(static_cast<uint32_t>(channels) * sample_bytes));
  u16(static_cast<uint16_t>(bits));
  out.write("data", 4);
  u32(data_bytes);
  // Little-endian: the low bytes come first, so a 24-bit sample is the 16-bit one shifted up a byte.
  for (uint32_t frame = 0; frame < frames; ++frame) {
    for (int channel = 0; channel < channels; ++channel) {
      const int16_t level = sampleAt(frame, channel);
      const uint32_t sample = static_cast<uint32_t>(static_cast<int32_t>(level) * (bits == 24 ? 256 : 1));
      out.write(reinterpret_cast<const char*>(&sample), static_cast<std::streamsize>(sample_bytes));
    }
  }
}

// Writes a PCM WAV file holding `seconds` of the constant sample `level` (on the 16-bit scale)
// on every channel, with 16 or 24 bits per sample.
void writeWav(const std::string& path, double seconds, int16_t level, int channels = 2, int rate = kRate,
              int bits = 16) {
  writeWavFrames(path, static_cast<uint32_t>(seconds * rate), channels, rate, bits,
                 [level](uint32_t, int) { return level; });
}

// Watches the device's final mix: the loudest and the quietest sample seen since the last reset.
std::atomic<int> g_peak{0};
std::atomic<int> g_quietest{0};
std::atomic<int> g_callbacks{0};

void watchMix(void*, Uint8* stream, int length) {
  const auto* samples = reinterpret_cast<const int16_t*>(stream);
  int peak = 0;
  int quietest = 1 << 30;
  for (int i = 0; i < length / 2; ++i) {
    const int level = std::abs(static_cast<int>(samples[i]));
    peak = std::max(peak, level);
    quietest = std::min(quietest, level);
  }
  int previous = g_peak.load();
  while (peak > previous && !g_peak.compare_exchange_weak(previous, peak)) {
  }
  previous = g_quietest.load();
  while (quietest < previous && !g_quietest.compare_exchange_weak(previous, quietest)) {
  }
  g_callbacks.fetch_add(1);
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetTraceLogLevel(LOG_ERROR);
    InitAudioDevice();
    ASSERT_TRUE(IsAudioDeviceReady());
    Mix_SetPostMix(watchMix, nullptr);
  }
  void TearDown() override {
    Mix_SetPostMix(nullptr, nullptr);
    SetMasterVolume(1.0f);
    CloseAudioDevice();
    EXPECT_FALSE(IsAudioDeviceReady());
  }

  std::string file(const char* name) const { return (directory_.path() / name).string(); }

  // The loudest output over the next `seconds`, calling `pump` (e.g. UpdateMusicStream) meanwhile.
  template <typename Pump>
  int peakOver(double seconds, Pump pump) {
    g_peak = 0;
    g_quietest = 1 << 30;
    const int callbacks = g_callbacks.load();
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until || g_callbacks.load() < callbacks + 2) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return g_peak.load();
  }
  int peakOver(double seconds) {
    return peakOver(seconds, [] {});
  }

  testing_support::TempDirectory directory_;
};

TEST_F(AudioTest, MissingOrMalformedFilesGiveInvalidSoundsAndMusicThatAreSafeToUse) {
  const std::string truncated = file("truncated.wav");
  writeWav(truncated, 0.1, 1000);
  {
    std::ifstream in(truncated, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 20);
  }
  const std::string garbage = file("garbage.wav");
  std::ofstream(garbage, std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
  const std::string empty = file("empty.wav");
  std::ofstream(empty, std::ios::binary) << "";
  const std::string silent = file("no_samples.wav");
  writeWav(silent, 0.0, 0);

  for (const std::string& path : {file("missing.wav"), truncated, garbage, empty, silent}) {
    SCOPED_TRACE(path);
    Sound sound = LoadSound(path.c_str());
    EXPECT_FALSE(IsSoundValid(sound));
    // Nothing is held, so a caller that never unloads an invalid sound leaks nothing.
    EXPECT_EQ(sound.stream.buffer, nullptr);
    SetSoundVolume(sound, 0.5f);
    SetSoundPitch(sound, 1.0f);
    PlaySound(sound);
    EXPECT_FALSE(IsSoundPlaying(sound));
    UnloadSound(sound);

    Music music = LoadMusicStream(path.c_str());
    EXPECT_FALSE(IsMusicValid(music));
    EXPECT_EQ(music.ctxData, nullptr);
    PlayMusicStream(music);
    UpdateMusicStream(music);
    EXPECT_FALSE(IsMusicStreamPlaying(music));
    SetMusicVolume(music, 0.5f);
    StopMusicStream(music);
    UnloadMusicStream(music);
  }
}

TEST_F(AudioTest, PlayingASoundAgainRestartsItInsteadOfLayering) {
  writeWav(file("tone.wav"), 1.0, 8000);
  Sound sound = LoadSound(file("tone.wav").c_str());
  ASSERT_TRUE(IsSoundValid(sound));
  EXPECT_EQ(sound.frameCount, static_cast<unsigned>(kRate));
  PlaySound(sound);
  PlaySound(sound);
  EXPECT_TRUE(IsSoundPlaying(sound));
  const int peak = peakOver(0.15);
  EXPECT_NEAR(peak, 8000, 80);  // two overlapping copies would reach 16000

  // Two sounds loaded from the same file are separate and do sound together.
  Sound second = LoadSound(file("tone.wav").c_str());
  PlaySound(second);
  EXPECT_NEAR(peakOver(0.15), 16000, 160);
  StopSound(sound);
  StopSound(second);
  EXPECT_FALSE(IsSoundPlaying(sound));
  UnloadSound(second);
  UnloadSound(sound);
}

TEST_F(AudioTest, SoundAndMasterVolumesScaleTheOutput) {
  writeWav(file("tone.wav"), 2.0, 8000);
  Sound sound = LoadSound(file("tone.wav").c_str());
  ASSERT_TRUE(IsSoundValid(sound));
  struct Case {
    float sound_volume;
    float master_volume;
    int expected;
  };
  for (auto [sound_volume, master_volume, expected] :
       {Case{1.0f, 1.0f, 8000}, {0.5f, 1.0f, 4000}, {1.0f, 0.25f, 2000}, {0.5f, 0.5f, 2000}, {0.0f, 1.0f, 0}}) {
    SetSoundVolume(sound, sound_volume);
    SetMasterVolume(master_volume);
    PlaySound(sound);
    peakOver(0.05);  // let a buffer mixed before the change pass
    EXPECT_NEAR(peakOver(0.1), expected, 150) << sound_volume << " x " << master_volume;
  }
  UnloadSound(sound);
}

TEST_F(AudioTest, SoundsAndMusicThatSumPastFullScaleAreTurnedDownNotClipped) {
  // Two sounds and the music at 12000 each sum to 36000, past the output's 32767. The mix turns the
  // whole sum down, steadily, to 1 dB under full scale, where clipping would flatten it at 32767.
  writeWav(file("tone.wav"), 2.0, 12000);
  writeWav(file("music.wav"), 1.0, 12000);
  Sound first = LoadSound(file("tone.wav").c_str());
  Sound second = LoadSound(file("tone.wav").c_str());
  Music music = LoadMusicStream(file("music.wav").c_str());
  ASSERT_TRUE(IsSoundValid(first) && IsSoundValid(second) && IsMusicValid(music));
  auto update = [&] { UpdateMusicStream(music); };
  PlayMusicStream(music);
  PlaySound(first);
  PlaySound(second);
  peakOver(0.05, update);
  const int limited = peakOver(0.2, update);
  EXPECT_LT(limited, 32767);
  EXPECT_NEAR(limited, 29204, 100);
  EXPECT_NEAR(g_quietest.load(), limited, 100);
  // Once the sounds have ended (however late the device runs), the music alone comes back at its own
  // level.
  for (int wait = 0; wait < 1000 && (IsSoundPlaying(first) || IsSoundPlaying(second)); ++wait) {
    peakOver(0.01, update);
  }
  ASSERT_FALSE(IsSoundPlaying(first) || IsSoundPlaying(second));
  peakOver(0.1, update);
  EXPECT_NEAR(peakOver(0.2, update), 12000, 120);
  EXPECT_NEAR(g_quietest.load(), 12000, 120);
  UnloadMusicStream(music);
  UnloadSound(second);
  UnloadSound(first);
}

TEST_F(AudioTest, PitchChangesHowLongASoundPlays) {
  writeWav(file("long.wav"), 1.0, 8000);
  Sound sound = LoadSound(file("long.wav").c_str());
  ASSERT_TRUE(IsSoundValid(sound));
  struct Case {
    float pitch;
    bool playing_after;  // 1 s at double speed is over after 0.5 s; at normal speed it lasts 1 s
  };
  for (auto [pitch, playing_after] : {Case{2.0f, false}, {1.0f, true}}) {
    SetSoundPitch(sound, pitch);
    PlaySound(sound);
    EXPECT_NEAR(peakOver(0.05), 8000, 80) << pitch;
    peakOver(0.7);
    EXPECT_EQ(IsSoundPlaying(sound), playing_after) << pitch;
    StopSound(sound);
  }
  UnloadSound(sound);
}

TEST_F(AudioTest, LoopingMusicKeepsPlayingPastItsEndAndStopRewinds) {
  writeWav(file("loop.wav"), 0.2, 6000, 1, 22050);  // mono at half rate: converted while streaming
  Music music = LoadMusicStream(file("loop.wav").c_str());
  ASSERT_TRUE(IsMusicValid(music));
  EXPECT_NEAR(GetMusicTimeLength(music), 0.2f, 0.001f);
  EXPECT_TRUE(music.looping);
  PlayMusicStream(music);
  EXPECT_TRUE(IsMusicStreamPlaying(music));
  auto update = [&] { UpdateMusicStream(music); };
  peakOver(0.1, update);
  // Over more than two lengths the level never drops: the loop point leaves no gap.
  EXPECT_NEAR(peakOver(0.5, update), 6000, 120);
  EXPECT_NEAR(g_quietest.load(), 6000, 120);
  EXPECT_TRUE(IsMusicStreamPlaying(music));

  StopMusicStream(music);
  EXPECT_FALSE(IsMusicStreamPlaying(music));
  EXPECT_EQ(GetMusicTimePlayed(music), 0.0f);
  EXPECT_EQ(peakOver(0.1, update), 0);

  PlayMusicStream(music);
  peakOver(0.05, update);
  EXPECT_LT(GetMusicTimePlayed(music), 0.15f);  // started again from the beginning
  UnloadMusicStream(music);
}

TEST_F(AudioTest, SoundsAndMusicPlayFromEachSampleLayout) {
  struct Case {
    int bits;
    int channels;
    int rate;
  };
  for (auto [bits, channels, rate] : {Case{16, 2, kRate}, {16, 1, 22050}, {24, 2, kRate}, {24, 1, 48000}}) {
    SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels, " + std::to_string(rate));
    const std::string path = file("layout.wav");
    writeWav(path, 0.5, 7000, channels, rate, bits);

    Sound sound = LoadSound(path.c_str());
    ASSERT_TRUE(IsSoundValid(sound));
    EXPECT_NEAR(static_cast<double>(sound.frameCount), kRate * 0.5, 2.0);
    PlaySound(sound);
    peakOver(0.05);  // past the onset, where resampling may ring
    EXPECT_NEAR(peakOver(0.1), 7000, 120);
    EXPECT_NEAR(g_quietest.load(), 7000, 120);
    StopSound(sound);
    UnloadSound(sound);

    Music music = LoadMusicStream(path.c_str());
    ASSERT_TRUE(IsMusicValid(music));
    EXPECT_NEAR(GetMusicTimeLength(music), 0.5f, 0.001f);
    PlayMusicStream(music);
    auto update = [&] { UpdateMusicStream(music); };
    peakOver(0.05, update);
    EXPECT_NEAR(peakOver(0.1, update), 7000, 120);
    EXPECT_NEAR(g_quietest.load(), 7000, 120);
    StopMusicStream(music);
    UnloadMusicStream(music);
  }
}

TEST_F(AudioTest, MusicThatDoesNotLoopStopsAtItsEnd) {
  writeWav(file("once.wav"), 0.2, 6000);
  Music music = LoadMusicStream(file("once.wav").c_str());
  ASSERT_TRUE(IsMusicValid(music));
  music.looping = false;
  PlayMusicStream(music);
  auto update = [&] { UpdateMusicStream(music); };
  EXPECT_NEAR(peakOver(0.05, update), 6000, 120);
  peakOver(0.4, update);
  EXPECT_FALSE(IsMusicStreamPlaying(music));
  EXPECT_EQ(peakOver(0.1, update), 0);
  UnloadMusicStream(music);
}

TEST_F(AudioTest, MusicAndMasterVolumesScaleTheMusic) {
  writeWav(file("music.wav"), 1.0, 8000);
  Music music = LoadMusicStream(file("music.wav").c_str());
  ASSERT_TRUE(IsMusicValid(music));
  PlayMusicStream(music);
  auto update = [&] { UpdateMusicStream(music); };
  struct Case {
    float music_volume;
    float master_volume;
    int expected;
  };
  for (auto [music_volume, master_volume, expected] :
       {Case{1.0f, 1.0f, 8000}, {0.5f, 1.0f, 4000}, {1.0f, 0.5f, 4000}, {0.0f, 1.0f, 0}}) {
    SetMusicVolume(music, music_volume);
    SetMasterVolume(master_volume);
    peakOver(0.05, update);
    EXPECT_NEAR(peakOver(0.1, update), expected, 150) << music_volume << " x " << master_volume;
  }
  UnloadMusicStream(music);
}

// The same device writing to a file through SDL's "disk" driver, for tests that compare the output
// sample for sample.
class MusicOutputTest : public AudioTest {
 protected:
  testing_support::DiskAudioCapture capture_;  // set up before AudioTest::SetUp opens the device
};

TEST_F(MusicOutputTest, LoopingMusicReachesTheDeviceSampleForSampleAcrossTheLoopPointAndTheRingWrap) {
  // Frame i of the file holds (i + 1, -(i + 1)): no two frames alike and the channels told apart, so
  // a sample dropped, doubled, stale or moved to the other channel breaks the ramp. At the device's
  // own rate and layout the stream converts nothing, so the output must equal the file exactly. The
  // length divides neither the ring nor the file reads, so decoded blocks run over the ring's end
  // (a length dividing the ring would end a file read exactly there) and a stale sample from the
  // ring's previous lap differs from the one that belongs there.
  constexpr uint32_t kLoopFrames = 10007;
  writeWavFrames(file("ramp.wav"), kLoopFrames, 2, kRate, 16, [](uint32_t frame, int channel) {
    const auto value = static_cast<int16_t>(frame + 1);
    return static_cast<int16_t>(channel == 0 ? value : -value);
  });
  Music music = LoadMusicStream(file("ramp.wav").c_str());
  ASSERT_TRUE(IsMusicValid(music));
  // The stream decodes a second ahead into a ring of one second, so the first refill that runs over
  // the ring's end is heard about two seconds in: listen past that.
  constexpr double kCheckedSeconds = 2.4;
  const std::uintmax_t start = capture_.position();
  PlayMusicStream(music);
  capture_.waitPast(start, kCheckedSeconds + 0.3, [&] { UpdateMusicStream(music); });
  StopMusicStream(music);
  const std::vector<int16_t> samples = capture_.samplesBetween(start, capture_.position());

  const auto onset = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(onset, samples.end()) << "no music in the output";
  const auto first = static_cast<size_t>(onset - samples.begin());
  ASSERT_EQ(first % 2, 0u) << "the music starts on the right channel";
  const auto frames = static_cast<size_t>(kCheckedSeconds * kRate);
  ASSERT_GE((samples.size() - first) / 2, frames) << "the driver wrote too little";
  size_t breaks = 0;
  size_t first_break = 0;
  for (size_t frame = 0; frame < frames; ++frame) {
    const int expected = static_cast<int>(frame % kLoopFrames) + 1;
    const int left = samples[first + 2 * frame];
    const int right = samples[first + 2 * frame + 1];
    if (left != expected || right != -expected) {
      if (breaks++ == 0) first_break = frame;
    }
  }
  EXPECT_EQ(breaks, 0u) << "first wrong frame " << first_break << " of " << frames << ": ("
                        << samples[first + 2 * first_break] << ", " << samples[first + 2 * first_break + 1]
                        << "), expected " << static_cast<int>(first_break % kLoopFrames) + 1;
  UnloadMusicStream(music);
}

TEST(AudioDeviceClosed, EverythingIsANoOpWithoutADevice) {
  EXPECT_FALSE(IsAudioDeviceReady());
  Sound sound = LoadSound("/nonexistent.wav");
  EXPECT_FALSE(IsSoundValid(sound));
  PlaySound(sound);
  Music music = LoadMusicStream("/nonexistent.wav");
  EXPECT_FALSE(IsMusicValid(music));
  UpdateMusicStream(music);
  SetMasterVolume(0.5f);
  EXPECT_EQ(GetMasterVolume(), 0.5f);
  SetMasterVolume(1.0f);
  CloseAudioDevice();
}

}  // namespace
}  // namespace quorvantile::platform_test

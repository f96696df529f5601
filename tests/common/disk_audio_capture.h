#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/scoped_environment.h"
#include "common/temp_directory.h"

namespace quorvantile::testing_support {

// The level of a stretch of captured output, on the 16-bit sample scale.
struct SignalLevel {
  int peak = 0;    // the loudest sample
  double rms = 0;  // root mean square over every sample
  std::size_t samples = 0;
  bool complete = false;  // the whole window asked for was written: silence in it is real silence
};

// Routes the process's audio device to SDL's file-writing "disk" driver for the life of the object, so
// what the mixer really produces can be measured. Create it before the device opens. The driver writes
// the device's signed 16-bit interleaved stereo output at roughly real-time pace; a position is a byte
// offset into that file, and levels are measured between two positions.
class DiskAudioCapture {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kSampleRate = 44100;

  const std::filesystem::path& file() const { return file_; }

  std::uintmax_t position() const {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file_, ec);
    return ec ? 0 : size;
  }

  // The interleaved samples written between two positions (fewer if the file ends sooner), whole
  // frames only.
  std::vector<std::int16_t> samplesBetween(std::uintmax_t from, std::uintmax_t to) const {
    from -= from % kFrameBytes;
    to -= to % kFrameBytes;
    if (to <= from) {
      return {};
    }
    std::vector<std::int16_t> samples((to - from) / sizeof(std::int16_t));
    std::ifstream in(file_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(to - from));
    samples.resize(static_cast<std::size_t>(in.gcount()) / sizeof(std::int16_t));
    return samples;
  }

  SignalLevel levelBetween(std::uintmax_t from, std::uintmax_t to) const {
    const std::vector<std::int16_t> samples = samplesBetween(from, to);
    SignalLevel level;
    double sum = 0;
    for (const std::int16_t sample : samples) {
      level.peak = std::max(level.peak, std::abs(static_cast<int>(sample)));
      sum += static_cast<double>(sample) * sample;
    }
    level.samples = samples.size();
    level.rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return level;
  }

  // Measures the `seconds` of output that begin `offset_seconds` after the position `start`, calling
  // `pump` (e.g. to feed a music stream) every few milliseconds until the driver has written that far.
  // Measuring by file position rather than by the clock keeps the window on the same stretch of sound
  // however late the driver's thread runs.
  template <typename Pump>
  SignalLevel levelAfter(std::uintmax_t start, double offset_seconds, double seconds, Pump pump) const {
    const std::uintmax_t from = start + bytesFor(offset_seconds);
    const std::uintmax_t to = from + bytesFor(seconds);
    waitForPosition(to, pump);
    SignalLevel level = levelBetween(from, to);
    level.complete = level.samples * sizeof(std::int16_t) == to - from;
    return level;
  }
  SignalLevel levelAfter(std::uintmax_t start, double offset_seconds, double seconds) const {
    return levelAfter(start, offset_seconds, seconds, [] {});
  }

  // The same, starting from the current position.
  template <typename Pump>
  SignalLevel listen(double offset_seconds, double seconds, Pump pump) const {
    return levelAfter(position(), offset_seconds, seconds, pump);
  }
  SignalLevel listen(double offset_seconds, double seconds) const {
    return listen(offset_seconds, seconds, [] {});
  }

  // Pumps until the driver has written `seconds` past `start` (for a sound to end, say).
  template <typename Pump>
  void waitPast(std::uintmax_t start, double seconds, Pump pump) const {
    waitForPosition(start + bytesFor(seconds), pump);
  }

  static std::uintmax_t bytesFor(double seconds) {
    return static_cast<std::uintmax_t>(seconds * kSampleRate) * kFrameBytes;
  }

  template <typename Pump>
  static void pumpFor(double seconds, Pump pump) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  static constexpr std::uintmax_t kFrameBytes = kChannels * sizeof(std::int16_t);
  // Far beyond any pause of a driver that is writing: a driver that stopped writing for this long
  // ends the wait, and the short measurement then fails the test instead of hanging it.
  static constexpr double kStallLimitSeconds = 10.0;

  template <typename Pump>
  void waitForPosition(std::uintmax_t target, Pump pump) const {
    const auto stallLimit = [] {
      return std::chrono::steady_clock::now() + std::chrono::duration<double>(kStallLimitSeconds);
    };
    std::uintmax_t reached = position();
    auto give_up = stallLimit();
    while (reached < target && std::chrono::steady_clock::now() < give_up) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      const std::uintmax_t now_at = position();
      if (now_at > reached) {
        reached = now_at;
        give_up = stallLimit();
      }
    }
  }

  TempDirectory directory_;
  std::filesystem::path file_ = directory_.path() / "output.raw";
  ScopedEnvironment driver_{"SDL_AUDIODRIVER", "disk"};
  ScopedEnvironment output_{"SDL_DISKAUDIOFILE", file_.c_str()};
};

}  // namespace quorvantile::testing_support

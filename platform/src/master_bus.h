// The last stage of the mix: the master volume, then a peak limiter that keeps the sum of every sound
// and music stream below full scale, then the device's 16-bit samples. Not part of the public API.
#pragma once

#include <SDL.h>

#include <cstddef>

namespace quorvantile::platform {

class MasterBus {
 public:
  // The highest level the bus lets out, on the 16-bit scale: 1 dB below full scale.
  static constexpr float kCeiling = 0.8913f * 32767.0f;
  // How fast the gain comes back after a peak: the held peak falls by a factor e in this time.
  static constexpr float kReleaseSeconds = 0.15f;

  // Forgets any peak held from before; `channels` samples make a frame at `frequency` frames a second.
  void reset(int channels, int frequency);

  // `mix` holds `samples` interleaved samples on the 16-bit scale, as summed, beyond full scale
  // when the sources add up to more; `output` receives them scaled by `master` and limited.
  void finish(const float* mix, Sint16* output, std::size_t samples, float master);

 private:
  std::size_t channels_ = 2;
  float release_factor_ = 0.0f;  // the held peak's fall per frame
  float held_peak_ = 0.0f;
};

}  // namespace quorvantile::platform

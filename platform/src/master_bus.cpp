// Sounds that play together can sum past full scale, which the 16-bit output would clip into harsh
// distortion. The limiter instead turns the whole frame down so its loudest sample meets the ceiling:
// the held peak rises at once with a louder frame and falls back slowly, so the gain never jumps up
// between two loud frames, and everything below the ceiling passes unchanged once a peak has passed.
#include "master_bus.h"

#include <algorithm>
#include <cmath>

namespace quorvantile::platform {

void MasterBus::reset(int channels, int frequency) {
  channels_ = static_cast<std::size_t>(std::max(channels, 1));
  release_factor_ = std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(frequency, 1))));
  held_peak_ = 0.0f;
}

void MasterBus::finish(const float* mix, Sint16* output, std::size_t samples, float master) {
  for (std::size_t frame = 0; frame + channels_ <= samples; frame += channels_) {
    float peak = 0.0f;
    for (std::size_t c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(mix[frame + c] * master));
    held_peak_ = std::max(peak, held_peak_ * release_factor_);
    if (held_peak_ < 1.0f) held_peak_ = 0.0f;  // below one step of the output: nothing left to hold
    const float gain = held_peak_ > kCeiling ? kCeiling / held_peak_ : 1.0f;
    for (std::size_t c = 0; c < channels_; ++c) {
      output[frame + c] = static_cast<Sint16>(std::lround(mix[frame + c] * master * gain));
    }
  }
}

}  // namespace quorvantile::platform

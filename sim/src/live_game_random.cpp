/*
 * Turns raw std::mt19937 outputs into bounded integers, floats between lo and hi, and a coin flip,
 * using its own arithmetic rather than the standard distribution classes.
 */
#include "quorvantile/sim/live_game_random.h"

namespace quorvantile {

std::uint32_t drawUniformUint(std::mt19937& rng, std::uint32_t lo, std::uint32_t hi) {
  const std::uint32_t range = hi - lo + 1u;
  return lo + drawUniformOffset(rng, range);
}

std::int32_t drawUniformInt(std::mt19937& rng, std::int32_t lo, std::int32_t hi) {
  // Signed bounds are subtracted as unsigned values, so lo = -2 and hi = 2 give a range of 5, and
  // the sum wraps back into the signed span.
  const std::uint32_t range = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) + drawUniformOffset(rng, range));
}

float drawCanonicalFloat(std::mt19937& rng) {
  const auto output = static_cast<std::uint32_t>(rng());
  float canonical = (static_cast<float>(output) + 0.0f) * 2.3283064e-10f;
  // The largest outputs round to exactly 1.0 as floats, and the clamp keeps the result below 1.
  if (canonical >= 1.0f) {
    canonical = 0.99999994f;
  }
  return canonical;
}

float drawUniformFloat(std::mt19937& rng, float lo, float hi) {
  const float canonical = drawCanonicalFloat(rng);
  const float span = hi - lo;
  return canonical * span + lo;
}

bool drawCoin(std::mt19937& rng) {
  const auto first = static_cast<std::uint32_t>(rng());
  const auto second = static_cast<std::uint32_t>(rng());
  double canonical =
      (static_cast<double>(second) * 4294967296.0 + (static_cast<double>(first) + 0.0)) * 5.421010862427522e-20;
  if (canonical >= 1.0) {
    canonical = 0.99999999999999989;
  }
  return canonical < 0.5;
}

}  // namespace quorvantile

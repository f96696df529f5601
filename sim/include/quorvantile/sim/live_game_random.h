#pragma once

// The random draws of the simulation, written out by hand: the standard distributions are free to
// differ between library versions, but every arena replayed anywhere must consume the generator's
// outputs in exactly the same way. Each function consumes the outputs its comment states.

#include <cstdint>
#include <random>

namespace quorvantile {

// Offset in 0..range-1 from 32-bit outputs of next(): the high half of output * range, drawing again
// while the low half falls below (2^32 - range) mod range, which would favour some offsets.
// A range of 0 stands for all 2^32 values, which take the output as it is.
template <typename NextOutput>
std::uint32_t drawUniformOffset(NextOutput&& next, std::uint32_t range) {
  if (range == 0) {
    return static_cast<std::uint32_t>(next());
  }
  std::uint64_t product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(next())) * range;
  auto low = static_cast<std::uint32_t>(product);
  if (low < range) {
    const std::uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(next())) * range;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

// Integer in lo..hi: one output, more when the low product half is rejected to keep the result
// unbiased; the full 32-bit span takes one output unchanged.
std::uint32_t drawUniformUint(std::mt19937& rng, std::uint32_t lo, std::uint32_t hi);
std::int32_t drawUniformInt(std::mt19937& rng, std::int32_t lo, std::int32_t hi);

// Float in [0, 1) from one output (24-bit canonical float).
float drawCanonicalFloat(std::mt19937& rng);

// Float in lo..hi from one output: canonical * (hi - lo) + lo in single precision.
float drawUniformFloat(std::mt19937& rng, float lo, float hi);

// True with probability 1/2, from two outputs combined in double precision.
bool drawCoin(std::mt19937& rng);

}  // namespace quorvantile

#pragma once

// What the garbage emitters' movement and their volleys share.

#include <cstdint>

#include "live_game_internal.h"

namespace quorvantile {

// The term every garbage strength formula grows with: 2 (r - 1) for an effective rank r above 1.
inline float garbageRankTerm(std::uint32_t effective_rank) {
  return effective_rank > 1 ? static_cast<float>(2 * (effective_rank - 1)) : 0.0f;
}

}  // namespace quorvantile

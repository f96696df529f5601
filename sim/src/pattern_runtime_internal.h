#pragma once

// What the bullet-pattern runtime's sources share besides the simulation's math helpers.

#include <cstddef>

#include "live_game_internal.h"

namespace quorvantile::pattern {

// Node references are plain indices: negative or past the end means "none".
template <typename Vector>
bool validIndex(const Vector& vector, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < vector.size();
}

}  // namespace quorvantile::pattern

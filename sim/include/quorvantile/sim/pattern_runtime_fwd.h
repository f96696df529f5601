#pragma once

#include <cstdint>

// The arena owns its bullet-pattern runtime but only needs its name and the preset that builds it;
// the full runtime lives in pattern_runtime.h.
namespace quorvantile::pattern {

enum class Preset : std::uint8_t {
  Off,
  FanVortex,
  OrbitSplit,
  DriftSandbox
};

class Runtime;

}  // namespace quorvantile::pattern

// Shared state of the audio sources (device, sounds, music); not part of the public API.
#pragma once

#include "raylib.h"

#include <SDL.h>

#include <atomic>
#include <cstddef>

namespace quorvantile::platform {

struct AudioDevice {
  bool ready = false;
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  std::atomic<float> master_volume{1.0f};  // read by the mixing thread too
};

AudioDevice& audioDevice();

// Called by the mixing thread: adds the playing music streams to `mix`, `samples` interleaved
// samples in the device's layout on the 16-bit scale.
void mixMusicInto(float* mix, std::size_t samples);

}  // namespace quorvantile::platform

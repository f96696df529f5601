// Shared state of the audio sources (device, sounds, music); not part of the public API.
#pragma once

#include "raylib.h"

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <type_traits>

namespace quorvantile::platform {

// Everything the mixing thread reads outlives the process's exit. A program can end through exit()
// with the device still open (Xlib ends one so from the middle of a frame when its display goes away),
// and exit() destroys objects of static storage duration while the mixing thread goes on mixing until
// the process is gone. So such objects are either trivially destructible or created on first use and
// never destroyed.

struct AudioDevice {
  bool ready = false;
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  std::atomic<float> master_volume{1.0f};  // read by the mixing thread too
};

AudioDevice& audioDevice();
static_assert(std::is_trivially_destructible_v<AudioDevice>, "the mixing thread reads the device at exit");

// Called by the mixing thread: adds the playing music streams to `mix`, `samples` interleaved
// samples in the device's layout on the 16-bit scale.
void mixMusicInto(float* mix, std::size_t samples);

}  // namespace quorvantile::platform

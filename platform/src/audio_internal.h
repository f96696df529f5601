// Shared state of the audio sources (device, sounds, music); not part of the public API.
#pragma once

#include "raylib.h"

#include <SDL.h>

#include <atomic>

namespace quorvantile::platform {

struct AudioDevice {
    bool ready = false;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    std::atomic<float> master_volume{1.0f};  // read by the mixing thread too
};

AudioDevice &audioDevice();

// Music streams are mixed by a hook on SDL_mixer's music slot; these are called by the device
// code when it opens and closes.
void musicAttachToDevice();
void musicDetachFromDevice();

}  // namespace quorvantile::platform

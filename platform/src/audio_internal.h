// Shared state of the audio sources (device, sounds, music); not part of the public API.
#pragma once

#include "raylib.h"

#include <SDL.h>

namespace quorvantile::platform {

struct AudioDevice {
    bool ready = false;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    float master_volume = 1.0f;  // the mixing thread reads its copy set by musicSetMasterVolume()
};

AudioDevice &audioDevice();

// Music streams are mixed by a hook on SDL_mixer's music slot; these are called by the device
// code when it opens and closes.
void musicAttachToDevice();
void musicDetachFromDevice();
void musicSetMasterVolume(float volume);

}  // namespace quorvantile::platform

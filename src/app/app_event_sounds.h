#pragma once

// The sound of a frame: what the application did this frame (its event list), played by the audio system.

#include <span>

#include "app_events.h"
#include "audio/audio_system.h"

namespace quorvantile {

// The arena a local step came from, as the cue rules know it: player two's practice arena is the second
// local arena, and the offline live game's delayed copy sounds as an arena played from another's input.
GameplayAudioSource gameplayAudioSourceOf(LocalArenaRole role);

// Plays the frame's events in order: menu moves and confirmations, countdown values at the interface
// gain, the round's end (the boss-death blast) and each local arena step through its cue rules.
void playAppEventSounds(AudioSystem& audio, std::span<const AppEvent> events);

}  // namespace quorvantile

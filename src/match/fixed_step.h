#pragma once

// The fixed-step clock of the local arenas: a frame's time goes into an accumulator, and each whole
// step of 1/60 s in it runs one simulation step.

#include <cstdint>

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// Unsimulated time never exceeds this, so one frame runs at most six steps.
inline constexpr float kMaxAccumulatedSeconds = 0.1f;

// Adds a frame's time to the accumulator; a sum that is not below the cap becomes exactly the cap.
float accumulateFrameTime(float accumulator_seconds, float frame_seconds);
// True while the accumulator holds at least one whole step.
bool fixedStepDue(float accumulator_seconds);

// The second local arena of an offline live game replays the player's inputs this many steps late.
inline constexpr std::uint32_t kSecondArenaDelayFrames = 90;

}  // namespace quorvantile

// Garbage attacks received from other arenas and the emitters they create.

#include "live_game_internal.h"

namespace quorvantile {

void LiveGameState::activateGarbageAttack() {
  // Sending a garbage attack is not wired into the arena yet: the trigger does nothing.
}

void LiveGameState::processScheduledGarbageAttacks() {
  // Scheduled attacks do not create emitters yet.
}

void LiveGameState::updateGarbageEmitters(float /*dt*/) {
  // Emitters neither move nor fire yet; finished ones leave, then the held-back projectiles advance.
  std::erase_if(garbage_emitters_,
                [](const GarbageEmitterInstance& emitter) { return emitter.lifetime_remaining_frames == 0; });
  updateSpawnIndicators();
}

}  // namespace quorvantile

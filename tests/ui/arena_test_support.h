#pragma once

// Made-up arena contents for the arena drawing tests.

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile::testing_support {

// A live projectile of the faction and kind, at the position, flying with the velocity.
inline ProjectileInstance arenaProjectile(LiveFaction faction, ProjectileVisualKind kind, LiveVec2 position,
                                          LiveVec2 velocity, float radius) {
  ProjectileInstance p;
  p.faction = faction;
  p.visual_kind = kind;
  p.body.position = position;
  p.body.velocity = velocity;
  p.body.radius = radius;
  p.active = true;
  return p;
}

}  // namespace quorvantile::testing_support

// Projectile movement, collisions, pickups, effects, culling and the attack-power meter.

#include <algorithm>
#include <cmath>
#include <utility>

#include "live_game_internal.h"
#include "quorvantile/sim/live_game_random.h"

namespace quorvantile {

namespace {

// Removes, in place and keeping order, every element the predicate marks.
template <typename T, typename Predicate>
void eraseWhere(std::vector<T>& items, Predicate remove) {
  // remove_if shifts the kept elements forward and returns the new logical end, and erase then
  // drops the tail, so capacity stays and nothing is reallocated.
  items.erase(std::remove_if(items.begin(), items.end(), remove), items.end());
}

// Each layer made here fades to alpha 0, has no start delay and starts at age 0, so it stays live
// for exactly lifetime_frames calls of updateEffects.
LiveEffectLayer effectLayer(LiveEffectLayerKind kind, float base_radius, float end_radius, float alpha_start,
                            std::uint32_t color_rgba, float thickness, float rotation, std::uint32_t spoke_count,
                            float jitter, std::uint32_t lifetime_frames) {
  LiveEffectLayer layer;
  layer.kind = kind;
  layer.base_radius = base_radius;
  layer.end_radius = end_radius;
  layer.alpha_start = alpha_start;
  layer.alpha_end = 0.0f;
  layer.color_rgba = color_rgba;
  layer.thickness = thickness;
  layer.rotation = rotation;
  layer.spoke_count = spoke_count;
  layer.jitter = jitter;
  layer.start_delay_frames = 0;
  layer.lifetime_frames = lifetime_frames;
  layer.age_frames = 0;
  return layer;
}

void pushEffect(std::vector<LiveEffectInstance>& effects, LiveEffectKind kind, LiveVec2 position,
                std::vector<LiveEffectLayer> layers) {
  LiveEffectInstance effect;
  effect.kind = kind;
  effect.position = position;
  effect.layers = std::move(layers);
  effects.push_back(std::move(effect));
}

}  // namespace

// Inactive pickups stay put. Horizontal speed never changes. Vertical speed gains
// downward_acceleration * dt each step and is capped only on the falling side. With the defaults
// 190, a cap of 52 * 2.5 = 130 and a launch of -44, a pickup rises for about 0.23 s, then falls
// and reaches the cap about 0.68 s later. The new speed, not the old one, moves y this step.
void LiveGameState::updatePickups(float dt) {
  const PickupConfig& config = config_.pickups;
  const float fall_cap = config.drift_speed * config.max_fall_speed_multiplier;
  for (PickupInstance& pickup : pickups_) {
    if (!pickup.active) {
      continue;
    }
    LiveBody& body = pickup.body;
    const float accelerated = config.downward_acceleration * dt + body.velocity.y;
    body.position.x += body.velocity.x * dt;
    body.velocity.y = std::min(accelerated, fall_cap);
    body.position.y = body.velocity.y * dt + body.position.y;
  }
}

// Each projectile loses dt of lifetime and has its velocity changed in a fixed order: field push,
// homing, constant turn, then speed ramp. It then moves by the final velocity, so reordering these
// steps changes every trajectory.
void LiveGameState::updateProjectiles(float dt) {
  const bool has_runtime = !enemy_pattern_runtime_.empty();
  if (has_runtime) {
    patternBeginFrame(dt);
  }
  // Largest homing turn allowed in one step: at dt = 1/60 s and 1.5707964 rad/s this is about
  // 0.026 rad.
  const float homing_limit = config_.player_primary_shot.homing_turn_radians_per_second * dt;
  for (ProjectileInstance& projectile : projectiles_) {
    LiveVec2& velocity = projectile.body.velocity;
    projectile.lifetime_seconds -= dt;

    // The field acts as an acceleration scaled by field_sensitivity, and it applies only while a
    // pattern runtime exists.
    if (has_runtime && projectile.pattern_controlled) {
      const LiveVec2 field = patternSampleField(projectile);
      velocity.x = projectile.field_sensitivity * field.x * dt + velocity.x;
      velocity.y = velocity.y + field.y * projectile.field_sensitivity * dt;
    }

    if (projectile.player_option_projectile && projectile.player_primary_shot_kind == PlayerPrimaryShotKind::Homing) {
      const float speed = vectorLength(velocity);
      // A stopped projectile has no heading to steer, and the division below would be by zero.
      if (speed > 0.0f) {
        const LiveVec2 current = velocity / speed;
        const LiveVec2 wanted = nearestEnemyDirection(projectile.body.position, current);
        // Wrapping into [-pi, pi] makes the turn go the short way. A heading of 170 degrees and a
        // target of -170 give a raw -340, which wraps to +20 and is then clamped to the step
        // limit.
        float delta = ::atan2f(wanted.y, wanted.x) - ::atan2f(current.y, current.x);
        while (delta > kPi) {
          delta -= kTwoPi;
        }
        while (delta < -kPi) {
          delta += kTwoPi;
        }
        const float turn = delta < -homing_limit ? -homing_limit : std::min(homing_limit, delta);
        velocity = rotated(velocity, turn);
      }
    }

    if (projectile.turn_rate_radians_per_second != 0.0f) {
      velocity = rotated(velocity, projectile.turn_rate_radians_per_second * dt);
    }

    // Speed grows by speed_ramp_per_second * dt and min caps it at target_speed, so a projectile
    // already faster drops to target_speed in a single step. Below kDirectionEpsilon there is no
    // usable heading, so the speed is given along +y.
    if (projectile.target_speed > 0.0f) {
      const float speed = vectorLength(velocity);
      const float ramped = std::min(projectile.speed_ramp_per_second * dt + speed, projectile.target_speed);
      velocity = speed > kDirectionEpsilon ? velocity / speed * ramped : LiveVec2{0.0f, ramped};
    }

    projectile.body.position.x = velocity.x * dt + projectile.body.position.x;
    projectile.body.position.y = projectile.body.position.y + velocity.y * dt;
    // Counts integration steps; handleCollisions compares this with warmup_frames.
    projectile.age_frames += 1;
  }

  // Projectiles added during the frame still have id 0. Numbering them before patternPostIntegrate
  // and again after it gives ids both to those it sees and to any it adds.
  if (has_runtime) {
    assignPendingProjectileIds();
    patternPostIntegrate(dt);
    assignPendingProjectileIds();
  }
}

// Id 0 marks a projectile that has no number yet. Ids follow vector order from
// next_projectile_id_, which reset sets back to 1.
void LiveGameState::assignPendingProjectileIds() {
  for (ProjectileInstance& projectile : projectiles_) {
    if (projectile.id == 0) {
      projectile.id = next_projectile_id_++;
    }
  }
}

// Health, kills and score are left to the caller. This only counts the destruction for audio, may
// drop a pickup and sizes the effect by the archetype's render radius.
void LiveGameState::killEnemy(ActorInstance& enemy) {
  recent_audio_frame_.enemy_destroyed_count += 1;
  spawnRandomPickup(enemy.body.position);
  spawnEnemyDestroyedEffect(enemy.body.position, actorArchetype(enemy.archetype_id).render_radius);
}

// Three passes use the player position read before them: projectiles against the player or
// enemies, then enemies ramming the player, then pickups in reach. Hits on the player are queued
// rather than applied here.
void LiveGameState::handleCollisions() {
  const LiveVec2 player_position = player_.body.position;
  const float player_radius = player_.body.radius;
  const float player_render_radius = playerRenderRadius();
  const LiveGameScoringConfig& scoring = config_.scoring;

  for (ProjectileInstance& projectile : projectiles_) {
    // The negated test also skips NaN lifetimes and bullets already spent by an earlier hit.
    if (!(projectile.lifetime_seconds > 0.0f) || !projectile.active) {
      continue;
    }
    if (projectile.faction == LiveFaction::Enemy) {
      // Pattern bullets can neither graze nor hit until age_frames reaches warmup_frames; other
      // enemy bullets are eligible at once.
      const bool eligible = !projectile.pattern_controlled || projectile.age_frames >= projectile.warmup_frames;
      const float hit_distance = projectile.collision_padding + projectile.body.radius + player_radius;
      const float distance_squared = (projectile.body.position - player_position).lengthSquared();
      const bool overlapping = hit_distance * hit_distance >= distance_squared;
      // A bullet grazes at most once, and only while outside hit range. With padding 0, radius 5
      // and player radius 2.5, hit_distance is 7.5; with graze_padding 4, a center 10 away grazes,
      // since 11.5 squared is at least 100. Touching counts as overlap, and an overlapping or
      // already grazed bullet goes to the hit branch.
      if (!projectile.grazed_by_player && !overlapping) {
        const float graze_distance = scoring.graze_padding + hit_distance;
        if (eligible && graze_distance * graze_distance >= distance_squared) {
          projectile.grazed_by_player = true;
          stats_.score += scoring.graze_score;
          stats_.grazed_projectiles += 1;
          addAttackPower(scoring.graze_attack_power);
        }
      } else if (eligible && overlapping && !playerInvulnerable()) {
        // A zero lifetime makes later passes skip the bullet and lets the cull remove it.
        projectile.lifetime_seconds = 0.0f;
        queuePendingPlayerHit(player_position, player_render_radius);
      }
      continue;
    }
    // A player shot hits at most one enemy, the first overlapping one in enemies_ order. Enemies
    // at zero health are skipped, so one killed earlier this frame takes no further hits or kills.
    for (ActorInstance& enemy : enemies_) {
      if (enemy.health <= 0) {
        continue;
      }
      const float hit_distance = projectile.collision_padding + projectile.body.radius + enemy.body.radius;
      if (hit_distance * hit_distance < (projectile.body.position - enemy.body.position).lengthSquared()) {
        continue;
      }
      enemy.health -= projectile.damage;
      recent_audio_frame_.enemy_hit_count += 1;
      projectile.lifetime_seconds = 0.0f;
      if (enemy.health < 1) {
        stats_.enemy_kills += 1;
        stats_.score += scoring.enemy_kill_score;
        killEnemy(enemy);
      }
      break;
    }
  }

  for (ActorInstance& enemy : enemies_) {
    // Invulnerability is tested for each enemy; while it holds, contact neither hurts the player
    // nor destroys the enemy.
    if (enemy.health <= 0 || playerInvulnerable()) {
      continue;
    }
    const float ram_distance = enemy.body.radius + player_radius;
    if (ram_distance * ram_distance < (enemy.body.position - player_position).lengthSquared()) {
      continue;
    }
    enemy.health = 0;  // a ram destroys the enemy but earns neither kill nor score
    killEnemy(enemy);
    queuePendingPlayerHit(player_position, player_render_radius);
  }

  for (PickupInstance& pickup : pickups_) {
    if (!pickup.active) {
      continue;
    }
    // The padding lets pickups be collected before they touch the player. Deactivating a pickup
    // prevents a second collection and lets the cull remove it.
    const float reach = config_.pickups.collection_padding + pickup.body.radius + player_radius;
    if (reach * reach >= (pickup.body.position - player_position).lengthSquared()) {
      collectPickup(pickup);
      pickup.active = false;
    }
  }
}

// Draws from rng_ in a fixed order: coin, then kind, then horizontal speed. Changing that order
// shifts every later value from the same seed, and a failed coin draws nothing more. The id comes
// from the counter shared with actors, and the launch points against downward_acceleration.
void LiveGameState::spawnRandomPickup(LiveVec2 position) {
  if (!drawCoin(rng_)) {
    return;
  }
  PickupInstance pickup;
  pickup.kind = static_cast<PickupKind>(drawUniformInt(rng_, 0, 2));
  pickup.id = next_actor_id_++;
  pickup.body.position = position;
  pickup.body.velocity.x = drawUniformFloat(rng_, -18.0f, 18.0f);
  pickup.body.velocity.y = -config_.pickups.launch_upward_speed;
  pickup.body.radius = config_.pickups.radius;
  pickup.active = true;
  pickups_.push_back(pickup);
}

// Cooldown pickups multiply every ability, option-fire and garbage-attack cooldown by keep,
// clamped to [0, 1], and then floor the result. The default fraction 0.05 keeps 0.95, so 120
// frames become 114 and 7 frames become 6.
void LiveGameState::collectPickup(const PickupInstance& pickup) {
  recent_audio_frame_.pickup_collected_count += 1;
  switch (pickup.kind) {
    case PickupKind::Score:
      stats_.score += config_.pickups.score_bonus;
      break;
    case PickupKind::Cooldown: {
      // A NaN fraction cuts everything rather than reaching an undefined conversion.
      const float share = 1.0f - config_.pickups.cooldown_reduction_fraction;
      const float keep = share >= 0.0f ? std::min(share, 1.0f) : 0.0f;
      auto shorten = [keep](std::uint32_t& frames) {
        const float kept = std::floor(static_cast<float>(frames) * keep);
        // Counts near 2^32 round up to 2^32 as floats; they stay at the largest count.
        frames = kept < 4294967296.0f ? static_cast<std::uint32_t>(kept) : 0xFFFFFFFFu;
      };
      PlayerAbilityState& state = player_ability_state_;
      for (std::uint32_t& frames : state.cooldown_remaining_frames) {
        shorten(frames);
      }
      for (std::uint32_t& frames : state.option_fire_cooldown_remaining_frames) {
        shorten(frames);
      }
      shorten(state.garbage_attack_cooldown_frames);
      break;
    }
    case PickupKind::AttackPower:
      addAttackPower(attackPowerPickupValue());
      break;
  }
}

void LiveGameState::addAttackPower(std::uint32_t amount) {
  // Saturating: a huge amount must not wrap past the cap.
  player_attack_power_ =
      amount >= kMaxAttackPower ? kMaxAttackPower : std::min(player_attack_power_ + amount, kMaxAttackPower);
}

std::uint32_t LiveGameState::playerAttackPowerSectionIndex() const {
  return attackPowerSections(player_attack_power_).index;
}

// Index 4 reads as full without indexing kAttackPowerSections; any other index divides
// sections.remaining by that section's entry.
float LiveGameState::playerAttackPowerSectionFraction() const {
  const AttackPowerSections sections = attackPowerSections(player_attack_power_);
  if (sections.index == 4) {
    return 1.0f;
  }
  return static_cast<float>(sections.remaining) / static_cast<float>(kAttackPowerSections[sections.index]);
}

float LiveGameState::playerAttackPowerMeterFraction() const {
  return std::min(static_cast<float>(player_attack_power_) / static_cast<float>(kMaxAttackPower), 1.0f);
}

// Ranks below 9 give 1, ranks 9 to 16 give 2, ranks 17 to 24 give 3, and 25 and above give 4;
// between the two bounds the value comes from (rank - 1) / 8 + 1.
std::uint32_t LiveGameState::attackPowerPickupValue() const {
  const std::uint32_t rank = stats_.rank;
  if (rank < 2) {
    return 1;
  }
  if (rank >= 25) {
    return 4;
  }
  return (rank - 1) / 8 + 1;
}

// s is at least 6, so tiny enemies still get a burst. A render radius of 4 gives s = 6: a ring
// from base radius 2.7 to end radius 14.4 over 20 frames, and a filled circle from 1.8 to 6.9 over
// 8 frames.
void LiveGameState::spawnEnemyDestroyedEffect(LiveVec2 position, float render_radius) {
  const float s = std::max(render_radius, 6.0f);
  pushEffect(
      effects_, LiveEffectKind::EnemyDestroyed, position,
      {
          effectLayer(LiveEffectLayerKind::Ring, 0.45f * s, 2.4f * s, 0.9f, 0xFF80C6FFu, 2.5f, 0.0f, 0, 0.0f, 20),
          effectLayer(LiveEffectLayerKind::FilledCircle, 0.3f * s, 1.15f * s, 0.58f, 0xFFBEEBFFu, 1.0f, 0.0f, 0, 0.0f,
                      8),
      });
}

// The radius is at least the graze radius, so the flash is never smaller than the graze zone. All
// three layers share kPlayerHitEffectFrames and end together.
void LiveGameState::spawnPlayerHitEffect(LiveVec2 position, float nominal_radius) {
  const float r = std::max(playerGrazeRadius(), nominal_radius);
  pushEffect(effects_, LiveEffectKind::PlayerHit, position,
             {
                 effectLayer(LiveEffectLayerKind::FilledCircle, r, 0.0f, 0.24f, 0xFFC44A5Cu, 1.0f, 0.0f, 0, 0.0f,
                             kPlayerHitEffectFrames),
                 effectLayer(LiveEffectLayerKind::Ring, r, 0.0f, 0.85f, 0xFFFF748Au, 3.5f, 0.0f, 0, 0.0f,
                             kPlayerHitEffectFrames),
                 effectLayer(LiveEffectLayerKind::LightningSpokes, 0.96f * r, 0.0f, 0.92f, 0xFFFFAABCu, 2.6f, 0.25f, 12,
                             0.2f, kPlayerHitEffectFrames),
             });
}

// The layers last 24, 18 and 16 frames, so the instance stays for 24 updates, until its longest
// layer ends.
void LiveGameState::spawnPlayerHitCancelledEffect(LiveVec2 position, float nominal_radius) {
  const float r = std::max(playerGrazeRadius(), nominal_radius);
  pushEffect(
      effects_, LiveEffectKind::PlayerHitCancelled, position,
      {
          effectLayer(LiveEffectLayerKind::Ring, 0.72f * r, 1.55f * r, 0.72f, 0xFFE8F478u, 2.8f, 0.0f, 0, 0.0f, 24),
          effectLayer(LiveEffectLayerKind::Ring, 0.28f * r, 1.08f * r, 0.88f, 0xFFF6FFE0u, 1.8f, 0.0f, 0, 0.0f, 18),
          effectLayer(LiveEffectLayerKind::LightningSpokes, 0.9f * r, 1.3f * r, 0.7f, 0xFFECFF98u, 2.0f, -0.1f, 10,
                      0.16f, 16),
      });
}

// Ages each layer up to start_delay_frames + lifetime_frames and holds it there. An effect is
// dropped once no layer is below that end, and an effect with no layers is dropped on its first
// update, since none_of on an empty range is true.
void LiveGameState::updateEffects() {
  for (LiveEffectInstance& effect : effects_) {
    for (LiveEffectLayer& layer : effect.layers) {
      if (layer.age_frames < layer.lifetime_frames + layer.start_delay_frames) {
        layer.age_frames += 1;
      }
    }
  }
  eraseWhere(effects_, [](const LiveEffectInstance& effect) {
    return std::none_of(effect.layers.begin(), effect.layers.end(), [](const LiveEffectLayer& layer) {
      return layer.age_frames < layer.lifetime_frames + layer.start_delay_frames;
    });
  });
}

// Enemies get an 80-unit margin beyond their radius on every side, so off-screen enemies within it
// survive; they are removed once dead. Pickups are removed when inactive, fully past either side,
// or more than 80 below the bottom, with no top limit. Projectiles are removed when spent or fully
// outside any edge, with no margin.
void LiveGameState::cullDestroyedEntities() {
  const float width = arena_width_;
  const float height = arena_height_;
  eraseWhere(enemies_, [width, height](const ActorInstance& enemy) {
    const float reach = enemy.body.radius + 80.0f;
    const LiveVec2 p = enemy.body.position;
    return enemy.health < 1 || p.x < -reach || p.x > width + reach || p.y < -reach || p.y > height + reach;
  });
  eraseWhere(garbage_emitters_,
             [](const GarbageEmitterInstance& emitter) { return emitter.lifetime_remaining_frames == 0; });
  eraseWhere(pickups_, [width, height](const PickupInstance& pickup) {
    const LiveVec2 p = pickup.body.position;
    const float r = pickup.body.radius;
    return !pickup.active || p.x + r < 0.0f || p.x - r > width || p.y - r > height + 80.0f;
  });
  eraseWhere(projectiles_, [width, height](const ProjectileInstance& projectile) {
    const LiveVec2 p = projectile.body.position;
    const float r = projectile.body.radius;
    return projectile.lifetime_seconds <= 0.0f || p.x + r < 0.0f || p.x - r > width || p.y + r < 0.0f ||
           p.y - r > height;
  });
}

}  // namespace quorvantile

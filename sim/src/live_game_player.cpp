// Player movement, the primary gun, the four orbiting options and the common firing routine.

#include <algorithm>

#include "live_game_internal.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// Counts down one frame per call, whatever dt is, and stops at zero.
void LiveGameState::updateWeaponCooldown(float /*dt*/, ActorInstance& actor) const {
  if (actor.weapon_cooldown_frames > 0) {
    --actor.weapon_cooldown_frames;
  }
}

void LiveGameState::updatePlayer(float dt, const LiveGameInput& input) {
  updateWeaponCooldown(dt, player_);
  const ActorArchetype& archetype = actorArchetype(player_.archetype_id);
  PlayerAbilityState& state = player_ability_state_;

  const LiveVec2 raw_move{input.move_x, input.move_y};
  const float length_squared = raw_move.lengthSquared();
  // A diagonal stick is no faster than a straight one; input below the epsilon gives a zero
  // direction.
  const LiveVec2 direction = normalizedOr(raw_move, {});
  state.focused = input.focused;
  // Releasing the stick leaves the last heading in place.
  if (length_squared > kDirectionEpsilonSquared) {
    state.last_move_direction = direction;
  }

  // Ability timers and slot activation run before velocity is chosen, so the dodge state read
  // below already reflects this frame's activation.
  updateAbilityTimers(dt);
  tryActivateAbilitySlots(input, raw_move, direction);

  LiveVec2 velocity;
  // A dodge replaces normal movement, ignoring both focus and boost.
  if (state.dodge_active_frames > 0) {
    velocity = state.dodge_direction * config_.player_ability.dodge_roll.speed;
  } else {
    const float speed = input.focused ? archetype.focus_move_speed : archetype.move_speed;
    const float boost =
        state.attack_boost_frames > 0 ? config_.player_ability.attack_boost.move_speed_multiplier : 1.0f;
    // For example, speed 300, boost 1.5 and direction (0.6, 0.8) give a velocity of (270, 360).
    velocity = {direction.x * speed * boost, speed * direction.y * boost};
  }
  player_.body.velocity = velocity;

  const float radius = player_.body.radius;
  LiveVec2& position = player_.body.position;
  // Keeps the whole body inside the arena. Because max is applied last, an arena narrower than the
  // body resolves to the radius.
  position.x = std::max(std::min(arena_width_ - radius, position.x + velocity.x * dt), radius);
  position.y = std::max(std::min(arena_height_ - radius, position.y + velocity.y * dt), radius);

  // The options tween towards orbit points around the already-clamped position.
  updatePlayerOptions(dt);
  updateGapAbility(dt, input);

  // A trigger while the cooldown is running is simply ignored, not queued.
  if (input.garbage_triggered && state.garbage_attack_cooldown_frames == 0) {
    activateGarbageAttack();
  }

  if (input.firing) {
    // The aim point is straight above the player on the top edge; it matters only for a weapon
    // that aims at its target.
    tryFireWeapon(player_, {player_.body.position.x, 0.0f});
    tryFirePlayerOptions();
  }
}

LiveVec2 LiveGameState::weaponDirection(const WeaponArchetype& weapon, const ActorInstance& actor,
                                        const LiveVec2& target) const {
  // Aimed weapons fall back to straight down when the actor sits on the target; fixed weapons fall
  // back to straight up when their direction is zero.
  if (weapon.aim_mode == WeaponAimMode::TargetPlayer) {
    return unitTowards(actor.body.position, target, {0.0f, 1.0f});
  }
  return normalizedOr(weapon.fixed_direction, {0.0f, -1.0f});
}

// A linear scan that skips enemies with health 0 or below. On a tie, the first enemy found wins
// because the comparison is strict. With no living enemy, the fallback is returned.
LiveVec2 LiveGameState::nearestEnemyDirection(const LiveVec2& from, const LiveVec2& fallback) const {
  const ActorInstance* nearest = nullptr;
  float nearest_distance_squared = 0.0f;
  for (const ActorInstance& enemy : enemies_) {
    if (enemy.health <= 0) {
      continue;
    }
    const float distance_squared = (enemy.body.position - from).lengthSquared();
    if (nearest == nullptr || distance_squared < nearest_distance_squared) {
      nearest = &enemy;
      nearest_distance_squared = distance_squared;
    }
  }
  return nearest == nullptr ? fallback : unitTowards(from, nearest->body.position, fallback);
}

ProjectileInstance LiveGameState::makeProjectile(const ProjectileArchetype& archetype, std::uint16_t archetype_id,
                                                 LiveFaction faction) {
  ProjectileInstance projectile;
  // Each call consumes one id, whether or not the projectile is kept.
  projectile.id = next_projectile_id_++;
  projectile.archetype_id = archetype_id;
  projectile.faction = faction;
  projectile.body.radius = archetype.radius;
  projectile.damage = archetype.damage;
  projectile.lifetime_seconds = archetype.lifetime_seconds;
  projectile.collision_padding = archetype.collision_padding;
  projectile.visual_kind = archetype.visual_kind;
  projectile.field_sensitivity = 1.0f;
  // Position and velocity are left at their defaults for the caller to set.
  projectile.sub_emitter_id = -1;
  projectile.active = true;
  projectile.grazed_by_player = false;
  return projectile;
}

void LiveGameState::tryFireWeapon(ActorInstance& actor, const LiveVec2& target) {
  // Nothing fires while the weapon is cooling, nor from an actor with health below 1.
  if (actor.weapon_cooldown_frames != 0 || actor.health < 1) {
    return;
  }
  const ActorArchetype& actor_archetype = actorArchetype(actor.archetype_id);
  const WeaponArchetype& weapon = weaponArchetype(actor_archetype.weapon_archetype_id);
  const ProjectileArchetype& archetype = projectileArchetype(weapon.projectile_archetype_id);
  const LiveVec2 direction = weaponDirection(weapon, actor, target);

  float speed_factor = 1.0f;
  float cooldown_factor = 1.0f;
  const float rank_steps = static_cast<float>(stats_.rank) - 1.0f;
  // Only enemies above rank 1 scale, at 0.004 per rank step, up to 28% faster shots and 28%
  // shorter cooldowns. For example, rank 51 gives a speed factor of 1.2 and a cooldown factor of
  // 0.8. The cap is reached at rank 71.
  if (actor.faction == LiveFaction::Enemy && rank_steps > 0.0f) {
    const float scaled = rank_steps * 0.004f;
    speed_factor = scaled < 0.28f ? 1.0f + scaled : 1.28f;
    cooldown_factor = std::max(1.0f - scaled, 0.72f);
  }

  // The player is recognised by id, so only the player's shots can be boosted.
  const bool is_player = actor.id == player_.id;
  const bool boosted = is_player && player_ability_state_.attack_boost_frames > 0;
  ProjectileInstance projectile = makeProjectile(archetype, weapon.projectile_archetype_id, actor.faction);
  // Spawns just outside the actor's drawn body, with a 2-unit gap.
  const float offset = actor_archetype.render_radius + archetype.radius + 2.0f;
  projectile.body.position = actor.body.position + direction * offset;
  projectile.body.velocity = {direction.x * archetype.speed * speed_factor,
                              archetype.speed * direction.y * speed_factor};
  if (boosted) {
    projectile.damage += config_.player_ability.attack_boost.damage_bonus;
    projectile.boosted = true;
  }
  projectiles_.push_back(projectile);

  // The player's cooldown changes only while boosted; an enemy's shrinks with rank. The player's
  // shots are also counted for audio.
  float cooldown = weapon.cooldown_seconds;
  if (is_player) {
    recent_audio_frame_.player_shot_count += 1;
    if (boosted) {
      cooldown = cooldown * config_.player_ability.attack_boost.cooldown_multiplier;
    }
  } else {
    cooldown = cooldown * cooldown_factor;
  }
  actor.weapon_cooldown_frames = secondsToFramesCeil(cooldown);
}

LiveVec2 LiveGameState::playerOptionOrbitPoint(std::size_t index) const {
  // Focus pulls the orbit in to 60%, from 41 units to 24.6.
  const float radius = player_ability_state_.focused ? kPlayerOptionOrbitRadius * kPlayerOptionFocusRadiusMultiplier
                                                     : kPlayerOptionOrbitRadius;
  const float time = static_cast<float>(simulation_frame_) * kFixedDtSeconds;
  // All options turn together at 1.85 rad/s of simulation time, a quarter turn apart. Index 0
  // trails the base angle by one step, and index 1 sits on it.
  const float angle =
      (time * kPlayerOptionSpinSpeed) + static_cast<float>(index) * kPlayerOptionPhaseStep - kPlayerOptionPhaseStep;
  return player_.body.position + unitFromAngle(angle) * radius;
}

void LiveGameState::updatePlayerOptions(float dt) {
  PlayerAbilityState& state = player_ability_state_;
  // At the fixed step this is about 0.167 of the remaining distance per update. The first call
  // snaps each option straight onto its orbit point.
  const float tween = std::clamp(dt * kPlayerOptionTweenSpeed, 0.0f, 1.0f);
  for (std::size_t i = 0; i < kPlayerOptionCount; ++i) {
    const LiveVec2 target = playerOptionOrbitPoint(i);
    LiveVec2& position = state.option_positions[i];
    position = state.option_positions_initialized ? position + (target - position) * tween : target;
  }
  state.option_positions_initialized = true;
}

void LiveGameState::tryFirePlayerOptions() {
  PlayerAbilityState& state = player_ability_state_;
  const ActorArchetype& player_archetype = actorArchetype(player_.archetype_id);
  const WeaponArchetype& weapon = weaponArchetype(player_archetype.weapon_archetype_id);
  const ProjectileArchetype& archetype = projectileArchetype(weapon.projectile_archetype_id);
  // Uses the same aim point as the primary gun, so the options fire parallel to it unless the Wide
  // spread turns them.
  const LiveVec2 base_direction = weaponDirection(weapon, player_, {player_.body.position.x, 0.0f});
  const float render_radius = player_archetype.render_radius;

  const PlayerPrimaryShotConfig& shot = config_.player_primary_shot;
  const bool boosted = state.attack_boost_frames > 0;
  const float boost_multiplier = boosted ? config_.player_ability.attack_boost.cooldown_multiplier : 1.0f;
  // The straight multiplier applies to any shot kind other than Homing and Wide.
  float shot_multiplier = shot.straight_option_cooldown_multiplier;
  if (shot.equipped_kind == PlayerPrimaryShotKind::Homing) {
    shot_multiplier = shot.homing_option_cooldown_multiplier;
  } else if (shot.equipped_kind == PlayerPrimaryShotKind::Wide) {
    shot_multiplier = shot.wide_option_cooldown_multiplier;
  }
  // One cooldown shared by every option this volley: the boost multiplier times the weapon
  // cooldown times the shot-kind multiplier.
  const float cooldown = boost_multiplier * weapon.cooldown_seconds * shot_multiplier;

  for (std::size_t i = 0; i < kPlayerOptionCount; ++i) {
    // Options below the ability slot count go quiet while their slot is cooling; the rest follow
    // the garbage attack's cooldown.
    const bool owner_cooling =
        i < kPlayerAbilitySlotCount ? state.cooldown_remaining_frames[i] > 0 : state.garbage_attack_cooldown_frames > 0;
    if (owner_cooling || state.option_fire_cooldown_remaining_frames[i] > 0) {
      continue;
    }
    LiveVec2 direction = base_direction;
    if (shot.equipped_kind == PlayerPrimaryShotKind::Wide) {
      // Neighbouring options spread to opposite sides, and each option alternates every volley.
      const bool odd = ((state.option_fire_cycle_counts[i] + static_cast<std::uint32_t>(i)) & 1u) != 0;
      const float angle = odd ? -shot.wide_spread_radians : shot.wide_spread_radians;
      direction = rotated(direction, angle);
    }
    ProjectileInstance projectile = makeProjectile(archetype, weapon.projectile_archetype_id, LiveFaction::Player);
    // Shots leave from the exact orbit point, not from the tweened position that is reported for
    // the option.
    projectile.body.position = playerOptionOrbitPoint(i) + direction * (2.0f + archetype.radius + render_radius);
    projectile.body.velocity = direction * archetype.speed;
    projectile.player_option_projectile = true;
    projectile.player_primary_shot_kind = shot.equipped_kind;
    if (boosted) {
      projectile.damage += config_.player_ability.attack_boost.damage_bonus;
      projectile.boosted = true;
    }
    projectiles_.push_back(projectile);
    state.option_fire_cooldown_remaining_frames[i] = secondsToFramesCeil(cooldown);
    // Advanced only on a volley the option actually fires, which drives the Wide alternation.
    state.option_fire_cycle_counts[i] += 1;
  }
}

PlayerOptionState LiveGameState::playerOptionState(std::size_t index) const {
  const LiveVec2 tweened = player_ability_state_.option_positions.at(index);  // refuses indices above 3
  PlayerOptionState option;
  if (index < kPlayerAbilitySlotCount) {
    // Options below the slot count report their ability slot's readiness; the rest report the
    // garbage attack's. For example, 30 frames left of a 1 s cooldown reads 0.5.
    option.ready_fraction = playerAbilityCooldownFraction(index);
  } else {
    option.ready_fraction = cooldownReadyFraction(player_ability_state_.garbage_attack_cooldown_frames,
                                                  config_.player_ability.garbage_attack.cooldown_seconds);
  }
  // Until the first tween has run, the exact orbit point is reported instead of the stored
  // position.
  option.position = player_ability_state_.option_positions_initialized ? tweened : playerOptionOrbitPoint(index);
  return option;
}

}  // namespace quorvantile

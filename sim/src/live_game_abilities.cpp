// The three ability slots, the bomb pulse, the boundary gap and the delayed player hit.

#include <algorithm>
#include <cmath>

#include "live_game_internal.h"

namespace quorvantile {

namespace {

// Counts a frame timer down by one and stops at zero, so an unsigned timer that has already
// expired never wraps round to a huge value.
void decrementIfPositive(std::uint32_t& frames) {
  if (frames > 0) {
    --frames;
  }
}

}  // namespace

// Ticks every per-frame ability timer once per fixed step; `dt` is unused because all these timers
// count whole frames. Once the gap tap window has run out, the armed border is cleared, so a later
// tap on the same border only arms a new window and does not wrap the player.
void LiveGameState::updateAbilityTimers(float /*dt*/) {
  PlayerAbilityState& state = player_ability_state_;
  for (std::uint32_t& frames : state.cooldown_remaining_frames) {
    decrementIfPositive(frames);
  }
  for (std::uint32_t& frames : state.option_fire_cooldown_remaining_frames) {
    decrementIfPositive(frames);
  }
  decrementIfPositive(state.dodge_active_frames);
  decrementIfPositive(state.attack_boost_frames);
  decrementIfPositive(state.garbage_attack_cooldown_frames);
  decrementIfPositive(state.invulnerability_frames);
  decrementIfPositive(state.gap_tap_window_frames);
  if (state.gap_tap_window_frames == 0) {
    state.gap_pending_border = -1;
  }
}

void LiveGameState::tryActivateAbilitySlots(const LiveGameInput& input, const LiveVec2& raw_move,
                                            const LiveVec2& move_direction) {
  // Slots are checked in order, and each is tried only when its trigger is pressed and its
  // cooldown is exactly zero. Each activation sets that slot's cooldown, so holding the trigger
  // fires again only after the cooldown has run down.
  for (std::size_t slot = 0; slot < kPlayerAbilitySlotCount; ++slot) {
    if (!input.ability_triggered[slot] || player_ability_state_.cooldown_remaining_frames[slot] != 0) {
      continue;
    }
    switch (config_.player_ability.equipped_slots[slot]) {
      case PlayerAbilityKind::Bomb:
        activateBomb(slot);
        break;
      case PlayerAbilityKind::AttackBoost:
        activateAttackBoost(slot);
        break;
      case PlayerAbilityKind::DodgeRoll:
        activateDodgeRoll(slot, raw_move, move_direction);
        break;
      case PlayerAbilityKind::Gap:            // driven by border pushes
      case PlayerAbilityKind::GarbageAttack:  // driven by the garbage trigger
      case PlayerAbilityKind::None:
        break;
    }
  }
}

void LiveGameState::activateAttackBoost(std::size_t slot) {
  const AttackBoostAbilityConfig& boost = config_.player_ability.attack_boost;
  player_ability_state_.cooldown_remaining_frames[slot] = secondsToFramesCeil(boost.cooldown_seconds);
  player_ability_state_.attack_boost_frames = secondsToFramesCeil(boost.duration_seconds);
  recent_audio_frame_.player_ability_activated_count += 1;
}

void LiveGameState::activateDodgeRoll(std::size_t slot, const LiveVec2& raw_move, const LiveVec2& move_direction) {
  PlayerAbilityState& state = player_ability_state_;
  const DodgeRollAbilityConfig& dodge = config_.player_ability.dodge_roll;
  // A near-zero stick rolls along the last remembered move direction instead of the current one;
  // `{0, -1}` is the fallback if that direction cannot be normalized.
  const LiveVec2 direction =
      raw_move.lengthSquared() > kDirectionEpsilonSquared ? move_direction : state.last_move_direction;
  state.dodge_direction = normalizedOr(direction, {0.0f, -1.0f});

  state.cooldown_remaining_frames[slot] = secondsToFramesCeil(dodge.cooldown_seconds);
  state.dodge_active_frames = secondsToFramesCeil(dodge.duration_seconds);
  // A dodge always grants at least kDashEndInvulnerabilityFrames. The std::max below keeps any
  // longer invulnerability that is already running.
  std::uint32_t invulnerability = kDashEndInvulnerabilityFrames;
  if (dodge.invulnerability_seconds > 0.0f) {
    // The extra frames saturate instead of wrapping a huge invulnerability round to a few frames.
    const std::uint32_t rolled = secondsToFramesCeil(dodge.invulnerability_seconds);
    // For example, with rolled = 0xFFFFFFF0 and a constant larger than 15, the sum would wrap, so
    // the result is pinned at 0xFFFFFFFF instead.
    invulnerability =
        rolled > 0xFFFFFFFFu - kDashEndInvulnerabilityFrames ? 0xFFFFFFFFu : rolled + kDashEndInvulnerabilityFrames;
  }
  state.invulnerability_frames = std::max(state.invulnerability_frames, invulnerability);
  recent_audio_frame_.player_ability_activated_count += 1;
}

// The bomb's invulnerability only ever extends the current invulnerability and never shortens it.
// The pulse is hit-tested once right away at its starting radius and then grows in
// updateBombPulse.
void LiveGameState::activateBomb(std::size_t slot) {
  PlayerAbilityState& state = player_ability_state_;
  const BombAbilityConfig& bomb = config_.player_ability.bomb;
  state.cooldown_remaining_frames[slot] = secondsToFramesCeil(bomb.cooldown_seconds);
  if (bomb.invulnerability_seconds > 0.0f) {
    state.invulnerability_frames =
        std::max(secondsToFramesCeil(bomb.invulnerability_seconds), state.invulnerability_frames);
  }
  std::uint32_t duration = secondsToFramesCeil(bomb.duration_seconds);
  // A zero-second duration is raised to one frame, so the pulse always reaches max_radius on at
  // least one update before it is removed.
  if (duration == 0) {
    duration = 1;
  }
  BombPulseInstance pulse;
  pulse.origin = player_.body.position;
  // The larger arena side is the final radius, so a pulse from any position reaches at least the
  // full length of the arena's shorter side.
  pulse.max_radius = std::max(arena_height_, arena_width_);
  pulse.duration_frames = duration;
  active_bomb_pulse_ = pulse;
  applyBombPulse(*active_bomb_pulse_);
  recent_audio_frame_.player_ability_activated_count += 1;
}

// Requires an active pulse. The radius grows linearly with age. For example, if age starts at 0
// and duration is 4, the radius goes through 0.25, 0.5, 0.75 and 1.0 × max_radius, and the pulse
// is cleared after the fourth update. previous_radius keeps the last frame's radius.
void LiveGameState::updateBombPulse(float /*dt*/) {
  BombPulseInstance& pulse = *active_bomb_pulse_;
  pulse.previous_radius = pulse.current_radius;
  const std::uint32_t age = std::min(pulse.duration_frames, pulse.age_frames + 1);
  const float progress =
      pulse.duration_frames == 0 ? 1.0f : static_cast<float>(age) / static_cast<float>(pulse.duration_frames);
  pulse.current_radius = progress * pulse.max_radius;
  applyBombPulse(pulse);
  pulse.age_frames = age;
  if (age >= pulse.duration_frames) {
    active_bomb_pulse_.reset();
  }
}

// Every call damages each living enemy inside the current radius again, so an enemy hit early in
// the pulse takes damage on every later frame of the pulse as well. Enemy projectiles inside the
// radius get a lifetime of zero. Player projectiles are untouched.
void LiveGameState::applyBombPulse(BombPulseInstance& pulse) {
  const float radius_squared = pulse.current_radius * pulse.current_radius;
  for (ActorInstance& enemy : enemies_) {
    if (enemy.health <= 0 || (enemy.body.position - pulse.origin).lengthSquared() > radius_squared) {
      continue;
    }
    enemy.health -= config_.player_ability.bomb.damage;
    recent_audio_frame_.enemy_hit_count += 1;
    if (enemy.health < 1) {
      stats_.enemy_kills += 1;
      recent_audio_frame_.enemy_destroyed_count += 1;
      stats_.score += config_.scoring.enemy_kill_score;
      spawnEnemyDestroyedEffect(enemy.body.position, actorArchetype(enemy.archetype_id).render_radius);
    }
  }
  for (ProjectileInstance& projectile : projectiles_) {
    if (projectile.faction == LiveFaction::Enemy && projectile.lifetime_seconds > 0.0f &&
        (projectile.body.position - pulse.origin).lengthSquared() <= radius_squared) {
      projectile.lifetime_seconds = 0.0f;
    }
  }
}

// Runs only when Gap is equipped. Firing or a running cooldown cancels any half-made double tap
// and forgets which borders were held.
void LiveGameState::updateGapAbility(float /*dt*/, const LiveGameInput& input) {
  const std::size_t slot = slotIndexForAbility(PlayerAbilityKind::Gap);
  if (slot >= kPlayerAbilitySlotCount) {
    return;
  }
  PlayerAbilityState& state = player_ability_state_;
  if (input.firing || state.cooldown_remaining_frames[slot] > 0) {
    state.gap_border_pressed = {};
    state.gap_tap_window_frames = 0;
    state.gap_pending_border = -1;
    return;
  }
  const float radius = player_.body.radius;
  const LiveVec2 position = player_.body.position;
  // A border counts as pressed only when the player touches that edge and pushes outward. Indices:
  // 0 = left, 1 = right, 2 = low y, 3 = high y.
  const std::array<bool, 4> pressed = {
      position.x <= radius + kArenaEdgeEpsilon && input.move_x < 0.0f,
      position.x >= arena_width_ - radius - kArenaEdgeEpsilon && input.move_x > 0.0f,
      position.y <= radius + kArenaEdgeEpsilon && input.move_y < 0.0f,
      position.y >= arena_height_ - radius - kArenaEdgeEpsilon && input.move_y > 0.0f,
  };
  for (int border = 0; border < 4; ++border) {
    // Only the frame a push begins counts as a tap. Holding the stick against an edge therefore
    // never produces a second tap.
    if (pressed[border] && !state.gap_border_pressed[border]) {
      handleGapBorderTap(slot, border);
    }
    state.gap_border_pressed[border] = pressed[border];
  }
}

void LiveGameState::handleGapBorderTap(std::size_t slot, int border) {
  PlayerAbilityState& state = player_ability_state_;
  // A second tap on the same armed border inside the window wraps the player to one unit inside
  // the opposite edge. For example, tapping left twice places x at arena_width_ - radius - 1. A
  // tap on any other border just re-arms the window for that border.
  if (state.gap_pending_border == border && state.gap_tap_window_frames > 0) {
    const float radius = player_.body.radius;
    LiveVec2& position = player_.body.position;
    switch (border) {
      case 0:
        position.x = arena_width_ - radius - 1.0f;
        break;
      case 1:
        position.x = radius + 1.0f;
        break;
      case 2:
        position.y = arena_height_ - radius - 1.0f;
        break;
      default:
        position.y = radius + 1.0f;
        break;
    }
    state.cooldown_remaining_frames[slot] = secondsToFramesCeil(config_.player_ability.gap.cooldown_seconds);
    state.gap_tap_window_frames = 0;
    state.gap_pending_border = -1;
    recent_audio_frame_.player_ability_activated_count += 1;
    // The wrap grants at least kGapWrapInvulnerabilityFrames, but a longer invulnerability already
    // running is kept.
    state.invulnerability_frames = std::max(state.invulnerability_frames, kGapWrapInvulnerabilityFrames);
    return;
  }
  state.gap_pending_border = border;
  state.gap_tap_window_frames = secondsToFramesCeil(config_.player_ability.gap.tap_window_seconds);
}

void LiveGameState::queuePendingPlayerHit(LiveVec2 position, float nominal_radius) {
  // At most one hit can be pending at a time. Further hits during its grace period are dropped
  // rather than queued.
  if (pending_player_hit_) {
    return;
  }
  pending_player_hit_ = PendingPlayerHit{position, nominal_radius, kPendingPlayerHitGraceFrames};
}

void LiveGameState::updatePendingPlayerHit() {
  if (!pending_player_hit_) {
    return;
  }
  PendingPlayerHit& hit = *pending_player_hit_;
  // Becoming invulnerable at any point during the grace period cancels the hit, with a visual but
  // no penalty.
  if (playerInvulnerable()) {
    spawnPlayerHitCancelledEffect(hit.position, hit.nominal_radius);
    pending_player_hit_.reset();
    return;
  }
  // With a grace of 3, the hit lands on the third update. A hit queued with zero frames lands on
  // the first update.
  if (hit.remaining_frames > 0) {
    --hit.remaining_frames;
  }
  if (hit.remaining_frames > 0) {
    return;
  }
  stats_.hit_count += 1;
  recent_audio_frame_.player_hit_count += 1;
  applyHitScorePenalty();
  spawnPlayerHitEffect(hit.position, hit.nominal_radius);
  player_invulnerability_frames_remaining_ = kPlayerHitInvulnerabilityFrames;
  pending_player_hit_.reset();
}

void LiveGameState::applyHitScorePenalty() {
  // Keeps 1 - loss of the score, with the kept share clamped to [0, 1]. For example, a score of
  // 1000 with a loss of 0.25 becomes 750, and fractions are truncated. The passive score remainder
  // is also reset.
  const float keep = 1.0f - config_.scoring.score_loss_on_hit_fraction;
  double factor = static_cast<double>(keep);
  if (keep < 0.0f || std::isnan(keep)) {  // a NaN share would make the conversion undefined
    factor = 0.0;
  } else if (keep > 1.0f) {
    factor = 1.0;
  }
  stats_.score = static_cast<std::uint64_t>(static_cast<double>(stats_.score) * factor);
  passive_score_remainder_ = 0;
}

PlayerAbilityKind LiveGameState::playerAbilityInSlot(std::size_t slot) const {
  return config_.player_ability.equipped_slots.at(slot);
}

float LiveGameState::playerAbilityCooldownRemaining(std::size_t slot) const {
  // Remaining whole frames are converted back to seconds at the fixed step length.
  return static_cast<float>(player_ability_state_.cooldown_remaining_frames.at(slot)) * kFixedDtSeconds;
}

// An empty slot always reports fully ready (1.0). Every other kind passes its remaining frames and
// configured cooldown to cooldownReadyFraction.
float LiveGameState::playerAbilityCooldownFraction(std::size_t slot) const {
  const PlayerAbilityKind kind = config_.player_ability.equipped_slots.at(slot);
  const PlayerAbilityConfig& ability = config_.player_ability;
  std::uint32_t frames = player_ability_state_.cooldown_remaining_frames.at(slot);
  float total = 0.0f;
  switch (kind) {
    case PlayerAbilityKind::None:
      return 1.0f;
    case PlayerAbilityKind::DodgeRoll:
      total = ability.dodge_roll.cooldown_seconds;
      break;
    case PlayerAbilityKind::Bomb:
      total = ability.bomb.cooldown_seconds;
      break;
    case PlayerAbilityKind::Gap:
      total = ability.gap.cooldown_seconds;
      break;
    case PlayerAbilityKind::AttackBoost:
      total = ability.attack_boost.cooldown_seconds;
      break;
    case PlayerAbilityKind::GarbageAttack:
      // The garbage attack runs its own timer; the slot shows that timer rather than its own,
      // which no slot activation ever sets.
      total = ability.garbage_attack.cooldown_seconds;
      frames = player_ability_state_.garbage_attack_cooldown_frames;
      break;
  }
  return cooldownReadyFraction(frames, total);
}

}  // namespace quorvantile

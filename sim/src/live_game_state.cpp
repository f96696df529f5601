// Construction, configuration defaults, setters and the fixed order of one update.

#include "quorvantile/sim/live_game_state.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "live_game_internal.h"

namespace quorvantile {

namespace {

// Every rank written in this file passes through this clamp to [kMinRank, kMaxRank].
std::uint32_t clampRank(std::uint32_t rank) {
  return std::clamp(rank, LiveGameState::kMinRank, LiveGameState::kMaxRank);
}

// An arena extent raised to at least 1; a NaN extent also becomes 1 instead of spreading into
// every position clamped against it.
float arenaExtent(float extent) { return extent >= kMinimumArenaExtent ? extent : kMinimumArenaExtent; }

}  // namespace

LiveGameConfig makeDefaultLiveGameConfig() {
  LiveGameConfig config;
  // Archetype ids are indexes into these vectors, and validateConfig rejects any index past the
  // end, so reordering entries changes what every id refers to.
  config.projectile_archetypes = {
      {6.0f, 660.0f, 1.2f, 0.0f, 1, ProjectileVisualKind::Arrowhead},  // player shot
      {8.0f, 290.0f, 4.0f, 0.0f, 1, ProjectileVisualKind::Orb},        // garbage bullet
      {5.0f, 290.0f, 4.0f, 0.0f, 1, ProjectileVisualKind::TinyOrb},    // enemy aimed shot
      {12.0f, 80.0f, 5.5f, 0.0f, 1, ProjectileVisualKind::LargeOrb},   // large garbage bullet
  };
  config.weapon_archetypes = {
      {0, 0.12f, WeaponAimMode::FixedDirection, {0.0f, -1.0f}},  // player gun
      {2, 1.0f, WeaponAimMode::TargetPlayer, {0.0f, 1.0f}},      // enemy gun
  };
  config.actor_archetypes = {
      {2.5f, 12.0f, 288.0f, 128.0f, 1, 0},  // player
      {18.0f, 18.0f, 0.0f, 0.0f, 2, 1},     // enemy
  };
  // One rule drives the default waves: 5 to 10 enemies, with intervals of 3.8 s and 4.8 s, which
  // secondsToFramesCeil turns into 228 and 288 frames.
  EnemySpawnRule rule;
  rule.actor_archetype_id = 1;
  rule.initial_velocity = {0.0f, 45.0f};
  rule.wave_enemy_count_min = 5;
  rule.wave_enemy_count_max = 10;
  rule.wave_interval_min_seconds = 3.8f;
  rule.wave_interval_max_seconds = 4.8f;
  rule.wave_spawn_stagger_seconds = 0.12f;
  rule.path_travel_seconds = 4.2f;
  rule.path_curve_strength = 124.0f;
  rule.formation_spacing = 20.0f;
  rule.spawn_margin = 28.0f;
  config.enemy_spawn_rules = {rule};

  // With these values a falling pickup is capped at 52 * 2.5 = 130 units per second.
  config.pickups.radius = 9.0f;
  config.pickups.collection_padding = 16.0f;
  config.pickups.drift_speed = 52.0f;
  config.pickups.launch_upward_speed = 44.0f;
  config.pickups.downward_acceleration = 190.0f;
  config.pickups.max_fall_speed_multiplier = 2.5f;
  config.pickups.score_bonus = 300;
  // Each cooldown pickup keeps 95% of every remaining cooldown.
  config.pickups.cooldown_reduction_fraction = 0.05f;

  config.player_primary_shot.equipped_kind = kDefaultPlayerPrimaryShot;
  // At 60 updates per second this limits homing to about 0.026 rad per update.
  config.player_primary_shot.homing_turn_radians_per_second = 1.5707964f;
  config.player_primary_shot.wide_spread_radians = 0.34906584f;

  PlayerAbilityConfig& ability = config.player_ability;
  ability.equipped_slots = kDefaultPlayerAbilityLoadout;
  ability.dodge_roll.cooldown_seconds = 6.0f;
  ability.bomb.cooldown_seconds = 20.0f;
  ability.gap.cooldown_seconds = 10.0f;
  ability.attack_boost.cooldown_seconds = 12.0f;
  ability.attack_boost.duration_seconds = 3.0f;
  ability.garbage_attack = GarbageAttackConfig{};
  config.player_actor_archetype_id = 0;
  config.enemy_pattern_preset = pattern::Preset::Off;
  return config;
}

// An empty archetype list is rejected before validateConfig runs. validateConfig then throws
// out_of_range for any id past its vector, or invalid_argument for a zero-frame wave interval. The
// engine is seeded with 1 here, and reset reseeds it from the stored seed.
LiveGameState::LiveGameState(LiveGameConfig config) : config_(std::move(config)) {
  player_.health = 1;
  if (config_.actor_archetypes.empty()) {
    throw std::runtime_error("live game requires at least one actor archetype");
  }
  validateConfig();
  stats_.rank = clampRank(config_.scoring.starting_rank);
  setEnemyPatternPreset(config_.enemy_pattern_preset);
  rng_.seed(1u);
}

void LiveGameState::copyInto(LiveGameState& target) const {
  if (&target == this) return;
  // The bullets, nearly all of an arena's bytes, take room for as many as this arena has room for, not
  // only for as many as it has now: a copy refreshed as the arena goes on then finds room for them each
  // time, instead of being reallocated whenever the arena has a few more bullets than at the copy
  // before. What the target held is dropped first, so that nothing is moved only to be copied over.
  if (target.projectiles_.capacity() < projectiles_.capacity()) {
    target.projectiles_.clear();
    target.projectiles_.reserve(projectiles_.capacity());
  }
  target = *this;
}

// Looks up every archetype id the configuration refers to, so a bad id throws here at
// construction. Wave intervals of 0 and 0 s, or negative ones, give 0 frames and are rejected.
void LiveGameState::validateConfig() const {
  actorArchetype(config_.player_actor_archetype_id);
  for (const ActorArchetype& actor : config_.actor_archetypes) {
    weaponArchetype(actor.weapon_archetype_id);
  }
  for (const WeaponArchetype& weapon : config_.weapon_archetypes) {
    projectileArchetype(weapon.projectile_archetype_id);
  }
  projectileArchetype(config_.player_ability.garbage_attack.projectile_archetype_id);
  projectileArchetype(kGarbageLargeProjectileArchetypeId);
  for (const EnemySpawnRule& rule : config_.enemy_spawn_rules) {
    actorArchetype(rule.actor_archetype_id);
    // A rule whose longer interval rounds to 0 frames would plan waves forever within one update.
    const float longer = std::max(rule.wave_interval_min_seconds, rule.wave_interval_max_seconds);
    if (secondsToFramesCeil(longer) == 0) {
      throw std::invalid_argument("enemy spawn rule wave interval must be at least one frame");
    }
  }
}

// These three lookups index the config vectors by id and throw out_of_range past the end; they
// never clamp.
const ActorArchetype& LiveGameState::actorArchetype(std::uint16_t id) const {
  if (id >= config_.actor_archetypes.size()) {
    throw std::out_of_range("actor archetype id out of range");
  }
  return config_.actor_archetypes[id];
}

const WeaponArchetype& LiveGameState::weaponArchetype(std::uint16_t id) const {
  if (id >= config_.weapon_archetypes.size()) {
    throw std::out_of_range("weapon archetype id out of range");
  }
  return config_.weapon_archetypes[id];
}

const ProjectileArchetype& LiveGameState::projectileArchetype(std::uint16_t id) const {
  if (id >= config_.projectile_archetypes.size()) {
    throw std::out_of_range("projectile archetype id out of range");
  }
  return config_.projectile_archetypes[id];
}

// Counts frames at 60 per second, rounding up. Subtracting 0.0001 first keeps a product that float
// rounding leaves just above a whole number, such as 252.00002, at 252 rather than 253. 0.12 s
// gives 7.2, hence 8 frames.
std::uint32_t LiveGameState::secondsToFramesCeil(float seconds) {
  if (!(seconds > 0.0f)) {  // also NaN
    return 0;
  }
  const float frames = std::ceil(seconds * 60.0f - 0.0001f);
  // 2^32 is the first float that no longer fits; larger spans saturate instead of wrapping.
  if (!(frames < 4294967296.0f)) {
    return 0xFFFFFFFFu;
  }
  // Seconds so small that the product falls below 0.0001 end here with 0 frames.
  if (frames <= 0.0f) {
    return 0;
  }
  return static_cast<std::uint32_t>(frames);
}

// Puts the arena back at its start: arena size, entity lists, ids, score and rank, with the engine
// seeded from the stored seed. Rank returns to the starting rank, so a setRank call must come
// after reset.
void LiveGameState::reset(float arena_width, float arena_height) {
  arena_width_ = arenaExtent(arena_width);
  arena_height_ = arenaExtent(arena_height);

  enemies_.clear();
  scheduled_garbage_attacks_.clear();
  garbage_emitters_.clear();
  spawn_indicators_.clear();
  pending_indicator_projectile_spawns_.clear();
  pickups_.clear();
  effects_.clear();
  active_bomb_pulse_.reset();
  player_attack_power_ = 0;
  projectiles_.clear();

  // Only the low 32 bits of the stored seed reach the engine.
  rng_.seed(static_cast<std::uint32_t>(random_seed_));

  stats_ = LiveGameStats{};
  stats_.rank = clampRank(config_.scoring.starting_rank);
  recent_audio_frame_ = LiveGameAudioFrame{};

  player_ability_state_ = PlayerAbilityState{};
  simulation_frame_ = 0;
  passive_score_remainder_ = 0;
  player_invulnerability_frames_remaining_ = 0;
  next_actor_id_ = 1;
  next_projectile_id_ = 1;

  // The pattern runtime is rebuilt before the player exists, using the rank just restored.
  rebuildPatternRuntime(config_.enemy_pattern_preset, stats_.rank);
  respawnPlayer();  // builds the ship afresh: id 1
  resetSpawnTimers();
}

// Builds a fresh player at half the width and 82% of the height, taking the next actor id and
// clearing any pending hit. Ability state is reset field by field, so cooldown_remaining_frames
// and the option fire cooldowns carry over a respawn.
void LiveGameState::respawnPlayer() {
  const ActorArchetype& archetype = actorArchetype(config_.player_actor_archetype_id);
  player_ = ActorInstance{};
  player_.id = next_actor_id_++;
  player_.archetype_id = config_.player_actor_archetype_id;
  player_.faction = LiveFaction::Player;
  player_.body.position = {0.5f * arena_width_, 0.82f * arena_height_};
  player_.body.radius = archetype.radius;
  player_.health = archetype.max_health;
  player_.weapon_cooldown_frames = 0;

  PlayerAbilityState& state = player_ability_state_;
  state.gap_tap_window_frames = 0;
  state.gap_pending_border = -1;
  state.focused = false;
  state.option_positions_initialized = false;
  state.gap_border_pressed = {};
  state.dodge_active_frames = 0;
  state.attack_boost_frames = 0;
  state.garbage_attack_cooldown_frames = 0;
  state.invulnerability_frames = 0;
  state.dodge_direction = {0.0f, -1.0f};
  state.last_move_direction = {0.0f, -1.0f};
  pending_player_hit_.reset();
}

// Always advances by kFixedDtSeconds and ignores dt, so the step length never depends on the
// caller's timing. Audio counts restart from zero each update and describe only this update.
void LiveGameState::update(float /*dt*/, float arena_width, float arena_height, const LiveGameInput& input) {
  const float step = kFixedDtSeconds;
  recent_audio_frame_ = LiveGameAudioFrame{};
  arena_width_ = arenaExtent(arena_width);
  arena_height_ = arenaExtent(arena_height);

  // Id 0 means no player has been built yet, so one is created along with fresh spawn timers.
  if (player_.id == 0) {
    respawnPlayer();
    resetSpawnTimers();
  }

  updatePlayer(step, input);
  accumulatePassiveScore();
  updatePendingPlayerHit();

  // A bomb pulse holds back everything that would bring new threats into the arena.
  if (!active_bomb_pulse_) {
    advanceSpawnTimers();
    advancePendingEnemySpawns();
    processScheduledGarbageAttacks();
  }

  // Movement runs before collisions, and collisions run before effects age and the cull removes
  // what was hit.
  updateEnemies(step);
  if (active_bomb_pulse_) {
    updateBombPulse(step);
  } else {
    updateGarbageEmitters(step);
  }

  updatePickups(step);
  updateProjectiles(step);
  handleCollisions();
  updateEffects();
  cullDestroyedEntities();

  // This runs after the cull, so enemies killed this update already count as gone.
  if (enemies_.empty() && pending_enemy_spawns_.empty()) {
    // A cleared screen brings the next wave within a quarter second.
    for (SpawnTimer& timer : spawn_timers_) {
      timer.remaining_frames = std::min(timer.remaining_frames, kClearedScreenWaveFrames);
    }
  }
  // Invulnerability and the frame counter change last, so every step above saw the same values
  // throughout the update.
  if (player_invulnerability_frames_remaining_ > 0) {
    --player_invulnerability_frames_remaining_;
  }
  ++simulation_frame_;
}

// Adds rank points per 60 updates. At rank 3 the remainder reaches 60 on the 20th update, adds 1
// to the score and returns to 0.
void LiveGameState::accumulatePassiveScore() {
  passive_score_remainder_ += stats_.rank;
  if (passive_score_remainder_ > 59) {
    stats_.score += passive_score_remainder_ / 60;
    passive_score_remainder_ %= 60;
  }
}

// A timer already at 0 fires on this update, and each wave draws a new delay. A drawn delay of 0
// spawns another wave within the same update.
void LiveGameState::advanceSpawnTimers() {
  for (SpawnTimer& timer : spawn_timers_) {
    if (timer.remaining_frames > 0) {
      --timer.remaining_frames;
    }
    if (timer.remaining_frames != 0) {
      continue;
    }
    const EnemySpawnRule& rule = config_.enemy_spawn_rules[timer.rule_index];
    do {
      spawnEnemyWave(timer.rule_index, rule);
      timer.remaining_frames = sampleSpawnDelayFrames(rule);
    } while (timer.remaining_frames == 0);
  }
}

// Compacts the list in place. Entries still waiting move down to index kept in their original
// order, expired ones spawn their enemy, and the tail is cut off. Each entry is copied out before
// spawnEnemy runs.
void LiveGameState::advancePendingEnemySpawns() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_enemy_spawns_.size(); ++i) {
    PendingEnemySpawn entry = pending_enemy_spawns_[i];
    if (entry.remaining_frames > 0) {
      --entry.remaining_frames;
    }
    if (entry.remaining_frames == 0) {
      spawnEnemy(config_.enemy_spawn_rules[entry.rule_index], entry.start, entry.control, entry.end,
                 entry.path_duration_frames);
    } else {
      pending_enemy_spawns_[kept++] = entry;
    }
  }
  pending_enemy_spawns_.resize(kept);
}

// The full seed is kept for reset to reseed from; the engine is also reseeded immediately.
void LiveGameState::setRandomSeed(std::uint64_t seed) {
  random_seed_ = seed;
  rng_.seed(static_cast<std::uint32_t>(seed));
}

void LiveGameState::setRank(std::uint32_t rank) { stats_.rank = clampRank(rank); }

void LiveGameState::setPlayerAbilityLoadout(const std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>& loadout) {
  config_.player_ability.equipped_slots = loadout;
}

void LiveGameState::setPlayerPrimaryShotKind(PlayerPrimaryShotKind kind) {
  config_.player_primary_shot.equipped_kind = kind;
}

// A rank of 0 is treated as unset, and the clamped starting rank is used instead.
void LiveGameState::setEnemyPatternPreset(pattern::Preset preset) {
  config_.enemy_pattern_preset = preset;
  const std::uint32_t rank = stats_.rank != 0 ? stats_.rank : clampRank(config_.scoring.starting_rank);
  rebuildPatternRuntime(preset, rank);
}

float LiveGameState::playerRenderRadius() const {
  return actorArchetype(config_.player_actor_archetype_id).render_radius;
}

float LiveGameState::playerGrazeRadius() const { return player_.body.radius + config_.scoring.graze_padding; }

// Any one of the two invulnerability timers or an active bomb pulse protects the player.
bool LiveGameState::playerInvulnerable() const {
  return player_invulnerability_frames_remaining_ > 0 || player_ability_state_.invulnerability_frames > 0 ||
         active_bomb_pulse_.has_value();
}

bool LiveGameState::hasEquippedAbility(PlayerAbilityKind kind) const {
  return slotIndexForAbility(kind) < kPlayerAbilitySlotCount;
}

// Returns the first slot holding kind, or kPlayerAbilitySlotCount when no slot does;
// hasEquippedAbility relies on that value being out of range.
std::size_t LiveGameState::slotIndexForAbility(PlayerAbilityKind kind) const {
  const auto& slots = config_.player_ability.equipped_slots;
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    if (slots[slot] == kind) {
      return slot;
    }
  }
  return kPlayerAbilitySlotCount;
}

// Derived from the frame count rather than from summed floats, so it does not drift.
float LiveGameState::simulationTimeSeconds() const { return static_cast<float>(simulation_frame_) * kFixedDtSeconds; }

std::string_view playerAbilityName(PlayerAbilityKind kind) {
  switch (kind) {
    case PlayerAbilityKind::None:
      return "Empty";
    case PlayerAbilityKind::DodgeRoll:
      return "Dodge Roll";
    case PlayerAbilityKind::Bomb:
      return "Full Bomb";
    case PlayerAbilityKind::Gap:
      return "Boundary Gap";
    case PlayerAbilityKind::AttackBoost:
      return "Attack Boost";
    case PlayerAbilityKind::GarbageAttack:
      return "Send Garbage";
  }
  // Reached only for a value outside the listed enumerators.
  return "Unknown";
}

std::string_view playerPrimaryShotName(PlayerPrimaryShotKind kind) {
  switch (kind) {
    case PlayerPrimaryShotKind::Straight:
      return "Straight";
    case PlayerPrimaryShotKind::Homing:
      return "Homing";
    case PlayerPrimaryShotKind::Wide:
      return "Wide";
  }
  return "Unknown";
}

}  // namespace quorvantile

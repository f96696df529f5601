#pragma once

// One arena of the battle game: its complete deterministic state and the fixed 60 fps update.
// Every float operation is single precision in a fixed order so that clients, server and replays
// reach bit-identical states from the same inputs; the state hash is the check between them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvantile/sim/pattern_runtime_fwd.h"

namespace quorvantile {

inline constexpr std::size_t kPlayerAbilitySlotCount = 3;
inline constexpr std::size_t kPlayerOptionCount = 4;

// The one step of every update: 1/60 s as a float (0.016666668).
inline constexpr float kFixedStepSeconds = 1.0f / 60.0f;
// The arena every match is played on, local or networked, in arena units.
inline constexpr float kArenaWorldWidth = 480.0f;
inline constexpr float kArenaWorldHeight = 640.0f;

struct LiveVec2 {
  float x = 0.0f;
  float y = 0.0f;

  float lengthSquared() const { return x * x + y * y; }
};

inline LiveVec2 operator+(LiveVec2 a, LiveVec2 b) { return {a.x + b.x, a.y + b.y}; }
inline LiveVec2 operator-(LiveVec2 a, LiveVec2 b) { return {a.x - b.x, a.y - b.y}; }
inline LiveVec2 operator*(LiveVec2 a, float s) { return {a.x * s, a.y * s}; }
inline LiveVec2 operator/(LiveVec2 a, float s) { return {a.x / s, a.y / s}; }
inline LiveVec2& operator+=(LiveVec2& a, LiveVec2 b) {
  a.x += b.x;
  a.y += b.y;
  return a;
}

enum class LiveFaction : std::uint8_t {
  Player = 0,
  Enemy = 1
};
enum class WeaponAimMode : std::uint8_t {
  FixedDirection = 0,
  TargetPlayer = 1
};
enum class PlayerAbilityKind : std::uint8_t {
  None = 0,
  DodgeRoll = 1,
  Bomb = 2,
  Gap = 3,
  AttackBoost = 4,
  GarbageAttack = 5
};
enum class PlayerPrimaryShotKind : std::uint8_t {
  Straight = 0,
  Homing = 1,
  Wide = 2
};
enum class ProjectileVisualKind : std::uint8_t {
  Orb = 0,
  Arrowhead = 1,
  TinyOrb = 2,
  LargeOrb = 3,
  HazardBarnacle = 4
};
enum class PickupKind : std::uint8_t {
  Score = 0,
  Cooldown = 1,
  AttackPower = 2
};
enum class LiveEffectLayerKind : std::uint8_t {
  FilledCircle = 0,
  Ring = 1,
  LightningSpokes = 2
};
enum class LiveEffectKind : std::uint8_t {
  EnemyDestroyed = 0,
  PlayerHit = 1,
  PlayerHitCancelled = 2
};
enum class GarbageEmitterPattern : std::uint8_t {
  Fan = 0,
  RankBurst = 1,
  TwinOrbit = 2,
  TopRain = 3,
  BarnacleCarrier = 4,
  AlternatingGapRing = 5
};

inline constexpr PlayerPrimaryShotKind kDefaultPlayerPrimaryShot = PlayerPrimaryShotKind::Straight;
inline constexpr std::array<PlayerAbilityKind, kPlayerAbilitySlotCount> kDefaultPlayerAbilityLoadout = {
    PlayerAbilityKind::DodgeRoll, PlayerAbilityKind::Bomb, PlayerAbilityKind::AttackBoost};
inline constexpr float kDefaultGarbageAttackCooldownSeconds = 5.0f;

struct LiveBody {
  LiveVec2 position;
  LiveVec2 velocity;
  float radius = 0.0f;
};

struct ProjectileArchetype {
  float radius = 0.0f;
  float speed = 0.0f;
  float lifetime_seconds = 0.0f;
  float collision_padding = 0.0f;
  std::int32_t damage = 0;
  ProjectileVisualKind visual_kind = ProjectileVisualKind::Orb;
};

struct WeaponArchetype {
  std::uint16_t projectile_archetype_id = 0;
  float cooldown_seconds = 0.0f;
  WeaponAimMode aim_mode = WeaponAimMode::FixedDirection;
  LiveVec2 fixed_direction;
};

struct ActorArchetype {
  float radius = 0.0f;
  float render_radius = 0.0f;
  float move_speed = 0.0f;
  float focus_move_speed = 0.0f;
  std::int32_t max_health = 0;
  std::uint16_t weapon_archetype_id = 0;
};

struct EnemySpawnRule {
  std::uint16_t actor_archetype_id = 0;
  LiveVec2 initial_velocity;
  std::uint8_t wave_enemy_count_min = 0;
  std::uint8_t wave_enemy_count_max = 0;
  float wave_interval_min_seconds = 0.0f;
  float wave_interval_max_seconds = 0.0f;
  float wave_spawn_stagger_seconds = 0.0f;
  float path_travel_seconds = 0.0f;
  float path_curve_strength = 0.0f;
  float formation_spacing = 0.0f;
  float spawn_margin = 0.0f;
};

struct LiveGameScoringConfig {
  std::uint32_t starting_rank = 1;
  std::uint32_t enemy_kill_score = 100;
  std::uint32_t graze_score = 1;
  std::uint32_t graze_attack_power = 1;
  float score_loss_on_hit_fraction = 0.2f;
  float graze_padding = 21.6f;
};

struct PickupConfig {
  float radius = 10.0f;
  float collection_padding = 14.0f;
  float drift_speed = 54.0f;
  float launch_upward_speed = 42.0f;
  float downward_acceleration = 180.0f;
  float max_fall_speed_multiplier = 2.5f;
  std::uint32_t score_bonus = 250;
  float cooldown_reduction_fraction = 0.2f;
};

struct DodgeRollAbilityConfig {
  float speed = 560.0f;
  float duration_seconds = 0.18f;
  float cooldown_seconds = 0.9f;
  float invulnerability_seconds = 0.18f;
};

struct BombAbilityConfig {
  float cooldown_seconds = 2.0f;
  float invulnerability_seconds = 2.0f;
  float duration_seconds = 2.0f;
  std::int32_t damage = 99;
};

struct GapAbilityConfig {
  float cooldown_seconds = 1.2f;
  float tap_window_seconds = 0.35f;
};

struct AttackBoostAbilityConfig {
  float cooldown_seconds = 1.5f;
  float duration_seconds = 1.4f;
  float cooldown_multiplier = 0.45f;
  float move_speed_multiplier = 1.18f;
  std::int32_t damage_bonus = 1;
};

struct GarbageAttackConfig {
  float cooldown_seconds = kDefaultGarbageAttackCooldownSeconds;
  float startup_delay_seconds = 0.8f;
  float duration_seconds = 3.0f;
  float fire_interval_seconds = 0.3f;
  float fan_spread_degrees = 140.0f;
  float rotation_speed_degrees = 150.0f;
  std::uint16_t projectile_archetype_id = 1;
  std::uint8_t projectile_count = 7;
  float emitter_render_radius = 16.0f;
  float emitter_spawn_y = 112.0f;
};

struct PlayerPrimaryShotConfig {
  PlayerPrimaryShotKind equipped_kind = kDefaultPlayerPrimaryShot;
  float straight_option_cooldown_multiplier = 2.0f;
  float homing_option_cooldown_multiplier = 4.0f;
  float wide_option_cooldown_multiplier = 2.857143f;
  float homing_turn_radians_per_second = 0.0f;
  float wide_spread_radians = 0.0f;
};

struct PlayerAbilityConfig {
  std::array<PlayerAbilityKind, kPlayerAbilitySlotCount> equipped_slots = kDefaultPlayerAbilityLoadout;
  DodgeRollAbilityConfig dodge_roll;
  BombAbilityConfig bomb;
  GapAbilityConfig gap;
  AttackBoostAbilityConfig attack_boost;
  GarbageAttackConfig garbage_attack;
};

struct LiveGameConfig {
  std::vector<ProjectileArchetype> projectile_archetypes;
  std::vector<WeaponArchetype> weapon_archetypes;
  std::vector<ActorArchetype> actor_archetypes;
  std::vector<EnemySpawnRule> enemy_spawn_rules;
  LiveGameScoringConfig scoring;
  PickupConfig pickups;
  PlayerPrimaryShotConfig player_primary_shot;
  PlayerAbilityConfig player_ability;
  std::uint16_t player_actor_archetype_id = 0;
  pattern::Preset enemy_pattern_preset = pattern::Preset::Off;
};

// The tuning every arena, local or networked, is built from.
LiveGameConfig makeDefaultLiveGameConfig();

struct LiveGameInput {
  float move_x = 0.0f;
  float move_y = 0.0f;
  bool firing = false;
  bool focused = false;
  bool garbage_triggered = false;
  std::array<bool, kPlayerAbilitySlotCount> ability_triggered{};
};

struct ActorInstance {
  std::uint64_t id = 0;
  std::uint16_t archetype_id = 0;
  LiveFaction faction = LiveFaction::Player;
  LiveBody body;
  std::int32_t health = 0;
  std::uint32_t weapon_cooldown_frames = 0;
  bool path_active = false;
  std::uint32_t path_age_frames = 0;
  std::uint32_t path_duration_frames = 0;
  LiveVec2 path_start;
  LiveVec2 path_control;
  LiveVec2 path_end;
};

struct ProjectileInstance {
  std::uint64_t id = 0;
  std::uint16_t archetype_id = 0;
  LiveFaction faction = LiveFaction::Player;
  LiveBody body;
  std::int32_t damage = 0;
  float lifetime_seconds = 0.0f;  // counts down; at or below 0 the projectile is dead
  float collision_padding = 0.0f;
  ProjectileVisualKind visual_kind = ProjectileVisualKind::Orb;
  std::uint32_t tag = 0;
  std::uint32_t source_emitter_id = 0;
  std::uint64_t parent_id = 0;
  float field_sensitivity = 1.0f;
  std::uint32_t flags = 0;
  std::uint32_t trigger_mask = 0;
  std::uint32_t age_frames = 0;
  std::uint32_t warmup_frames = 0;
  std::uint32_t action_delay_frames = 0;
  float target_speed = 0.0f;
  float speed_ramp_per_second = 0.0f;
  float turn_rate_radians_per_second = 0.0f;
  std::int32_t sub_emitter_id = -1;  // -1: none
  bool inherit_parent_velocity_for_sub_emitter = false;
  bool player_option_projectile = false;
  PlayerPrimaryShotKind player_primary_shot_kind = PlayerPrimaryShotKind::Straight;
  bool active = false;
  bool pattern_controlled = false;
  bool grazed_by_player = false;
  bool boosted = false;
};

struct PickupInstance {
  std::uint64_t id = 0;
  PickupKind kind = PickupKind::Score;
  LiveBody body;
  bool active = false;
};

struct BombPulseInstance {
  LiveVec2 origin;
  float current_radius = 0.0f;
  float previous_radius = 0.0f;
  float max_radius = 0.0f;
  std::uint32_t age_frames = 0;
  std::uint32_t duration_frames = 0;
};

struct AreaSpawnIndicatorInstance {
  LiveVec2 position;
  float initial_radius = 0.0f;
  float current_radius = 0.0f;
  float final_radius = 0.0f;
  std::uint32_t age_frames = 0;
  std::uint32_t duration_frames = 0;
};

struct GarbageEmitterInstance {
  std::uint64_t id = 0;
  LiveBody body;
  std::uint32_t source_arena_id = 0;
  std::uint8_t authored_rank_bonus_level = 0;
  std::uint32_t lifetime_remaining_frames = 0;
  std::uint32_t initial_lifetime_frames = 0;
  std::uint32_t fire_cooldown_frames = 0;
  GarbageEmitterPattern pattern = GarbageEmitterPattern::Fan;
  std::uint32_t rank_accumulator = 0;  // RankBurst's shot budget in sixteenths of a shot
  float facing_radians = 0.0f;
  std::uint8_t edge_path_segment = 0;
  bool edge_path_reverse = false;
  bool alternating_gap_ring_offset = false;
  bool show_indicator_sprite = false;
};

struct LiveEffectLayer {
  LiveEffectLayerKind kind = LiveEffectLayerKind::FilledCircle;
  float base_radius = 0.0f;
  float end_radius = 0.0f;
  float alpha_start = 0.0f;
  float alpha_end = 0.0f;
  std::uint32_t color_rgba = 0;
  float thickness = 0.0f;
  float rotation = 0.0f;
  std::uint32_t spoke_count = 0;
  float jitter = 0.0f;
  std::uint32_t start_delay_frames = 0;
  std::uint32_t lifetime_frames = 0;
  std::uint32_t age_frames = 0;
};

struct LiveEffectInstance {
  LiveEffectKind kind = LiveEffectKind::EnemyDestroyed;
  LiveVec2 position;
  std::vector<LiveEffectLayer> layers;
};

struct LiveGameStats {
  std::uint64_t score = 0;
  std::uint32_t rank = 0;
  std::uint32_t enemy_kills = 0;
  std::uint32_t grazed_projectiles = 0;
  std::uint32_t hit_count = 0;
};

// Counts of audible events of the last update.
struct LiveGameAudioFrame {
  std::uint32_t player_shot_count = 0;
  std::uint32_t player_ability_activated_count = 0;
  std::uint32_t player_hit_count = 0;
  std::uint32_t pickup_collected_count = 0;
  std::uint32_t enemy_hit_count = 0;
  std::uint32_t enemy_destroyed_count = 0;
  std::uint32_t emitter_fire_count = 0;
};

struct PlayerOptionState {
  LiveVec2 position;
  float ready_fraction = 0.0f;
};

std::string_view playerAbilityName(PlayerAbilityKind kind);
std::string_view playerPrimaryShotName(PlayerPrimaryShotKind kind);
std::string_view garbageEmitterPatternName(GarbageEmitterPattern pattern);

// Deletes the owned pattern runtime where its definition is visible, so this header needs only
// its forward declaration.
struct PatternRuntimeDeleter {
  void operator()(pattern::Runtime* runtime) const noexcept;
};

// The arena's own pattern runtime: owned alone, and copied whole when the arena is (see
// LiveGameState::snapshot and LiveGameState::copyInto), so that no two arenas ever share one. Copied
// over another, it copies into the runtime already there, whose storage it reuses.
class OwnedPatternRuntime {
 public:
  OwnedPatternRuntime() = default;
  OwnedPatternRuntime(const OwnedPatternRuntime& other);
  OwnedPatternRuntime(OwnedPatternRuntime&&) noexcept = default;
  OwnedPatternRuntime& operator=(const OwnedPatternRuntime& other);
  OwnedPatternRuntime& operator=(OwnedPatternRuntime&&) noexcept = default;
  ~OwnedPatternRuntime() = default;

  void reset(pattern::Runtime* runtime) { runtime_.reset(runtime); }
  pattern::Runtime* operator->() const { return runtime_.get(); }
  bool empty() const { return runtime_ == nullptr; }

 private:
  std::unique_ptr<pattern::Runtime, PatternRuntimeDeleter> runtime_;
};

class LiveGameState {
 public:
  static constexpr std::uint32_t kFixedFps = 60;
  static constexpr std::uint32_t kMinRank = 1;
  static constexpr std::uint32_t kMaxRank = 255;

  // Bounds of the garbage an arena accepts. Attacks arrive from the network, so neither the queue
  // nor the emitters it turns into may grow with whatever a peer sends. A sender attacks at most
  // once per cooldown (300 frames by default, less after cooldown pickups), its attack comes due
  // after a start-up delay of under a second plus the network's delay, and its emitter lives at
  // most 456 frames: even a full lobby of 63 opponents all aiming at one arena keeps a few hundred
  // attacks queued or alive. 1024 of them, and a spawn frame up to ten minutes ahead, are far
  // beyond any real match; an attack past either limit is dropped.
  static constexpr std::size_t kMaxGarbageAttacksInFlight = 1024;
  static constexpr std::uint32_t kMaxGarbageAttackLeadFrames = 10 * 60 * kFixedFps;

  struct SpawnTimer {
    std::size_t rule_index = 0;
    std::uint32_t remaining_frames = 0;
  };

  struct PendingEnemySpawn {
    std::size_t rule_index = 0;
    std::uint32_t remaining_frames = 0;
    std::uint32_t path_duration_frames = 0;
    LiveVec2 start;
    LiveVec2 control;
    LiveVec2 end;
  };

  struct PendingIndicatorProjectileSpawn {
    ProjectileInstance projectile;
    AreaSpawnIndicatorInstance indicator;
  };

  struct ScheduledGarbageAttack {
    std::uint32_t spawn_frame = 0;
    std::uint32_t source_arena_id = 0;
    GarbageEmitterPattern emitter_pattern = GarbageEmitterPattern::Fan;
    std::uint8_t authored_rank_bonus_level = 0;
  };

  struct PendingPlayerHit {
    LiveVec2 position;
    float nominal_radius = 0.0f;
    std::uint32_t remaining_frames = 0;
  };

  struct PlayerAbilityState {
    std::array<std::uint32_t, kPlayerAbilitySlotCount> cooldown_remaining_frames{};
    std::array<std::uint32_t, kPlayerOptionCount> option_fire_cooldown_remaining_frames{};
    std::array<std::uint32_t, kPlayerOptionCount> option_fire_cycle_counts{};
    std::array<LiveVec2, kPlayerOptionCount> option_positions{};
    std::uint32_t dodge_active_frames = 0;
    std::uint32_t attack_boost_frames = 0;
    std::uint32_t garbage_attack_cooldown_frames = 0;
    std::uint32_t invulnerability_frames = 0;
    std::uint32_t gap_tap_window_frames = 0;
    std::int32_t gap_pending_border = -1;  // -1 none, else 0 left, 1 right, 2 top, 3 bottom
    bool focused = false;
    bool option_positions_initialized = false;
    std::array<bool, 4> gap_border_pressed{};
    LiveVec2 dodge_direction{0.0f, -1.0f};
    LiveVec2 last_move_direction{0.0f, -1.0f};
  };

  // Throws std::runtime_error without actor archetypes, std::out_of_range for an archetype index
  // outside its table and std::invalid_argument for a spawn rule whose waves would never be spaced
  // by at least one frame: a bad configuration is refused here, never in the middle of an update.
  explicit LiveGameState(LiveGameConfig config);
  LiveGameState(LiveGameState&&) noexcept = default;
  LiveGameState& operator=(LiveGameState&&) noexcept = default;
  ~LiveGameState() = default;

  // A whole copy of the arena, its pattern runtime and random stream included: stepped on the same
  // inputs, it reaches the same state hash at every frame as the arena itself. Arenas are never
  // copied by accident: this is the one way to get a new copy.
  LiveGameState snapshot() const { return LiveGameState(*this); }
  // Makes `target`, whatever arena it held, the same whole copy snapshot() makes, in the storage
  // `target` already has: a target that held a copy of a similar arena (as many bullets, effects and
  // enemies, a pattern runtime) takes the copy with next to no allocation, and keeps room for as many
  // bullets as this arena has room for. Copying an arena into itself leaves it as it is. On
  // std::bad_alloc the target is left a valid arena of no use.
  void copyInto(LiveGameState& target) const;

  // 0 for NaN and for seconds <= 0; saturates at the largest 32-bit count.
  static std::uint32_t secondsToFramesCeil(float seconds);

  void reset(float arena_width, float arena_height);
  // Advances exactly one frame of 1/60 s; dt is not read.
  void update(float dt, float arena_width, float arena_height, const LiveGameInput& input);

  void setRandomSeed(std::uint64_t seed);
  void setRank(std::uint32_t rank);
  void setPlayerAbilityLoadout(const std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>& loadout);
  void setPlayerPrimaryShotKind(PlayerPrimaryShotKind kind);
  void setEnemyPatternPreset(pattern::Preset preset);

  const ActorInstance& player() const { return player_; }
  float playerRenderRadius() const;
  float playerGrazeRadius() const;
  bool playerInvulnerable() const;
  bool playerDodgeActive() const { return player_ability_state_.dodge_active_frames != 0; }
  bool playerAttackBoostActive() const { return player_ability_state_.attack_boost_frames != 0; }
  PlayerPrimaryShotKind playerPrimaryShotKind() const { return config_.player_primary_shot.equipped_kind; }
  std::optional<BombPulseInstance> activeBombPulse() const { return active_bomb_pulse_; }
  bool hasEquippedAbility(PlayerAbilityKind kind) const;
  std::size_t slotIndexForAbility(PlayerAbilityKind kind) const;
  PlayerAbilityKind playerAbilityInSlot(std::size_t slot) const;
  float playerAbilityCooldownRemaining(std::size_t slot) const;
  float playerAbilityCooldownFraction(std::size_t slot) const;
  PlayerOptionState playerOptionState(std::size_t index) const;

  std::uint32_t playerAttackPowerValue() const { return player_attack_power_; }
  std::uint32_t playerAttackPowerSectionIndex() const;
  float playerAttackPowerSectionFraction() const;
  float playerAttackPowerMeterFraction() const;
  std::uint32_t attackPowerPickupValue() const;
  void addAttackPower(std::uint32_t amount);

  std::span<const ActorInstance> enemies() const { return enemies_; }
  std::span<const GarbageEmitterInstance> garbageEmitters() const { return garbage_emitters_; }
  std::span<const AreaSpawnIndicatorInstance> spawnIndicators() const { return spawn_indicators_; }
  std::span<const PickupInstance> pickups() const { return pickups_; }
  std::span<const LiveEffectInstance> effects() const { return effects_; }
  std::span<const ProjectileInstance> projectiles() const { return projectiles_; }
  const LiveGameStats& stats() const { return stats_; }
  const LiveGameAudioFrame& recentAudioFrame() const { return recent_audio_frame_; }
  float arenaWidth() const { return arena_width_; }
  float arenaHeight() const { return arena_height_; }
  std::uint64_t randomSeed() const { return random_seed_; }
  std::uint64_t simulationFrame() const { return simulation_frame_; }
  pattern::Preset enemyPatternPreset() const { return config_.enemy_pattern_preset; }
  float simulationTimeSeconds() const;

  std::uint64_t deterministicStateHash() const;
  std::string deterministicStateDump() const;

  // Garbage attacks sent to and received from other arenas.
  bool canTriggerGarbageAttack() const;
  std::uint32_t garbageAttackStartupFrames() const;
  bool tryConsumeGarbageAttack();
  std::uint32_t garbageAttackAuthoredRankBonusLevel() const;
  GarbageEmitterPattern sampleGarbageEmitterPattern();
  // Queues an attack that creates its emitter in the first update whose frame has reached
  // spawn_frame; a bonus level above 2 is stored as 2. Returns false and queues nothing for a
  // pattern outside the six known ones, a spawn frame more than kMaxGarbageAttackLeadFrames ahead
  // of the current frame, or when the queued attacks and live emitters together already number
  // kMaxGarbageAttacksInFlight.
  bool scheduleGarbageAttack(std::uint32_t spawn_frame, std::uint32_t source_arena_id, GarbageEmitterPattern pattern,
                             std::uint32_t bonus_level);
  std::optional<std::uint32_t> nextScheduledGarbageAttackFrame() const;
  std::optional<std::uint32_t> nextScheduledGarbageAttackSourceArenaId() const;
  std::optional<GarbageEmitterPattern> nextScheduledGarbageAttackPattern() const;
  std::uint32_t effectiveGarbageEmitterRank(const GarbageEmitterInstance& emitter) const;

 private:
  LiveGameState(const LiveGameState&) = default;
  LiveGameState& operator=(const LiveGameState&) = default;
  // Archetype lookups; throw std::out_of_range with the table's name.
  const ActorArchetype& actorArchetype(std::uint16_t id) const;
  const WeaponArchetype& weaponArchetype(std::uint16_t id) const;
  const ProjectileArchetype& projectileArchetype(std::uint16_t id) const;
  void validateConfig() const;
  void rebuildPatternRuntime(pattern::Preset preset, std::uint32_t rank);
  const ScheduledGarbageAttack* nextScheduledGarbageAttack() const;

  // Update order.
  void respawnPlayer();
  void accumulatePassiveScore();
  void advanceSpawnTimers();
  void advancePendingEnemySpawns();

  // Player, shots and options.
  void updatePlayer(float dt, const LiveGameInput& input);
  void updateWeaponCooldown(float dt, ActorInstance& actor) const;
  void tryFireWeapon(ActorInstance& actor, const LiveVec2& target);
  LiveVec2 weaponDirection(const WeaponArchetype& weapon, const ActorInstance& actor, const LiveVec2& target) const;
  LiveVec2 nearestEnemyDirection(const LiveVec2& from, const LiveVec2& fallback) const;
  LiveVec2 playerOptionOrbitPoint(std::size_t index) const;
  void updatePlayerOptions(float dt);
  void tryFirePlayerOptions();
  ProjectileInstance makeProjectile(const ProjectileArchetype& archetype, std::uint16_t archetype_id,
                                    LiveFaction faction);

  // Abilities, bomb pulse, boundary gap and player hits.
  void updateAbilityTimers(float dt);
  void tryActivateAbilitySlots(const LiveGameInput& input, const LiveVec2& raw_move, const LiveVec2& move_direction);
  void activateDodgeRoll(std::size_t slot, const LiveVec2& raw_move, const LiveVec2& move_direction);
  void activateBomb(std::size_t slot);
  void activateAttackBoost(std::size_t slot);
  void updateGapAbility(float dt, const LiveGameInput& input);
  void handleGapBorderTap(std::size_t slot, int border);
  void applyBombPulse(BombPulseInstance& pulse);
  void updateBombPulse(float dt);
  void queuePendingPlayerHit(LiveVec2 position, float nominal_radius);
  void updatePendingPlayerHit();
  void applyHitScorePenalty();

  // Enemy waves, enemies and spawn indicators.
  void resetSpawnTimers();
  std::uint32_t sampleSpawnDelayFrames(const EnemySpawnRule& rule);
  void spawnEnemyWave(std::size_t rule_index, const EnemySpawnRule& rule);
  void spawnEnemy(const EnemySpawnRule& rule, const LiveVec2& start, const LiveVec2& control, const LiveVec2& end,
                  std::uint32_t path_duration_frames);
  void updateEnemies(float dt);
  void queueIndicatorProjectileSpawn(const ProjectileInstance& projectile, std::uint32_t duration_frames);
  void updateSpawnIndicators();

  // Projectiles, collisions, pickups, effects and culling.
  void updatePickups(float dt);
  void updateProjectiles(float dt);
  void handleCollisions();
  void updateEffects();
  void cullDestroyedEntities();
  void spawnRandomPickup(LiveVec2 position);
  void collectPickup(const PickupInstance& pickup);
  void killEnemy(ActorInstance& enemy);
  void spawnEnemyDestroyedEffect(LiveVec2 position, float render_radius);
  void spawnPlayerHitEffect(LiveVec2 position, float nominal_radius);
  void spawnPlayerHitCancelledEffect(LiveVec2 position, float nominal_radius);
  void assignPendingProjectileIds();

  // Hooks of the bullet-pattern runtime around the projectile movement.
  void patternBeginFrame(float dt);
  LiveVec2 patternSampleField(const ProjectileInstance& projectile) const;
  void patternPostIntegrate(float dt);

  // Garbage attacks and emitters.
  void activateGarbageAttack();
  void processScheduledGarbageAttacks();
  void spawnGarbageEmitter(std::uint32_t source_arena_id, GarbageEmitterPattern pattern, std::uint32_t bonus_level);
  void updateGarbageEmitters(float dt);
  void updateBarnacleCarrier(GarbageEmitterInstance& emitter, float dt, float rank_term, std::uint32_t lifetime_before);
  void fireGarbageEmitter(GarbageEmitterInstance& emitter);
  ProjectileInstance makeGarbageProjectile(const GarbageEmitterInstance& emitter, std::uint16_t archetype_id);
  void fireGarbageFan(GarbageEmitterInstance& emitter, std::uint32_t rank, float rank_term);
  void fireGarbageRankBurst(GarbageEmitterInstance& emitter, float rank_term);
  void fireGarbageTwinOrbit(GarbageEmitterInstance& emitter, std::uint32_t rank, float rank_term);
  void fireGarbageTopRain(GarbageEmitterInstance& emitter, std::uint32_t rank, float rank_term);
  void fireGarbageBarnacle(GarbageEmitterInstance& emitter, float rank_term);
  void fireGarbageAlternatingGapRing(GarbageEmitterInstance& emitter, std::uint32_t rank, float rank_term);

  LiveGameConfig config_;
  float arena_width_ = 0.0f;
  float arena_height_ = 0.0f;
  std::mt19937 rng_{1u};
  std::uint64_t random_seed_ = 1;
  OwnedPatternRuntime enemy_pattern_runtime_;
  ActorInstance player_;
  std::vector<ActorInstance> enemies_;
  std::vector<ScheduledGarbageAttack> scheduled_garbage_attacks_;
  std::vector<GarbageEmitterInstance> garbage_emitters_;
  std::vector<AreaSpawnIndicatorInstance> spawn_indicators_;
  std::vector<PendingIndicatorProjectileSpawn> pending_indicator_projectile_spawns_;
  std::vector<PickupInstance> pickups_;
  std::vector<LiveEffectInstance> effects_;
  std::optional<BombPulseInstance> active_bomb_pulse_;
  std::optional<PendingPlayerHit> pending_player_hit_;
  std::uint32_t player_attack_power_ = 0;  // 0..28
  std::vector<ProjectileInstance> projectiles_;
  std::vector<SpawnTimer> spawn_timers_;
  std::vector<PendingEnemySpawn> pending_enemy_spawns_;
  PlayerAbilityState player_ability_state_;
  LiveGameStats stats_;
  LiveGameAudioFrame recent_audio_frame_;
  std::uint64_t simulation_frame_ = 0;
  std::uint32_t passive_score_remainder_ = 0;  // 0..59
  std::uint32_t player_invulnerability_frames_remaining_ = 0;
  std::uint64_t next_actor_id_ = 1;
  std::uint64_t next_projectile_id_ = 1;
};

}  // namespace quorvantile

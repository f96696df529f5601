// The state hash compared between clients, server and replays, and the text dump for desync analysis.

#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

#include "live_game_internal.h"

namespace quorvantile {

namespace {

// FNV-1a style over little-endian field bytes, with its own start value; a running value that
// reaches 0 restarts from the start value before the next field.
class StateHasher {
 public:
  // hash_ starts at this value. Whenever the running value has become exactly 0, feed puts it back
  // here before the next field, so hashing never continues from a zero state.
  static constexpr std::uint64_t kStart = 0x14650fb0739d0383ull;
  // Each byte is XORed into the low bits, then the whole value is multiplied by this, with 64-bit
  // unsigned wraparound.
  static constexpr std::uint64_t kPrime = 0x100000001b3ull;

  // Returns the running value as it is, with no finishing step, so reading it neither resets nor
  // changes the hasher.
  std::uint64_t value() const { return hash_; }

  void u8(std::uint8_t v) { feed(&v, 1); }
  // A bool hashes as one byte, 1 or 0, whatever the compiler's own representation of bool.
  void boolean(bool v) { u8(v ? 1 : 0); }
  template <typename Enum>
  void enumeration(Enum v) {
    // An enum feeds a single byte: the low 8 bits of its value after the cast.
    u8(static_cast<std::uint8_t>(v));
  }
  void u16(std::uint16_t v) { feedLittleEndian(v); }
  void u32(std::uint32_t v) { feedLittleEndian(v); }
  // Going through uint32 keeps the two's-complement bits, so -1 feeds the bytes FF FF FF FF.
  void i32(std::int32_t v) { feedLittleEndian(static_cast<std::uint32_t>(v)); }
  void u64(std::uint64_t v) { feedLittleEndian(v); }
  // The float's raw bit pattern is hashed, not its value. So 0.0f and -0.0f hash differently, and
  // a difference in the last bit of any float shows up in the hash.
  void f32(float v) {
    std::uint32_t bits = 0;
    // memcpy copies the bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    feedLittleEndian(bits);
  }
  // x is fed before y.
  void vec(LiveVec2 v) {
    f32(v.x);
    f32(v.y);
  }
  // Position, then velocity, then radius. Every caller hashing a body inherits this order.
  void body(const LiveBody& b) {
    vec(b.position);
    vec(b.velocity);
    f32(b.radius);
  }
  // The fields the player and the enemies share; an enemy's path follows them.
  void actor(const ActorInstance& a) {
    u64(a.id);
    u16(a.archetype_id);
    enumeration(a.faction);
    body(a.body);
    i32(a.health);
    u32(a.weapon_cooldown_frames);
  }

 private:
  template <typename Unsigned>
  void feedLittleEndian(Unsigned v) {
    std::uint8_t bytes[sizeof(Unsigned)];
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
      // The shift picks byte i from the least significant end, so the bytes are the same on big-
      // and little-endian hosts. For example, u16 0x1234 feeds 0x34, then 0x12.
      bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    feed(bytes, sizeof bytes);
  }

  void feed(const std::uint8_t* bytes, std::size_t count) {
    // The zero check runs once per field, before its first byte. A value that passes through 0
    // between bytes of one field is not reset.
    if (hash_ == 0) {
      hash_ = kStart;
    }
    for (std::size_t i = 0; i < count; ++i) {
      // XOR first, then multiply, for each byte in turn.
      hash_ = (hash_ ^ bytes[i]) * kPrime;
    }
  }

  std::uint64_t hash_ = kStart;
};

// Floats print widened to double with three decimals; one-byte values print as numbers.
struct DumpVec {
  LiveVec2 v;
};

// Uses the stream's current flags, so inside the dump each coordinate prints fixed with three
// decimals. For example, (12.5f, -3f) prints as (12.500,-3.000).
std::ostream& operator<<(std::ostream& out, DumpVec p) {
  return out << '(' << static_cast<double>(p.v.x) << ',' << static_cast<double>(p.v.y) << ')';
}

// Widening float to double is exact, so the printed digits are those of the float value itself.
double wide(float v) { return static_cast<double>(v); }

template <typename Enum>
unsigned number(Enum v) {
  // A uint8_t, or an enum with a char-sized base, would otherwise stream as a character. Widening
  // to unsigned prints its number, such as 2, instead.
  return static_cast<unsigned>(v);
}

}  // namespace

// Feeds the state field by field in one fixed sequence. Two sides only get equal results if both
// feed the same fields in this same order, so adding, removing or moving any call changes every
// hash compared against other builds or replays.
std::uint64_t LiveGameState::deterministicStateHash() const {
  StateHasher h;
  // The seed and the frame counter come first, ahead of all entity data.
  h.u64(random_seed_);
  h.u64(simulation_frame_);
  h.f32(arena_width_);
  h.f32(arena_height_);

  h.u64(stats_.score);
  h.u32(stats_.rank);
  h.u32(stats_.enemy_kills);
  h.u32(stats_.grazed_projectiles);
  h.u32(stats_.hit_count);

  h.u32(passive_score_remainder_);
  h.u32(player_invulnerability_frames_remaining_);

  // The presence flag comes first. Without it, an absent hit and a present one would feed
  // differently shaped byte streams that could coincide with the bytes that follow.
  h.boolean(pending_player_hit_.has_value());
  if (pending_player_hit_) {
    h.vec(pending_player_hit_->position);
    h.f32(pending_player_hit_->nominal_radius);
    h.u32(pending_player_hit_->remaining_frames);
  }

  h.u32(player_attack_power_);
  h.enumeration(config_.enemy_pattern_preset);
  h.enumeration(config_.player_primary_shot.equipped_kind);

  h.u64(next_actor_id_);
  h.u64(next_projectile_id_);

  h.actor(player_);  // the player's path fields are not fed

  const PlayerAbilityState& a = player_ability_state_;
  // Each of these containers feeds its elements in index order, with no length fed before them.
  for (std::uint32_t v : a.cooldown_remaining_frames) h.u32(v);
  for (std::uint32_t v : a.option_fire_cooldown_remaining_frames) h.u32(v);
  for (std::uint32_t v : a.option_fire_cycle_counts) h.u32(v);
  h.u32(a.dodge_active_frames);
  h.u32(a.attack_boost_frames);
  h.u32(a.garbage_attack_cooldown_frames);
  h.u32(a.invulnerability_frames);
  h.u32(a.gap_tap_window_frames);
  h.i32(a.gap_pending_border);
  h.boolean(a.focused);
  h.boolean(a.option_positions_initialized);
  for (bool v : a.gap_border_pressed) h.boolean(v);
  for (LiveVec2 v : a.option_positions) h.vec(v);
  h.vec(a.dodge_direction);
  h.vec(a.last_move_direction);

  // Lists feed their entries in stored order. The same entries held in a different order give a
  // different hash, so every side must keep these lists in the same order.
  for (const SpawnTimer& timer : spawn_timers_) {
    h.u64(timer.rule_index);
    h.u32(timer.remaining_frames);
  }
  for (const PendingEnemySpawn& spawn : pending_enemy_spawns_) {
    h.u64(spawn.rule_index);
    h.u32(spawn.remaining_frames);
    h.u32(spawn.path_duration_frames);
    h.vec(spawn.start);
    h.vec(spawn.control);
    h.vec(spawn.end);
  }
  for (const ScheduledGarbageAttack& attack : scheduled_garbage_attacks_) {
    h.u32(attack.spawn_frame);
    h.u32(attack.source_arena_id);
    h.enumeration(attack.emitter_pattern);
    h.u8(attack.authored_rank_bonus_level);
  }
  // Each enemy feeds the fields it shares with the player first, then its path state.
  for (const ActorInstance& enemy : enemies_) {
    h.actor(enemy);
    h.boolean(enemy.path_active);
    h.u32(enemy.path_age_frames);
    h.u32(enemy.path_duration_frames);
    h.vec(enemy.path_start);
    h.vec(enemy.path_control);
    h.vec(enemy.path_end);
  }
  // Emitters feed their ids, timers and edge-path state. The path state decides where a barnacle
  // carrier is along its walk.
  for (const GarbageEmitterInstance& emitter : garbage_emitters_) {
    h.u64(emitter.id);
    h.body(emitter.body);
    h.u32(emitter.source_arena_id);
    h.u8(emitter.authored_rank_bonus_level);
    h.u32(emitter.lifetime_remaining_frames);
    h.u32(emitter.initial_lifetime_frames);
    h.u32(emitter.fire_cooldown_frames);
    h.enumeration(emitter.pattern);
    h.u32(emitter.rank_accumulator);
    h.f32(emitter.facing_radians);
    h.u8(emitter.edge_path_segment);
    h.boolean(emitter.edge_path_reverse);
    h.boolean(emitter.alternating_gap_ring_offset);
    h.boolean(emitter.show_indicator_sprite);
  }
  // Indicators carry no id. They are told apart only by position in the list and by their own
  // fields.
  for (const AreaSpawnIndicatorInstance& indicator : spawn_indicators_) {
    h.vec(indicator.position);
    h.f32(indicator.initial_radius);
    h.f32(indicator.current_radius);
    h.f32(indicator.final_radius);
    h.u32(indicator.age_frames);
    h.u32(indicator.duration_frames);
  }
  for (const PickupInstance& pickup : pickups_) {
    h.u64(pickup.id);
    h.enumeration(pickup.kind);
    h.body(pickup.body);
    h.boolean(pickup.active);
  }
  // Same presence flag as the pending hit, for the same reason.
  h.boolean(active_bomb_pulse_.has_value());
  if (active_bomb_pulse_) {
    const BombPulseInstance& pulse = *active_bomb_pulse_;
    h.vec(pulse.origin);
    h.f32(pulse.current_radius);
    h.f32(pulse.previous_radius);
    h.f32(pulse.max_radius);
    h.u32(pulse.age_frames);
    h.u32(pulse.duration_frames);
  }
  // Projectiles feed far more fields than the dump prints, including damage, flags, masks and
  // timers.
  for (const ProjectileInstance& p : projectiles_) {
    h.u64(p.id);
    h.u16(p.archetype_id);
    h.enumeration(p.faction);
    h.body(p.body);
    h.i32(p.damage);
    h.f32(p.lifetime_seconds);
    h.f32(p.collision_padding);
    h.enumeration(p.visual_kind);
    h.u32(p.tag);
    h.u32(p.source_emitter_id);
    h.u64(p.parent_id);
    h.f32(p.field_sensitivity);
    h.u32(p.flags);
    h.u32(p.trigger_mask);
    h.u32(p.age_frames);
    h.u32(p.warmup_frames);
    h.u32(p.action_delay_frames);
    h.f32(p.target_speed);
    h.f32(p.speed_ramp_per_second);
    h.f32(p.turn_rate_radians_per_second);
    h.i32(p.sub_emitter_id);
    h.boolean(p.inherit_parent_velocity_for_sub_emitter);
    h.boolean(p.player_option_projectile);
    h.enumeration(p.player_primary_shot_kind);
    h.boolean(p.active);
    h.boolean(p.pattern_controlled);
    h.boolean(p.grazed_by_player);
    h.boolean(p.boosted);
  }
  // The value reflects every byte fed above, in the order it was fed.
  return h.value();
}

std::string LiveGameState::deterministicStateDump() const {
  // Prints fewer fields than the hash feeds. If two dumps match line for line but the hashes on
  // their first lines differ, the difference lies in a field the dump leaves out.
  std::ostringstream out;
  // Dumps are compared between programs, so their numbers never follow the user's locale.
  out.imbue(std::locale::classic());
  // Fixed with three decimals only affects floating-point values: 1.0f prints as 1.000, while
  // integers and counts print unchanged.
  out << std::fixed << std::setprecision(3);
  // The hash is computed here from the same const state, so the header line and the rest of the
  // dump always describe one state.
  out << "frame=" << simulation_frame_ << " seed=" << random_seed_ << " hash=" << deterministicStateHash() << " arena=("
      << wide(arena_width_) << ',' << wide(arena_height_) << ")\n";
  out << "stats score=" << stats_.score << " rank=" << stats_.rank << " kills=" << stats_.enemy_kills
      << " graze=" << stats_.grazed_projectiles << " hits=" << stats_.hit_count
      << " passive=" << passive_score_remainder_ << " player_iframes=" << player_invulnerability_frames_remaining_
      << " pending_hit=" << (pending_player_hit_ ? 1 : 0) << " attack_power=" << player_attack_power_ << '\n';
  // This line appears only when a hit is pending; its presence is already on the stats line as
  // pending_hit=1.
  if (pending_player_hit_) {
    out << "pending_player_hit pos=" << DumpVec{pending_player_hit_->position}
        << " radius=" << wide(pending_player_hit_->nominal_radius)
        << " remaining=" << pending_player_hit_->remaining_frames << '\n';
  }
  // The player line covers position, velocity, health and cooldown. Faction and radius feed the
  // hash only.
  out << "player id=" << player_.id << " archetype=" << player_.archetype_id
      << " pos=" << DumpVec{player_.body.position} << " vel=" << DumpVec{player_.body.velocity}
      << " hp=" << player_.health << " weapon_cd=" << player_.weapon_cooldown_frames << '\n';

  const PlayerAbilityState& a = player_ability_state_;
  out << "abilities focused=" << (a.focused ? 1 : 0)
      << " primary_shot=" << number(config_.player_primary_shot.equipped_kind) << " dodge=" << a.dodge_active_frames
      << " boost=" << a.attack_boost_frames << " garbage_cd=" << a.garbage_attack_cooldown_frames
      << " invuln=" << a.invulnerability_frames << " gap_window=" << a.gap_tap_window_frames
      << " gap_pending=" << a.gap_pending_border << " options_initialized=" << (a.option_positions_initialized ? 1 : 0)
      << '\n';
  out << "cooldowns";
  // The loops index up to these constants, so the ability arrays must hold at least
  // kPlayerAbilitySlotCount and kPlayerOptionCount entries.
  for (std::size_t i = 0; i < kPlayerAbilitySlotCount; ++i) {
    out << " slot" << i << '=' << a.cooldown_remaining_frames[i];
  }
  out << "\noption_fire";
  for (std::size_t i = 0; i < kPlayerOptionCount; ++i) {
    out << " opt" << i << '=' << a.option_fire_cooldown_remaining_frames[i];
  }
  out << "\noption_cycles";
  for (std::size_t i = 0; i < kPlayerOptionCount; ++i) {
    out << " opt" << i << '=' << a.option_fire_cycle_counts[i];
  }
  out << "\noption_pos";
  for (std::size_t i = 0; i < kPlayerOptionCount; ++i) {
    out << " opt" << i << '=' << DumpVec{a.option_positions[i]};
  }

  // Each list opens with its count, and each entry follows on its own indented line. A line diff
  // therefore shows where two runs start to differ in length or content.
  out << "\nscheduled_garbage count=" << scheduled_garbage_attacks_.size();
  for (const ScheduledGarbageAttack& attack : scheduled_garbage_attacks_) {
    out << "\n  frame=" << attack.spawn_frame << " source=" << attack.source_arena_id
        << " pattern=" << number(attack.emitter_pattern) << " bonus_level=" << number(attack.authored_rank_bonus_level);
  }
  out << "\nspawn_timers count=" << spawn_timers_.size();
  for (const SpawnTimer& timer : spawn_timers_) {
    out << "\n  rule=" << timer.rule_index << " remaining=" << timer.remaining_frames;
  }
  out << "\npending_enemy_spawns count=" << pending_enemy_spawns_.size();
  for (const PendingEnemySpawn& spawn : pending_enemy_spawns_) {
    out << "\n  rule=" << spawn.rule_index << " remaining=" << spawn.remaining_frames
        << " duration=" << spawn.path_duration_frames << " start=" << DumpVec{spawn.start}
        << " control=" << DumpVec{spawn.control} << " end=" << DumpVec{spawn.end};
  }
  out << "\nenemies count=" << enemies_.size();
  for (const ActorInstance& enemy : enemies_) {
    out << "\n  id=" << enemy.id << " archetype=" << enemy.archetype_id << " pos=" << DumpVec{enemy.body.position}
        << " vel=" << DumpVec{enemy.body.velocity} << " hp=" << enemy.health << " cd=" << enemy.weapon_cooldown_frames
        << " path=" << (enemy.path_active ? 1 : 0) << " path_age=" << enemy.path_age_frames << '/'
        << enemy.path_duration_frames << " start=" << DumpVec{enemy.path_start}
        << " control=" << DumpVec{enemy.path_control} << " end=" << DumpVec{enemy.path_end};
  }
  out << "\nemitters count=" << garbage_emitters_.size();
  for (const GarbageEmitterInstance& emitter : garbage_emitters_) {
    // Radius, facing and lifetime are printed for emitters. The spawn position and velocity beyond
    // this line are not.
    out << "\n  id=" << emitter.id << " pos=" << DumpVec{emitter.body.position}
        << " radius=" << wide(emitter.body.radius) << " source=" << emitter.source_arena_id
        << " bonus_level=" << number(emitter.authored_rank_bonus_level) << " life=" << emitter.lifetime_remaining_frames
        << '/' << emitter.initial_lifetime_frames << " fire_cd=" << emitter.fire_cooldown_frames
        << " pattern=" << number(emitter.pattern) << " acc=" << emitter.rank_accumulator
        << " facing=" << wide(emitter.facing_radians) << " segment=" << number(emitter.edge_path_segment)
        << " reverse=" << (emitter.edge_path_reverse ? 1 : 0)
        << " alt_gap=" << (emitter.alternating_gap_ring_offset ? 1 : 0)
        << " indicator=" << (emitter.show_indicator_sprite ? 1 : 0);
  }
  out << "\nspawn_indicators count=" << spawn_indicators_.size();
  for (const AreaSpawnIndicatorInstance& indicator : spawn_indicators_) {
    // Radius and age print as current over final, for example 3.500/10.000 and 1/3.
    out << "\n  pos=" << DumpVec{indicator.position} << " radius=" << wide(indicator.current_radius) << '/'
        << wide(indicator.final_radius) << " age=" << indicator.age_frames << '/' << indicator.duration_frames;
  }
  out << "\npickups count=" << pickups_.size();
  for (const PickupInstance& pickup : pickups_) {
    out << "\n  id=" << pickup.id << " kind=" << number(pickup.kind) << " pos=" << DumpVec{pickup.body.position}
        << " vel=" << DumpVec{pickup.body.velocity} << " radius=" << wide(pickup.body.radius)
        << " active=" << (pickup.active ? 1 : 0);
  }
  // The bomb always takes exactly one line, whether active or inactive, so the lines after it stay
  // aligned between dumps.
  if (active_bomb_pulse_) {
    const BombPulseInstance& pulse = *active_bomb_pulse_;
    out << "\nbomb origin=" << DumpVec{pulse.origin} << " radius=" << wide(pulse.current_radius)
        << " prev_radius=" << wide(pulse.previous_radius) << " max_radius=" << wide(pulse.max_radius)
        << " age=" << pulse.age_frames << '/' << pulse.duration_frames;
  } else {
    out << "\nbomb inactive";
  }
  out << "\nprojectiles count=" << projectiles_.size();
  for (const ProjectileInstance& p : projectiles_) {
    out << "\n  id=" << p.id << " archetype=" << p.archetype_id << " faction=" << number(p.faction)
        << " pos=" << DumpVec{p.body.position} << " vel=" << DumpVec{p.body.velocity}
        << " life=" << wide(p.lifetime_seconds) << " age=" << p.age_frames << " target_speed=" << wide(p.target_speed)
        << " ramp=" << wide(p.speed_ramp_per_second) << " turn=" << wide(p.turn_rate_radians_per_second)
        << " option=" << (p.player_option_projectile ? 1 : 0) << " shot=" << number(p.player_primary_shot_kind)
        << " src_emitter=" << p.source_emitter_id << " active=" << (p.active ? 1 : 0)
        << " pattern=" << (p.pattern_controlled ? 1 : 0);
  }
  // Every section except the first ends without a trailing newline.
  return out.str();
}

}  // namespace quorvantile

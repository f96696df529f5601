// Garbage attacks: the sender's cooldown and bonus level, the receiving arena's queue of scheduled
// attacks, and the emitters those attacks create.

#include <algorithm>

#include "live_game_garbage_internal.h"
#include "quorvantile/sim/live_game_random.h"

namespace quorvantile {

namespace {

// Both the random pattern draw and the validity check on received patterns use this count, so the
// patterns are expected at values 0 to 5.
constexpr std::uint32_t kGarbagePatternCount = 6;
// Wherever a bonus level enters this code, it is clamped to this value.
constexpr std::uint32_t kMaxGarbageBonusLevel = 2;
// Keeps the carrier's path at least this far from each edge, even when its radius is smaller.
constexpr float kBarnacleCarrierMinimumInset = 8.0f;
constexpr std::uint32_t kBarnacleCarrierFirstVolleyFrames = 17;
constexpr std::uint32_t kBarnacleCarrierLongestLifetimeFrames = 456;  // 7.6 s

// Speed rises from 216 by 2.2 per unit of the rank term and stops at 360, which a term of about
// 65.5 reaches. A term of 10 gives 238.
float barnacleCarrierSpeed(float rank_term) {
  const float gain = 2.2f * rank_term;
  return gain < 144.0f ? 216.0f + gain : 360.0f;
}

// The carrier's path: down its starting side from mid-height, along the bottom edge, and up the
// far side to mid-height.
LiveVec2 barnacleCarrierPathPoint(float width, float height, float inset, bool reverse, std::uint32_t index) {
  const float left = inset;
  const float right = width - inset;
  const float middle = 0.5f * height;
  const float bottom = height - inset;
  // Index 0 is the start point. The carrier walks toward index 1, then 2, then 3, and any larger
  // index also returns the end point.
  switch (index) {
    case 0:
      return {reverse ? right : left, middle};
    case 1:
      return {reverse ? right : left, bottom};
    case 2:
      return {reverse ? left : right, bottom};
    default:
      return {reverse ? left : right, middle};
  }
}

// Received pattern values can be any byte; only 0 to 5 name a pattern.
bool isKnownGarbagePattern(GarbageEmitterPattern pattern) {
  return static_cast<std::uint32_t>(pattern) < kGarbagePatternCount;
}

// The rank an emitter fires at: the receiving arena's rank raised by 25 % or 50 % of itself
// (rounded up, at least 1) for bonus level 1 or 2, never above the highest rank.
std::uint32_t applyGarbageAuthoredRankBonus(std::uint32_t rank, std::uint32_t level) {
  const std::uint32_t base = std::clamp(rank, LiveGameState::kMinRank, LiveGameState::kMaxRank);
  const std::uint32_t percent = level == 0 ? 0 : (level == 1 ? 25 : 50);
  if (percent == 0) {
    return base;
  }
  // Integer ceiling: at rank 10 and level 1, 25 % is 2.5, rounded up to 3, giving 13. At level 2
  // the bonus is 5, giving 15. Any level above 1 counts as 50 %.
  const std::uint32_t bonus = std::max((percent * base + 99) / 100, 1u);
  return std::min(base + bonus, LiveGameState::kMaxRank);
}

}  // namespace

// Values outside the six patterns fall out of the switch and return "unknown".
std::string_view garbageEmitterPatternName(GarbageEmitterPattern pattern) {
  switch (pattern) {
    case GarbageEmitterPattern::Fan:
      return "fan";
    case GarbageEmitterPattern::RankBurst:
      return "rank_burst";
    case GarbageEmitterPattern::TwinOrbit:
      return "twin_orbit";
    case GarbageEmitterPattern::TopRain:
      return "top_rain";
    case GarbageEmitterPattern::BarnacleCarrier:
      return "barnacle_carrier";
    case GarbageEmitterPattern::AlternatingGapRing:
      return "alternating_gap_ring";
  }
  return "unknown";
}

bool LiveGameState::canTriggerGarbageAttack() const {
  return player_ability_state_.garbage_attack_cooldown_frames == 0;
}

std::uint32_t LiveGameState::garbageAttackStartupFrames() const {
  return secondsToFramesCeil(config_.player_ability.garbage_attack.startup_delay_seconds);
}

bool LiveGameState::tryConsumeGarbageAttack() {
  if (!canTriggerGarbageAttack()) {
    return false;
  }
  // Starting the cooldown is what consumes the attack. A call made during the cooldown changes
  // nothing and returns false.
  player_ability_state_.garbage_attack_cooldown_frames =
      secondsToFramesCeil(config_.player_ability.garbage_attack.cooldown_seconds);
  return true;
}

std::uint32_t LiveGameState::garbageAttackAuthoredRankBonusLevel() const {
  // The attack-power section index becomes the bonus level, capped at 2.
  return std::min(attackPowerSections(player_attack_power_).index, kMaxGarbageBonusLevel);
}

GarbageEmitterPattern LiveGameState::sampleGarbageEmitterPattern() {
  // Draws 0 to 5 and casts the result, so the six patterns must sit at those enum values.
  return static_cast<GarbageEmitterPattern>(drawUniformInt(rng_, 0, kGarbagePatternCount - 1));
}

bool LiveGameState::scheduleGarbageAttack(std::uint32_t spawn_frame, std::uint32_t source_arena_id,
                                          GarbageEmitterPattern pattern, std::uint32_t bonus_level) {
  // The pattern byte and the frame come from the network as they were sent.
  if (!isKnownGarbagePattern(pattern)) {
    return false;
  }
  // Only frames too far ahead are refused. A frame already in the past is accepted and spawns at
  // the next processScheduledGarbageAttacks.
  if (spawn_frame > simulation_frame_ && spawn_frame - simulation_frame_ > kMaxGarbageAttackLeadFrames) {
    return false;
  }
  // Queued attacks and live emitters share one cap, so an arena at the cap refuses new attacks
  // until emitters expire or spawn.
  if (scheduled_garbage_attacks_.size() + garbage_emitters_.size() >= kMaxGarbageAttacksInFlight) {
    return false;
  }
  ScheduledGarbageAttack attack;
  attack.spawn_frame = spawn_frame;
  attack.source_arena_id = source_arena_id;
  attack.emitter_pattern = pattern;
  // The level is clamped before it is narrowed to a byte, so a large value cannot wrap.
  attack.authored_rank_bonus_level = static_cast<std::uint8_t>(std::min(bonus_level, kMaxGarbageBonusLevel));
  scheduled_garbage_attacks_.push_back(attack);
  return true;
}

const LiveGameState::ScheduledGarbageAttack* LiveGameState::nextScheduledGarbageAttack() const {
  const ScheduledGarbageAttack* next = nullptr;
  for (const ScheduledGarbageAttack& attack : scheduled_garbage_attacks_) {
    // Attacks whose frame has passed are skipped. Among the rest, the earliest frame wins, and on
    // a tie the one queued first wins.
    if (attack.spawn_frame < simulation_frame_) {
      continue;
    }
    if (next == nullptr || attack.spawn_frame < next->spawn_frame) {
      next = &attack;
    }
  }
  return next;
}

// Each of these three accessors searches the queue again. Each returns nullopt when no attack is
// due now or later.
std::optional<std::uint32_t> LiveGameState::nextScheduledGarbageAttackFrame() const {
  const ScheduledGarbageAttack* next = nextScheduledGarbageAttack();
  return next ? std::optional<std::uint32_t>(next->spawn_frame) : std::nullopt;
}

std::optional<std::uint32_t> LiveGameState::nextScheduledGarbageAttackSourceArenaId() const {
  const ScheduledGarbageAttack* next = nextScheduledGarbageAttack();
  return next ? std::optional<std::uint32_t>(next->source_arena_id) : std::nullopt;
}

std::optional<GarbageEmitterPattern> LiveGameState::nextScheduledGarbageAttackPattern() const {
  const ScheduledGarbageAttack* next = nextScheduledGarbageAttack();
  return next ? std::optional<GarbageEmitterPattern>(next->emitter_pattern) : std::nullopt;
}

std::uint32_t LiveGameState::effectiveGarbageEmitterRank(const GarbageEmitterInstance& emitter) const {
  // Reads the arena's current rank on every call, so an emitter's strength follows rank changes
  // while it lives.
  return applyGarbageAuthoredRankBonus(stats_.rank, emitter.authored_rank_bonus_level);
}

void LiveGameState::activateGarbageAttack() {
  // During the cooldown nothing is drawn or queued, so rng_ is not touched either.
  if (!tryConsumeGarbageAttack()) {
    return;
  }
  const std::uint32_t level = garbageAttackAuthoredRankBonusLevel();
  const GarbageEmitterPattern pattern = sampleGarbageEmitterPattern();
  // An arena alone sends its attack into itself; the frame is cut to the queue's 32 bits.
  scheduleGarbageAttack(static_cast<std::uint32_t>(simulation_frame_ + garbageAttackStartupFrames()), 0, pattern,
                        level);
  recent_audio_frame_.player_ability_activated_count += 1;
}

void LiveGameState::processScheduledGarbageAttacks() {
  // Due attacks spawn in queue order. The rest are compacted in place and keep their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < scheduled_garbage_attacks_.size(); ++i) {
    const ScheduledGarbageAttack attack = scheduled_garbage_attacks_[i];
    if (attack.spawn_frame <= simulation_frame_) {
      spawnGarbageEmitter(attack.source_arena_id, attack.emitter_pattern, attack.authored_rank_bonus_level);
    } else {
      scheduled_garbage_attacks_[kept++] = attack;
    }
  }
  scheduled_garbage_attacks_.resize(kept);
}

void LiveGameState::spawnGarbageEmitter(std::uint32_t source_arena_id, GarbageEmitterPattern pattern,
                                        std::uint32_t bonus_level) {
  const GarbageAttackConfig& garbage = config_.player_ability.garbage_attack;
  const std::uint32_t level = std::min(bonus_level, kMaxGarbageBonusLevel);
  // The level is clamped again because callers may pass any value. The resulting term p scales the
  // emitter's lifetime, size and speed.
  const float p = garbageRankTerm(applyGarbageAuthoredRankBonus(stats_.rank, level));
  const float extra_seconds = std::min(0.006f * p, 0.4f);
  // The radius grows by 0.55 per unit of p, up to 14 extra. p = 10 adds 5.5 to the radius and 0.06
  // s to the lifetime.
  const float radius = garbage.emitter_render_radius + std::min(0.55f * p, 14.0f);

  GarbageEmitterInstance emitter;
  emitter.id = next_actor_id_++;
  emitter.body.position = {0.5f * arena_width_, garbage.emitter_spawn_y};
  emitter.body.velocity = {0.0f, 0.0f};
  emitter.body.radius = radius;
  emitter.source_arena_id = source_arena_id;
  emitter.authored_rank_bonus_level = static_cast<std::uint8_t>(level);
  // The base lifetime is 1.25 times the configured duration, plus up to 0.4 s from p.
  emitter.lifetime_remaining_frames = secondsToFramesCeil(1.25f * garbage.duration_seconds + extra_seconds);
  emitter.initial_lifetime_frames = emitter.lifetime_remaining_frames;
  emitter.fire_cooldown_frames = 0;
  emitter.pattern = pattern;
  emitter.rank_accumulator = 0;
  // -π/2 points toward smaller y.
  emitter.facing_radians = -kHalfPi;
  emitter.edge_path_segment = 0;
  emitter.edge_path_reverse = false;
  emitter.alternating_gap_ring_offset = false;
  // TopRain is the only pattern that hides the indicator sprite.
  emitter.show_indicator_sprite = pattern != GarbageEmitterPattern::TopRain;

  if (pattern == GarbageEmitterPattern::BarnacleCarrier) {
    // The carrier starts at mid-height on a side edge drawn at random and heads for that side's
    // bottom corner.
    const bool reverse = drawUniformInt(rng_, 0, 1) == 1;
    emitter.edge_path_reverse = reverse;
    const float lifetime_term = 0.02f * p;
    emitter.lifetime_remaining_frames =
        lifetime_term < 1.2f ? secondsToFramesCeil(6.4f + lifetime_term) : kBarnacleCarrierLongestLifetimeFrames;
    emitter.initial_lifetime_frames = emitter.lifetime_remaining_frames;
    // updateBarnacleCarrier recomputes this inset from the same radius, so the path points line up
    // with where the carrier is placed here.
    const float inset = std::max(radius, kBarnacleCarrierMinimumInset);
    emitter.body.position = {reverse ? arena_width_ - inset : inset, 0.5f * arena_height_};
    const LiveVec2 direction =
        unitTowards(emitter.body.position, {emitter.body.position.x, arena_height_ - inset}, {0.0f, 1.0f});
    emitter.body.velocity = direction * barnacleCarrierSpeed(p);
    emitter.facing_radians = ::atan2f(direction.y, direction.x);
    // The first volley waits 17 frames; after that, firing is governed by the cooldown that
    // updateBarnacleCarrier counts down.
    emitter.fire_cooldown_frames = kBarnacleCarrierFirstVolleyFrames;
  }
  garbage_emitters_.push_back(emitter);
}

void LiveGameState::updateGarbageEmitters(float dt) {
  const GarbageAttackConfig& garbage = config_.player_ability.garbage_attack;
  for (GarbageEmitterInstance& emitter : garbage_emitters_) {
    // Emitters already at zero lifetime skip the update and are removed below.
    if (emitter.lifetime_remaining_frames == 0) {
      continue;
    }
    const std::uint32_t lifetime_before = emitter.lifetime_remaining_frames;
    const std::uint32_t rank = effectiveGarbageEmitterRank(emitter);
    const float p = garbageRankTerm(rank);
    if (emitter.pattern == GarbageEmitterPattern::BarnacleCarrier) {
      updateBarnacleCarrier(emitter, dt, p, lifetime_before);
      continue;
    }

    // p = 10 adds 90 degrees per second to the configured rotation speed; the addition stops at
    // 320.
    const float rotation = (garbage.rotation_speed_degrees + std::min(9.0f * p, 320.0f)) * kDegreesToRadians;
    switch (emitter.pattern) {
      case GarbageEmitterPattern::RankBurst:
        // A budget in sixteenths of a shot: r / 8 shots per frame on average, the rest carried over.
        emitter.rank_accumulator += 2 * rank;
        // RankBurst ignores the fire cooldown. At rank 12 it adds 24: the first frame fires once
        // and keeps 8, the second reaches 32 and fires twice, averaging 1.5 = 12 / 8 shots per
        // frame.
        while (emitter.rank_accumulator > 15) {
          emitter.rank_accumulator -= 16;
          fireGarbageEmitter(emitter);
        }
        break;
      case GarbageEmitterPattern::TwinOrbit:
        // Set from the elapsed frames rather than accumulated, so the angle depends only on the
        // emitter's age.
        emitter.facing_radians =
            static_cast<float>(emitter.initial_lifetime_frames - lifetime_before) * dt * rotation - kHalfPi;
        [[fallthrough]];
      default:
        // The other patterns count the cooldown down and call fireGarbageEmitter on every frame.
        if (emitter.fire_cooldown_frames > 0) {
          --emitter.fire_cooldown_frames;
        }
        fireGarbageEmitter(emitter);
        break;
    }
    // The rotation is applied after firing, so this frame's shots use the facing from before the
    // turn.
    if (emitter.pattern == GarbageEmitterPattern::Fan || emitter.pattern == GarbageEmitterPattern::RankBurst) {
      emitter.facing_radians += rotation * dt;
    }
    // lifetime_before was nonzero, so this decrement cannot wrap.
    emitter.lifetime_remaining_frames -= 1;
  }
  // Removal happens after the loop, so no emitter is erased while the loop is iterating over the
  // list.
  std::erase_if(garbage_emitters_,
                [](const GarbageEmitterInstance& emitter) { return emitter.lifetime_remaining_frames == 0; });
  // Spawn indicators advance once per garbage update, releasing any projectiles whose telegraph
  // has finished.
  updateSpawnIndicators();
}

void LiveGameState::updateBarnacleCarrier(GarbageEmitterInstance& emitter, float dt, float p,
                                          std::uint32_t lifetime_before) {
  const float inset = std::max(emitter.body.radius, kBarnacleCarrierMinimumInset);
  const float speed = barnacleCarrierSpeed(p);
  auto pathPoint = [&](std::uint32_t index) {
    return barnacleCarrierPathPoint(arena_width_, arena_height_, inset, emitter.edge_path_reverse, index);
  };
  auto stop = [&emitter] {
    emitter.body.velocity = {0.0f, 0.0f};
    emitter.lifetime_remaining_frames = 0;  // removed after the loop, without a last volley
  };

  // Walk this frame's distance along the path; a corner reached on the way is turned at once and
  // the rest of the distance runs along the next edge.
  float budget = dt * speed;
  // For example, 4 units from a corner with 10 to spend, the carrier snaps to the corner and moves
  // the remaining 6 along the next edge.
  while (budget > 0.0f) {
    // A segment above 2 means the end point has been reached.
    if (emitter.edge_path_segment > 2) {
      stop();
      return;
    }
    const LiveVec2 target = pathPoint(emitter.edge_path_segment + 1u);
    const LiveVec2 delta = target - emitter.body.position;
    const float distance = vectorLength(delta);
    // The 0.001 margin snaps onto a point within rounding distance, so the carrier does not stop a
    // hair short of a corner.
    if (distance <= budget + 0.001f) {
      emitter.body.position = target;
      budget -= distance;
      emitter.edge_path_segment += 1;
      continue;
    }
    // distance here exceeds budget + 0.001, so it is positive.
    const LiveVec2 direction = delta / distance;
    emitter.body.position += direction * budget;
    emitter.facing_radians = ::atan2f(direction.y, direction.x);
    break;
  }
  // Reaching the last point during the walk ends the carrier in this same frame.
  if (emitter.edge_path_segment > 2) {
    stop();
    return;
  }

  // Velocity and facing point along the edge ahead, both for the shots fired now and for the next
  // frame.
  const LiveVec2 direction =
      unitTowards(emitter.body.position, pathPoint(emitter.edge_path_segment + 1u), {0.0f, 1.0f});
  emitter.body.velocity = direction * speed;
  emitter.facing_radians = ::atan2f(direction.y, direction.x);
  if (emitter.fire_cooldown_frames > 0) {
    --emitter.fire_cooldown_frames;
  }
  // Hazards appear only after their telegraph: a carrier close to its end no longer fires.
  if (lifetime_before > kBarnacleCarrierIndicatorFrames && emitter.fire_cooldown_frames == 0) {
    fireGarbageEmitter(emitter);
  }
  // The caller skips its own decrement for carriers, so this is the only one.
  emitter.lifetime_remaining_frames -= 1;
}

}  // namespace quorvantile

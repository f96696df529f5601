// Garbage attacks: the sender's cooldown and bonus level, the receiving arena's queue of scheduled
// attacks, and the emitters those attacks create.

#include <algorithm>

#include "live_game_internal.h"
#include "quorvantile/sim/live_game_random.h"

namespace quorvantile {

namespace {

constexpr std::uint32_t kGarbagePatternCount = 6;
constexpr std::uint32_t kMaxGarbageBonusLevel = 2;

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
  const std::uint32_t bonus = std::max((percent * base + 99) / 100, 1u);
  return std::min(base + bonus, LiveGameState::kMaxRank);
}

}  // namespace

std::string_view garbageEmitterPatternName(GarbageEmitterPattern pattern) {
  switch (pattern) {
    case GarbageEmitterPattern::Fan: return "fan";
    case GarbageEmitterPattern::RankBurst: return "rank_burst";
    case GarbageEmitterPattern::TwinOrbit: return "twin_orbit";
    case GarbageEmitterPattern::TopRain: return "top_rain";
    case GarbageEmitterPattern::BarnacleCarrier: return "barnacle_carrier";
    case GarbageEmitterPattern::AlternatingGapRing: return "alternating_gap_ring";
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
  player_ability_state_.garbage_attack_cooldown_frames =
      secondsToFramesCeil(config_.player_ability.garbage_attack.cooldown_seconds);
  return true;
}

std::uint32_t LiveGameState::garbageAttackAuthoredRankBonusLevel() const {
  return std::min(attackPowerSections(player_attack_power_).index, kMaxGarbageBonusLevel);
}

GarbageEmitterPattern LiveGameState::sampleGarbageEmitterPattern() {
  return static_cast<GarbageEmitterPattern>(drawUniformInt(rng_, 0, kGarbagePatternCount - 1));
}

bool LiveGameState::scheduleGarbageAttack(std::uint32_t spawn_frame, std::uint32_t source_arena_id,
                                          GarbageEmitterPattern pattern, std::uint32_t bonus_level) {
  // The pattern byte and the frame come from the network as they were sent.
  if (!isKnownGarbagePattern(pattern)) {
    return false;
  }
  if (spawn_frame > simulation_frame_ && spawn_frame - simulation_frame_ > kMaxGarbageAttackLeadFrames) {
    return false;
  }
  if (scheduled_garbage_attacks_.size() >= kMaxScheduledGarbageAttacks) {
    return false;
  }
  ScheduledGarbageAttack attack;
  attack.spawn_frame = spawn_frame;
  attack.source_arena_id = source_arena_id;
  attack.emitter_pattern = pattern;
  attack.authored_rank_bonus_level = static_cast<std::uint8_t>(std::min(bonus_level, kMaxGarbageBonusLevel));
  scheduled_garbage_attacks_.push_back(attack);
  return true;
}

const LiveGameState::ScheduledGarbageAttack* LiveGameState::nextScheduledGarbageAttack() const {
  const ScheduledGarbageAttack* next = nullptr;
  for (const ScheduledGarbageAttack& attack : scheduled_garbage_attacks_) {
    if (attack.spawn_frame < simulation_frame_) {
      continue;
    }
    if (next == nullptr || attack.spawn_frame < next->spawn_frame) {
      next = &attack;
    }
  }
  return next;
}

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
  return applyGarbageAuthoredRankBonus(stats_.rank, emitter.authored_rank_bonus_level);
}

void LiveGameState::activateGarbageAttack() {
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
  // Scheduled attacks do not create emitters yet.
}

void LiveGameState::updateGarbageEmitters(float /*dt*/) {
  // Emitters neither move nor fire yet; finished ones leave, then the held-back projectiles advance.
  std::erase_if(garbage_emitters_,
                [](const GarbageEmitterInstance& emitter) { return emitter.lifetime_remaining_frames == 0; });
  updateSpawnIndicators();
}

}  // namespace quorvantile

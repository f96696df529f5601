// One volley of a garbage emitter in each of its six patterns, scaled by the emitter's rank term.

#include <algorithm>

#include "live_game_garbage_internal.h"
#include "quorvantile/sim/live_game_random.h"

namespace quorvantile {

namespace {

// Also the margin kept from the top and bottom edges when the hazard's height is clamped below, so
// a side hazard never pokes past either edge.
constexpr float kBarnacleHazardRadius = 48.0f;
// How far the hazard's centre sits in from the side or bottom edge it is placed on.
constexpr float kBarnacleHazardEdgeOffset = 46.0f;
// Used instead of the configured interval once rank has shortened it to 0.05 s or less.
constexpr std::uint32_t kFanShortestCooldownFrames = 3;

// Places a shot on the ring around the emitter at the given angle, flying outward at the given speed.
void launchFromRing(ProjectileInstance& projectile, const GarbageEmitterInstance& emitter, float shot_radius,
                    float angle, float speed) {
  const LiveVec2 unit = unitFromAngle(angle);
  // The shot starts just clear of the emitter: shot radius plus emitter radius plus a 2-unit gap.
  // For example, a 6-unit shot from a 20-unit emitter starts 28 units from its centre.
  const float distance = shot_radius + emitter.body.radius + 2.0f;
  projectile.body.position = emitter.body.position + unit * distance;
  projectile.body.velocity = unit * speed;
}

}  // namespace

// Every garbage shot is enemy-faction and carries the id of the emitter that fired it.
ProjectileInstance LiveGameState::makeGarbageProjectile(const GarbageEmitterInstance& emitter,
                                                        std::uint16_t archetype_id) {
  ProjectileInstance projectile = makeProjectile(projectileArchetype(archetype_id), archetype_id, LiveFaction::Enemy);
  projectile.source_emitter_id = static_cast<std::uint32_t>(emitter.id);
  return projectile;
}

void LiveGameState::fireGarbageEmitter(GarbageEmitterInstance& emitter) {
  // RankBurst is exempt from the cooldown gate because its routine never sets a cooldown, so it
  // fires on every call. Every other pattern waits for its cooldown to reach zero.
  if (emitter.pattern != GarbageEmitterPattern::RankBurst && emitter.fire_cooldown_frames != 0) {
    return;
  }
  // Counted once per volley, whatever the number of shots in it.
  recent_audio_frame_.emitter_fire_count += 1;
  const std::uint32_t rank = effectiveGarbageEmitterRank(emitter);
  // The rank term is computed once and shared by the pattern below. Rank 1 gives 0, so every
  // formula falls back to its base value; rank 4 gives 6.
  const float p = garbageRankTerm(rank);
  switch (emitter.pattern) {
    case GarbageEmitterPattern::Fan:
      fireGarbageFan(emitter, rank, p);
      break;
    case GarbageEmitterPattern::RankBurst:
      fireGarbageRankBurst(emitter, p);
      break;
    case GarbageEmitterPattern::TwinOrbit:
      fireGarbageTwinOrbit(emitter, rank, p);
      break;
    case GarbageEmitterPattern::TopRain:
      fireGarbageTopRain(emitter, rank, p);
      break;
    case GarbageEmitterPattern::BarnacleCarrier:
      fireGarbageBarnacle(emitter, p);
      break;
    case GarbageEmitterPattern::AlternatingGapRing:
      fireGarbageAlternatingGapRing(emitter, rank, p);
      break;
  }
}

void LiveGameState::fireGarbageFan(GarbageEmitterInstance& emitter, std::uint32_t rank, float p) {
  const GarbageAttackConfig& garbage = config_.player_ability.garbage_attack;
  const ProjectileArchetype& shot = projectileArchetype(garbage.projectile_archetype_id);
  // The configured count plus up to 12 extra shots for rank, never fewer than one. For example, a
  // base of 5 at rank 4 gives 9 shots.
  const std::uint32_t count = std::max<std::uint32_t>(garbage.projectile_count + std::min(rank, 12u), 1u);
  // The fan widens by 3.2 degrees per unit of the rank term, at most 120 degrees beyond the
  // configured spread.
  const float spread = (garbage.fan_spread_degrees + std::min(3.2f * p, 120.0f)) * kDegreesToRadians;
  const float start = emitter.facing_radians - 0.5f * spread;
  // The first and last shots sit on the spread's edges. With a single shot the step is 0, so that
  // shot leaves at the start edge, half the spread off the facing.
  const float step = count > 1 ? spread / static_cast<float>(count - 1) : 0.0f;
  // Rank adds 14 units of speed per unit of the rank term, capped at 420 extra.
  const float speed = shot.speed + std::min(14.0f * p, 420.0f);
  for (std::uint32_t i = 0; i < count; ++i) {
    ProjectileInstance projectile = makeGarbageProjectile(emitter, garbage.projectile_archetype_id);
    launchFromRing(projectile, emitter, shot.radius, static_cast<float>(i) * step + start, speed);
    projectiles_.push_back(projectile);
  }
  const float interval = garbage.fire_interval_seconds - std::min(0.006f * p, 0.22f);
  // The interval drops by 0.006 s per unit of the rank term, at most 0.22 s. For example, 0.5 s at
  // p = 6 becomes 0.464 s. At 0.05 s or below, the fixed three-frame cooldown replaces it.
  emitter.fire_cooldown_frames = interval > 0.05f ? secondsToFramesCeil(interval) : kFanShortestCooldownFrames;
}

void LiveGameState::fireGarbageRankBurst(GarbageEmitterInstance& emitter, float p) {
  const std::uint16_t archetype_id = config_.player_ability.garbage_attack.projectile_archetype_id;
  const ProjectileArchetype& shot = projectileArchetype(archetype_id);
  // A random direction each call, drawn from the shared generator, so the draw order affects every
  // later random result.
  const float angle = drawCanonicalFloat(rng_) * kTwoPi;
  const float gain = 1.2f * p;
  ProjectileInstance projectile = makeGarbageProjectile(emitter, archetype_id);
  // Speed is 210 plus 1.2 per unit of the rank term; it switches to 300 once the gain reaches 90,
  // where the two expressions meet, so the speed never jumps.
  launchFromRing(projectile, emitter, shot.radius, angle, gain < 90.0f ? 210.0f + gain : 300.0f);
  projectile.visual_kind = ProjectileVisualKind::Orb;
  projectiles_.push_back(projectile);
}

void LiveGameState::fireGarbageTwinOrbit(GarbageEmitterInstance& emitter, std::uint32_t rank, float p) {
  const std::uint16_t archetype_id = config_.player_ability.garbage_attack.projectile_archetype_id;
  const ProjectileArchetype& shot = projectileArchetype(archetype_id);
  // Up to rank 11, each ring has rank + 4 shots spaced evenly around the circle (15 at most). From
  // rank 12 on, it has 16 shots at the fixed step.
  const bool small = 2 * rank <= 23;
  const std::uint32_t count = small ? rank + 4 : 16;
  const float step = small ? kTwoPi / static_cast<float>(count) : 0.3926991f;
  const float gain = 1.2f * p;
  // Rises by 1.2 per unit of the rank term and holds at 235 from a gain of 70, where the two
  // expressions meet.
  const float target_speed = gain < 70.0f ? 165.0f + gain : 235.0f;
  // Two rings turning against each other; each arm's shots start slow and curve to its own side.
  for (const float side : {-1.0f, 1.0f}) {
    for (std::uint32_t i = 0; i < count; ++i) {
      ProjectileInstance projectile = makeGarbageProjectile(emitter, archetype_id);
      // The -1 ring uses the negated facing, so as the facing turns, the two rings' start angles
      // move in opposite directions.
      launchFromRing(projectile, emitter, shot.radius, static_cast<float>(i) * step + side * emitter.facing_radians,
                     1.0f);
      projectile.target_speed = target_speed;
      projectile.speed_ramp_per_second = 520.0f;
      projectile.turn_rate_radians_per_second = side * 0.65f;
      projectile.visual_kind = ProjectileVisualKind::Arrowhead;
      projectiles_.push_back(projectile);
    }
  }
  // 0.65 s, shortened by at most 0.2 s, so the pause between volleys never falls below 0.45 s.
  emitter.fire_cooldown_frames = secondsToFramesCeil(0.65f - std::min(0.0025f * p, 0.2f));
}

void LiveGameState::fireGarbageTopRain(GarbageEmitterInstance& emitter, std::uint32_t rank, float p) {
  const ProjectileArchetype& large = projectileArchetype(kGarbageLargeProjectileArchetypeId);
  // rank / 2 + 1 shots, capped at 4. Ranks 0 and 1 give 1 shot, ranks 2 and 3 give 2, and rank 6
  // or higher gives 4.
  const std::uint32_t count = std::min(rank / 2 + 1, 4u);
  const float fall_gain = 0.8f * p;
  // Both speeds grow linearly with the rank term and hold at their caps (70 and 390), where each
  // expression meets its cap.
  const float fall_speed = fall_gain < 42.0f ? 28.0f + fall_gain : 70.0f;
  const float target_gain = 2.2f * p;
  const float target_speed = target_gain < 180.0f ? 210.0f + target_gain : 390.0f;
  // Shots enter from the top edge at random columns; the emitter's own position plays no part.
  for (std::uint32_t i = 0; i < count; ++i) {
    ProjectileInstance projectile = makeGarbageProjectile(emitter, kGarbageLargeProjectileArchetypeId);
    const float u = drawCanonicalFloat(rng_);
    // The x range keeps the whole shot inside both side walls. The y value places the centre just
    // above the top edge, so 2 units of the body overlap the arena.
    projectile.body.position = {u * (arena_width_ - 2.0f * large.radius) + large.radius, 2.0f - large.radius};
    projectile.body.velocity = {0.0f, fall_speed};
    projectile.target_speed = target_speed;
    projectile.speed_ramp_per_second = 220.0f;
    projectiles_.push_back(projectile);
  }
  // 0.52 s, shortened by at most 0.18 s, so never below 0.34 s.
  emitter.fire_cooldown_frames = secondsToFramesCeil(0.52f - std::min(0.003f * p, 0.18f));
}

void LiveGameState::fireGarbageBarnacle(GarbageEmitterInstance& emitter, float p) {
  const ProjectileArchetype& large = projectileArchetype(kGarbageLargeProjectileArchetypeId);
  ProjectileInstance hazard = makeGarbageProjectile(emitter, kGarbageLargeProjectileArchetypeId);
  // The large archetype's radius is replaced by the fixed hazard radius.
  hazard.body.radius = kBarnacleHazardRadius;
  hazard.visual_kind = ProjectileVisualKind::HazardBarnacle;
  hazard.body.velocity = {0.0f, 0.0f};
  const float lifetime = 0.92f * large.lifetime_seconds;
  // 92% of the large archetype's lifetime, but never under 3.6 s.
  hazard.lifetime_seconds = lifetime > 3.6f ? lifetime : 3.6f;

  // A wall hazard on the edge the carrier is running along: its starting side, the bottom, or the
  // far side, at the carrier's height kept clear of the corners.
  const float width = arena_width_;
  const float height = arena_height_;
  const float y = emitter.body.position.y;
  // Clamped into [48, height - 48] so a side hazard stays clear of both corners.
  const float edge_y = y < kBarnacleHazardRadius ? kBarnacleHazardRadius : std::min(height - kBarnacleHazardRadius, y);
  // The reverse flag swaps which side counts as the starting side.
  const float near_x = emitter.edge_path_reverse ? width - kBarnacleHazardEdgeOffset : kBarnacleHazardEdgeOffset;
  const float far_x = emitter.edge_path_reverse ? kBarnacleHazardEdgeOffset : width - kBarnacleHazardEdgeOffset;
  // Segment 0 is the starting side and segment 1 the bottom; any other value is treated as the far
  // side.
  switch (emitter.edge_path_segment) {
    case 0:
      hazard.body.position = {near_x, edge_y};
      break;
    case 1:
      // The bottom hazard follows the carrier's x unclamped.
      hazard.body.position = {emitter.body.position.x, height - kBarnacleHazardEdgeOffset};
      break;
    default:
      hazard.body.position = {far_x, edge_y};
      break;
  }
  // Queued behind a 42-frame indicator rather than pushed straight into the projectile list.
  queueIndicatorProjectileSpawn(hazard, kBarnacleCarrierIndicatorFrames);
  // 0.46 s, shortened by at most 0.12 s, so never below 0.34 s.
  emitter.fire_cooldown_frames = secondsToFramesCeil(0.46f - std::min(0.00175f * p, 0.12f));
}

void LiveGameState::fireGarbageAlternatingGapRing(GarbageEmitterInstance& emitter, std::uint32_t rank, float p) {
  const std::uint16_t archetype_id = config_.player_ability.garbage_attack.projectile_archetype_id;
  const ProjectileArchetype& shot = projectileArchetype(archetype_id);
  const bool small = 2 * rank <= 15;
  // Up to rank 7, the ring has rank / 2 + 8 shots spaced evenly (8 to 11). From rank 8 on, it has
  // 12 shots at the fixed step.
  const std::uint32_t count = small ? rank / 2 + 8 : 12;
  const float step = small ? kTwoPi / static_cast<float>(count) : 0.5235988f;

  const LiveVec2 delta = player_.body.position - emitter.body.position;
  const float distance = vectorLength(delta);
  // The bearing to the player. When the player sits on the emitter, the ring aims at angle pi/2,
  // which points down towards the bottom edge.
  const float aim = distance > kDirectionEpsilon ? ::atan2f(delta.y / distance, delta.x / distance) : kHalfPi;
  // Every second ring is turned by half a step, so the player sits in the gap between two shots.
  const float base = emitter.alternating_gap_ring_offset ? aim + 0.5f * step : aim;
  // The archetype speed plus 20, plus up to 80 more from rank.
  const float speed = (20.0f + shot.speed) + std::min(2.8f * p, 80.0f);
  for (std::uint32_t i = 0; i < count; ++i) {
    ProjectileInstance projectile = makeGarbageProjectile(emitter, archetype_id);
    launchFromRing(projectile, emitter, shot.radius, static_cast<float>(i) * step + base, speed);
    projectiles_.push_back(projectile);
  }
  // Toggled after every volley, which is what makes the offset alternate.
  emitter.alternating_gap_ring_offset = !emitter.alternating_gap_ring_offset;
  // 0.48 s, shortened by at most 0.08 s, so never below 0.40 s.
  emitter.fire_cooldown_frames = secondsToFramesCeil(0.48f - std::min(0.0014f * p, 0.08f));
}

}  // namespace quorvantile

// Enemy waves on quadratic paths, their guns, and the spawn indicators that hold back a projectile.

#include <algorithm>
#include <cmath>

#include "live_game_internal.h"
#include "quorvantile/sim/live_game_random.h"

namespace quorvantile {

// Starts a fresh schedule. Pending waves are dropped, and each spawn rule gets one timer, in rule
// order. The delays draw from rng_ in that order, so reordering the rules changes every later
// random draw.
void LiveGameState::resetSpawnTimers() {
  spawn_timers_.clear();
  pending_enemy_spawns_.clear();
  for (std::size_t i = 0; i < config_.enemy_spawn_rules.size(); ++i) {
    spawn_timers_.push_back({i, sampleSpawnDelayFrames(config_.enemy_spawn_rules[i])});
  }
}

std::uint32_t LiveGameState::sampleSpawnDelayFrames(const EnemySpawnRule& rule) {
  // Sorting the two bounds accepts a rule whose minimum and maximum were given swapped.
  const float shorter = std::min(rule.wave_interval_min_seconds, rule.wave_interval_max_seconds);
  const float longer = std::max(rule.wave_interval_min_seconds, rule.wave_interval_max_seconds);
  const std::uint32_t lo = secondsToFramesCeil(shorter);
  // When both bounds are zero or below, the range collapses to lo. Otherwise hi is raised to at
  // least lo, so the draw never receives an inverted range.
  const std::uint32_t hi = longer > 0.0f ? std::max(lo, secondsToFramesCeil(longer)) : lo;
  return drawUniformUint(rng_, lo, hi);
}

void LiveGameState::spawnEnemyWave(std::size_t rule_index, const EnemySpawnRule& rule) {
  const ActorArchetype& archetype = actorArchetype(rule.actor_archetype_id);
  const float r = archetype.radius;
  const float m = rule.spawn_margin;
  const float width = arena_width_;
  const float height = arena_height_;
  // Points outside a border lie r + m beyond it; sums and differences run left to right, as
  // width - r - m, so that every build rounds them alike.
  const float outside = r + m;
  const float inner_right = width - r - m;
  const float inner_bottom = height - r - m;

  // Sides for entry are 0 top, 1 left and 2 right; for exit they are 0 bottom, 1 left and 2 right.
  // A turn of 1 or 2 makes the exit side differ from the entry side. For example, entry 1 with
  // turn 2 exits at side 0, the bottom.
  const std::int32_t entry = drawUniformInt(rng_, 0, 2);
  const std::int32_t turn = drawUniformInt(rng_, 1, 2);
  const std::int32_t exit = (entry + turn) % 3;

  LiveVec2 start;
  if (entry == 0) {
    // The max keeps the draw range from inverting when the arena is narrower than twice r + m.
    start.x = drawUniformFloat(rng_, outside, std::max(inner_right, outside));
    start.y = -outside;
  } else {
    start.x = entry == 1 ? -outside : width + r + m;
    // Enemies entering from a side start in the upper half of the arena.
    start.y = drawUniformFloat(rng_, outside, std::max(0.5f * height, outside));
  }

  LiveVec2 end;
  if (exit == 0) {
    end.x = drawUniformFloat(rng_, outside, std::max(inner_right, outside));
    end.y = height + r + m;
  } else {
    end.x = exit == 1 ? -outside : width + r + m;
    // Enemies leaving by a side exit between two thirds of the height and the inner bottom.
    const float low_y = 0.6666667f * height;
    end.y = drawUniformFloat(rng_, low_y, std::max(inner_bottom, low_y));
  }

  const LiveVec2 mid{(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f};
  LiveVec2 waypoint;
  // The waypoint is drawn within the middle half of the arena on each axis.
  waypoint.x = drawUniformFloat(rng_, 0.25f * width, 0.75f * width);
  waypoint.y = drawUniformFloat(rng_, 0.25f * height, 0.75f * height);

  // Pull the waypoint toward the straight line until the path bends by at most the limit.
  for (int pass = 0; pass < 8; ++pass) {
    // {0, 1} is the fallback direction passed to unitTowards.
    const LiveVec2 in = unitTowards(start, waypoint, {0.0f, 1.0f});
    const LiveVec2 out = unitTowards(waypoint, end, {0.0f, 1.0f});
    const float dot = in.x * out.x + in.y * out.y;
    // Rounding can push the dot product of two unit vectors above 1, where acosf has no result.
    // Such a path is treated as straight and accepted.
    if (dot > 1.0f) {
      break;
    }
    // A dot of -1 or less is a full reversal and always triggers another pull.
    if (dot > -1.0f && ::acosf(dot) <= kEnemyWaveMaxTurnRadians) {
      break;
    }
    // Each pass closes 35 % of the remaining gap to the midpoint. After all 8 passes about 3 % of
    // the first offset remains, and the loop stops even if the bend still exceeds the limit.
    waypoint += (mid - waypoint) * 0.35f;
  }
  // The quadratic path passes through the waypoint half-way.
  const LiveVec2 control{waypoint.x + waypoint.x - mid.x, waypoint.y + waypoint.y - mid.y};

  float speed_factor = drawUniformFloat(rng_, 1.15f, 1.35f);
  // Each rank above 1 adds 0.006 to the factor, capped at 0.45, which rank 76 reaches. Rank 21,
  // for example, adds 0.12.
  const float rank_steps = static_cast<float>(stats_.rank) - 1.0f;
  if (rank_steps > 0.0f) {
    speed_factor += std::min(rank_steps * 0.006f, 0.45f);
  }
  // A faster factor shortens the path: 6 s of travel at factor 1.5 takes the frames of 4 s. The
  // floor of one frame keeps the duration nonzero, because updateEnemies divides by it.
  const std::uint32_t path_duration = std::max(secondsToFramesCeil(rule.path_travel_seconds / speed_factor), 1u);

  const std::uint32_t count_lo = std::max<std::uint32_t>(1u, rule.wave_enemy_count_min);
  const std::uint32_t count_hi = std::max<std::uint32_t>(rule.wave_enemy_count_max, count_lo);
  const std::uint32_t count = drawUniformUint(rng_, count_lo, count_hi);
  // The stagger is at least one frame, so no two enemies of a wave appear on the same frame.
  const std::uint32_t stagger = std::max(secondsToFramesCeil(rule.wave_spawn_stagger_seconds), 1u);

  for (std::uint32_t j = 0; j < count; ++j) {
    // A stagger of days would overflow the frame count: the late entries wait as long as it can hold.
    const std::uint64_t wait = static_cast<std::uint64_t>(j) * stagger;
    const auto remaining = static_cast<std::uint32_t>(std::min<std::uint64_t>(wait, 0xFFFFFFFFu));
    // All enemies of a wave share one path and duration; only their wait differs. A stagger of 10
    // gives waits 0, 10, 20.
    pending_enemy_spawns_.push_back({rule_index, remaining, path_duration, start, control, end});
  }
}

void LiveGameState::spawnEnemy(const EnemySpawnRule& rule, const LiveVec2& start, const LiveVec2& control,
                               const LiveVec2& end, std::uint32_t path_duration_frames) {
  const ActorArchetype& archetype = actorArchetype(rule.actor_archetype_id);
  ActorInstance enemy;
  // Garbage emitters draw from the same id counter, so both kinds of spawn advance it.
  enemy.id = next_actor_id_++;
  enemy.archetype_id = rule.actor_archetype_id;
  enemy.faction = LiveFaction::Enemy;
  enemy.body.position = start;
  // While a path with a nonzero duration runs, updateEnemies overwrites this velocity on every
  // step with the distance actually moved.
  enemy.body.velocity = {2.0f * (control.x - start.x) / kFixedDtSeconds,
                         2.0f * (control.y - start.y) / kFixedDtSeconds};
  enemy.body.radius = archetype.radius;
  enemy.health = archetype.max_health;
  enemy.weapon_cooldown_frames = 0;
  enemy.path_active = true;
  enemy.path_age_frames = 0;
  enemy.path_duration_frames = path_duration_frames;
  enemy.path_start = start;
  enemy.path_control = control;
  enemy.path_end = end;
  enemies_.push_back(enemy);
}

void LiveGameState::updateEnemies(float dt) {
  const LiveVec2 player_position = player_.body.position;
  for (ActorInstance& enemy : enemies_) {
    updateWeaponCooldown(dt, enemy);
    if (enemy.path_active && enemy.path_duration_frames > 0) {
      // Age advances before the curve is evaluated, so the first step is already at t =
      // 1/duration. The last step lands exactly on path_end, where the weights are 0, 0 and 1.
      const std::uint32_t age = std::min(enemy.path_duration_frames, enemy.path_age_frames + 1);
      enemy.path_age_frames = age;
      const float t = static_cast<float>(age) / static_cast<float>(enemy.path_duration_frames);
      const float u = 1.0f - t;
      const float start_weight = u * u;
      // These are the quadratic Bézier weights: at t = 0.5 they are 0.25, 0.5 and 0.25.
      const float control_weight = (u + u) * t;
      const float end_weight = t * t;
      // The sums are grouped explicitly so that every build adds them in the same order.
      const LiveVec2 next{
          (enemy.path_control.x * control_weight + enemy.path_start.x * start_weight) + enemy.path_end.x * end_weight,
          (enemy.path_control.y * control_weight + enemy.path_start.y * start_weight) + enemy.path_end.y * end_weight};
      // Velocity is the step actually taken divided by dt, which keeps it consistent with the
      // change in position.
      enemy.body.velocity = (next - enemy.body.position) / dt;
      enemy.body.position = next;
      if (age >= enemy.path_duration_frames) {
        enemy.health = 0;  // left the arena: culled without score or pickup
      }
    } else {
      // Enemies without an active path keep moving at their last velocity.
      enemy.body.position += enemy.body.velocity * dt;
    }
    // Each enemy fires after it moves, aiming at the player position captured before the loop.
    tryFireWeapon(enemy, player_position);
  }
}

void LiveGameState::queueIndicatorProjectileSpawn(const ProjectileInstance& projectile, std::uint32_t duration_frames) {
  AreaSpawnIndicatorInstance indicator;
  indicator.position = projectile.body.position;
  const float scaled = 0.35f * projectile.body.radius;
  // The indicator starts at 35 % of the projectile radius, but never below 2. Radius 10 starts at
  // 3.5; radius 4 starts at 2.
  indicator.initial_radius = scaled > 2.0f ? scaled : 2.0f;
  indicator.current_radius = indicator.initial_radius;
  indicator.final_radius = projectile.body.radius;
  indicator.age_frames = 0;
  indicator.duration_frames = duration_frames;
  // The projectile is held as a copy alongside its indicator. It enters projectiles_ only once
  // updateSpawnIndicators releases it.
  pending_indicator_projectile_spawns_.push_back({projectile, indicator});
  // Added to the visible list at once, so the hash and the dump include it in the frame it is
  // queued, before updateSpawnIndicators rebuilds that list.
  spawn_indicators_.push_back(indicator);
}

void LiveGameState::updateSpawnIndicators() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_indicator_projectile_spawns_.size(); ++i) {
    PendingIndicatorProjectileSpawn& entry = pending_indicator_projectile_spawns_[i];
    AreaSpawnIndicatorInstance& indicator = entry.indicator;
    // Duration 0 releases on the first update. Otherwise an entry survives duration - 1 updates
    // and is released on the next. With duration 3, the ages go 1, then 2, and then the projectile
    // spawns.
    if (indicator.duration_frames == 0 || indicator.age_frames + 1 >= indicator.duration_frames) {
      projectiles_.push_back(entry.projectile);
      continue;
    }
    indicator.age_frames += 1;
    const float progress = static_cast<float>(indicator.age_frames) / static_cast<float>(indicator.duration_frames);
    indicator.current_radius =
        progress * (indicator.final_radius - indicator.initial_radius) + indicator.initial_radius;
    // In-place compaction keeps the survivors in their original order, which the hash depends on.
    if (kept != i) {
      pending_indicator_projectile_spawns_[kept] = std::move(entry);
    }
    ++kept;
  }
  pending_indicator_projectile_spawns_.resize(kept);
  // Rebuilt from the survivors, so the visible list holds exactly the indicators still waiting.
  spawn_indicators_.clear();
  for (const PendingIndicatorProjectileSpawn& entry : pending_indicator_projectile_spawns_) {
    spawn_indicators_.push_back(entry.indicator);
  }
}

}  // namespace quorvantile

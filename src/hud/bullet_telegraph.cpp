/*
 * Predicts and draws the telegraph ribbons of fast enemy bullets. drawProjectileTelegraphs first
 * screens each projectile with telegraphMayThreaten, a straight-line bound, and only then runs
 * predictProjectileTelegraph. That prediction steps a local copy of the bullet's position,
 * velocity and lifetime forward in fixed steps, applying its turn and speed ramp, and records each
 * point and the closest squared distance to the player. The threat score from that distance sets
 * both the ribbon's alpha and the strength of the rings around the player.
 * drawProjectileTelegraphLayer chooses between lines and one sprite batch, depending on whether
 * the renderer's option atlas is ready.
 */
#include "hud/bullet_telegraph.h"

#include <algorithm>
#include <cmath>

#include "hud/arena_hud.h"

namespace quorvantile {

namespace {

float distanceSquared(LiveVec2 a, LiveVec2 b) { return (a - b).lengthSquared(); }

bool isCandidate(const ProjectileInstance& projectile) {
  // The negated comparisons also reject a NaN lifetime or radius, which a plain `<= 0` test would
  // let through.
  if (!projectile.active || projectile.faction != LiveFaction::Enemy || projectile.pattern_controlled ||
      projectile.player_option_projectile || !(projectile.lifetime_seconds > 0.0f) ||
      !(projectile.body.radius > 0.0f)) {
    return false;
  }
  const float speed = std::sqrt(projectile.body.velocity.lengthSquared());
  // A bullet qualifies if it is fast now or will ramp to a fast speed: one moving at 80 with a
  // target speed of 150 gets a telegraph.
  return speed >= kTelegraphSpeedThreshold || projectile.target_speed >= kTelegraphSpeedThreshold;
}

bool discOutsideArena(LiveVec2 position, float radius, const TelegraphTarget& target) {
  // True only when the whole disc is past an edge, so a bullet still overlapping the border counts
  // as inside.
  return position.x + radius < 0.0f || position.x - radius > target.arena_width || position.y + radius < 0.0f ||
         position.y - radius > target.arena_height;
}

float threatRadius(float player_render_radius, float bullet_radius) {
  // For example, a player radius of 8 and a bullet radius of 4 give 8 + 4 + 72 = 84 arena units.
  return player_render_radius + bullet_radius + kTelegraphThreatMargin;
}

// Squared distance from `point` to the segment from `start` along `direction` (unit length) for
// `length` units.
float segmentDistanceSquared(LiveVec2 point, LiveVec2 start, LiveVec2 direction, float length) {
  const LiveVec2 offset = point - start;
  // The projection is clamped to [0, length], so a point behind the start measures to the start
  // and one past the end measures to the end.
  const float along = std::clamp(offset.x * direction.x + offset.y * direction.y, 0.0f, length);
  return distanceSquared(point, start + direction * along);
}

}  // namespace

TelegraphTarget telegraphTargetOf(const LiveGameState& state) {
  return {state.player().body.position, state.playerRenderRadius(), state.arenaWidth(), state.arenaHeight()};
}

bool predictProjectileTelegraph(const TelegraphTarget& target, const ProjectileInstance& projectile,
                                TelegraphPrediction& out_prediction) {
  // Reset before the candidate test, so a rejected bullet leaves a prediction with no points.
  out_prediction.point_count = 0;
  out_prediction.closest_distance_sq = std::numeric_limits<float>::max();
  if (!isCandidate(projectile)) {
    return false;
  }
  const float radius = projectile.body.radius;
  const float threat = threatRadius(target.player_render_radius, radius);

  LiveVec2 position = projectile.body.position;
  LiveVec2 velocity = projectile.body.velocity;
  float lifetime = projectile.lifetime_seconds;
  // The current position is point 0, so a drawable path needs at least two points.
  out_prediction.positions[0] = position;
  out_prediction.point_count = 1;
  out_prediction.closest_distance_sq = distanceSquared(position, target.player_position);

  // The per-step rotation angle and its sine and cosine are computed once and reused on every
  // step.
  const float turn = projectile.turn_rate_radians_per_second * kTelegraphStepSeconds;
  const float turn_cos = std::cos(turn);
  const float turn_sin = std::sin(turn);
  // At most kTelegraphMaxSteps new points follow point 0, which fits the kTelegraphMaxSteps + 1
  // slots of `positions`.
  for (std::size_t step = 0; step < kTelegraphMaxSteps; ++step) {
    lifetime -= kTelegraphStepSeconds;
    if (projectile.turn_rate_radians_per_second != 0.0f) {
      // Rotating by the fixed angle changes the direction but keeps the speed.
      velocity = {velocity.x * turn_cos - velocity.y * turn_sin, velocity.x * turn_sin + velocity.y * turn_cos};
    }
    if (projectile.target_speed > 0.0f) {
      const float speed = std::sqrt(velocity.lengthSquared());
      // The speed moves by the ramp and is capped at the target speed, so a bullet faster than its
      // target drops to it on the first step.
      const float next_speed =
          std::min(speed + projectile.speed_ramp_per_second * kTelegraphStepSeconds, projectile.target_speed);
      const LiveVec2 direction = speed > 0.0001f ? velocity / speed : LiveVec2{0.0f, 1.0f};
      velocity = direction * next_speed;
    }
    // The distance is sampled only at step points, not between them.
    position += velocity * kTelegraphStepSeconds;
    out_prediction.closest_distance_sq =
        std::min(out_prediction.closest_distance_sq, distanceSquared(position, target.player_position));
    out_prediction.positions[out_prediction.point_count++] = position;
    // The break comes after the point is stored, so the last point may lie outside the arena or
    // past the bullet's lifetime.
    if (lifetime <= 0.0f || discOutsideArena(position, radius, target)) {
      break;
    }
  }
  // Comparing squared distances avoids a square root.
  return out_prediction.point_count > 1 && out_prediction.closest_distance_sq <= threat * threat;
}

bool predictProjectileTelegraph(const LiveGameState& state, const ProjectileInstance& projectile,
                                TelegraphPrediction& out_prediction) {
  return predictProjectileTelegraph(telegraphTargetOf(state), projectile, out_prediction);
}

bool telegraphMayThreaten(const TelegraphTarget& target, const ProjectileInstance& projectile) {
  if (!isCandidate(projectile)) {
    return false;
  }
  // Only a straight path is bounded here: no turning, and a speed that never turns negative.
  const bool ramps = projectile.target_speed > 0.0f;
  // A turning path, or a ramp that slows the bullet, is not bounded here, so the full prediction
  // decides.
  if (projectile.turn_rate_radians_per_second != 0.0f || (ramps && projectile.speed_ramp_per_second < 0.0f)) {
    return true;
  }
  const LiveVec2 velocity = projectile.body.velocity;
  const float speed = std::sqrt(velocity.lengthSquared());
  // A bullet at rest that ramps up starts straight down the screen, as the prediction does.
  const LiveVec2 direction = speed > 0.0001f ? velocity / speed : LiveVec2{0.0f, 1.0f};
  // The ramp climbs towards the target speed and never past it; a bullet above it drops to it.
  const float top_speed = ramps ? std::max(speed, projectile.target_speed) : speed;
  // For example, speed 100 with target 200 uses 200, and speed 250 with target 200 uses 250. This
  // is the farthest the bullet can travel in all steps; its lifetime may end the path sooner.
  const float reach = top_speed * kTelegraphStepSeconds * static_cast<float>(kTelegraphMaxSteps);
  // One unit of slack covers the rounding of the step-by-step prediction.
  const float threat = threatRadius(target.player_render_radius, projectile.body.radius) + 1.0f;
  // The bullet's whole reach becomes one segment from its position, and only a player farther from
  // it than the padded threat radius rules the bullet out.
  return segmentDistanceSquared(target.player_position, projectile.body.position, direction, reach) <= threat * threat;
}

float telegraphThreat(const TelegraphPrediction& prediction, float player_render_radius, float bullet_radius) {
  const float distance = std::sqrt(prediction.closest_distance_sq);
  const float denominator = threatRadius(player_render_radius, bullet_radius);
  // Example: threat radius 84 and closest distance 42 give a ratio of 0.5 and a threat of 0.4 +
  // 0.3 = 0.7. At 84 or more the threat is 0.4, and at 0 it is 1. A radius of 1 or less is not
  // divided by.
  const float ratio = denominator > 1.0f ? distance / denominator : distance;
  return 0.4f + 0.6f * std::clamp(1.0f - ratio, 0.0f, 1.0f);
}

float telegraphSegmentAlpha(std::size_t index, std::size_t point_count, float threat) {
  // Requires point_count of at least 2, or the divisor is zero. Over the segments u runs from 0
  // towards 1, so alpha falls from 0.52 × threat towards 0.18 × threat.
  const float u = static_cast<float>(index) / static_cast<float>(point_count - 1);
  return (0.52f - 0.34f * u) * threat;
}

void drawProjectileTelegraphs(const TelegraphTarget& target, std::span<const ProjectileInstance> projectiles,
                              const Rectangle& panel, std::vector<NamedSpriteBatchInstance>* sprite_batch) {
  const float scale = hudArenaScale(panel);
  const Vector2 player = hudArenaToScreen(panel, target.player_position);
  // The ring leaves out the bullet's radius, so every bullet's rings share this one radius.
  const float ring_radius = scale * (target.player_render_radius + kTelegraphThreatMargin);
  // One prediction is reused for every projectile; predictProjectileTelegraph resets it on each
  // call.
  TelegraphPrediction prediction;
  for (const ProjectileInstance& projectile : projectiles) {
    // The short-circuit runs the stepped prediction only for bullets the cheap bound could not
    // rule out.
    if (!telegraphMayThreaten(target, projectile) || !predictProjectileTelegraph(target, projectile, prediction)) {
      continue;
    }
    const float threat = telegraphThreat(prediction, target.player_render_radius, projectile.body.radius);
    // The line is 1.35 times the bullet's on-screen diameter, and at least 3 pixels.
    const float base_width = std::max(scale * 2.0f * projectile.body.radius * 1.35f, 3.0f);
    Vector2 from = hudArenaToScreen(panel, prediction.positions[0]);
    for (std::size_t i = 0; i + 1 < prediction.point_count; ++i) {
      const Vector2 to = hudArenaToScreen(panel, prediction.positions[i + 1]);
      const float alpha = telegraphSegmentAlpha(i, prediction.point_count, threat);
      if (alpha > 0.0f) {
        if (sprite_batch != nullptr) {
          const float dx = to.x - from.x;
          const float dy = to.y - from.y;
          const float length = std::sqrt(dx * dx + dy * dy);
          // In sprite mode, segments under half a pixel are skipped. Each sprite sits at its
          // segment's midpoint, rotated to the segment's angle in degrees, with its alpha raised
          // by ×1.15 + 0.06 and capped at 1.
          if (length > 0.5f) {
            sprite_batch->push_back({kTelegraphSpriteName,
                                     {(from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f},
                                     {length * 0.5f, std::max(0.75f * base_width, 3.0f)},
                                     std::atan2(dy, dx) * RAD2DEG,
                                     std::min(1.15f * alpha + 0.06f, 1.0f),
                                     Color{255, 228, 186, 255}});
          }
        } else {
          // A wide warm line, then a narrower and brighter core whose alpha is 0.18 higher.
          DrawLineEx(from, to, base_width, Fade(Color{255, 224, 170, 255}, alpha));
          DrawLineEx(from, to, std::max(0.42f * base_width, 1.5f),
                     Fade(Color{255, 246, 228, 255}, std::min(alpha + 0.18f, 1.0f)));
        }
      }
      // Carrying `to` over means each point is converted to screen space once.
      from = to;
    }
    // The rings are drawn for each telegraphed bullet, so several threats stack their faint rings
    // into a stronger one.
    DrawCircleLinesV(player, ring_radius, Fade(Color{255, 228, 186, 255}, 0.16f + 0.2f * threat));
    DrawCircleLinesV(player, std::max(ring_radius - 2.0f, 0.0f),
                     Fade(Color{255, 246, 228, 255}, 0.1f + 0.16f * threat));
  }
}

void drawProjectileTelegraphLayer(const TelegraphTarget& target, std::span<const ProjectileInstance> projectiles,
                                  const Rectangle& panel, const ProjectileRenderer& projectile_renderer,
                                  float time_seconds) {
  if (!projectile_renderer.optionAtlasReady()) {
    drawProjectileTelegraphs(target, projectiles, panel, nullptr);
    return;
  }
  // The batch keeps its storage from frame to frame, so a steady arena allocates nothing.
  static std::vector<NamedSpriteBatchInstance> batch;
  // Cleared on every call, so sprites from the previous arena or frame are not drawn again.
  batch.clear();
  drawProjectileTelegraphs(target, projectiles, panel, &batch);
  if (!batch.empty()) {
    projectile_renderer.drawNamedSprites(batch, time_seconds);
  }
}

void drawProjectileTelegraphOverlay(const LiveGameState& state, const Rectangle& panel,
                                    const ProjectileRenderer& projectile_renderer, float time_seconds) {
  drawProjectileTelegraphLayer(telegraphTargetOf(state), state.projectiles(), panel, projectile_renderer, time_seconds);
}

}  // namespace quorvantile

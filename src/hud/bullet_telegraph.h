#pragma once

// The bullet telegraph: for every fast enemy bullet about to pass close to the player, its path
// over the next 54 frames as a fading ribbon, plus two warning rings around the player that grow
// stronger as the predicted miss shrinks. The prediction re-runs a copy of one bullet with only its
// own turning and speed ramp; it never changes the arena and allocates nothing.

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "projectile_renderer.h"
#include "quorvantile/sim/live_game_state.h"
#include "raylib.h"

namespace quorvantile {

inline constexpr std::size_t kTelegraphMaxSteps = 54;
inline constexpr float kTelegraphStepSeconds = kFixedStepSeconds;
// Bullets slower than this (now and at their target speed) are easy to read and get no telegraph.
inline constexpr float kTelegraphSpeedThreshold = 120.0f;
// How far beyond touching the player a predicted path may pass and still count as a threat.
inline constexpr float kTelegraphThreatMargin = 72.0f;

struct TelegraphPrediction {
  std::array<LiveVec2, kTelegraphMaxSteps + 1> positions{};
  std::size_t point_count = 0;
  // Smallest squared distance from the player along the path.
  float closest_distance_sq = std::numeric_limits<float>::max();
};

// What of the arena a prediction reads.
struct TelegraphTarget {
  LiveVec2 player_position;
  float player_render_radius = 0.0f;
  float arena_width = 0.0f;
  float arena_height = 0.0f;
};

TelegraphTarget telegraphTargetOf(const LiveGameState& state);

// Fills the prediction of one bullet; true when it deserves a telegraph: an active, fast enemy
// bullet (not pattern-driven, not an option's shot, alive, with a body) whose path of at least one
// step comes within the threat radius of the player.
bool predictProjectileTelegraph(const TelegraphTarget& target, const ProjectileInstance& projectile,
                                TelegraphPrediction& out_prediction);
bool predictProjectileTelegraph(const LiveGameState& state, const ProjectileInstance& projectile,
                                TelegraphPrediction& out_prediction);

// A cheap test the overlay runs before the prediction: false only for a bullet whose prediction is
// certain to be false (not a candidate, or a straight path that never comes near the player).
bool telegraphMayThreaten(const TelegraphTarget& target, const ProjectileInstance& projectile);

// 0.4 .. 1: how close the predicted path comes, relative to the threat radius.
float telegraphThreat(const TelegraphPrediction& prediction, float player_render_radius, float bullet_radius);
// The ribbon's alpha at segment `index` of a path of `point_count` points: fading along the path.
float telegraphSegmentAlpha(std::size_t index, std::size_t point_count, float threat);

// The sprite a ribbon segment becomes when the option-sprite sheet is loaded.
inline constexpr std::string_view kTelegraphSpriteName = "bomb_area";

// Draws the telegraphs of `projectiles` into the panel (screen scale = panel width / 480): each
// ribbon as lines, or, when `sprite_batch` is given, as stretched sprites appended to it for the
// caller to draw after this returns; the warning rings are always lines.
void drawProjectileTelegraphs(const TelegraphTarget& target, std::span<const ProjectileInstance> projectiles,
                              const Rectangle& panel, std::vector<NamedSpriteBatchInstance>* sprite_batch);

// The telegraph layer of one arena: the ribbons as sprites from the renderer's option sheet when it
// is loaded (one batch, drawn after every ribbon and ring), else as lines.
void drawProjectileTelegraphLayer(const TelegraphTarget& target, std::span<const ProjectileInstance> projectiles,
                                  const Rectangle& panel, const ProjectileRenderer& projectile_renderer,
                                  float time_seconds);
void drawProjectileTelegraphOverlay(const LiveGameState& state, const Rectangle& panel,
                                    const ProjectileRenderer& projectile_renderer, float time_seconds);

}  // namespace quorvantile

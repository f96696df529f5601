#pragma once

// Draws one arena into a screen rectangle (its panel): spawn indicators, projectiles, enemies, garbage
// emitters, pickups, the bomb pulse, effects, the player's options and the player. It reads the
// simulation and never changes it. Bullets come from the projectile atlas and the marks, pickups,
// emitters and option bubbles from the option-sprite sheet; every layer also has a shape form, drawn
// when its atlas is not loaded, so an arena is fully playable without any image files.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "hud/bullet_telegraph.h"
#include "projectile_renderer.h"
#include "quorvantile/sim/live_game_state.h"
#include "raylib.h"

namespace quorvantile {

// Arena units to screen pixels with one scale for both axes, the panel width over the arena's width
// (kArenaWorldWidth): a panel whose height is not 4/3 of its width shows the arena clipped at the
// bottom (or short of it).
struct ArenaScreenMapping {
  Rectangle panel{};
  float scale = 1.0f;

  Vector2 point(LiveVec2 arena_point) const {
    return {panel.x + arena_point.x * scale, panel.y + arena_point.y * scale};
  }
  float radius(float arena_radius) const { return arena_radius * scale; }
};

ArenaScreenMapping arenaScreenMapping(const Rectangle& panel);

// Everything of one arena the drawing reads, so that the drawing can be fed a made-up scene.
struct ArenaScene {
  ActorInstance player;
  float player_render_radius = 0.0f;
  float player_graze_radius = 0.0f;
  bool player_invulnerable = false;
  bool player_attack_boost_active = false;
  std::array<PlayerOptionState, kPlayerOptionCount> options{};
  // The ability in each of the three ability slots; it picks the icon of that slot's option.
  std::array<PlayerAbilityKind, 3> abilities{};
  std::span<const ProjectileInstance> projectiles;
  // Present when the bullet telegraph is on: its layer goes under everything else of the arena.
  std::optional<TelegraphTarget> telegraph;
  std::span<const ActorInstance> enemies;
  std::span<const GarbageEmitterInstance> garbage_emitters;
  std::span<const PickupInstance> pickups;
  std::span<const AreaSpawnIndicatorInstance> spawn_indicators;
  std::optional<BombPulseInstance> bomb_pulse;
  std::span<const LiveEffectInstance> effects;
};

// The scene of a simulation; the spans point into the simulation and live as long as its state is
// left unchanged.
ArenaScene arenaSceneOf(const LiveGameState& state);

// Draws a scene clipped to the panel, each layer from `sprites` when its atlas is ready, else as shapes.
// `show_focus_overlay` adds the graze ring and the hitbox halo (the primary arena while a focus key is
// held); `time_seconds` drives every animation.
void drawArenaScene(const ArenaScene& scene, const Rectangle& panel, const ProjectileRenderer& sprites,
                    bool show_focus_overlay, float time_seconds);

// The arena of a simulation, with the bullet telegraph's layer first when `show_bullet_telegraph`.
void drawArenaSimulation(const LiveGameState& state, const Rectangle& panel, const ProjectileRenderer& sprites,
                         bool show_bullet_telegraph, bool show_focus_overlay, float time_seconds);

// ---- The rules the layers draw by ----

// The body radius, except for a pattern bullet still warming up, which grows from 66 % to 100 %.
float projectileRenderRadius(const ProjectileInstance& projectile);

// Boosted shots, then pattern bullets by the parity of their emitter, then the faction.
Color projectileTint(const ProjectileInstance& projectile);

// A bullet as the projectile atlas draws it: its kind's row, its emitter's column, turned along its
// flight (the sprites point against it), transparent once inactive, ringed while warming up.
ProjectileBatchInstance projectileBatchInstance(const ProjectileInstance& projectile, const ArenaScreenMapping& map);

// The icon of an option slot: the up arrow for the fourth, else by the ability in the slot.
OptionIcon optionIconForSlot(std::size_t slot, const std::array<PlayerAbilityKind, 3>& abilities);

// The arrowhead shape pointing along `angle_radians`: the tip 1.55 r ahead, the two barbs r behind.
// The points come in counter-clockwise order on screen (raylib's front-face order), whichever way
// the arrow points, so no renderer that culls back faces can drop it.
std::array<Vector2, 3> arrowheadTriangle(Vector2 centre, float radius, float angle_radians);

// Growth of a spawn indicator, 0 .. 1; fully grown when its final radius is not positive.
float spawnIndicatorProgress(const AreaSpawnIndicatorInstance& indicator);

struct SpawnIndicatorAlphas {
  float pulse = 0.0f;
  float fill = 0.0f;
  float outline = 0.0f;
  float growing = 0.0f;
  float inner_ring = 0.0f;
};

SpawnIndicatorAlphas spawnIndicatorAlphas(float progress, float time_seconds);

// How far an effect layer has run, 0 .. 1; empty while it waits for its start delay. A layer that
// lives one frame or less is at its end values from its first frame.
std::optional<float> effectLayerProgress(const LiveEffectLayer& layer);

// The layer's packed colour (red in the low byte, alpha in the high byte) with its stored alpha scaled
// by `alpha`.
Color effectLayerColor(std::uint32_t color_rgba, float alpha);

struct PlayerColors {
  Color fill{};
  Color outline{};
};

// Invulnerability flashes the player gold, attack boost tints it cyan; the flash follows the time.
PlayerColors playerColors(bool invulnerable, bool attack_boosted, float time_seconds);

}  // namespace quorvantile

/*
 * Draws one frame of the arena inside a screen panel, mapping world positions and radii to pixels
 * with one scale taken from the panel's width. drawArenaScene clips to the panel and paints bottom
 * to top: the optional telegraph, spawn indicators, bullets, enemies, garbage emitters, pickups,
 * the bomb pulse, effects, options and the player. When the renderer's atlases are ready, bullets
 * go into one projectile batch, and barnacles, emitters, pickups and area marks are gathered into
 * named-sprite batches; without the atlases each layer draws shapes directly. The public helpers
 * compute the per-object numbers the layers use: render radius, tint, progress, alphas and
 * colours.
 */
#include "arena_draw.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace quorvantile {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kRadiansToDegrees = 57.29578f;

// The area mark: spawn indicators and the bomb pulse.
constexpr std::string_view kAreaMarkSprite = "bomb_area";

constexpr Color kPlayerFactionColor{109, 207, 246, 255};
constexpr Color kEnemyProjectileColor{255, 133, 133, 255};

// Point at distance reach from centre along angle in radians; with screen y pointing down,
// positive angles turn clockwise.
Vector2 offsetPolar(Vector2 centre, float reach, float angle) {
  return {centre.x + reach * std::cos(angle), centre.y + reach * std::sin(angle)};
}

// Clamps to 0..255, then truncates, so 254.9 becomes 254.
unsigned char channel(float value) { return static_cast<unsigned char>(std::clamp(value, 0.0f, 255.0f)); }

// 0 .. 1 at 22 rad/s: the beat of the player's flash and of its aura.
float playerFlashWave(float time_seconds) {
  // Computed in double; at time 0 the wave is 0.5, and one full beat takes about 0.29 s.
  return static_cast<float>((std::sin(22.0 * static_cast<double>(time_seconds)) + 1.0) * 0.5);
}

// Below the bullets: the shapes of every indicator, then (with the option atlas) their two area
// marks as a batch of their own over them.
void drawSpawnIndicators(const ArenaScene& scene, const ArenaScreenMapping& map, const ProjectileRenderer& sprites,
                         float time) {
  // Filled only when the option atlas is ready; each indicator adds two marks, a fixed outer one
  // and a growing inner one.
  std::vector<NamedSpriteBatchInstance> marks;
  if (sprites.optionAtlasReady()) {
    marks.reserve(2 * scene.spawn_indicators.size());
  }
  for (const AreaSpawnIndicatorInstance& indicator : scene.spawn_indicators) {
    const Vector2 centre = map.point(indicator.position);
    const float final_radius = map.radius(indicator.final_radius);
    const float current_radius = map.radius(indicator.current_radius);
    // Progress is the ratio of current to final radius; together with time it sets the alphas, so
    // the pulse moves.
    const SpawnIndicatorAlphas alphas = spawnIndicatorAlphas(spawnIndicatorProgress(indicator), time);
    if (sprites.optionAtlasReady()) {
      marks.push_back({kAreaMarkSprite, centre, {final_radius, final_radius}, 0.0f, 0.62f, Color{255, 214, 186, 255}});
      marks.push_back({kAreaMarkSprite,
                       centre,
                       {current_radius, current_radius},
                       0.0f,
                       alphas.inner_ring,
                       Color{255, 172, 128, 255}});
    }
    // The shapes are drawn whether or not the marks are, so the marks lie on top of a full
    // fallback drawing.
    DrawCircleV(centre, final_radius, Fade(Color{255, 120, 104, 255}, alphas.fill));
    // The outline ring thickens with the pulse: its inner edge sits 4 to 6 pixels inside the final
    // radius and its outer edge 2.5 outside, with the inner edge held at zero for tiny circles.
    DrawRing(centre, std::max(final_radius - (4.0f + 2.0f * alphas.pulse), 0.0f), final_radius + 2.5f, 0.0f, 360.0f, 64,
             Fade(Color{255, 236, 214, 255}, alphas.outline));
    DrawCircleV(centre, current_radius, Fade(Color{255, 164, 118, 255}, alphas.growing));
    DrawRing(centre, std::max(current_radius - (5.0f + 2.0f * alphas.pulse), 0.0f), current_radius + 3.0f, 0.0f, 360.0f,
             64, Fade(Color{255, 248, 236, 255}, alphas.inner_ring));
  }
  // Drawn after every indicator's shapes, so no later indicator's fill covers an earlier
  // indicator's marks.
  if (!marks.empty()) {
    sprites.drawNamedSprites(marks, time);
  }
}

void drawProjectileShape(const ProjectileInstance& projectile, const ArenaScreenMapping& map) {
  const Vector2 centre = map.point(projectile.body.position);
  // Uses the radius shrunk during warm-up, so fallback shapes grow in just as the batched sprites
  // do.
  const float r = map.radius(projectileRenderRadius(projectile));
  switch (projectile.visual_kind) {
    case ProjectileVisualKind::HazardBarnacle:
      DrawCircleV(centre, r, Fade(Color{112, 48, 56, 255}, 0.95f));
      DrawRing(centre, 0.58f * r, 1.04f * r, 0.0f, 360.0f, 48, Fade(Color{255, 200, 170, 255}, 0.62f));
      DrawRing(centre, 0.18f * r, 0.42f * r, 0.0f, 360.0f, 36, Fade(Color{44, 18, 24, 255}, 0.92f));
      return;
    case ProjectileVisualKind::Arrowhead: {
      // Points along the velocity; a zero velocity gives atan2 of 0, so the arrowhead points
      // right.
      const float angle = std::atan2(projectile.body.velocity.y, projectile.body.velocity.x);
      const std::array<Vector2, 3> points = arrowheadTriangle(centre, r, angle);
      DrawTriangle(points[0], points[1], points[2], projectileTint(projectile));
      return;
    }
    default:
      DrawCircleV(centre, r, projectileTint(projectile));
      return;
  }
}

// With the projectile atlas, every bullet but the barnacles in one batch.
void drawProjectileBatch(const ArenaScene& scene, const ArenaScreenMapping& map, const ProjectileRenderer& sprites) {
  // Without the projectile atlas nothing is batched here, and drawProjectilePass draws every
  // active bullet as a shape.
  if (!sprites.atlasReady()) {
    return;
  }
  std::vector<ProjectileBatchInstance> batch;
  batch.reserve(scene.projectiles.size());
  for (const ProjectileInstance& projectile : scene.projectiles) {
    // Barnacles are left out of this batch; drawProjectilePass handles them.
    if (projectile.visual_kind != ProjectileVisualKind::HazardBarnacle) {
      batch.push_back(projectileBatchInstance(projectile, map));
    }
  }
  sprites.draw(batch);
}

// Barnacles as sprites (with the option atlas) or shapes; other bullets as shapes only when the
// projectile atlas did not draw them.
void drawProjectilePass(const ArenaScene& scene, const ArenaScreenMapping& map, const ProjectileRenderer& sprites,
                        std::vector<NamedSpriteBatchInstance>& named) {
  for (const ProjectileInstance& projectile : scene.projectiles) {
    const bool barnacle = projectile.visual_kind == ProjectileVisualKind::HazardBarnacle;
    // A barnacle sprite is queued into the shared named batch rather than drawn now, with a half
    // size of 1.16 times its screen radius.
    if (barnacle && sprites.optionAtlasReady()) {
      const float half = 1.16f * map.radius(projectileRenderRadius(projectile));
      named.push_back({"barnacle_hazard", map.point(projectile.body.position), {half, half}, 0.0f, 1.0f, WHITE});
    } else if ((barnacle || !sprites.atlasReady()) && projectile.active) {
      // A projectile that died this frame is waiting to be culled; its shape is no longer shown.
      drawProjectileShape(projectile, map);
    }
  }
}

void drawEnemies(const ArenaScene& scene, const ArenaScreenMapping& map) {
  for (const ActorInstance& enemy : scene.enemies) {
    const Vector2 centre = map.point(enemy.body.position);
    const float r = map.radius(enemy.body.radius);
    // A Player-faction entry in the enemy list takes the player colour; any other faction is drawn
    // orange.
    const Color fill = enemy.faction == LiveFaction::Player ? kPlayerFactionColor : Color{255, 173, 92, 255};
    DrawCircleV(centre, r, fill);
    DrawCircleLinesV(centre, r, Color{255, 239, 219, 255});
  }
}

void drawGarbageEmitters(const ArenaScene& scene, const ArenaScreenMapping& map, const ProjectileRenderer& sprites,
                         std::vector<NamedSpriteBatchInstance>& named) {
  for (const GarbageEmitterInstance& emitter : scene.garbage_emitters) {
    // An emitter without its indicator flag draws nothing, neither sprite nor shape.
    if (!emitter.show_indicator_sprite) {
      continue;
    }
    const Vector2 centre = map.point(emitter.body.position);
    const float r = map.radius(emitter.body.radius);
    if (sprites.optionAtlasReady()) {
      named.push_back({"magic_orb", centre, {1.55f * r, 1.55f * r}, 0.0f, 0.96f, WHITE});
      continue;
    }
    DrawCircleV(centre, r, Color{168, 98, 255, 220});
    DrawRing(centre, 0.55f * r, 1.2f * r, 0.0f, 360.0f, 28, Color{241, 216, 255, 235});
  }
}

// Any kind other than Score and Cooldown shows the sword sprite.
std::string_view pickupSprite(PickupKind kind) {
  switch (kind) {
    case PickupKind::Score:
      return "burger";
    case PickupKind::Cooldown:
      return "lightning";
    default:
      return "sword";
  }
}

void drawPickups(const ArenaScene& scene, const ArenaScreenMapping& map, float time, const ProjectileRenderer& sprites,
                 std::vector<NamedSpriteBatchInstance>& named) {
  for (const PickupInstance& pickup : scene.pickups) {
    const Vector2 centre = map.point(pickup.body.position);
    const float r = map.radius(pickup.body.radius);
    if (sprites.optionAtlasReady()) {
      named.push_back({pickupSprite(pickup.kind), centre, {1.45f * r, 1.45f * r}, 0.0f, 1.0f, WHITE});
      continue;
    }
    switch (pickup.kind) {
      case PickupKind::Score:
        // The fallback diamond spins at 80 degrees per second starting from 45; the triangle below
        // turns at 36 starting from -90.
        DrawPoly(centre, 4, 1.1f * r, 80.0f * time + 45.0f, Color{255, 218, 96, 220});
        DrawCircleLinesV(centre, r, Color{255, 247, 213, 255});
        break;
      case PickupKind::Cooldown:
        DrawCircleV(centre, r, Color{116, 244, 214, 220});
        DrawRing(centre, 0.45f * r, 1.15f * r, 0.0f, 360.0f, 24, Color{214, 255, 247, 235});
        break;
      default:
        DrawPoly(centre, 3, 1.15f * r, 36.0f * time - 90.0f, Color{255, 140, 106, 225});
        DrawCircleLinesV(centre, r, Color{255, 236, 214, 245});
        break;
    }
  }
}

void drawBombPulse(const ArenaScene& scene, const ArenaScreenMapping& map, const ProjectileRenderer& sprites,
                   std::vector<NamedSpriteBatchInstance>& named) {
  if (!scene.bomb_pulse) {
    return;
  }
  const BombPulseInstance& pulse = *scene.bomb_pulse;
  const Vector2 centre = map.point(pulse.origin);
  const float r = map.radius(pulse.current_radius);
  // q is the pulse's age as a fraction of its duration, and a zero duration counts as finished
  // rather than being divided by. At age 15 of 30, q is 0.5.
  const float q = pulse.duration_frames == 0
                      ? 1.0f
                      : static_cast<float>(pulse.age_frames) / static_cast<float>(pulse.duration_frames);
  if (sprites.optionAtlasReady()) {
    const float half = std::max(r, 8.0f);
    // The sprite's alpha falls from 0.55 to about 0.36 as q goes from 0 to 1, and is about 0.45 at
    // q 0.5; its half size never drops below 8 pixels.
    named.push_back({kAreaMarkSprite, centre, {half, half}, 0.0f, (1.0f - 0.35f * q) * 0.55f, WHITE});
  }
  // The ring's alpha goes from 210 at the start to 110 at the end and is 160 at q 0.5; at that
  // point the ring's inner edge sits 9 pixels inside r.
  const auto alpha = static_cast<unsigned char>(std::clamp(110.0f + 100.0f * (1.0f - q), 0.0f, 255.0f));
  DrawRing(centre, std::max(r - (6.0f + 6.0f * (1.0f - q)), 0.0f), r + 2.0f, 0.0f, 360.0f, 64,
           Color{255, 214, 150, alpha});
}

void drawSavedText(Vector2 centre, float largest_radius, float largest_alpha) {
  const char* text = "Saved!";
  constexpr int kFontSize = 18;
  const float width = static_cast<float>(MeasureText(text, kFontSize));
  const int x = static_cast<int>(centre.x - width / 2.0f);
  // Placed 22 pixels above the largest layer radius, and never less than 24 pixels above the
  // centre.
  const int y = static_cast<int>(centre.y - std::max(largest_radius + 22.0f, 24.0f));
  // A dark copy, offset one pixel right and two down, is drawn first as a drop shadow.
  DrawText(text, x + 1, y + 2, kFontSize, Fade(Color{8, 10, 18, 255}, std::clamp(0.95f * largest_alpha, 0.0f, 1.0f)));
  DrawText(text, x, y, kFontSize, Fade(Color{196, 255, 228, 255}, std::clamp(largest_alpha, 0.0f, 1.0f)));
}

void drawEffect(const LiveEffectInstance& effect, const ArenaScreenMapping& map) {
  const Vector2 centre = map.point(effect.position);
  float largest_radius = 0.0f;
  float largest_alpha = 0.0f;
  for (const LiveEffectLayer& layer : effect.layers) {
    const std::optional<float> progress = effectLayerProgress(layer);
    // A layer still inside its start delay is skipped and counts toward neither the largest radius
    // nor the largest alpha.
    if (!progress) {
      continue;
    }
    const float t = *progress;
    // Radius and alpha are linear in t: base 4 and end 20 at t 0.5 give a world radius of 12
    // before mapping.
    const float radius = map.radius(layer.base_radius + (layer.end_radius - layer.base_radius) * t);
    const float alpha = layer.alpha_start + (layer.alpha_end - layer.alpha_start) * t;
    largest_radius = std::max(largest_radius, radius);
    largest_alpha = std::max(largest_alpha, alpha);
    const Color color = effectLayerColor(layer.color_rgba, alpha);
    switch (layer.kind) {
      case LiveEffectLayerKind::FilledCircle:
        DrawCircleV(centre, radius, color);
        break;
      case LiveEffectLayerKind::Ring:
        DrawRing(centre, std::max(radius - layer.thickness, 0.0f), radius, 0.0f, 360.0f, 36, color);
        break;
      case LiveEffectLayerKind::LightningSpokes: {
        // At least one spoke is drawn, so a zero count still shows a line.
        const std::uint32_t spokes = std::max<std::uint32_t>(layer.spoke_count, 1);
        for (std::uint32_t i = 0; i < spokes; ++i) {
          const float offset = kTwoPi * static_cast<float>(i) / static_cast<float>(spokes);
          // Each spoke's length wobbles by jitter around the radius, with a phase set by its angle
          // so the spokes do not move together.
          const float reach = radius * (1.0f + layer.jitter * std::sin(9.0f * t + offset));
          DrawLineEx(centre, offsetPolar(centre, reach, layer.rotation + offset), layer.thickness, color);
        }
        break;
      }
    }
  }
  // The text follows the effect's fade and is drawn only while some layer's alpha exceeds 0.01.
  if (effect.kind == LiveEffectKind::PlayerHitCancelled && largest_alpha > 0.01f) {
    drawSavedText(centre, largest_radius, largest_alpha);
  }
}

void drawOptions(const ArenaScene& scene, const ArenaScreenMapping& map, const ProjectileRenderer& sprites,
                 float time) {
  for (std::size_t slot = 0; slot < scene.options.size(); ++slot) {
    const PlayerOptionState& option = scene.options[slot];
    // The ready fraction scales the half size from nothing up to 10 world units, so an option at
    // fraction 0 is skipped. Alpha runs from 0.3 to 1 and is 0.65 when half ready.
    const float size = map.radius(10.0f * option.ready_fraction);
    if (size <= 0.0f) {
      continue;
    }
    const float alpha = 0.3f + 0.7f * option.ready_fraction;
    const Vector2 centre = map.point(option.position);
    if (sprites.optionAtlasReady()) {
      // The icon follows the ability held at the same slot index.
      sprites.drawOptionBubble(optionIconForSlot(slot, scene.abilities), centre, size, alpha, time);
      continue;
    }
    const Rectangle square{centre.x - size, centre.y - size, 2.0f * size, 2.0f * size};
    DrawRectangleRec(square, Fade(Color{118, 219, 246, 255}, alpha));
    DrawRectangleLinesEx(square, 1.5f, Fade(Color{230, 241, 250, 255}, alpha));
  }
}

void drawPlayer(const ArenaScene& scene, const ArenaScreenMapping& map, bool show_focus_overlay, float time) {
  const Vector2 centre = map.point(scene.player.body.position);
  const float render_radius = map.radius(scene.player_render_radius);
  const float hitbox_radius = map.radius(scene.player.body.radius);
  const PlayerColors colors = playerColors(scene.player_invulnerable, scene.player_attack_boost_active, time);
  DrawCircleV(centre, render_radius, colors.fill);
  DrawCircleLinesV(centre, render_radius, colors.outline);

  // The aura rings pulse with the same wave as the fill colour, and invulnerability wins over
  // attack boost.
  const float wave = playerFlashWave(time);
  if (scene.player_invulnerable) {
    const float aura = render_radius + 5.0f + 4.0f * wave;
    DrawRing(centre, std::max(aura - 3.0f, 0.0f), aura, 0.0f, 360.0f, 36, Color{255, 240, 150, 180});
  } else if (scene.player_attack_boost_active) {
    const float aura = render_radius + 4.0f + 3.0f * wave;
    DrawRing(centre, std::max(aura - 2.0f, 0.0f), aura, 0.0f, 360.0f, 36, Color{147, 224, 255, 125});
  }
  if (show_focus_overlay) {
    // The focus overlay draws the graze circle's outline, then a translucent halo one pixel wider
    // than the hitbox.
    DrawCircleLinesV(centre, map.radius(scene.player_graze_radius), Color{125, 205, 255, 160});
    DrawCircleV(centre, hitbox_radius + 1.0f, Color{255, 255, 255, 90});
  }
  // The hitbox dot is drawn last, so it stays visible over the body, the aura and the overlay.
  DrawCircleV(centre, hitbox_radius, WHITE);
}

}  // namespace

// One scale serves both axes and comes from the panel's width alone.
ArenaScreenMapping arenaScreenMapping(const Rectangle& panel) { return {panel, panel.width / kArenaWorldWidth}; }

float projectileRenderRadius(const ProjectileInstance& projectile) {
  const float radius = projectile.body.radius;
  // Only pattern-controlled bullets still inside a positive warm-up grow in, and the positive
  // check keeps the division below from dividing by zero.
  if (projectile.pattern_controlled && projectile.warmup_frames > 0 &&
      projectile.age_frames < projectile.warmup_frames) {
    const float growth = static_cast<float>(projectile.age_frames) / static_cast<float>(projectile.warmup_frames);
    // The radius grows from 0.66 to 1 of its full size; at age 5 of a 10-frame warm-up it is 0.83.
    return radius * (0.66f + 0.34f * growth);
  }
  return radius;
}

Color projectileTint(const ProjectileInstance& projectile) {
  // Being boosted wins over every faction rule below.
  if (projectile.boosted) {
    return {145, 255, 244, 255};
  }
  if (projectile.faction == LiveFaction::Enemy && projectile.pattern_controlled) {
    // Pattern bullets alternate by the parity of their emitter id: id 4 is red and id 7 is blue.
    return projectile.source_emitter_id % 2 == 0 ? kEnemyProjectileColor : Color{133, 219, 255, 255};
  }
  return projectile.faction == LiveFaction::Player ? kPlayerFactionColor : kEnemyProjectileColor;
}

ProjectileBatchInstance projectileBatchInstance(const ProjectileInstance& projectile, const ArenaScreenMapping& map) {
  ProjectileBatchInstance instance;
  instance.screen_position = map.point(projectile.body.position);
  instance.rendered_radius = map.radius(projectileRenderRadius(projectile));
  instance.rotation_degrees =
      std::atan2(projectile.body.velocity.y, projectile.body.velocity.x) * kRadiansToDegrees + 180.0f;
  // An inactive projectile stays in the batch but with alpha 0.
  instance.alpha = projectile.active ? 1.0f : 0.0f;
  instance.warmup_ring_alpha = 0.55f;
  instance.tint = projectileTint(projectile);
  // The low three bits of the emitter id pick one of 8 variants, so id 13 gives 5.
  instance.atlas_variant = static_cast<std::uint8_t>(projectile.source_emitter_id & 7u);
  instance.atlas_row = static_cast<std::uint8_t>(projectile.visual_kind);
  instance.visual_kind = projectile.visual_kind;
  instance.warmup_active = projectile.pattern_controlled && projectile.age_frames < projectile.warmup_frames;
  return instance;
}

OptionIcon optionIconForSlot(std::size_t slot, const std::array<PlayerAbilityKind, 3>& abilities) {
  // A slot past the three abilities, or an ability value outside the cases below, shows the arrow.
  if (slot >= abilities.size()) {
    return OptionIcon::Arrow;
  }
  switch (abilities[slot]) {
    case PlayerAbilityKind::None:
      return OptionIcon::Sword;
    case PlayerAbilityKind::DodgeRoll:
      return OptionIcon::Boots;
    case PlayerAbilityKind::Bomb:
      return OptionIcon::Bomb;
    case PlayerAbilityKind::Gap:
      return OptionIcon::BoundaryGap;
    case PlayerAbilityKind::AttackBoost:
      return OptionIcon::AttackBoost;
    case PlayerAbilityKind::GarbageAttack:
      return OptionIcon::SendGarbage;
  }
  return OptionIcon::Arrow;
}

std::array<Vector2, 3> arrowheadTriangle(Vector2 centre, float radius, float angle_radians) {
  // The tip sits 1.55 radii ahead, and the barbs sit one radius out at 2.55 radians, about 146
  // degrees, to either side of the heading.
  const Vector2 tip = offsetPolar(centre, 1.55f * radius, angle_radians);
  const Vector2 barb_a = offsetPolar(centre, radius, angle_radians + 2.55f);
  const Vector2 barb_b = offsetPolar(centre, radius, angle_radians - 2.55f);
  // With y pointing down, counter-clockwise on screen means a negative cross product.
  const float cross = (barb_a.x - tip.x) * (barb_b.y - tip.y) - (barb_a.y - tip.y) * (barb_b.x - tip.x);
  // A positive cross product is clockwise on screen, and swapping the barbs reverses it.
  if (cross > 0.0f) {
    return {tip, barb_b, barb_a};
  }
  return {tip, barb_a, barb_b};
}

float spawnIndicatorProgress(const AreaSpawnIndicatorInstance& indicator) {
  // A non-positive final radius counts as complete instead of being divided by.
  if (indicator.final_radius <= 0.0f) {
    return 1.0f;
  }
  // A current radius of 30 out of a final 60 gives 0.5, and a current radius beyond the final one
  // clamps to 1.
  return std::clamp(indicator.current_radius / indicator.final_radius, 0.0f, 1.0f);
}

SpawnIndicatorAlphas spawnIndicatorAlphas(float progress, float time_seconds) {
  constexpr float kPi = 3.14159265359f;
  SpawnIndicatorAlphas alphas;
  // The pulse runs between 0 and 1 at 8 rad/s, with a phase shifted by progress. At progress 0.5
  // and time 0 it is about 0.21, which gives a fill of 0.28 and an outline of about 0.77.
  alphas.pulse = 0.5f + 0.5f * std::sin(8.0f * time_seconds + 2.4f * kPi * progress);
  alphas.fill = 0.22f + 0.12f * progress;
  alphas.outline = 0.66f + 0.18f * progress + 0.12f * alphas.pulse;
  alphas.growing = 0.34f + 0.2f * progress + 0.12f * alphas.pulse;
  alphas.inner_ring = 0.72f + 0.18f * progress + 0.1f * alphas.pulse;
  return alphas;
}

std::optional<float> effectLayerProgress(const LiveEffectLayer& layer) {
  if (layer.age_frames < layer.start_delay_frames) {
    return std::nullopt;
  }
  // With a lifetime of 0 or 1 frame, the layer shows its end state as soon as the delay is over.
  if (layer.lifetime_frames <= 1) {
    return 1.0f;
  }
  const float elapsed = static_cast<float>(layer.age_frames - layer.start_delay_frames);
  // Progress reaches 1 on the last frame of the lifetime: delay 5, lifetime 11 and age 10 give 5 /
  // 10 = 0.5, and later ages stay at 1.
  return std::min(elapsed / static_cast<float>(layer.lifetime_frames - 1), 1.0f);
}

Color effectLayerColor(std::uint32_t color_rgba, float alpha) {
  // Red sits in the low byte, then green and blue, with alpha in the top byte. The stored alpha
  // scales the given one, so alpha 0.5 with a stored 200 gives 100.
  const float stored_alpha = static_cast<float>((color_rgba >> 24) & 0xFFu);
  return {static_cast<unsigned char>(color_rgba & 0xFFu), static_cast<unsigned char>((color_rgba >> 8) & 0xFFu),
          static_cast<unsigned char>((color_rgba >> 16) & 0xFFu),
          static_cast<unsigned char>(255.0f * std::clamp(alpha * stored_alpha / 255.0f, 0.0f, 1.0f))};
}

PlayerColors playerColors(bool invulnerable, bool attack_boosted, float time_seconds) {
  const float w = playerFlashWave(time_seconds);
  // Invulnerability takes priority over boost; at full wave the invulnerable fill is 255, 255,
  // 180.
  if (invulnerable) {
    return {{channel(120.0f + 135.0f * w), channel(220.0f + 35.0f * w), channel(110.0f + 70.0f * w), 255},
            {255, 246, 170, 255}};
  }
  if (attack_boosted) {
    return {{channel(120.0f + 28.0f * w), channel(218.0f + 24.0f * w), channel(248.0f + 7.0f * w), 255},
            {214, 241, 255, 255}};
  }
  // Without either state, the fill is the player faction colour.
  return {{109, 207, 246, 255}, {230, 236, 247, 255}};
}

void drawArenaScene(const ArenaScene& scene, const Rectangle& panel, const ProjectileRenderer& sprites,
                    bool show_focus_overlay, float time_seconds) {
  const ArenaScreenMapping map = arenaScreenMapping(panel);
  // Everything below is clipped to the panel, whose coordinates are truncated to whole pixels.
  BeginScissorMode(static_cast<int>(panel.x), static_cast<int>(panel.y), static_cast<int>(panel.width),
                   static_cast<int>(panel.height));
  // The telegraph, when the scene has one, is drawn first, under every other layer.
  if (scene.telegraph) {
    drawProjectileTelegraphLayer(*scene.telegraph, scene.projectiles, panel, sprites, time_seconds);
  }
  drawSpawnIndicators(scene, map, sprites, time_seconds);
  drawProjectileBatch(scene, map, sprites);
  // Barnacles, emitters, pickups and the bomb pulse gather their sprites into one batch, drawn once
  // those layers' shapes are down.
  std::vector<NamedSpriteBatchInstance> named;
  if (sprites.optionAtlasReady()) {
    // Reserves one slot per possible sprite: every projectile (only barnacles use theirs), every
    // emitter and pickup, and the bomb pulse.
    named.reserve(scene.projectiles.size() + scene.garbage_emitters.size() + scene.pickups.size() + 1);
  }
  drawProjectilePass(scene, map, sprites, named);
  drawEnemies(scene, map);
  drawGarbageEmitters(scene, map, sprites, named);
  drawPickups(scene, map, time_seconds, sprites, named);
  drawBombPulse(scene, map, sprites, named);
  if (!named.empty()) {
    sprites.drawNamedSprites(named, time_seconds);
  }
  // Effects come after all the sprite batches and before the options and the player, so the player
  // always draws on top.
  for (const LiveEffectInstance& effect : scene.effects) {
    drawEffect(effect, map);
  }
  drawOptions(scene, map, sprites, time_seconds);
  drawPlayer(scene, map, show_focus_overlay, time_seconds);
  EndScissorMode();
}

}  // namespace quorvantile

#pragma once

// Draws an arena's bullets as textured quads cut from the projectile atlas, and named, optionally
// animated sprites (option icons, pickups, emitters, telegraph marks, the bomb pulse) cut from the
// option-sprite sheet described by its manifest. Each draw call is one texture bind and one quad
// batch however many instances it gets, and the scratch arrays keep their capacity between calls, so
// steady-state drawing allocates nothing.
//
// A renderer whose atlases did not load draws nothing; the arena drawing then uses its shape forms.
// Textures are released only by shutdown(), which must run before the window closes.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "option_atlas_manifest.h"
#include "quorvantile/sim/live_game_state.h"
#include "raylib.h"

namespace quorvantile {

// Seconds each animation frame of a named sprite is shown.
inline constexpr float kSpriteFrameSeconds = 0.12f;

// Paths inside the asset root.
inline constexpr std::string_view kProjectileAtlasPath = "sprites/projectile_atlas.png";
inline constexpr std::string_view kOptionAtlasDirectory = "sprites/expanded-atlas-2026-04-07-equipment-icons";

// The projectile sheet: square cells, one row per visual kind, one column per emitter variant.
struct ProjectileAtlas {
  Texture2D texture{};
  std::int32_t variant_count = 0;
  std::int32_t row_count = 0;
  std::int32_t tile_size = 32;
  // Radius, in sheet pixels, of the bullet's visible core inside its cell, by visual kind.
  float orb_core_radius = 8.0f;
  float arrowhead_core_radius = 11.0f;
  float tiny_orb_core_radius = 5.0f;
  float large_orb_core_radius = 12.0f;
  bool loaded = false;
};

struct OptionSpriteAtlas {
  Texture2D texture{};
  NamedAtlasSpriteTable entries;
  bool loaded = false;
};

// One bullet to draw.
struct ProjectileBatchInstance {
  Vector2 screen_position{};
  float rendered_radius = 0.0f;  // wanted radius of the core on screen, pixels
  float rotation_degrees = 0.0f;
  float alpha = 1.0f;
  float warmup_ring_alpha = 0.0f;
  Color tint = WHITE;
  std::uint8_t atlas_variant = 0;
  std::uint8_t atlas_row = 0;
  ProjectileVisualKind visual_kind = ProjectileVisualKind::Orb;
  bool warmup_active = false;
};

// One named sprite to draw; the name's text must outlive the draw call.
struct NamedSpriteBatchInstance {
  std::string_view sprite_name;
  Vector2 screen_position{};
  Vector2 half_size{};
  float rotation_degrees = 0.0f;
  float alpha = 1.0f;
  Color tint = WHITE;
};

enum class OptionIcon : std::uint8_t {
  Sword = 0,
  Bomb = 1,
  Boots = 2,
  Arrow = 3,
  MagicOrb = 4,
  BoundaryGap = 5,
  AttackBoost = 6,
  SendGarbage = 7,
};

// The sprite an option icon draws; an unknown value draws "sword".
std::string_view optionIconSpriteName(OptionIcon icon);

// ---- The geometry the draws follow ----

// A rectangle of the texture in normalised coordinates.
struct UvRect {
  float u = 0.0f;
  float v = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// The visible core radius of a bullet's cell by its kind (never below 0.001).
float projectileCoreRadius(const ProjectileAtlas& atlas, ProjectileVisualKind kind);

// Half the quad's edge: the whole cell scaled so that its core has the rendered radius.
float projectileQuadHalfSize(const ProjectileAtlas& atlas, const ProjectileBatchInstance& instance);

// The cell of a bullet, its column and row clamped to the sheet.
UvRect projectileCellUv(const ProjectileAtlas& atlas, std::uint8_t variant, std::uint8_t row);

// The frame shown `time_seconds` into a looping animation: one frame per 0.12 s; frame 0 for a
// negative time or a sprite of one frame.
std::int32_t animationFrameAt(float time_seconds, std::int32_t frame_count);

// The rectangle of one frame, the index clamped to the sprite's frames.
UvRect namedSpriteFrameUv(const NamedAtlasSprite& sprite, std::int32_t frame_index, std::int32_t texture_width,
                          std::int32_t texture_height);

// The vertices of one quad, in the order they are submitted.
struct QuadCorners {
  Vector2 top_left{};
  Vector2 bottom_left{};
  Vector2 bottom_right{};
  Vector2 top_right{};
};

QuadCorners rotatedQuadCorners(Vector2 centre, Vector2 half_size, float rotation_degrees);

class ProjectileRenderer {
 public:
  // Loads both atlases and the manifest from the asset root; true when both are ready. On failure
  // `out_error` says why and nothing stays loaded.
  bool init(const std::filesystem::path& asset_root, std::string& out_error);
  void shutdown();

  bool atlasReady() const { return atlas_.loaded; }
  bool optionAtlasReady() const { return option_atlas_.loaded; }
  const ProjectileAtlas& atlas() const { return atlas_; }
  const OptionSpriteAtlas& optionAtlas() const { return option_atlas_; }

  // One quad batch from the projectile atlas, then the warm-up rings over it.
  void draw(std::span<const ProjectileBatchInstance> instances) const;
  // One quad batch from the option atlas, each animated sprite at its frame for the time.
  void drawNamedSprites(std::span<const NamedSpriteBatchInstance> instances, float time_seconds) const;
  void drawNamedSprite(std::string_view sprite_name, Vector2 screen_position, float half_extent, float alpha,
                       float time_seconds) const;
  // One square sprite at a chosen frame, as its own batch.
  void drawNamedOptionSprite(std::string_view sprite_name, Vector2 screen_position, float half_extent, float alpha,
                             int frame_index) const;
  // The animated bubble with the icon on top.
  void drawOptionBubble(OptionIcon icon, Vector2 screen_position, float half_extent, float alpha,
                        float time_seconds) const;

 private:
  void clearScratch(std::size_t quad_count) const;
  void appendQuad(Vector2 centre, Vector2 half_size, float rotation_degrees, float alpha, Color tint,
                  const UvRect& uv) const;
  void submitBatch(unsigned int texture_id) const;
  const NamedAtlasSprite* findSprite(std::string_view name) const;

  ProjectileAtlas atlas_;
  OptionSpriteAtlas option_atlas_;
  mutable std::vector<Vector2> positions_;
  mutable std::vector<Vector2> uvs_;
  mutable std::vector<Color> colors_;
};

}  // namespace quorvantile

/*
 * Draws projectiles and option sprites as textured quads batched through rlgl, from a grid atlas
 * of equal tiles and a named option sheet described by its manifest. init loads both textures and
 * the manifest together and marks them loaded only when every step succeeds; shutdown releases
 * what is marked loaded. Each draw call refills the shared scratch arrays with four vertices per
 * quad (position, texture coordinate, colour) and submits them as one batch on one texture. The
 * free helpers supply the per-quad geometry: tile and frame texture rectangles, the animation
 * frame index and rotated corners.
 */
#include "projectile_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>

#include "rlgl.h"

namespace quorvantile {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Looked up by an OptionIcon's numeric value; each name is then looked up in the option manifest,
// and a name the manifest lacks simply draws nothing.
constexpr std::array<std::string_view, 8> kOptionIconSprites = {
    "sword", "bomb", "boot", "up_arrow", "magic_orb", "boundary_gap", "attack_boost", "send_garbage"};

float clampedAlpha(float alpha) { return std::clamp(alpha, 0.0f, 1.0f); }

// Anything (of any file type) at the path; an error reading it counts as absent.
bool assetPathExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The manifest's whole text; false with the error text when the file cannot be opened or read through
// (a directory opens but throws on the first read).
bool readOptionAtlasManifest(const std::filesystem::path& path, std::string& text, std::string& error) {
  // Binary mode keeps the bytes as stored, without newline translation.
  error.clear();
  std::ifstream file(path, std::ios::binary);
  bool read = false;
  if (file) {
    try {
      // Copies every byte to end of stream in one pass; the exception a directory raises on its
      // first read lands in the catch below.
      text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      read = !file.bad();
    } catch (const std::exception&) {
      read = false;
    }
  }
  if (!read) {
    error = "failed to read option atlas manifest " + path.native();
  }
  return read;
}

// The sheet and its manifest share kOptionAtlasDirectory under the asset root; init checks that
// each exists before loading either.
std::filesystem::path optionAtlasImagePath(const std::filesystem::path& asset_root) {
  return asset_root / kOptionAtlasDirectory / "atlas.png";
}

std::filesystem::path optionAtlasManifestPath(const std::filesystem::path& asset_root) {
  return asset_root / kOptionAtlasDirectory / "atlas.json";
}

}  // namespace

// An icon value of 8 or more draws the first name's sprite rather than indexing past the table.
std::string_view optionIconSpriteName(OptionIcon icon) {
  const auto index = static_cast<std::size_t>(icon);
  return index < kOptionIconSprites.size() ? kOptionIconSprites[index] : kOptionIconSprites[0];
}

// The orb radius covers every kind not listed. The result is floored at 0.001 so a zero or
// negative atlas radius cannot divide by zero in projectileQuadHalfSize.
float projectileCoreRadius(const ProjectileAtlas& atlas, ProjectileVisualKind kind) {
  float radius = atlas.orb_core_radius;
  switch (kind) {
    case ProjectileVisualKind::Arrowhead:
      radius = atlas.arrowhead_core_radius;
      break;
    case ProjectileVisualKind::TinyOrb:
      radius = atlas.tiny_orb_core_radius;
      break;
    case ProjectileVisualKind::LargeOrb:
    case ProjectileVisualKind::HazardBarnacle:
      radius = atlas.large_orb_core_radius;
      break;
    default:
      break;
  }
  return std::max(radius, 0.001f);
}

float projectileQuadHalfSize(const ProjectileAtlas& atlas, const ProjectileBatchInstance& instance) {
  const float scale = instance.rendered_radius / projectileCoreRadius(atlas, instance.visual_kind);
  return scale * 0.5f * static_cast<float>(atlas.tile_size);
}

// The variant picks the column and the row the row, each clamped to the last cell the texture
// holds (the max with 1 keeps the bound at 0 for a zero count). Example: 32-pixel tiles on a
// 256×128 texture, variant 3, row 1 give u 0.375, v 0.25, size 0.125 × 0.25.
UvRect projectileCellUv(const ProjectileAtlas& atlas, std::uint8_t variant, std::uint8_t row) {
  const std::int32_t column = std::min<std::int32_t>(variant, std::max(atlas.variant_count, 1) - 1);
  const std::int32_t clamped_row = std::min<std::int32_t>(row, std::max(atlas.row_count, 1) - 1);
  const auto tile = static_cast<float>(atlas.tile_size);
  const auto width = static_cast<float>(atlas.texture.width);
  const auto height = static_cast<float>(atlas.texture.height);
  return {static_cast<float>(column) * tile / width, static_cast<float>(clamped_row) * tile / height, tile / width,
          tile / height};
}

// Returns 0 for single-frame sprites and for zero, negative, NaN or infinite times. Otherwise it
// counts whole kSpriteFrameSeconds steps and wraps them: 9.3 steps into a 4-frame sprite gives
// floor 9, then 9 mod 4 = frame 1.
std::int32_t animationFrameAt(float time_seconds, std::int32_t frame_count) {
  if (frame_count <= 1 || !(time_seconds > 0.0f) || !std::isfinite(time_seconds)) {
    return 0;
  }
  // In float, as the frame times are given; fmod keeps hours-long times in range without an
  // integer conversion that could overflow.
  const float steps = std::floor(time_seconds / kSpriteFrameSeconds);
  return static_cast<std::int32_t>(std::fmod(steps, static_cast<float>(frame_count)));
}

UvRect namedSpriteFrameUv(const NamedAtlasSprite& sprite, std::int32_t frame_index, std::int32_t texture_width,
                          std::int32_t texture_height) {
  // A negative index draws frame 0 and one past the end draws the last frame. Frames advance along
  // x or y by one frame size. Example: x 0, y 64, 32×32 frames, horizontal, frame 3 on a 512×256
  // sheet gives u 96/512 = 0.1875, v 0.25, size 0.0625 × 0.125.
  const std::int32_t frame = frame_index < 0 ? 0 : std::min(frame_index, std::max(sprite.frame_count, 1) - 1);
  // Widened: a manifest may place a sprite anywhere, even where the frame offset leaves 32 bits.
  auto x = static_cast<double>(sprite.x);
  auto y = static_cast<double>(sprite.y);
  if (sprite.frame_direction == AtlasFrameDirection::Horizontal) {
    x += static_cast<double>(frame) * sprite.frame_width;
  } else {
    y += static_cast<double>(frame) * sprite.frame_height;
  }
  const auto width = static_cast<double>(texture_width);
  const auto height = static_cast<double>(texture_height);
  return {static_cast<float>(x / width), static_cast<float>(y / height), static_cast<float>(sprite.frame_width / width),
          static_cast<float>(sprite.frame_height / height)};
}

// Each half-size offset is rotated about the centre; with y growing downwards a positive angle
// turns clockwise on screen. Unrotated, the four corners are top-left, bottom-left, bottom-right
// and top-right in that order.
QuadCorners rotatedQuadCorners(Vector2 centre, Vector2 half_size, float rotation_degrees) {
  const float angle = rotation_degrees * kDegreesToRadians;
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  const auto corner = [&](float ox, float oy) {
    return Vector2{centre.x + ox * c - oy * s, centre.y + ox * s + oy * c};
  };
  const float hx = half_size.x;
  const float hy = half_size.y;
  return {corner(-hx, -hy), corner(-hx, hy), corner(hx, hy), corner(hx, -hy)};
}

// Starts with shutdown, so a repeated init first releases the previous textures. Steps run in
// order: the projectile atlas exists and loads, it holds at least one whole tile, the option sheet
// and manifest exist, the sheet loads, the manifest reads and parses. The loaded flags are set
// only after the last step, so draws never see a partial result.
bool ProjectileRenderer::init(const std::filesystem::path& asset_root, std::string& out_error) {
  shutdown();
  // From the first texture on, a failure releases what this call loaded and resets everything.
  const auto failAfterLoading = [&](std::string message) {
    // Tests the texture ids rather than the loaded flags, which are still false here; shutdown
    // alone would leave these textures loaded.
    if (atlas_.texture.id != 0) {
      UnloadTexture(atlas_.texture);
    }
    if (option_atlas_.texture.id != 0) {
      UnloadTexture(option_atlas_.texture);
    }
    // Nothing is marked loaded yet, so shutdown only restores the defaults.
    shutdown();
    out_error = std::move(message);
    return false;
  };

  const std::filesystem::path atlas_path = asset_root / kProjectileAtlasPath;
  // Checked first so a missing file reports its path apart from a file that exists but fails to
  // load.
  if (!assetPathExists(atlas_path)) {
    out_error = "missing projectile atlas at " + atlas_path.native();
    return false;
  }
  atlas_.texture = LoadTexture(atlas_path.c_str());
  if (atlas_.texture.id == 0) {
    // Cleared to a default texture so no width or height of the failed load remains.
    atlas_.texture = Texture2D{};
    out_error = "failed to load projectile atlas " + atlas_path.native();
    return false;
  }
  // Only whole tiles count, so a texture smaller than one tile on either axis gives 0 and is
  // rejected. Example: 256×96 with 32-pixel tiles gives 8 variants and 3 rows.
  atlas_.variant_count = atlas_.texture.width / atlas_.tile_size;
  atlas_.row_count = atlas_.texture.height / atlas_.tile_size;
  if (atlas_.variant_count < 1 || atlas_.row_count < 1) {
    return failAfterLoading("invalid projectile atlas dimensions");
  }

  const std::filesystem::path option_path = optionAtlasImagePath(asset_root);
  if (!assetPathExists(option_path)) {
    return failAfterLoading("missing option atlas at " + option_path.native());
  }
  const std::filesystem::path manifest_path = optionAtlasManifestPath(asset_root);
  if (!assetPathExists(manifest_path)) {
    return failAfterLoading("missing option atlas manifest at " + manifest_path.native());
  }
  option_atlas_.texture = LoadTexture(option_path.c_str());
  if (option_atlas_.texture.id == 0) {
    option_atlas_.texture = Texture2D{};
    return failAfterLoading("failed to load option atlas " + option_path.native());
  }

  std::string manifest;
  std::string manifest_error;
  // Short-circuiting keeps the read's message when reading fails and the parser's when parsing
  // fails. Entries a failed parse left behind are discarded when failAfterLoading's shutdown
  // resets option_atlas_.
  if (!readOptionAtlasManifest(manifest_path, manifest, manifest_error) ||
      !parseOptionAtlasManifest(manifest, option_atlas_.entries, manifest_error)) {
    return failAfterLoading(std::move(manifest_error));
  }
  atlas_.loaded = true;
  option_atlas_.loaded = true;
  out_error.clear();
  return true;
}

// Releases only textures marked loaded, then returns both atlases and the scratch arrays to
// defaults, so calling it again or before init releases nothing.
void ProjectileRenderer::shutdown() {
  if (atlas_.loaded && atlas_.texture.id != 0) {
    UnloadTexture(atlas_.texture);
  }
  if (option_atlas_.loaded && option_atlas_.texture.id != 0) {
    UnloadTexture(option_atlas_.texture);
  }
  atlas_ = ProjectileAtlas{};
  option_atlas_ = OptionSpriteAtlas{};
  positions_.clear();
  uvs_.clear();
  colors_.clear();
}

// The scratch arrays are shared by every draw call and rebuilt from empty each time; reserving
// four vertices per quad means the appends that follow never reallocate, and capacity from earlier
// frames is kept.
void ProjectileRenderer::clearScratch(std::size_t quad_count) const {
  positions_.clear();
  uvs_.clear();
  colors_.clear();
  positions_.reserve(4 * quad_count);
  uvs_.reserve(4 * quad_count);
  colors_.reserve(4 * quad_count);
}

// Appends one quad's four vertices; the texture rectangle's corners go in the same top-left,
// bottom-left, bottom-right, top-right order. Example: uv (0.25, 0.5, 0.125, 0.25) gives (0.25,
// 0.5), (0.25, 0.75), (0.375, 0.75), (0.375, 0.5). One colour, faded by the clamped alpha, serves
// all four.
void ProjectileRenderer::appendQuad(Vector2 centre, Vector2 half_size, float rotation_degrees, float alpha, Color tint,
                                    const UvRect& uv) const {
  const QuadCorners corners = rotatedQuadCorners(centre, half_size, rotation_degrees);
  positions_.insert(positions_.end(), {corners.top_left, corners.bottom_left, corners.bottom_right, corners.top_right});
  uvs_.insert(uvs_.end(), {Vector2{uv.u, uv.v}, Vector2{uv.u, uv.v + uv.height},
                           Vector2{uv.u + uv.width, uv.v + uv.height}, Vector2{uv.u + uv.width, uv.v}});
  const Color color = Fade(tint, clampedAlpha(alpha));
  colors_.insert(colors_.end(), {color, color, color, color});
}

void ProjectileRenderer::submitBatch(unsigned int texture_id) const {
  // Submits nothing when empty or when the three arrays differ in length, since the loop indexes
  // all three by the positions' count.
  if (positions_.empty() || positions_.size() != uvs_.size() || positions_.size() != colors_.size()) {
    return;
  }
  // rlgl takes the colour and texture coordinate current at each rlVertex2f, so both are set
  // before each vertex; the texture binding goes back to 0 afterwards so the next draw does not
  // inherit it.
  rlSetTexture(texture_id);
  rlBegin(RL_QUADS);
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    rlColor4ub(colors_[i].r, colors_[i].g, colors_[i].b, colors_[i].a);
    rlTexCoord2f(uvs_[i].x, uvs_[i].y);
    rlVertex2f(positions_[i].x, positions_[i].y);
  }
  rlEnd();
  rlSetTexture(0);
}

// Looked up by string view through the table's transparent hash, without building a string; null
// when the manifest has no such name.
const NamedAtlasSprite* ProjectileRenderer::findSprite(std::string_view name) const {
  const auto found = option_atlas_.entries.find(name);
  return found == option_atlas_.entries.end() ? nullptr : &found->second;
}

// All projectiles go out as one batch on the atlas texture. Warm-up rings are drawn afterwards,
// outside the batch, so they lie on top of every projectile, 3 pixels outside the drawn radius.
void ProjectileRenderer::draw(std::span<const ProjectileBatchInstance> instances) const {
  if (!atlas_.loaded || instances.empty()) {
    return;
  }
  clearScratch(instances.size());
  for (const ProjectileBatchInstance& instance : instances) {
    const float half = projectileQuadHalfSize(atlas_, instance);
    appendQuad(instance.screen_position, {half, half}, instance.rotation_degrees, instance.alpha, instance.tint,
               projectileCellUv(atlas_, instance.atlas_variant, instance.atlas_row));
  }
  submitBatch(atlas_.texture.id);
  for (const ProjectileBatchInstance& instance : instances) {
    if (instance.warmup_active) {
      DrawCircleLinesV(instance.screen_position, instance.rendered_radius + 3.0f,
                       Fade(RAYWHITE, clampedAlpha(instance.warmup_ring_alpha)));
    }
  }
}

// Instances with a non-positive half size or an unknown name are skipped without breaking the
// batch. Negative times clamp to 0, which animationFrameAt maps to frame 0, and every sprite uses
// the same clock, so sprites with equal frame counts animate in step.
void ProjectileRenderer::drawNamedSprites(std::span<const NamedSpriteBatchInstance> instances,
                                          float time_seconds) const {
  if (!option_atlas_.loaded || instances.empty()) {
    return;
  }
  clearScratch(instances.size());
  const float time = std::max(time_seconds, 0.0f);
  for (const NamedSpriteBatchInstance& instance : instances) {
    if (instance.half_size.x <= 0.0f || instance.half_size.y <= 0.0f) {
      continue;
    }
    const NamedAtlasSprite* sprite = findSprite(instance.sprite_name);
    if (sprite == nullptr) {
      continue;
    }
    appendQuad(instance.screen_position, instance.half_size, instance.rotation_degrees, instance.alpha, instance.tint,
               namedSpriteFrameUv(*sprite, animationFrameAt(time, sprite->frame_count), option_atlas_.texture.width,
                                  option_atlas_.texture.height));
  }
  submitBatch(option_atlas_.texture.id);
}

void ProjectileRenderer::drawNamedSprite(std::string_view sprite_name, Vector2 screen_position, float half_extent,
                                         float alpha, float time_seconds) const {
  // One unrotated, white instance through the batch path, so its frame still follows the time.
  const NamedSpriteBatchInstance instance{sprite_name, screen_position, {half_extent, half_extent}, 0.0f, alpha, WHITE};
  drawNamedSprites(std::span(&instance, 1), time_seconds);
}

// Unlike drawNamedSprite, the caller picks the frame instead of the time, and namedSpriteFrameUv
// clamps it into the sprite's frames.
void ProjectileRenderer::drawNamedOptionSprite(std::string_view sprite_name, Vector2 screen_position, float half_extent,
                                               float alpha, int frame_index) const {
  if (!option_atlas_.loaded || half_extent <= 0.0f) {
    return;
  }
  const NamedAtlasSprite* sprite = findSprite(sprite_name);
  if (sprite == nullptr) {
    return;
  }
  clearScratch(1);
  appendQuad(screen_position, {half_extent, half_extent}, 0.0f, alpha, WHITE,
             namedSpriteFrameUv(*sprite, frame_index, option_atlas_.texture.width, option_atlas_.texture.height));
  submitBatch(option_atlas_.texture.id);
}

// Draws the animated bubble at 1.3 times the half extent, then the icon at 0.72 times on top,
// always frame 0; half extent 20 gives 26 and 14.4. A sheet without a bubble sprite still shows
// the icon.
void ProjectileRenderer::drawOptionBubble(OptionIcon icon, Vector2 screen_position, float half_extent, float alpha,
                                          float time_seconds) const {
  if (!option_atlas_.loaded || half_extent <= 0.0f) {
    return;
  }
  if (const NamedAtlasSprite* bubble = findSprite("bubble")) {
    drawNamedOptionSprite("bubble", screen_position, half_extent * 1.3f, alpha,
                          animationFrameAt(time_seconds, bubble->frame_count));
  }
  drawNamedOptionSprite(optionIconSpriteName(icon), screen_position, half_extent * 0.72f, alpha, 0);
}

}  // namespace quorvantile

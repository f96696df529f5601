/*
 * Loads meter skins from PNG files into raylib textures and draws them as nine-slices. init clears
 * any earlier skins and loads the built-in one. loadBuiltInSkin reads each layer through loadLayer
 * and keeps the skin in skins_ only when track, fill and frame all loaded; the overlay may be
 * absent. drawMeter looks a skin up by name, works out the filled rectangle with
 * computeLinearMeterFillLayout and draws each layer through drawNineSlice, which splits it with
 * nineSlicePieces.
 */
#include "hud/meter_renderer.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace quorvantile {

namespace {

// A missing file is reported without asking raylib to load it, and the error_code overload of
// exists returns false instead of throwing when the path can't be checked. A file that exists but
// fails to load leaves texture.id at 0, which raylib uses for no texture, so loaded is false then
// too. The path is stored first so the caller can list it as missing.
bool loadLayer(MeterLayer& layer, const std::filesystem::path& path) {
  layer.path = path;
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) {
    layer.loaded = false;
    return false;
  }
  layer.texture = LoadTexture(path.string().c_str());
  layer.loaded = layer.texture.id != 0;
  return layer.loaded;
}

// Only loaded textures are released, and resetting the texture and the flag afterwards makes a
// second call on the same layer do nothing.
void unloadLayer(MeterLayer& layer) {
  if (layer.loaded) {
    UnloadTexture(layer.texture);
  }
  layer.texture = Texture2D{};
  layer.loaded = false;
}

void unloadSkin(MeterSkin& skin) {
  unloadLayer(skin.track);
  unloadLayer(skin.fill);
  unloadLayer(skin.frame);
  unloadLayer(skin.overlay);
}

// An unloaded layer draws nothing.
void drawNineSlice(const MeterLayer& layer, Rectangle destination, Color tint) {
  if (!layer.loaded) {
    return;
  }
  const NineSlicePieces pieces = nineSlicePieces(layer.margins, static_cast<float>(layer.texture.width),
                                                 static_cast<float>(layer.texture.height), destination);
  for (std::size_t i = 0; i < pieces.count; ++i) {
    DrawTexturePro(layer.texture, pieces.pieces[i].source, pieces.pieces[i].destination, Vector2{0.0f, 0.0f}, 0.0f,
                   tint);
  }
}

}  // namespace

MeterShape defaultMeterShape() { return MeterShape::Linear; }

MeterFillLayout computeLinearMeterFillLayout(Rectangle bounds, NineSliceMargins content_margins, float progress,
                                             MeterDirection direction) {
  const float x = bounds.x + content_margins.left;
  const float y = bounds.y + content_margins.top;
  const float width = bounds.width - content_margins.left - content_margins.right;
  const float height = bounds.height - content_margins.top - content_margins.bottom;
  // The empty result keeps the inner top-left corner but has zero size and visible false.
  const MeterFillLayout empty{{x, y, 0.0f, 0.0f}, false};
  if (width <= 0.0f || height <= 0.0f) {
    return empty;
  }
  // NaN progress counts as empty.
  const float p = progress > 0.0f ? std::min(progress, 1.0f) : 0.0f;
  if (p <= 0.0f) {
    return empty;
  }
  // Example: bounds {0, 0, 100, 20} with 5-pixel margins give an inner 90 x 10 rectangle at (5,
  // 5). Progress 0.5 fills 45 pixels, starting at x 5 for LeftToRight, 50 for RightToLeft and 27.5
  // for CenterOut.
  const float filled_width = p * width;
  switch (direction) {
    case MeterDirection::LeftToRight:
      return {{x, y, filled_width, height}, filled_width > 0.0f};
    case MeterDirection::RightToLeft:
      return {{x + width - filled_width, y, filled_width, height}, filled_width > 0.0f};
    case MeterDirection::CenterOut:
      return {{x + 0.5f * (width - filled_width), y, filled_width, height}, filled_width > 0.0f};
    case MeterDirection::BottomToTop: {
      // Only this direction cuts the height. In the example above, progress 0.5 keeps the full 90
      // width and the lower 5 of the 10 rows, starting at y 10.
      const float filled_height = p * height;
      return {{x, y + height - filled_height, width, filled_height}, filled_height > 0.0f};
    }
  }
  // Reached only for a direction value outside the enum, which gives an invisible default layout.
  return {};
}

NineSlicePieces nineSlicePieces(NineSliceMargins margins, float texture_width, float texture_height,
                                Rectangle destination) {
  NineSlicePieces result;
  if (destination.width <= 0.0f || destination.height <= 0.0f) {
    return result;
  }
  const float l = margins.left;
  const float t = margins.top;
  const float r = margins.right;
  const float b = margins.bottom;
  // Margins that meet or overlap leave no middle. For example, top and bottom margins of 12 on a
  // 20-pixel-high destination sum to 24, which is at least 20, so the whole texture is stretched
  // over the destination in one piece.
  if (l + r >= destination.width || t + b >= destination.height) {
    result.pieces[0] = {{0.0f, 0.0f, texture_width, texture_height}, destination};
    result.count = 1;
    return result;
  }
  const float tw = texture_width;
  const float th = texture_height;
  // For a 16 x 16 texture with 5-pixel margins the source middle is 6 x 6. On a 100 x 20
  // destination it is stretched to 90 x 10, while each corner stays 5 x 5.
  const float source_middle_width = std::max(tw - l - r, 0.0f);
  const float source_middle_height = std::max(th - t - b, 0.0f);
  const float dx = destination.x;
  const float dy = destination.y;
  const float middle_width = std::max(destination.width - l - r, 0.0f);
  const float middle_height = std::max(destination.height - t - b, 0.0f);

  // Columns and rows of the grid: source offset and size, destination offset and size.
  struct Span {
    float source_start;
    float source_size;
    float destination_start;
    float destination_size;
  };
  const Span columns[3] = {{0.0f, l, dx, std::max(l, 0.0f)},
                           {l, source_middle_width, dx + l, middle_width},
                           {tw - r, r, dx + destination.width - r, std::max(r, 0.0f)}};
  const Span rows[3] = {{0.0f, t, dy, std::max(t, 0.0f)},
                        {t, source_middle_height, dy + t, middle_height},
                        {th - b, b, dy + destination.height - b, std::max(b, 0.0f)}};
  for (const Span& row : rows) {
    for (const Span& column : columns) {
      const Rectangle source{column.source_start, row.source_start, column.source_size, row.source_size};
      const Rectangle target{column.destination_start, row.destination_start, column.destination_size,
                             row.destination_size};
      // Zero-size cells are dropped, so at most nine pieces fill the array. With all margins 0,
      // only the middle cell remains, and it maps the whole texture onto the whole destination.
      if (source.width > 0.0f && source.height > 0.0f && target.width > 0.0f && target.height > 0.0f) {
        result.pieces[result.count++] = {source, target};
      }
    }
  }
  return result;
}

bool MeterRenderer::init(const std::filesystem::path& asset_root, std::string& error) {
  // Shutting down first frees the textures of any earlier init, so a repeated call starts from an
  // empty map.
  shutdown();
  if (!loadBuiltInSkin(asset_root, kDefaultMeterSkinName, kDefaultMeterMargins, kDefaultMeterMargins, error)) {
    shutdown();
    return false;
  }
  return true;
}

bool MeterRenderer::loadBuiltInSkin(const std::filesystem::path& asset_root, std::string_view name,
                                    const NineSliceMargins& layer_margins, const NineSliceMargins& content_margins,
                                    std::string& error) {
  MeterSkin skin;
  skin.name = std::string(name);
  skin.shape = MeterShape::Linear;
  skin.content_margins = content_margins;
  for (MeterLayer* layer : {&skin.track, &skin.fill, &skin.frame, &skin.overlay}) {
    layer->margins = layer_margins;
  }
  const std::filesystem::path directory = asset_root / "ui" / "meters" / std::filesystem::path(skin.name);

  std::vector<std::filesystem::path> missing;
  const std::pair<MeterLayer*, const char*> required[] = {
      {&skin.track, "track.png"}, {&skin.fill, "fill.png"}, {&skin.frame, "frame.png"}};
  // Every required layer is tried before failing, so the error names each missing file and not
  // only the first.
  for (const auto& [layer, file] : required) {
    if (!loadLayer(*layer, directory / file)) {
      missing.push_back(layer->path);
    }
  }
  // The overlay is optional: its result is ignored, and an absent file just leaves it unloaded.
  loadLayer(skin.overlay, directory / "overlay.png");

  if (!missing.empty()) {
    error = "missing meter skin assets:";
    for (const std::filesystem::path& path : missing) {
      error += ' ';
      error += path.string();
    }
    // The textures of the layers that did load are released before the skin is dropped.
    unloadSkin(skin);
    return false;
  }
  skins_.emplace(skin.name, std::move(skin));
  return true;
}

void MeterRenderer::shutdown() {
  for (auto& [name, skin] : skins_) {
    unloadSkin(skin);
  }
  skins_.clear();
}

const MeterSkin* MeterRenderer::skin(std::string_view name) const {
  const auto found = skins_.find(std::string(name));
  return found == skins_.end() ? nullptr : &found->second;
}

void MeterRenderer::drawMeter(std::string_view skin_name, Rectangle bounds, float progress,
                              const MeterDrawOptions& options) const {
  const MeterSkin* found = skin(skin_name);
  if (found == nullptr || !found->isReady() || found->shape != MeterShape::Linear) {
    return;
  }
  if (options.draw_track) {
    drawNineSlice(found->track, bounds, options.track_tint);
  }
  const MeterFillLayout fill =
      computeLinearMeterFillLayout(bounds, found->content_margins, progress, options.direction);
  if (options.draw_fill && fill.visible) {
    drawNineSlice(found->fill, fill.bounds, options.fill_tint);
  }
  // The overlay is checked here because isReady does not require it.
  if (options.draw_overlay && found->overlay.loaded) {
    drawNineSlice(found->overlay, bounds, options.overlay_tint);
  }
  // Drawing the frame last puts it over the fill and the overlay.
  if (options.draw_frame) {
    drawNineSlice(found->frame, bounds, options.frame_tint);
  }
}

}  // namespace quorvantile

#pragma once

// HUD gauges drawn from image skins. A skin is up to four layer images (track, fill, frame,
// overlay), each drawn as a nine-slice so its corners keep their pixel size at any meter size; the
// fill is a nine-slice of its own over the filled part of the meter, so a short fill keeps its end
// caps. Skins live under <asset root>/ui/meters/<name>/.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "raylib.h"

namespace quorvantile {

enum class MeterShape {
  Linear = 0,
  Circular = 1
};
// Only linear skins are drawn.
MeterShape defaultMeterShape();

enum class MeterDirection {
  LeftToRight = 0,
  RightToLeft = 1,
  CenterOut = 2,
  BottomToTop = 3
};

// Pixels of the source image and of the destination alike.
struct NineSliceMargins {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

struct MeterLayer {
  std::filesystem::path path;
  NineSliceMargins margins;
  Texture2D texture{};
  bool loaded = false;
};

struct MeterSkin {
  std::string name;
  MeterShape shape = MeterShape::Linear;
  // Inset of the fill area inside the meter's bounds.
  NineSliceMargins content_margins;
  MeterLayer track;
  MeterLayer fill;
  MeterLayer frame;
  MeterLayer overlay;  // optional

  bool isReady() const { return track.loaded && fill.loaded && frame.loaded; }
};

struct MeterFillLayout {
  Rectangle bounds{};
  bool visible = false;
};

struct MeterDrawOptions {
  MeterDirection direction = MeterDirection::LeftToRight;
  Color track_tint = WHITE;
  Color fill_tint = WHITE;
  Color frame_tint = WHITE;
  Color overlay_tint = WHITE;
  bool draw_track = true;
  bool draw_fill = true;
  bool draw_overlay = true;
  bool draw_frame = true;
};

inline constexpr std::string_view kDefaultMeterSkinName = "default-metal";
inline constexpr NineSliceMargins kDefaultMeterMargins{5.0f, 5.0f, 5.0f, 5.0f};

// The filled part of a meter: the inner rectangle (bounds less the content margins) cut to
// `progress` (clamped to 0..1) along `direction`. Invisible when empty or when the margins leave no
// inner area.
MeterFillLayout computeLinearMeterFillLayout(Rectangle bounds, NineSliceMargins content_margins, float progress,
                                             MeterDirection direction);

// One source/destination pair of a nine-slice.
struct NineSlicePiece {
  Rectangle source{};
  Rectangle destination{};
};

struct NineSlicePieces {
  std::array<NineSlicePiece, 9> pieces{};
  std::size_t count = 0;
};

// The pieces a nine-slice draws of a `texture_width` x `texture_height` image over `destination`:
// none for an empty destination; the whole image stretched once when the margins meet or cross in
// the destination; otherwise the cells of non-zero size, row by row from the top-left.
NineSlicePieces nineSlicePieces(NineSliceMargins margins, float texture_width, float texture_height,
                                Rectangle destination);

class MeterRenderer {
 public:
  MeterRenderer() = default;
  MeterRenderer(const MeterRenderer&) = delete;
  MeterRenderer& operator=(const MeterRenderer&) = delete;
  // Frees memory only: textures are released by shutdown, which must run while the window is open.
  ~MeterRenderer() = default;

  // Loads the built-in "default-metal" skin; on failure the renderer is left empty and `error`
  // lists the missing files.
  bool init(const std::filesystem::path& asset_root, std::string& error);
  bool loadBuiltInSkin(const std::filesystem::path& asset_root, std::string_view name,
                       const NineSliceMargins& layer_margins, const NineSliceMargins& content_margins,
                       std::string& error);
  void shutdown();

  const MeterSkin* skin(std::string_view name) const;
  // Track, fill, overlay, frame, in that order; nothing for a skin that is absent, not ready or not
  // linear.
  void drawMeter(std::string_view skin_name, Rectangle bounds, float progress, const MeterDrawOptions& options) const;

 private:
  std::unordered_map<std::string, MeterSkin> skins_;
};

}  // namespace quorvantile

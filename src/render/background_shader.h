#pragma once

// The animated backdrop of the arena panels: a fragment shader that fills a rectangle with a
// ray-marched octagonal tunnel, or with a bright test pattern for checking coordinates. The arena
// backdrop asks it to fill a panel and draws a flat fill when it declines (preset off, or no program
// compiled).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "raylib.h"

namespace quorvantile {

enum class BackgroundPreset : std::int32_t {
  Off = 0,
  Tunnel = 1,
  Test = 2
};

inline constexpr std::array<std::string_view, 3> kBackgroundPresetNames = {"off", "tunnel", "test"};

// The window and framebuffer sizes the placement is computed for; they differ on high-density
// displays.
struct BackgroundViewport {
  int screen_width = 1;
  int screen_height = 1;
  int render_width = 1;
  int render_height = 1;
};

// Where the pattern lies, in framebuffer pixels. `origin` is the panel's lower-left corner counted
// from the framebuffer's bottom-left, the frame the fragment coordinate counts in, so that the
// pattern is anchored to the panel wherever the panel sits. `top_left` is the panel's upper-left
// corner counted from the top, as window coordinates are.
struct BackgroundPlacement {
  Vector2 resolution{};
  Vector2 origin{};
  Vector2 top_left{};
};

struct BackgroundPlacementRules {
  bool use_origin = true;
  float coordinate_scale_x = 0.0f;  // both > 0: a fixed pixel scale; else window-to-framebuffer scale
  float coordinate_scale_y = 0.0f;
  Vector2 resolution{1.0f, 1.0f};  // the screen size given by update(), used when use_origin is off
};

BackgroundPlacement backgroundPlacement(const Rectangle& rect, const BackgroundViewport& viewport,
                                        const BackgroundPlacementRules& rules);

class BackgroundShader {
 public:
  struct ShaderProgram {
    Shader shader{};
    int time_loc = -1;
    int resolution_loc = -1;
    int origin_loc = -1;
    int flip_y_loc = -1;
    bool ready = false;
  };

  // Builds both programs; true when at least one is ready. With neither, the preset becomes Off.
  bool init();
  // Unloads the programs; the preset stays.
  void shutdown();

  void setPreset(BackgroundPreset preset) { preset_ = preset; }
  BackgroundPreset preset() const { return preset_; }
  bool isReady() const { return tunnel_.ready || test_.ready; }

  // The time since start and the screen size, once per frame.
  void update(float time_seconds, int width, int height);
  void setCoordinateFlipY(bool flip) { flip_y_ = flip ? 1.0f : 0.0f; }
  void setUseOrigin(bool use_origin) { use_origin_ = use_origin; }
  // A fixed pixel scale; a value of 0 or less on either axis selects the automatic scale.
  void setCoordinateScale(float x, float y);

  // Fills the rectangle with the active program; false (and nothing drawn) when the preset is off or
  // its program is not ready.
  bool draw(const Rectangle& rect) const;
  // The placement used by the last draw.
  const BackgroundPlacement& lastPlacement() const { return last_placement_; }
  BackgroundPlacementRules placementRules() const;

  static std::string_view presetLabel(BackgroundPreset preset);
  static bool presetFromName(std::string_view name, BackgroundPreset& out);
  static std::span<const std::string_view> presetNames() { return kBackgroundPresetNames; }
  static constexpr std::size_t presetNameCount() { return kBackgroundPresetNames.size(); }

 private:
  const ShaderProgram* activeProgram() const;

  ShaderProgram tunnel_;
  ShaderProgram test_;
  BackgroundPreset preset_ = BackgroundPreset::Tunnel;
  float time_seconds_ = 0.0f;
  Vector2 resolution_{1.0f, 1.0f};
  mutable Vector2 origin_{0.0f, 0.0f};
  float flip_y_ = 0.0f;
  bool use_origin_ = true;
  float coordinate_scale_x_ = 0.0f;
  float coordinate_scale_y_ = 0.0f;
  mutable BackgroundPlacement last_placement_{};
};

}  // namespace quorvantile

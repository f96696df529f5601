#pragma once

// How the window paces its frames: vsync and the frame cap (0 or less: none). The window is created
// with `windowFlags()` and then follows `apply()`; every later change is applied at once.

#include <cstdint>

namespace quorvantile {

class FramePacing {
 public:
  bool vsync() const { return vsync_; }
  std::int32_t fpsCap() const { return fps_cap_; }

  // The creation flag the window needs for vsync (none when it is off).
  unsigned int windowFlags() const;
  // The window's vsync state and target frame rate follow the settings.
  void apply() const;

  void setVsync(bool on);
  void setFpsCap(std::int32_t cap);

 private:
  bool vsync_ = false;
  std::int32_t fps_cap_ = 120;
};

}  // namespace quorvantile

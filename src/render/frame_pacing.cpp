/*
 * Pushes the vsync and frame-cap settings to the raylib window; each setter stores its value and
 * reapplies both settings at once.
 */
#include "frame_pacing.h"

#include "raylib.h"

namespace quorvantile {

unsigned int FramePacing::windowFlags() const { return vsync_ ? static_cast<unsigned int>(FLAG_VSYNC_HINT) : 0u; }

void FramePacing::apply() const {
  if (vsync_) {
    SetWindowState(FLAG_VSYNC_HINT);
  } else {
    ClearWindowState(FLAG_VSYNC_HINT);
  }
  SetTargetFPS(fps_cap_);
}

void FramePacing::setVsync(bool on) {
  vsync_ = on;
  apply();
}

void FramePacing::setFpsCap(std::int32_t cap) {
  fps_cap_ = cap;
  apply();
}

}  // namespace quorvantile

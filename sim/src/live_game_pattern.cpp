// The arena's side of the bullet-pattern runtime: ownership and the three calls around the
// projectile movement.

#include "live_game_internal.h"

#include "quorvantile/sim/pattern_runtime.h"

namespace quorvantile {

void PatternRuntimeDeleter::operator()(pattern::Runtime* runtime) const noexcept { delete runtime; }

OwnedPatternRuntime::OwnedPatternRuntime(const OwnedPatternRuntime& other)
    : runtime_(other.runtime_ ? new pattern::Runtime(*other.runtime_) : nullptr) {}

OwnedPatternRuntime& OwnedPatternRuntime::operator=(const OwnedPatternRuntime& other) {
  if (other.runtime_ == nullptr) {
    runtime_.reset();
  } else if (runtime_ == nullptr) {
    runtime_.reset(new pattern::Runtime(*other.runtime_));
  } else if (runtime_ != other.runtime_) {
    // Member by member into the runtime already here: its graph and vectors keep their capacity.
    *runtime_ = *other.runtime_;
  }
  return *this;
}

void LiveGameState::rebuildPatternRuntime(pattern::Preset preset, std::uint32_t rank) {
  enemy_pattern_runtime_.reset(pattern::makeRuntime(preset, rank).release());
}

void LiveGameState::patternBeginFrame(float dt) {
  enemy_pattern_runtime_->beginFrame(simulation_frame_, dt, arena_width_, arena_height_, player_.body.position, rng_,
                                     projectiles_);
}

LiveVec2 LiveGameState::patternSampleField(const ProjectileInstance& projectile) const {
  return enemy_pattern_runtime_->sampleField(projectile);
}

void LiveGameState::patternPostIntegrate(float dt) {
  enemy_pattern_runtime_->postIntegrate(simulation_frame_, dt, arena_width_, arena_height_, player_.body.position, rng_,
                                        projectiles_);
}

}  // namespace quorvantile

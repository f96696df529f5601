/*
 * Adds frame time into an accumulator capped at kMaxAccumulatedSeconds, and reports whether one
 * whole fixed step is due.
 */
#include "fixed_step.h"

namespace quorvantile {

float accumulateFrameTime(float accumulator_seconds, float frame_seconds) {
  const float sum = accumulator_seconds + frame_seconds;
  return sum < kMaxAccumulatedSeconds ? sum : kMaxAccumulatedSeconds;
}

bool fixedStepDue(float accumulator_seconds) { return accumulator_seconds >= kFixedStepSeconds; }

}  // namespace quorvantile

#pragma once

// Constants and small math helpers private to the simulation's sources.

#include <math.h>

#include <cstdint>

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// The step every update uses, whatever time its caller passes.
inline constexpr float kFixedDtSeconds = kFixedStepSeconds;
static_assert(kFixedDtSeconds == 0.016666668f);
inline constexpr float kMinimumArenaExtent = 1.0f;
inline constexpr float kDirectionEpsilonSquared = 0.0001f;
inline constexpr float kDirectionEpsilon = 0.0001f;
inline constexpr float kArenaEdgeEpsilon = 0.05f;
inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr std::uint32_t kPlayerHitInvulnerabilityFrames = 120;
inline constexpr std::uint32_t kPlayerHitEffectFrames = 84;
inline constexpr std::uint32_t kPendingPlayerHitGraceFrames = 12;
inline constexpr std::uint32_t kDashEndInvulnerabilityFrames = 10;
inline constexpr std::uint32_t kGapWrapInvulnerabilityFrames = 6;
inline constexpr float kPlayerOptionOrbitRadius = 41.0f;
inline constexpr float kPlayerOptionFocusRadiusMultiplier = 0.6f;
inline constexpr float kPlayerOptionSpinSpeed = 1.85f;
inline constexpr float kPlayerOptionPhaseStep = 1.5707964f;
inline constexpr float kPlayerOptionTweenSpeed = 10.0f;
inline constexpr float kEnemyWaveMaxTurnRadians = 1.15f;
inline constexpr std::uint16_t kGarbageLargeProjectileArchetypeId = 3;
inline constexpr std::uint32_t kBarnacleCarrierIndicatorFrames = 42;
inline constexpr std::uint32_t kMaxAttackPower = 28;
inline constexpr std::uint32_t kAttackPowerSections[4] = {4, 6, 8, 10};
inline constexpr std::uint32_t kClearedScreenWaveFrames = 15;

// Walks the meter's sections 4, 6, 8, 10: how many are full and what is left in the current one.
struct AttackPowerSections {
  std::uint32_t index = 0;
  std::uint32_t remaining = 0;
};

inline AttackPowerSections attackPowerSections(std::uint32_t power) {
  AttackPowerSections sections{0, power};
  while (sections.index < 4 && sections.remaining >= kAttackPowerSections[sections.index]) {
    sections.remaining -= kAttackPowerSections[sections.index];
    ++sections.index;
  }
  return sections;
}

// 1 - (frames as seconds) / total, clamped to 0..1; 1 (ready) when there is no cooldown at all.
inline float cooldownReadyFraction(std::uint32_t frames, float total_seconds) {
  if (total_seconds <= 0.0f) {
    return 1.0f;
  }
  const float fraction = 1.0f - (static_cast<float>(frames) * kFixedDtSeconds) / total_seconds;
  return fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
}

// The platform's single-precision sine and cosine in one call, the same in every build type.
inline LiveVec2 unitFromAngle(float angle) {
  float sine = 0.0f;
  float cosine = 0.0f;
  ::sincosf(angle, &sine, &cosine);
  return {cosine, sine};
}

// (x cos a - y sin a, x sin a + y cos a)
inline LiveVec2 rotated(LiveVec2 v, float angle) {
  const LiveVec2 unit = unitFromAngle(angle);
  return {v.x * unit.x - v.y * unit.y, v.x * unit.y + v.y * unit.x};
}

inline float vectorLength(LiveVec2 v) { return ::sqrtf(v.lengthSquared()); }

// v scaled to length 1, or the fallback when v is (nearly) zero.
inline LiveVec2 normalizedOr(LiveVec2 v, LiveVec2 fallback) {
  const float length = vectorLength(v);
  return length > kDirectionEpsilon ? v / length : fallback;
}

// The unit vector from one point to another, or the fallback when they (nearly) coincide.
inline LiveVec2 unitTowards(LiveVec2 from, LiveVec2 to, LiveVec2 fallback) { return normalizedOr(to - from, fallback); }

}  // namespace quorvantile

// Emitter schedules, hashed draws, positions, signals and anchors of the bullet-pattern runtime.

#include "pattern_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace quorvantile::pattern {
namespace {

using testing::graphWithEmitter;
using testing::Harness;
using testing::simpleEmitter;

// Builds a runtime from a graph with no nodes, only a name and the given difficulty bias. This
// lets the period tests vary the bias alone.
Runtime runtimeWithBias(float bias) {
  Graph graph;
  graph.name = "bias";
  graph.difficulty_bias = bias;
  return Runtime(std::move(graph));
}

// Each case gives a base period and a bias, plus the expected effective period for a plain emitter
// and for a sub-emitter. The bias maps to a scale between 0.78 and 1.25 (bias 0 gives 1, bias -1
// gives 1.22), the scaled period is rounded, and a zero period stays zero for both kinds.
TEST(PatternSchedule, EffectivePeriodsFollowDifficultyScale) {
  struct Case {
    std::uint32_t period;
    float bias;
    std::uint32_t emitter;
    std::uint32_t sub_emitter;
  };
  for (const Case& c : {
           Case{0, 0.0f, 0, 0},
           Case{0, 3.0f, 0, 0},
           Case{1, 3.0f, 1, 60},  // 0.78 rounds to 1, never to 0
           Case{3, 0.0f, 3, 60},
           Case{10, 0.0f, 10, 60},    // sub-emitters have a 60-frame floor
           Case{10, -1.0f, 12, 73},   // scale 1.22: 12.2 -> 12, 60 x 1.22 = 73.2 -> 73
           Case{10, 3.0f, 8, 60},     // scale clamped at 0.78; 46.8 is raised back to 60
           Case{10, -10.0f, 13, 75},  // scale clamped at 1.25; 12.5 rounds away from zero
           Case{100, 3.0f, 78, 78},
       }) {
    // A fresh runtime is built per case because the bias belongs to the graph, not to the node.
    const Runtime runtime = runtimeWithBias(c.bias);
    EmitterNode emitter;
    emitter.period_frames = c.period;
    // Both node kinds get the same base period, so any difference between the two expectations
    // comes only from the sub-emitter's 60-frame floor.
    SubEmitterNode sub_emitter;
    sub_emitter.period_frames = c.period;
    EXPECT_EQ(runtime.effectivePeriodFrames(emitter), c.emitter) << c.period << " at bias " << c.bias;
    EXPECT_EQ(runtime.effectivePeriodFrames(sub_emitter), c.sub_emitter) << c.period << " at bias " << c.bias;
  }
}

// At scale 1.22 the period 0xF0000000 would need more than 32 bits, so the expected result is the
// largest uint32 rather than a wrapped small value.
TEST(PatternSchedule, HugePeriodSaturatesInsteadOfWrapping) {
  const Runtime runtime = runtimeWithBias(-1.0f);
  EmitterNode emitter;
  emitter.period_frames = 0xF0000000u;
  EXPECT_EQ(runtime.effectivePeriodFrames(emitter), 0xFFFFFFFFu);
}

TEST(PatternSchedule, ActiveTestUsesPeriodPhaseAndMask) {
  const Runtime runtime = runtimeWithBias(0.0f);
  EmitterNode emitter;
  emitter.period_frames = 4;
  emitter.cycle_mask = "101";
  std::vector<std::uint32_t> active;
  for (std::uint32_t frame = 1; frame <= 28; ++frame) {
    if (runtime.isEmitterActiveThisFrame(emitter, frame)) {
      active.push_back(frame);
    }
  }
  // With period 4 the grid frames 4 to 28 are slots 1 to 7, and slot % 3 indexes "101". That gives
  // '0','1','1','0','1','1','0', so only frames 8, 12, 20 and 24 are active.
  EXPECT_EQ(active, (std::vector<std::uint32_t>{8, 12, 20, 24}));

  emitter.cycle_mask.clear();
  // Without a mask only the grid decides; phase 1 makes (1 + 3) % 4 == 0, so frame 3 is active and
  // frame 4 is not.
  emitter.phase_offset = 1;
  EXPECT_TRUE(runtime.isEmitterActiveThisFrame(emitter, 3));
  EXPECT_FALSE(runtime.isEmitterActiveThisFrame(emitter, 4));
  // A zero period is never active, not even on frame 0.
  emitter.period_frames = 0;
  EXPECT_FALSE(runtime.isEmitterActiveThisFrame(emitter, 0));

  SubEmitterNode sub_emitter;
  sub_emitter.period_frames = 10;  // 60 after the floor
  sub_emitter.cycle_mask = "01";
  // Frame 30 is off the 60-frame grid. Frame 60 is slot 1, which reads '1'. Frame 120 is slot 2,
  // which wraps to mask index 0 and reads '0'.
  EXPECT_FALSE(runtime.isEmitterActiveThisFrame(sub_emitter, 30));
  EXPECT_TRUE(runtime.isEmitterActiveThisFrame(sub_emitter, 60));
  EXPECT_FALSE(runtime.isEmitterActiveThisFrame(sub_emitter, 120));
}

// Expected values computed independently from the mixing rule (graph shape: name length,
// emitter count, anchor count).
TEST(PatternSchedule, HashedDrawsMatchTheMixingRule) {
  const Runtime empty{Graph{}};
  // Exact float equality, so any change to the mixing order, its inputs or the conversion to [0,
  // 1) changes these values.
  EXPECT_EQ(empty.scheduledUniform01(0, 0), 0.31206053495407104f);

  Graph ten;
  ten.name = "ten_chars_";
  ten.emitters.resize(1);
  EXPECT_EQ(Runtime(ten).scheduledUniform01(2, 7), 0.8425975441932678f);

  Graph thirteen;
  thirteen.name = "drift_sandbox";
  thirteen.emitters.resize(1);
  EXPECT_EQ(Runtime(thirteen).lineSegmentSampleT(3, 0), 0.9075921773910522f);
}

// Each copy differs from the base in exactly one shape input. All 16 slots must differ, for both
// kinds of draw, not just most of them.
TEST(PatternSchedule, GraphShapeChangesEveryHashedDraw) {
  Graph base;
  base.name = "shape";
  base.emitters.resize(2);
  base.anchors.resize(1);
  Graph longer_name = base;
  longer_name.name = "shapes";
  Graph more_emitters = base;
  more_emitters.emitters.resize(3);
  Graph more_anchors = base;
  more_anchors.anchors.resize(2);

  const Runtime reference(base);
  for (const Graph& changed : {longer_name, more_emitters, more_anchors}) {
    const Runtime other(changed);
    for (std::uint64_t slot = 0; slot < 16; ++slot) {
      EXPECT_NE(reference.scheduledUniform01(1, slot), other.scheduledUniform01(1, slot)) << slot;
      EXPECT_NE(reference.lineSegmentSampleT(slot, 1), other.lineSegmentSampleT(slot, 1)) << slot;
    }
  }
}

// 4000 draws of each kind must lie in [0, 1), and ASSERT stops at the first one outside. A mean
// within 0.03 of 0.5 serves as a coarse bias check.
TEST(PatternSchedule, HashedDrawsStayInUnitInterval) {
  Graph graph;
  graph.name = "unit";
  graph.emitters.resize(3);
  const Runtime runtime(graph);
  double sum = 0.0;
  constexpr int kSlots = 4000;
  for (std::uint64_t slot = 0; slot < kSlots; ++slot) {
    const float u = runtime.scheduledUniform01(2, slot);
    const float t = runtime.lineSegmentSampleT(slot, 2);
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    ASSERT_GE(t, 0.0f);
    ASSERT_LT(t, 1.0f);
    sum += u;
  }
  EXPECT_NEAR(sum / kSlots, 0.5, 0.03);
}

TEST(PatternSchedule, SkippedSlotsFollowProbability) {
  const Runtime runtime{graphWithEmitter(simpleEmitter(2))};
  EmitterNode emitter = simpleEmitter(2);

  // A probability at or below 0 yields 0xFFFFFFFF, the never-fire sentinel. At or above 1, every
  // slot yields 0 skipped slots.
  for (const float never : {0.0f, -0.5f}) {
    emitter.probability = never;
    EXPECT_EQ(runtime.sampledSkippedEligibleSlots(emitter, 0, 0), 0xFFFFFFFFu) << never;
  }
  for (const float always : {1.0f, 2.0f}) {
    emitter.probability = always;
    for (std::uint64_t slot = 0; slot < 50; ++slot) {
      EXPECT_EQ(runtime.sampledSkippedEligibleSlots(emitter, 0, slot), 0u) << always << " slot " << slot;
    }
  }

  // A geometric draw with chance 1/2, capped at ceil(2 sqrt(0.5) / 0.5 + 1) = 4.
  emitter.probability = 0.5f;
  int zeros = 0;
  std::uint32_t largest = 0;
  constexpr int kSlots = 2000;
  for (std::uint64_t slot = 0; slot < kSlots; ++slot) {
    const std::uint32_t skipped = runtime.sampledSkippedEligibleSlots(emitter, 0, slot);
    zeros += skipped == 0 ? 1 : 0;
    largest = std::max(largest, skipped);
  }
  // Over 2000 slots the largest draw must reach the cap of 4 exactly, not merely stay below it.
  // About half the draws skip nothing, as a 1/2 chance implies.
  EXPECT_EQ(largest, 4u);
  EXPECT_NEAR(static_cast<double>(zeros) / kSlots, 0.5, 0.05);
}

TEST(PatternSchedule, ProbabilityBelowFloatResolutionNeverFires) {
  // 1 - 1e-9 rounds to 1 in single precision; the emitter must not turn into "always".
  Harness harness{graphWithEmitter([] {
    EmitterNode emitter = simpleEmitter(1);
    emitter.probability = 1e-9f;
    return emitter;
  }())};
  // The skip draw returns the never-fire sentinel, nothing fires on frames 0 to 200, and the
  // emitter state ends disabled.
  EXPECT_EQ(harness.runtime.sampledSkippedEligibleSlots(harness.runtime.graph().emitters[0], 0, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(harness.firingFrames(0, 200).empty());
  EXPECT_FALSE(harness.runtime.emitterState(0).enabled);
}

TEST(PatternSchedule, TinyProbabilityGivesBoundedSkips) {
  EmitterNode emitter = simpleEmitter(1);
  emitter.probability = 1e-7f;
  const Runtime runtime{graphWithEmitter(emitter)};
  const float q = 1.0f - emitter.probability;
  // This is the same cap as in the 1/2 case, ceil(2 sqrt(q) / p + q / p). At p = 1e-7 it is about
  // 3e7 slots, so the comparison is made in float.
  const float cap = std::ceil(2.0f * std::sqrt(q) / emitter.probability + q / emitter.probability);
  for (std::uint64_t slot = 0; slot < 64; ++slot) {
    const std::uint32_t skipped = runtime.sampledSkippedEligibleSlots(emitter, 0, slot);
    EXPECT_LE(static_cast<float>(skipped), cap) << slot;
  }
}

// The frame-by-frame walk over eligible slots, as a reference for the closed form.
std::uint64_t walkedNextEligibleFrame(const Runtime& runtime, const EmitterNode& emitter, std::uint64_t after,
                                      std::uint32_t skip) {
  // The period must be nonzero because both loops divide by it, and the mask must hold a '1' or
  // the loop never returns.
  const std::uint64_t period = runtime.effectivePeriodFrames(emitter);
  // The search starts strictly after `after`, so a frame equal to it is never returned.
  std::uint64_t c = after + 1;
  // Steps one frame at a time to the first frame c where phase_offset + c is a multiple of the
  // period.
  while ((emitter.phase_offset + c) % period != 0) {
    ++c;
  }
  for (;;) {
    const std::string& mask = emitter.cycle_mask;
    // The slot number is (phase_offset + c) / period, taken modulo the mask length. Any character
    // other than '1', such as 'x', blocks the slot without using up a skip.
    if (!mask.empty() && mask[((emitter.phase_offset + c) / period) % mask.size()] != '1') {
      c += period;
    } else if (skip == 0) {
      return c;
    } else {
      --skip;
      c += period;
    }
  }
}

TEST(PatternSchedule, NextEligibleFrameMatchesSlotWalk) {
  struct Case {
    std::uint32_t period;
    std::uint32_t phase;
    const char* mask;
  };
  const Runtime runtime{Graph{}};
  // Cases mix phases, masks with blocked characters and a start of 4e9, past 32 bits. The closed
  // form is compared with the walk for skips 0 to 11.
  for (const Case& c : {Case{1, 0, ""}, Case{3, 0, ""}, Case{4, 1, ""}, Case{4, 0, "101"}, Case{5, 2, "0010"},
                        Case{2, 7, "110"}, Case{3, 0, "0001000"}, Case{7, 3, "1"}, Case{6, 0, "01x1"}}) {
    EmitterNode emitter;
    emitter.period_frames = c.period;
    emitter.phase_offset = c.phase;
    emitter.cycle_mask = c.mask;
    for (const std::uint64_t after : {0ull, 1ull, 8ull, 13ull, 100ull, 4000000000ull}) {
      for (std::uint32_t skip = 0; skip < 12; ++skip) {
        EXPECT_EQ(runtime.nextEligibleFrame(emitter, after, skip),
                  walkedNextEligibleFrame(runtime, emitter, after, skip))
            << "period " << c.period << " phase " << c.phase << " mask '" << c.mask << "' after " << after << " skip "
            << skip;
      }
    }
  }
}

TEST(PatternSchedule, NextEligibleFrameOfMaskExample) {
  const Runtime runtime{Graph{}};
  EmitterNode emitter;
  emitter.period_frames = 4;
  emitter.cycle_mask = "101";
  struct Case {
    std::uint64_t after;
    std::uint32_t skip;
    std::uint64_t frame;
  };
  // Eligible frames are 8, 12, 20 and 24. After 8 gives 12 because the start frame is excluded,
  // and after 12 passes blocked 16 to reach 20. Skip 1 from 0 passes 8 to reach 12; skip 3 passes
  // 8, 12 and 20 to reach 24.
  for (const Case& c : {Case{0, 0, 8}, Case{8, 0, 12}, Case{12, 0, 20}, Case{20, 0, 24}, Case{0, 1, 12}, Case{0, 3, 24},
                        Case{9, 0, 12}}) {
    EXPECT_EQ(runtime.nextEligibleFrame(emitter, c.after, c.skip), c.frame) << c.after << " skip " << c.skip;
  }
}

TEST(PatternSchedule, NextEligibleFrameAlwaysEnds) {
  const Runtime runtime{Graph{}};
  EmitterNode emitter;
  emitter.period_frames = 4;

  // A result of 0 means no frame. It is expected when every mask slot is blocked, when the skip is
  // the never-fire sentinel 0xFFFFFFFF, or when the period is zero.
  emitter.cycle_mask = "000";  // no slot may ever fire
  EXPECT_EQ(runtime.nextEligibleFrame(emitter, 0, 0), 0u);
  emitter.cycle_mask = "0x0";
  EXPECT_EQ(runtime.nextEligibleFrame(emitter, 10, 3), 0u);

  emitter.cycle_mask.clear();
  EXPECT_EQ(runtime.nextEligibleFrame(emitter, 0, 0xFFFFFFFFu), 0u);
  emitter.period_frames = 0;
  EXPECT_EQ(runtime.nextEligibleFrame(emitter, 0, 0), 0u);

  // The largest finite skip over a long, sparse mask: computed, not walked slot by slot.
  emitter.period_frames = 2;
  // One eligible slot in 1000 at period 2 gives one frame in 2000. Slot 0 is frame 0, which is
  // excluded, so skip 0 gives 2000 and each skip adds 2000. For 0xFFFFFFFE skips that is about
  // 8.6e12, which still fits.
  emitter.cycle_mask = "1" + std::string(999, '0');
  const std::uint64_t skip = 0xFFFFFFFEu;
  EXPECT_EQ(runtime.nextEligibleFrame(emitter, 0, 0xFFFFFFFEu), 2000 + skip * 1000 * 2);

  // A frame past the 64-bit range cannot be scheduled.
  emitter.period_frames = 0xFFFFFFFFu;
  // Eligible frames here are about 4.3e14 apart, so 0xFFFFFFFE skips would need about 1.8e24
  // frames, beyond 2^64. Likewise, nothing lies after the largest uint64.
  emitter.cycle_mask = "1" + std::string(99999, '0');
  EXPECT_EQ(runtime.nextEligibleFrame(emitter, 0, 0xFFFFFFFEu), 0u);
  EXPECT_EQ(runtime.nextEligibleFrame(emitter, 0xFFFFFFFFFFFFFFFFull, 0), 0u);
}

TEST(PatternSchedule, EmitterWithoutFiringSlotIsDisabled) {
  EmitterNode silent = simpleEmitter(2);
  silent.cycle_mask = "00";
  EmitterNode no_period = simpleEmitter(0);
  EmitterNode no_chance = simpleEmitter(2);
  no_chance.probability = 0.0f;
  // Three ways to never fire: an all-'0' mask, a zero period and a zero probability. After 121
  // frames each must still be initialized, but disabled with next_fire_frame 0.
  for (const EmitterNode& emitter : {silent, no_period, no_chance}) {
    Harness harness{graphWithEmitter(emitter)};
    EXPECT_TRUE(harness.firingFrames(0, 120).empty());
    const Runtime::EmitterRuntimeState& state = harness.runtime.emitterState(0);
    EXPECT_TRUE(state.initialized);
    EXPECT_FALSE(state.enabled);
    EXPECT_EQ(state.next_fire_frame, 0u);
  }
}

TEST(PatternSchedule, EmittersFireOnScheduleAndNeverOnFrameZero) {
  struct Case {
    std::uint32_t period;
    std::uint32_t phase;
    const char* mask;
    std::vector<std::uint64_t> frames;
  };
  for (const Case& c : {
           // The period-1 case starts at frame 1 even though frame 0 lies on every grid. The
           // phase-1 case fires where (1 + frame) % 4 == 0, that is 3, 7, 11 and so on.
           Case{1, 0, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
           Case{3, 0, "", {3, 6, 9, 12, 15, 18, 21, 24}},
           Case{4, 1, "", {3, 7, 11, 15, 19, 23}},
           Case{4, 0, "101", {8, 12, 20, 24}},
       }) {
    EmitterNode emitter = simpleEmitter(c.period);
    emitter.phase_offset = c.phase;
    emitter.cycle_mask = c.mask;
    Harness harness{graphWithEmitter(emitter)};
    EXPECT_EQ(harness.firingFrames(0, 25), c.frames) << c.period << " " << c.mask;
    // Each firing frame holds one volley, so fire_count must equal the number of firing frames.
    EXPECT_EQ(harness.runtime.emitterState(0).fire_count, c.frames.size());
  }
}

TEST(PatternSchedule, ProbableEmitterFiresOnGridWithBoundedGaps) {
  EmitterNode emitter = simpleEmitter(2);
  emitter.probability = 0.5f;
  Harness harness{graphWithEmitter(emitter)};
  const std::vector<std::uint64_t> frames = harness.firingFrames(0, 2000);
  // Period 2 gives 1000 slots in 2000 frames. At chance 1/2 about 500 volleys are expected, and
  // the 300 to 700 bounds leave wide slack.
  ASSERT_GT(frames.size(), 300u);
  EXPECT_LT(frames.size(), 700u);
  std::uint64_t previous = 0;
  std::uint64_t widest = 0;
  for (const std::uint64_t frame : frames) {
    // Skips remove whole slots, so every volley stays on the even-frame grid.
    EXPECT_EQ(frame % 2, 0u) << frame;
    widest = std::max(widest, frame - previous);
    previous = frame;
  }
  // At most 4 skipped slots: never more than 5 periods between volleys.
  EXPECT_LE(widest, 10u);
  // previous starts at 0, so the first gap counts from frame 0. A widest gap above 2 shows that at
  // least one slot was skipped.
  EXPECT_GT(widest, 2u);
}

TEST(PatternSchedule, ScheduleIsAPureFunctionOfGraphAndFrames) {
  EmitterNode emitter = simpleEmitter(2);
  emitter.probability = 0.6f;
  emitter.position_source = PositionSourceType::LineSegment;
  emitter.line_start = {0.0f, 0.0f};
  emitter.line_end = {100.0f, 50.0f};
  Harness first{graphWithEmitter(emitter)};
  Harness second{graphWithEmitter(emitter)};
  // Equal frames despite the reseed show the schedule uses only hashed draws. The first generator
  // still equalling a fresh seed-1 generator shows that even line-segment positions consumed no
  // output.
  second.rng.seed(999);  // the schedule draws nothing from the generator
  EXPECT_EQ(first.firingFrames(0, 600), second.firingFrames(0, 600));
  EXPECT_EQ(first.rng, std::mt19937{1});
}

TEST(PatternSchedule, RuntimeCreatedMidGameStartsFromCurrentFrame) {
  Harness harness{graphWithEmitter(simpleEmitter(3))};
  const std::vector<std::uint64_t> frames = harness.firingFrames(1000, 1012);
  // Starting on frame 1000, the multiples of 3 that follow it up to 1012 are 1002, 1005, 1008 and
  // 1011.
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{1002, 1005, 1008, 1011}));
  EXPECT_EQ(harness.runtime.emitterState(0).previous_fire_frame, 1011u);
}

TEST(PatternSchedule, ResetReturnsEmittersAndAnchorsToStart) {
  Graph graph = graphWithEmitter(simpleEmitter(2));
  graph.anchors.push_back(OrbitAnchorNode{{10.0f, 20.0f}, 5.0f, 3.0f, 0.5f});
  Harness harness{graph};
  harness.firingFrames(0, 30);
  // Period 2 over frames 0 to 30 fires on 2, 4, ..., 30, which is 15 volleys. The anchor, built
  // with phase 0.5, must have moved off that phase before the reset.
  ASSERT_EQ(harness.runtime.emitterState(0).fire_count, 15u);
  ASSERT_NE(harness.runtime.anchorPhase(0), 0.5f);

  harness.runtime.reset();
  EXPECT_EQ(harness.runtime.currentFrame(), 0u);
  EXPECT_FALSE(harness.runtime.emitterState(0).initialized);
  EXPECT_EQ(harness.runtime.emitterState(0).fire_count, 0u);
  EXPECT_EQ(harness.runtime.anchorPhase(0), 0.5f);
  // The position is recomputed from the initial phase as center plus radius times (cos, sin).
  const LiveVec2 position = harness.runtime.anchorPosition(0);
  EXPECT_FLOAT_EQ(position.x, 10.0f + 5.0f * std::cos(0.5f));
  EXPECT_FLOAT_EQ(position.y, 20.0f + 5.0f * std::sin(0.5f));
  // Fires again from frame 0's schedule.
  EXPECT_EQ(harness.firingFrames(0, 4), (std::vector<std::uint64_t>{2, 4}));
}

TEST(PatternSchedule, GraphPositions) {
  Graph graph;
  graph.name = "positions";
  graph.anchors.push_back(OrbitAnchorNode{{100.0f, 100.0f}, 50.0f, 6.0f, 0.25f});
  const Runtime runtime(graph);
  const LiveVec2 point{7.0f, 9.0f};
  const LiveVec2 start{0.0f, 100.0f};
  const LiveVec2 end{200.0f, 300.0f};

  // Anchor indices below zero, or at or past the anchor count, fall back to the static point
  // unchanged.
  for (const int bad_anchor : {-1, 1, 40}) {
    const LiveVec2 p = runtime.sampleGraphPosition(PositionSourceType::OrbitAnchor, point, bad_anchor, start, end, 30,
                                                   0, testing::kStep);
    EXPECT_EQ(p.x, point.x) << bad_anchor;
    EXPECT_EQ(p.y, point.y) << bad_anchor;
  }

  // Orbit position is analytic in the frame number.
  const LiveVec2 orbit =
      runtime.sampleGraphPosition(PositionSourceType::OrbitAnchor, point, 0, start, end, 30, 0, testing::kStep);
  // The angle is the anchor's third field times step times frame, plus its fourth field. It comes
  // from the frame number, not from accumulated steps.
  const float angle = 6.0f * testing::kStep * 30.0f + 0.25f;
  EXPECT_NEAR(orbit.x, 100.0f + 50.0f * std::cos(angle), 1e-3f);
  EXPECT_NEAR(orbit.y, 100.0f + 50.0f * std::sin(angle), 1e-3f);

  // A line position lies on the segment at the hashed fraction.
  for (std::uint64_t frame = 0; frame < 20; ++frame) {
    const float t = runtime.lineSegmentSampleT(frame, 3);
    const LiveVec2 p =
        runtime.sampleGraphPosition(PositionSourceType::LineSegment, point, -1, start, end, frame, 3, testing::kStep);
    // The position is start + (end - start) * t, using the hashed t for this frame and index, so x
    // = 200t and y = 100 + 200t.
    EXPECT_NEAR(p.x, 200.0f * t, 1e-3f);
    EXPECT_NEAR(p.y, 100.0f + 200.0f * t, 1e-3f);
  }

  // A static point ignores the anchor and the segment even when anchor 0 is valid.
  const LiveVec2 fixed =
      runtime.sampleGraphPosition(PositionSourceType::StaticPoint, point, 0, start, end, 30, 0, testing::kStep);
  EXPECT_EQ(fixed.x, point.x);
  EXPECT_EQ(fixed.y, point.y);
}

TEST(PatternSchedule, ScheduledPositionIsWhereTheVolleyAppears) {
  Graph graph;
  graph.name = "orbiting";
  graph.anchors.push_back(OrbitAnchorNode{{240.0f, 170.0f}, 100.0f, 11.9f, 0.0f});
  EmitterNode emitter = simpleEmitter(5);
  emitter.position_source = PositionSourceType::OrbitAnchor;
  emitter.anchor_id = 0;
  graph.emitters.push_back(emitter);
  Harness harness{graph};
  harness.begin(0);
  // begin(0) records where the frame-5 volley will appear. The projectile appended on frame 5 must
  // sit bit for bit at that position, which then also becomes previous_fire_position.
  const LiveVec2 expected = harness.runtime.emitterState(0).next_fire_position;
  for (std::uint64_t frame = 1; frame <= 5; ++frame) {
    harness.begin(frame);
  }
  ASSERT_EQ(harness.projectiles.size(), 1u);
  EXPECT_EQ(harness.projectiles[0].body.position.x, expected.x);
  EXPECT_EQ(harness.projectiles[0].body.position.y, expected.y);
  EXPECT_EQ(harness.runtime.emitterState(0).previous_fire_position.x, expected.x);
}

TEST(PatternSignals, NoiseDrawsOnHoldBoundaries) {
  struct Case {
    std::uint32_t hold;
    std::vector<std::uint64_t> draw_frames;
  };
  // The expected draw frames are 1, 31 and 61 for hold 30, only frame 1 for hold 1, and every
  // frame from 0 for hold 0.
  for (const Case& c :
       {Case{30, {1, 31, 61}}, Case{1, {1}},
        Case{0, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70}}}) {
    Graph graph;
    graph.name = "noise";
    graph.signals.push_back(SignalNode{SignalNode::Type::Noise, -2.0f, 3.0f, 0.0f, 0.0f, -1, -1, c.hold});
    Harness harness{graph};
    std::vector<std::uint64_t> draws;
    float held = harness.runtime.signalValue(0);
    for (std::uint64_t frame = 0; frame <= 70; ++frame) {
      // A copy of the generator taken before the frame lets drawsBetween count the outputs
      // consumed; more than one per frame fails.
      const std::mt19937 before = harness.rng;
      harness.begin(frame);
      const int count = testing::drawsBetween(before, harness.rng);
      ASSERT_TRUE(count == 0 || count == 1) << frame;
      const float value = harness.runtime.signalValue(0);
      if (count == 1) {
        draws.push_back(frame);
        EXPECT_GE(value, -2.0f);
        EXPECT_LT(value, 3.0f);
      } else {
        // Between draws the held value must stay exactly the same.
        EXPECT_EQ(value, held) << "held value changed without a draw on frame " << frame;
      }
      held = value;
    }
    EXPECT_EQ(draws, c.draw_frames) << "hold " << c.hold;
  }
}

TEST(PatternSignals, ConstantSineAndAdd) {
  Graph graph;
  graph.name = "signals";
  graph.signals.push_back(SignalNode{SignalNode::Type::Constant, 1.5f, 0.0f, 0.0f, 0.0f, -1, -1, 0});
  graph.signals.push_back(SignalNode{SignalNode::Type::Sine, 0.5f, 2.0f, 0.25f, 0.1f, -1, -1, 0});
  // Reads signal 1 (lower index, this frame) and signal 3 (higher index, last frame).
  graph.signals.push_back(SignalNode{SignalNode::Type::Add, 0.0f, 0.0f, 0.0f, 0.0f, 1, 3, 0});
  graph.signals.push_back(SignalNode{SignalNode::Type::Constant, 10.0f, 0.0f, 0.0f, 0.0f, -1, -1, 0});
  graph.signals.push_back(SignalNode{SignalNode::Type::Add, 0.0f, 0.0f, 0.0f, 0.0f, 0, 99, 0});
  Harness harness{graph};

  // On frame 0, signal 3 has no earlier value, so signal 2 is sine0 plus 0.
  harness.begin(0);
  const float sine0 = 0.5f + 2.0f * std::sin(0.1f);
  EXPECT_EQ(harness.runtime.signalValue(0), 1.5f);
  EXPECT_NEAR(harness.runtime.signalValue(1), sine0, 1e-5f);
  EXPECT_NEAR(harness.runtime.signalValue(2), sine0 + 0.0f, 1e-5f);
  EXPECT_EQ(harness.runtime.signalValue(4), 1.5f);  // an invalid operand counts as 0

  // Signal 3 was evaluated on frame 0, so on frame 30 signal 2 picks up its 10.
  harness.begin(30);
  // The Sine fields read as offset, amplitude, frequency in cycles, and phase: offset + amplitude
  // * sin(frame * step * 2π * frequency + phase).
  const float sine30 = 0.5f + 2.0f * std::sin(30.0f * testing::kStep * 6.2831855f * 0.25f + 0.1f);
  EXPECT_NEAR(harness.runtime.signalValue(1), sine30, 1e-5f);
  EXPECT_NEAR(harness.runtime.signalValue(2), sine30 + 10.0f, 1e-5f);

  // Indices below 0, or at or past the signal count, read as 0.
  for (const int invalid : {-1, 5, 1000}) {
    EXPECT_EQ(harness.runtime.signalValue(invalid), 0.0f) << invalid;
  }
}

// Signal and position arithmetic checked bit for bit: single precision, in the order of the
// formulas (inputs kept out of reach of constant folding so the test computes as the runtime does).
TEST(PatternSignals, SineAndOrbitPositionAreExact) {
  Graph graph;
  graph.name = "exact";
  graph.signals.push_back(SignalNode{SignalNode::Type::Sine, 0.5f, 2.0f, 0.16f, 0.3f, -1, -1, 0});
  graph.anchors.push_back(OrbitAnchorNode{{240.0f, 170.0f}, 100.0f, -14.7f, 3.1415927f});
  Harness harness{graph};
  constexpr std::uint64_t kFrame = 41;
  // volatile keeps step and frame from being folded at compile time, so the products round as they
  // do in the runtime.
  volatile float step = testing::kStep;
  volatile float frame = static_cast<float>(kFrame);

  harness.begin(kFrame);
  // The order is frame times step times (2π times frequency), plus phase, then sine times
  // amplitude plus offset.
  const float sine = std::sin(frame * step * (6.2831855f * 0.16f) + 0.3f) * 2.0f + 0.5f;
  EXPECT_EQ(harness.runtime.signalValue(0), sine);

  const float angle = -14.7f * step * frame + 3.1415927f;
  const LiveVec2 orbit =
      harness.runtime.sampleGraphPosition(PositionSourceType::OrbitAnchor, {}, 0, {}, {}, kFrame, 0, testing::kStep);
  EXPECT_EQ(orbit.x, 240.0f + std::cos(angle) * 100.0f);
  EXPECT_EQ(orbit.y, 170.0f + std::sin(angle) * 100.0f);

  // The running anchor adds one step per beginFrame.
  const float phase = 3.1415927f + step * -14.7f;
  // Only one beginFrame has run, on frame 41, so the phase has moved by a single step of -14.7,
  // unlike the analytic orbit above.
  EXPECT_EQ(harness.runtime.anchorPhase(0), phase);
  EXPECT_EQ(harness.runtime.anchorPosition(0).x, 240.0f + std::cos(phase) * 100.0f);
  EXPECT_EQ(harness.runtime.anchorPosition(0).y, 170.0f + std::sin(phase) * 100.0f);

  // volatile t keeps start + (end - start) * t in single precision at run time, as the runtime
  // computes it.
  volatile float t = harness.runtime.lineSegmentSampleT(kFrame, 2);
  const LiveVec2 line = harness.runtime.sampleGraphPosition(PositionSourceType::LineSegment, {}, -1, {60.0f, 96.0f},
                                                            {420.0f, 156.0f}, kFrame, 2, testing::kStep);
  EXPECT_EQ(line.x, 60.0f + (420.0f - 60.0f) * t);
  EXPECT_EQ(line.y, 96.0f + (156.0f - 96.0f) * t);
}

TEST(PatternAnchors, PhasesAdvanceEveryFrame) {
  Graph graph;
  graph.name = "anchor";
  graph.anchors.push_back(OrbitAnchorNode{{240.0f, 170.0f}, 100.0f, -14.7f, 3.1415927f});
  Harness harness{graph};
  for (std::uint64_t frame = 0; frame < 60; ++frame) {
    harness.begin(frame);
  }
  // Sixty calls add 60 * kStep * -14.7 to the phase; matching -14.7 within 1e-3 holds only if
  // sixty steps sum to about one unit.
  EXPECT_NEAR(harness.runtime.anchorPhase(0), 3.1415927f - 14.7f, 1e-3f);
  const float phase = harness.runtime.anchorPhase(0);
  const LiveVec2 position = harness.runtime.anchorPosition(0);
  EXPECT_NEAR(position.x, 240.0f + 100.0f * std::cos(phase), 1e-3f);
  EXPECT_NEAR(position.y, 170.0f + 100.0f * std::sin(phase), 1e-3f);
}

}  // namespace
}  // namespace quorvantile::pattern

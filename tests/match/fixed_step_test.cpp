/*
 * Checks the fixed-step clock. accumulateFrameTime adds a frame's seconds to the carried time and
 * caps the sum at 0.1 s. fixedStepDue then drives a loop that takes one 1/60 s step at a time, so
 * in every case checked a frame runs at most six steps and leaves less than one step behind.
 */
#include "fixed_step.h"

#include <gtest/gtest.h>

namespace quorvantile {
namespace {

int stepsRunBy(float& accumulator, float frame_seconds) {
  accumulator = accumulateFrameTime(accumulator, frame_seconds);
  int steps = 0;
  while (fixedStepDue(accumulator)) {
    accumulator -= kFixedStepSeconds;
    ++steps;
  }
  return steps;
}

TEST(FixedStepClock, StepsPerFrameFollowTheAccumulatorAndItsCap) {
  struct Case {
    float start;
    float frame;
    int steps;
  };
  // The 0.1 s cap allows six whole steps of 0.016666668 s, so 0.5 s and 0.05 + 0.1 s both run six.
  // 0.034 s runs two and keeps about 0.00067 s.
  for (const Case c :
       {Case{0.0f, 0.1f, 6}, Case{0.0f, 0.5f, 6}, Case{0.05f, 0.1f, 6}, Case{0.0f, 0.01f, 0}, Case{0.01f, 0.01f, 1},
        Case{0.0f, kFixedStepSeconds, 1}, Case{0.0f, 0.0f, 0}, Case{0.0f, 0.034f, 2}}) {
    float accumulator = c.start;
    EXPECT_EQ(stepsRunBy(accumulator, c.frame), c.steps) << c.start << " + " << c.frame;
    EXPECT_LT(accumulator, kFixedStepSeconds);
    EXPECT_GE(accumulator, 0.0f);
  }
}

TEST(FixedStepClock, ShortFramesKeepTheirTimeAndTheCapIsExact) {
  float accumulator = 0.0f;
  EXPECT_EQ(stepsRunBy(accumulator, 0.01f), 0);
  EXPECT_FLOAT_EQ(accumulator, 0.01f);
  EXPECT_EQ(accumulateFrameTime(0.09f, 0.02f), 0.1f);
  EXPECT_EQ(accumulateFrameTime(0.0f, 0.1f), 0.1f);
  EXPECT_EQ(kFixedStepSeconds, 0.016666668f);
}

TEST(FixedStepClock, SixtyFramesAtSixtyHertzRunSixtySteps) {
  float accumulator = 0.0f;
  int steps = 0;
  for (int frame = 0; frame < 60; ++frame) {
    steps += stepsRunBy(accumulator, 1.0f / 60.0f);
  }
  EXPECT_EQ(steps, 60);
}

}  // namespace
}  // namespace quorvantile

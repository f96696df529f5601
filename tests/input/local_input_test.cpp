// The press latch between fixed steps: presses of frames without a step wait for the next step, and
// only the first step of a frame carries them.

#include "local_input.h"

#include <gtest/gtest.h>

#include <array>

namespace quorvantile {
namespace {

LiveGameInput pressesOnly(bool garbage, std::array<bool, 3> abilities) {
  LiveGameInput input;
  input.garbage_triggered = garbage;
  input.ability_triggered = abilities;
  return input;
}

TEST(PendingGameplayTriggers, OnlyTheFirstStepCarriesTheLatchedPresses) {
  PendingGameplayTriggers pending;
  LiveGameInput frame_input = pressesOnly(true, {false, true, false});
  frame_input.move_x = -1.0f;
  frame_input.move_y = 0.5f;
  frame_input.firing = true;
  frame_input.focused = true;
  pending.latch(frame_input);

  const LiveGameInput first = pending.takeStepInput(frame_input);
  EXPECT_TRUE(first.garbage_triggered);
  EXPECT_EQ(first.ability_triggered, (std::array<bool, 3>{false, true, false}));
  EXPECT_FALSE(pending.garbage_triggered);
  EXPECT_EQ(pending.ability_triggered, (std::array<bool, 3>{}));
  for (int step = 0; step < 5; ++step) {
    const LiveGameInput later = pending.takeStepInput(frame_input);
    EXPECT_FALSE(later.garbage_triggered) << step;
    EXPECT_EQ(later.ability_triggered, (std::array<bool, 3>{})) << step;
    // Held controls repeat in every step of the frame.
    EXPECT_EQ(later.move_x, -1.0f);
    EXPECT_EQ(later.move_y, 0.5f);
    EXPECT_TRUE(later.firing);
    EXPECT_TRUE(later.focused);
  }
}

TEST(PendingGameplayTriggers, PressesOfFramesWithoutStepsAccumulate) {
  PendingGameplayTriggers pending;
  pending.latch(pressesOnly(false, {true, false, false}));
  pending.latch(pressesOnly(true, {false, false, true}));
  pending.latch(pressesOnly(false, {false, false, false}));
  // The step's own frame has no presses, yet the earlier ones arrive.
  const LiveGameInput step = pending.takeStepInput(pressesOnly(false, {false, false, false}));
  EXPECT_TRUE(step.garbage_triggered);
  EXPECT_EQ(step.ability_triggered, (std::array<bool, 3>{true, false, true}));
  pending.latch(pressesOnly(true, {true, true, true}));
  pending.clear();
  EXPECT_FALSE(pending.garbage_triggered);
  EXPECT_EQ(pending.ability_triggered, (std::array<bool, 3>{}));
}

}  // namespace
}  // namespace quorvantile

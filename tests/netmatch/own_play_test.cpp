// The play of the flown arena a match keeps for a handover: its bound, and what a rebuild takes of it.

#include <gtest/gtest.h>

#include <cstdint>

#include "netmatch_test_support.h"
#include "own_play.h"

namespace quorvantile {
namespace {

using testing_support::scriptedInputFrame;

// Four hours of inputs are kept and no more, and the garbage applied before the oldest kept input goes
// with the inputs given up (wrong: no bound, or no pruning of the garbage).
TEST(OwnPlay, KeepsFourHoursOfInputsAndTheGarbageAppliedWithinThem) {
  OwnPlay play;
  constexpr std::uint32_t kOver = 100;
  const shared::ArenaEvent garbage{7, 0, shared::ArenaEventKind::GarbageAttackScheduled, 8, 2};
  for (std::uint32_t frame = 0; frame < OwnPlay::kMaxInputs + kOver; ++frame) {
    if (frame % 40 == 0) play.keepAppliedEvent(garbage, frame);
    play.keepInput(scriptedInputFrame(7, frame));
  }
  EXPECT_EQ(play.inputCount(), OwnPlay::kMaxInputs);
  EXPECT_EQ(play.inputAt(kOver - 1), nullptr);
  ASSERT_NE(play.inputAt(kOver), nullptr);
  EXPECT_EQ(*play.inputAt(kOver), scriptedInputFrame(7, kOver));
  EXPECT_EQ(play.nextFrameOr(0), OwnPlay::kMaxInputs + kOver);
  // Applied at frames 120, 160, ... : those at 0, 40 and 80 went with their inputs.
  EXPECT_EQ(play.appliedEventCount(), (OwnPlay::kMaxInputs + kOver + 39) / 40 - 3);
}

// A rebuild from a frame takes the newest copy at or before it and the client's inputs from that copy's
// frame up to it, no more, with the garbage applied since the copy; the play is forgotten.
TEST(OwnPlay, ARebuildTakesTheNewestCopyAtOrBeforeItsFrameAndTheInputsUpToIt) {
  OwnPlay play;
  LiveGameState arena = testing_support::startedArena(3);
  const shared::ArenaEvent garbage{7, 0, shared::ArenaEventKind::GarbageAttackScheduled, 8, 2};
  for (std::uint32_t frame = 0; frame < 400; ++frame) {
    if (frame == 50 || frame == 100) play.keepAppliedEvent(garbage, frame);
    play.keepInput(scriptedInputFrame(7, frame));
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, LiveGameInput{});
    play.keepCheckpoint(frame + 1, arena);
  }
  EXPECT_EQ(play.checkpointCount(), OwnPlay::kMaxCheckpoints);
  OwnPlay::PlayBefore before = play.takePlayBefore(95, 0);
  // Copies of the last 256 frames only: frame 90 is older than those kept, so the rebuild starts over.
  EXPECT_EQ(before.base, nullptr);
  EXPECT_EQ(before.from, 0u);
  EXPECT_TRUE(before.covered);
  ASSERT_EQ(before.inputs.size(), 95u);
  EXPECT_EQ(before.inputs.back().frame_index, 94u);
  EXPECT_EQ(before.applied_events.size(), 2u);
  EXPECT_EQ(play.inputCount(), 0u);
  EXPECT_EQ(play.checkpointCount(), 0u);

  arena = testing_support::startedArena(3);
  std::uint64_t hash_at_390 = 0;
  for (std::uint32_t frame = 0; frame < 400; ++frame) {
    play.keepInput(scriptedInputFrame(7, frame));
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, LiveGameInput{});
    play.keepCheckpoint(frame + 1, arena);
    if (frame + 1 == 390) hash_at_390 = arena.deterministicStateHash();
  }
  before = play.takePlayBefore(395, 0);
  ASSERT_NE(before.base, nullptr);
  EXPECT_EQ(before.base->deterministicStateHash(), hash_at_390);
  EXPECT_EQ(before.from, 390u);
  ASSERT_EQ(before.inputs.size(), 5u);
  EXPECT_EQ(before.inputs.front().frame_index, 390u);
  EXPECT_TRUE(before.applied_events.empty());
}

}  // namespace
}  // namespace quorvantile

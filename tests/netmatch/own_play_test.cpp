// The play of the flown arena a match keeps for a handover: its bound, what a rebuild takes of it, and
// which plays a match keeps.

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

// Flies the play's arena for `frames` frames from its start, keeping every input and a copy every
// half second.
void fly(OwnPlay& play, shared::ArenaId arena_id, std::uint32_t frames) {
  LiveGameState arena = testing_support::startedArena(arena_id);
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    play.keepInput(scriptedInputFrame(arena_id, frame));
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, LiveGameInput{});
    play.keepCheckpoint(frame + 1, arena);
  }
}

// The arena handed over keeps its play while the next arena flies, and its rebuild takes that play; at
// a further handover the play of the arena handed over before is given up, and its rebuild has nothing
// but its start. Wrong changes this catches: the flown play kept on at a handover (the next flight's
// inputs join the old ones); a play given up still answering for its arena.
TEST(KeptPlays, TheArenaHandedOverLastKeepsItsPlayBesideTheNextFlight) {
  for (const bool handed_over_again : {false, true}) {
    SCOPED_TRACE(handed_over_again ? "the next arena handed over too" : "the next arena flown");
    KeptPlays plays;
    fly(plays.flown(), 7, 100);
    plays.handOver(7);
    EXPECT_EQ(plays.flown().inputCount(), 0u);
    EXPECT_EQ(plays.flown().checkpointCount(), 0u);
    fly(plays.flown(), 9, 50);
    if (handed_over_again) plays.handOver(9);
    EXPECT_EQ(plays.handedOver(8), nullptr);

    OwnPlay::PlayBefore before = plays.takePlayBefore(7, 95, 0);
    if (handed_over_again) {
      EXPECT_EQ(plays.handedOver(7), nullptr);
      EXPECT_EQ(before.base, nullptr);
      EXPECT_TRUE(before.inputs.empty());
      EXPECT_FALSE(before.covered);
      ASSERT_NE(plays.handedOver(9), nullptr);
      EXPECT_EQ(plays.handedOver(9)->inputCount(), 50u);
      EXPECT_EQ(*plays.handedOver(9)->inputAt(49), scriptedInputFrame(9, 49));
      plays.forgetHandedOver(9);
      EXPECT_EQ(plays.handedOver(9), nullptr);
      continue;
    }
    ASSERT_NE(before.base, nullptr);
    EXPECT_EQ(before.from, 90u);
    ASSERT_EQ(before.inputs.size(), 5u);
    EXPECT_EQ(before.inputs.front(), scriptedInputFrame(7, 90));
    EXPECT_TRUE(before.covered);
    // Taken, the play is no longer kept; the flown arena's is untouched.
    EXPECT_EQ(plays.handedOver(7), nullptr);
    EXPECT_EQ(plays.flown().inputCount(), 50u);
  }
}

}  // namespace
}  // namespace quorvantile

// The queue and conversion rules of networked playback, one table per rule.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "network_playback.h"
#include "netmatch_test_support.h"

namespace quorvantile::netplay {
namespace {

using testing_support::inputFrame;
using Result = ArenaInputQueueResult;

// Collects the frame indices in queue order, so each table row can compare the whole queue as one
// list.
std::vector<std::uint32_t> queuedFrames(const std::deque<shared::ArenaInputFrame>& queue) {
  std::vector<std::uint32_t> frames;
  for (const auto& frame : queue) frames.push_back(frame.frame_index);
  return frames;
}

// The largest frame value: the frame after it is 0, which the wrap rows rely on.
constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();

// Each case replays its steps against one fresh queue and checks the result and the newest frame
// after every step, then the queue left at the end.
TEST(NetworkPlaybackQueue, InputFramesKeepFrameOrderAndOnlyKeptOnesRaiseTheNewestFrame) {
  struct Step {
    std::uint32_t frame;
    Result result;
    std::uint32_t highest_after;
  };
  struct Case {
    const char* name;
    bool initialized;
    std::uint32_t next_frame;
    std::vector<Step> steps;
    std::vector<std::uint32_t> queued;
  };
  // After frame 10 is queued, the newest frame is 11, so 11 + kMaxInputLeadFrames is the furthest
  // frame still kept (compare the "gap within the lead" row, where 1 + lead is kept). One more,
  // here `far`, is the first frame refused.
  const std::uint32_t far = 11 + kMaxInputLeadFrames + 1;
  // In the wrap row, next_frame is kLast - 1, so kLast - 2 is stale. kLast arrives after 1 has
  // moved the newest frame to 2, so it lies behind the queue's end and is out of order. With the
  // newest frame at 2, 2 + lead is the limit, so 3 + lead is too far ahead.
  const std::vector<Case> cases = {
      {"duplicate then stale",
       true,
       10,
       {{10, Result::Queued, 11}, {11, Result::Queued, 12}, {11, Result::Duplicate, 12}, {9, Result::Stale, 12}},
       {10, 11}},
      {"out of order after a gap",
       true,
       10,
       {{12, Result::Queued, 13}, {13, Result::Queued, 14}, {11, Result::OutOfOrder, 14}},
       {12, 13}},
      {"far-future frame neither queued nor moving the target",
       true,
       10,
       {{10, Result::Queued, 11}, {far, Result::TooFarAhead, 11}, {11, Result::Queued, 12}},
       {10, 11}},
      {"a gap within the lead is kept",
       true,
       0,
       {{0, Result::Queued, 1}, {1 + kMaxInputLeadFrames, Result::Queued, 2 + kMaxInputLeadFrames}},
       {0, 1 + kMaxInputLeadFrames}},
      {"before the bootstrap nothing is stale",
       false,
       0,
       {{5, Result::Queued, 6}, {6, Result::Queued, 7}, {7, Result::Queued, 8}, {7, Result::Duplicate, 8}},
       {5, 6, 7}},
      {"frames run on past the last frame value to 0",
       true,
       kLast - 1,
       {{kLast - 1, Result::Queued, kLast},
        {kLast, Result::Queued, 0},
        {0, Result::Queued, 1},
        {1, Result::Queued, 2},
        {kLast, Result::OutOfOrder, 2},
        {kLast - 2, Result::Stale, 2},
        {3 + kMaxInputLeadFrames, Result::TooFarAhead, 2}},
       {kLast - 1, kLast, 0, 1}},
  };
  // Every case starts from an empty queue, so no result depends on an earlier row.
  for (const Case& c : cases) {
    std::deque<shared::ArenaInputFrame> queue;
    // Before the bootstrap there is no next frame to trail, so the newest frame starts at 0 and
    // nothing can count as stale.
    std::uint32_t highest = c.initialized ? c.next_frame : 0;
    for (const Step& step : c.steps) {
      // `highest` is passed by reference and carried from step to step. The arena id 7 is the same
      // in every row, so only frame numbers decide each result.
      EXPECT_EQ(queueArenaInputFrame(queue, inputFrame(7, step.frame), c.initialized, c.next_frame, highest),
                step.result)
          << c.name << " frame " << step.frame;
      // Only frames that were queued move the newest frame. Refused ones (duplicate, stale, out of
      // order, too far ahead) leave it where it was.
      EXPECT_EQ(highest, step.highest_after) << c.name << " frame " << step.frame;
    }
    EXPECT_EQ(queuedFrames(queue), c.queued) << c.name;
  }
}

// Events sort by apply frame, then spawn frame, and ties keep their arrival order.
TEST(NetworkPlaybackQueue, EventsOrderByApplyFrameThenSpawnFrameThenArrival) {
  std::deque<PendingArenaEvent> queue;
  struct Item {
    std::uint32_t apply;
    std::uint32_t spawn;
    std::uint32_t tag;
  };
  // Expected order: 5 (apply 5), then 2 (apply 10). At apply 20, spawn 65 comes first in arrival
  // order (3, then 6), then spawn 70 (1, then 4).
  for (Item item : {Item{20, 70, 1}, {10, 60, 2}, {20, 65, 3}, {20, 70, 4}, {5, 80, 5}, {20, 65, 6}}) {
    // The tag rides in the event's value field, so the order can be read back from
    // `pending.event.value`.
    shared::ArenaEvent event{7, item.spawn, shared::ArenaEventKind::GarbageAttackScheduled, item.tag, 0};
    queueArenaEvent(queue, event, item.apply);
  }
  std::vector<std::uint32_t> tags;
  for (const PendingArenaEvent& pending : queue) tags.push_back(pending.event.value);
  EXPECT_EQ(tags, (std::vector<std::uint32_t>{5, 2, 3, 6, 1, 4}));
}

// The apply frame is the spawn frame minus the 48-frame startup delay, but never before the start.
// For example, {320, 300}: 320 - 48 = 272 lies before 300, so the result is 300.
TEST(NetworkPlaybackQueue, GarbageAppliesItsStartupDelayBeforeItSpawnsAndNeverBeforeTheStart) {
  struct Case {
    std::uint32_t spawn_frame;
    std::uint32_t start_frame;
    std::uint32_t apply_frame;
  };
  // Across the wrap: 10 - 48 with start kLast - 99 runs back past 0 to kLast - 37. 100 - 48 gives
  // 52, which lies after that start. kLast - 80 - 48 = kLast - 128 lies before the start, so the
  // start is used.
  for (auto [spawn, start, apply] : {Case{200, 0, 152},
                                     {48, 0, 0},
                                     {10, 0, 0},
                                     {0, 0, 0},
                                     {400, 300, 352},
                                     {320, 300, 300},
                                     {100, 300, 300},
                                     // Past the last frame value the frames run on from 0.
                                     {10, kLast - 99, kLast - 37},
                                     {100, kLast - 99, 52},
                                     {kLast - 80, kLast - 99, kLast - 99}}) {
    shared::ArenaEvent event{7, spawn, shared::ArenaEventKind::GarbageAttackScheduled, 3, 2};
    EXPECT_EQ(garbageApplyFrame(event, start, 48), apply) << spawn << " " << start;
  }
}

// Frames compare as serial numbers, so a frame is "before" another when it lies less than half the
// range behind it. 0 is before 0x7FFFFFFF but not before 0x80000001, which counts as lying behind
// 0.
TEST(NetworkPlaybackQueue, FramesOrderAsSerialNumbersAndTheTargetTrailsTheNewestInputAcrossTheWrap) {
  struct Order {
    std::uint32_t frame;
    std::uint32_t other;
    bool before;
  };
  for (auto [frame, other, before] : {Order{1, 2, true},
                                      {2, 1, false},
                                      {7, 7, false},
                                      {kLast, 0, true},
                                      {0, kLast, false},
                                      {kLast - 10, 5, true},
                                      {5, kLast - 10, false},
                                      {0, 0x7FFFFFFFu, true},
                                      {0, 0x80000001u, false}}) {
    EXPECT_EQ(frameBefore(frame, other), before) << frame << " " << other;
    // Equal frames are at-or-before each other but never before.
    EXPECT_EQ(frameAtOrBefore(frame, other), before || frame == other) << frame << " " << other;
    // When neither frame is before the other, the first is taken, which covers equal frames.
    EXPECT_EQ(laterFrame(frame, other), before ? other : frame) << frame << " " << other;
  }
  struct Target {
    std::uint32_t highest;
    std::uint32_t start;
    std::uint32_t target;
  };
  // The target is the newest frame minus the 90-frame lag. In these rows, a result that would fall
  // before the start gives 0: {31, 30} gives 0, not 30. Across the wrap, highest 0 gives kLast -
  // 89, and 200 gives 110.
  for (auto [highest, start, target] : {Target{0, 0, 0},
                                        {1, 0, 0},
                                        {90, 0, 0},
                                        {91, 0, 1},
                                        {131, 30, 41},
                                        {31, 30, 0},
                                        {kLast - 9, kLast - 299, kLast - 99},
                                        {kLast, kLast - 299, kLast - 90},
                                        {0, kLast - 299, kLast - 89},
                                        {5, kLast - 299, kLast - 84},
                                        {200, kLast - 299, 110}}) {
    // The third argument is the lag in frames that every row above assumes.
    EXPECT_EQ(playbackTargetFrame(highest, start, 90), target) << highest << " " << start;
  }
}

// Any axis whose magnitude is above 0.25 is sent as ±1, and 0.25 or less as 0. move_y carries the
// negated axis to check the sign on both axes.
TEST(NetworkPlaybackConversion, MovementIsQuantisedAtAQuarterAndTheGarbageFlagNeverTravels) {
  struct Case {
    float axis;
    std::int8_t sent;
  };
  for (auto [axis, sent] :
       {Case{1.0f, 1}, {0.7071f, 1}, {0.26f, 1}, {0.25f, 0}, {0.0f, 0}, {-0.25f, 0}, {-0.26f, -1}, {-1.0f, -1}}) {
    LiveGameInput input;
    input.move_x = axis;
    input.move_y = -axis;
    // The garbage flag is set on every input here. The frame is checked only for its movement and
    // ids, which it must get right regardless.
    input.garbage_triggered = true;
    const shared::ArenaInputFrame frame = encodeArenaInputFrame(9, 33, input);
    EXPECT_EQ(frame.move_x, sent) << axis;
    // `-sent` promotes to int, so the cast brings it back to the field's type for the comparison.
    EXPECT_EQ(frame.move_y, static_cast<std::int8_t>(-sent)) << axis;
    EXPECT_EQ(frame.arena_id, 9u);
    EXPECT_EQ(frame.frame_index, 33u);
  }
  LiveGameInput flags;
  flags.firing = true;
  flags.ability_triggered = {false, true, true};
  const shared::ArenaInputFrame frame = encodeArenaInputFrame(1, 2, flags);
  EXPECT_TRUE(frame.firing);
  // `focused` was never set on the input, so the frame must leave it false.
  EXPECT_FALSE(frame.focused);
  EXPECT_EQ(frame.ability_triggered, (std::array<bool, 3>{false, true, true}));

  // Any signed byte from the server is taken as it is; garbage is never set by a relayed input.
  for (std::int8_t axis : {std::int8_t{-128}, std::int8_t{-1}, std::int8_t{0}, std::int8_t{1}, std::int8_t{127}}) {
    // Each axis byte decodes to its own value as a float, unscaled: -128 becomes -128.0f.
    shared::ArenaInputFrame relayed;
    relayed.move_x = axis;
    relayed.move_y = axis;
    relayed.focused = true;
    relayed.ability_triggered = {true, false, true};
    const LiveGameInput decoded = decodeArenaInputFrame(relayed);
    EXPECT_EQ(decoded.move_x, static_cast<float>(axis));
    EXPECT_EQ(decoded.move_y, static_cast<float>(axis));
    EXPECT_TRUE(decoded.focused);
    EXPECT_FALSE(decoded.firing);
    EXPECT_FALSE(decoded.garbage_triggered);
    EXPECT_EQ(decoded.ability_triggered, relayed.ability_triggered);
  }
}

// The arena's own frame for an event is the wire frame minus the arena's start frame. A wire frame
// before the start lands at the arena's frame 0: {300, 200} gives 0.
TEST(NetworkPlaybackGarbage, AGarbageEventSchedulesTheSentAttackAtTheArenasOwnFrameAndOtherKindsDoNothing) {
  struct Case {
    std::uint32_t start_frame;
    std::uint32_t spawn_on_wire;
    std::uint32_t spawn_in_arena;
  };
  for (auto [start, wire, own] : {Case{0, 80, 80}, {300, 380, 80}, {300, 200, 0}}) {
    LiveGameState arena = testing_support::startedArena(5);
    // The aux word packs the pattern in its low bits (3 here) and a bonus of 2 shifted above them.
    // The value field, 42, is the source arena id.
    const std::uint32_t aux = 3 | (2u << shared::kGarbageAttackAuxBonusShift);
    applyArenaEventToSim(arena, {7, wire, shared::ArenaEventKind::GarbageAttackScheduled, 42, aux}, start);
    ASSERT_EQ(arena.nextScheduledGarbageAttackFrame(), own) << start << " " << wire;
    EXPECT_EQ(arena.nextScheduledGarbageAttackSourceArenaId(), 42u);
    EXPECT_EQ(arena.nextScheduledGarbageAttackPattern(), static_cast<GarbageEmitterPattern>(3));
  }

  // The event draws the pattern from the arena's stream (the draw shapes every later random choice)
  // exactly as a reference arena that draws and schedules itself.
  LiveGameState applied = testing_support::startedArena(5);
  LiveGameState reference = testing_support::startedArena(5);
  applyArenaEventToSim(applied, {7, 30, shared::ArenaEventKind::GarbageAttackScheduled, 4, 1}, 0);
  // This draw's result is unused, since the pattern comes from the event. It advances the random
  // stream exactly as the applied event does, which keeps every later random choice, and so the
  // hash, the same.
  reference.sampleGarbageEmitterPattern();
  reference.scheduleGarbageAttack(30, 4, static_cast<GarbageEmitterPattern>(1), 0);
  testing_support::stepBoth(applied, reference, 240);
  EXPECT_EQ(applied.deterministicStateHash(), reference.deterministicStateHash());

  // These kinds must leave the arena exactly as an arena that got no event, as its hash 120 steps
  // later shows.
  for (auto kind : {shared::ArenaEventKind::None, shared::ArenaEventKind::Reset, shared::ArenaEventKind::LoadoutChanged,
                    shared::ArenaEventKind::PatternChanged, shared::ArenaEventKind::RankChanged}) {
    LiveGameState untouched = testing_support::startedArena(5);
    LiveGameState plain = testing_support::startedArena(5);
    applyArenaEventToSim(untouched, {7, 30, kind, 4, 1}, 0);
    testing_support::stepBoth(untouched, plain, 120);
    EXPECT_EQ(untouched.deterministicStateHash(), plain.deterministicStateHash()) << static_cast<int>(kind);
  }
}

// Events queued with apply frames 12 and 13. Stepping frame 12 must apply only the first.
TEST(NetworkPlaybackControlledStep, GarbageGoesOutAsARequestAndTheArenaStepsOnWhatTheServerReceives) {
  LiveGameState arena = testing_support::startedArena(5);
  std::deque<PendingArenaEvent> queue;
  queueArenaEvent(queue, {7, 60, shared::ArenaEventKind::GarbageAttackScheduled, 8, 0}, 12);
  queueArenaEvent(queue, {7, 90, shared::ArenaEventKind::GarbageAttackScheduled, 9, 0}, 13);

  LiveGameInput input;
  input.move_x = 0.6f;
  input.move_y = -0.2f;
  input.firing = true;
  input.garbage_triggered = true;
  // A garbage press becomes a request for the arena at that frame. The input is quantised to the
  // wire values (0.6 becomes 1, -0.2 becomes 0), and the simulation steps on those same values,
  // not the raw axes.
  const ControlledArenaStep step = prepareControlledArenaStep(7, 12, input, queue, arena, 0);
  ASSERT_TRUE(step.garbage_request.has_value());
  EXPECT_EQ(*step.garbage_request, (shared::GarbageAttackRequest{7, 12}));
  EXPECT_EQ(step.input_frame.frame_index, 12u);
  EXPECT_EQ(step.input_frame.move_x, 1);
  EXPECT_EQ(step.input_frame.move_y, 0);
  // The request replaces the flag, so the local step never triggers garbage by itself.
  EXPECT_FALSE(step.sim_input.garbage_triggered);
  EXPECT_EQ(step.sim_input.move_x, 1.0f);
  EXPECT_EQ(step.sim_input.move_y, 0.0f);
  EXPECT_TRUE(step.sim_input.firing);
  // The event due at 12 went into the arena, the one due at 13 waits.
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.front().event.value, 9u);
  EXPECT_EQ(arena.nextScheduledGarbageAttackSourceArenaId(), 8u);

  input.garbage_triggered = false;
  // Without a press there is no request, and stepping frame 13 applies the event that was waiting
  // for it.
  EXPECT_FALSE(prepareControlledArenaStep(7, 13, input, queue, arena, 0).garbage_request.has_value());
  EXPECT_TRUE(queue.empty());
}

TEST(NetworkPlaybackAdoption, ABootstrapKeepsWhatLiesFromItsStartFrameOn) {
  std::deque<shared::ArenaInputFrame> inputs;
  std::uint32_t highest = 6;
  // Frames before the start frame 6 are dropped. The kept 6 and 7 raise the newest frame to 8.
  adoptDeferredArenaInputs(inputs, {inputFrame(7, 5), inputFrame(7, 6), inputFrame(7, 7)}, 6, highest);
  EXPECT_EQ(queuedFrames(inputs), (std::vector<std::uint32_t>{6, 7}));
  EXPECT_EQ(highest, 8u);

  // The inputs are queued again by the rules: a far-future one kept before the start is dropped now.
  std::deque<shared::ArenaInputFrame> bounded;
  std::uint32_t bounded_highest = 0;
  // The adopted frames pass through the queue rules again. From frame 0, 5000 lies beyond the lead
  // and is dropped, so the newest frame is 1.
  adoptDeferredArenaInputs(bounded, {inputFrame(7, 0), inputFrame(7, 5000)}, 0, bounded_highest);
  EXPECT_EQ(queuedFrames(bounded), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(bounded_highest, 1u);

  std::deque<shared::ArenaHashSample> hashes;
  // Samples before the start frame 6 are dropped, so frames 6 and 9 remain.
  adoptDeferredArenaHashes(hashes, {{7, 5, 1, 4}, {7, 6, 2, 5}, {7, 9, 3, 8}}, 6);
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_EQ(hashes.front().frame_index, 6u);

  LiveGameState arena = testing_support::startedArena(5);
  std::deque<PendingArenaEvent> events;
  // The event whose apply frame is the start goes into the arena at once, and the one due at 42
  // waits in the queue. Its arena frame is 40 - 6 = 34, counted from the start.
  adoptDeferredArenaEvents(events,
                           {{{7, 40, shared::ArenaEventKind::GarbageAttackScheduled, 1, 0}, 6},
                            {{7, 90, shared::ArenaEventKind::GarbageAttackScheduled, 2, 0}, 42}},
                           6, arena);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.front().event.value, 2u);
  EXPECT_EQ(arena.nextScheduledGarbageAttackSourceArenaId(), 1u);
  EXPECT_EQ(arena.nextScheduledGarbageAttackFrame(), 34u);
}

}  // namespace
}  // namespace quorvantile::netplay

#pragma once

// The queue rules of networked arena playback, shared by the event handlers, the replay of remote
// arenas and the local step of the arena this client controls; the conversions every copy of an arena
// shares are in arena_rules.h. Header-only and free of I/O: every function touches only its arguments.
//
// Frame numbers here are the server's ("wire frames"). An arena bootstrapped with start frame S steps
// input S first, so its own simulation frame is always the wire frame minus S; the functions that
// reach into a LiveGameState take S to convert.
// They run on past 2^32 back to 0 and are ordered with frameBefore (arena_rules.h), never with `<`.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>

#include <quorvantile/shared/protocol.h>

#include "arena_rules.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile::netplay {

// How far past the next expected input one input frame may lie. A gap halts an arena until its next
// bootstrap, and the newest frame received sets the playback target; without this bound one input with
// a far-future frame index would both drop every honest input after it and pull the target (and so
// the 90-frame delay) arbitrarily far. Ten seconds of frames is far more than any real gap.
inline constexpr std::uint32_t kMaxInputLeadFrames = 600;

// The frame a remote arena is replayed up to: `delay` frames behind one past the newest input
// received, but not below frame 0 while the arena's frame numbers have not yet run past 2^32 (then
// the newest frame is below the start frame).
inline std::uint32_t playbackTargetFrame(std::uint32_t highest_frame_received, std::uint32_t start_frame,
                                         std::uint32_t delay) {
  const bool wrapped = highest_frame_received < start_frame;
  if (!wrapped && highest_frame_received <= delay) return 0;
  return highest_frame_received - delay;
}

struct PendingArenaEvent {
  shared::ArenaEvent event;
  // Wire frame before whose step the event is applied.
  std::uint32_t apply_after_frame = 0;
};

enum class ArenaInputQueueResult : std::uint32_t {
  Queued = 0,
  Stale = 1,
  Duplicate = 2,
  OutOfOrder = 3,
  TooFarAhead = 4,
};

struct ControlledArenaStep {
  LiveGameInput sim_input;
  shared::ArenaInputFrame input_frame;
  std::optional<shared::GarbageAttackRequest> garbage_request;
};

// The frame the next input must carry: one past the last queued input, else the next frame to
// simulate once the arena has started; none before the start with nothing queued.
inline std::optional<std::uint32_t> expectedInputFrame(const std::deque<shared::ArenaInputFrame>& queue,
                                                       bool initialized, std::uint32_t next_frame_to_simulate) {
  if (!queue.empty()) return queue.back().frame_index + 1;
  if (initialized) return next_frame_to_simulate;
  return std::nullopt;
}

// Queues one input frame in frame order. Only a kept input raises highest_frame_received (one past the
// highest frame kept), so dropped inputs never move the playback target.
inline ArenaInputQueueResult queueArenaInputFrame(std::deque<shared::ArenaInputFrame>& queue,
                                                  const shared::ArenaInputFrame& frame, bool initialized,
                                                  std::uint32_t next_frame_to_simulate,
                                                  std::uint32_t& highest_frame_received) {
  if (initialized && frameBefore(frame.frame_index, next_frame_to_simulate)) return ArenaInputQueueResult::Stale;
  if (!queue.empty() && frameAtOrBefore(frame.frame_index, queue.back().frame_index)) {
    return frame.frame_index == queue.back().frame_index ? ArenaInputQueueResult::Duplicate
                                                         : ArenaInputQueueResult::OutOfOrder;
  }
  const std::optional<std::uint32_t> expected = expectedInputFrame(queue, initialized, next_frame_to_simulate);
  if (expected && frame.frame_index - *expected > kMaxInputLeadFrames) return ArenaInputQueueResult::TooFarAhead;
  queue.push_back(frame);
  highest_frame_received = laterFrame(highest_frame_received, frame.frame_index + 1);
  return ArenaInputQueueResult::Queued;
}

// Inserts after every queued event whose key (apply frame, frame index) is less or equal.
inline void queueArenaEvent(std::deque<PendingArenaEvent>& queue, const shared::ArenaEvent& event,
                            std::uint32_t apply_after_frame) {
  const auto position = std::upper_bound(queue.begin(), queue.end(), PendingArenaEvent{event, apply_after_frame},
                                         [](const PendingArenaEvent& a, const PendingArenaEvent& b) {
                                           if (a.apply_after_frame != b.apply_after_frame) {
                                             return frameBefore(a.apply_after_frame, b.apply_after_frame);
                                           }
                                           return frameBefore(a.event.frame_index, b.event.frame_index);
                                         });
  queue.insert(position, PendingArenaEvent{event, apply_after_frame});
}

inline void applyPendingArenaEvents(std::deque<PendingArenaEvent>& queue, std::uint32_t frame, LiveGameState& sim,
                                    std::uint32_t start_frame) {
  while (!queue.empty() && frameAtOrBefore(queue.front().apply_after_frame, frame)) {
    const shared::ArenaEvent event = queue.front().event;
    queue.pop_front();
    applyArenaEventToSim(sim, event, start_frame);
  }
}

// One local step of the controlled arena at wire frame `frame`: the garbage request (sent first), the
// due garbage applied to the arena, and the input the arena steps on, which is exactly what the input
// frame sent to the server decodes to. Stepping on the unquantised input would let the arena drift from
// every other copy of it, which only ever sees the quantised one.
inline ControlledArenaStep prepareControlledArenaStep(std::uint32_t arena_id, std::uint32_t frame, LiveGameInput input,
                                                      std::deque<PendingArenaEvent>& queue, LiveGameState& sim,
                                                      std::uint32_t start_frame) {
  ControlledArenaStep step;
  if (input.garbage_triggered) step.garbage_request = shared::GarbageAttackRequest{arena_id, frame};
  applyPendingArenaEvents(queue, frame, sim, start_frame);
  input.garbage_triggered = false;
  step.input_frame = encodeArenaInputFrame(arena_id, frame, input);
  step.sim_input = decodeArenaInputFrame(step.input_frame);
  return step;
}

// At a bootstrap: the inputs that arrived before it are queued again by the same rules, from the
// start frame on; older ones are dropped.
inline void adoptDeferredArenaInputs(std::deque<shared::ArenaInputFrame>& queue,
                                     std::deque<shared::ArenaInputFrame>&& deferred, std::uint32_t start_frame,
                                     std::uint32_t& highest_frame_received) {
  for (const shared::ArenaInputFrame& frame : deferred) {
    if (frameBefore(frame.frame_index, start_frame)) continue;
    queueArenaInputFrame(queue, frame, true, start_frame, highest_frame_received);
  }
  deferred.clear();
}

inline void adoptDeferredArenaHashes(std::deque<shared::ArenaHashSample>& queue,
                                     std::deque<shared::ArenaHashSample>&& deferred, std::uint32_t start_frame) {
  for (const shared::ArenaHashSample& sample : deferred) {
    if (!frameBefore(sample.frame_index, start_frame)) queue.push_back(sample);
  }
  deferred.clear();
}

// Events due after the start wait in the queue; the others are applied to the fresh arena at once.
inline void adoptDeferredArenaEvents(std::deque<PendingArenaEvent>& queue, std::deque<PendingArenaEvent>&& deferred,
                                     std::uint32_t start_frame, LiveGameState& sim) {
  for (const PendingArenaEvent& pending : deferred) {
    if (frameBefore(start_frame, pending.apply_after_frame)) {
      queueArenaEvent(queue, pending.event, pending.apply_after_frame);
    } else {
      applyArenaEventToSim(sim, pending.event, start_frame);
    }
  }
  deferred.clear();
}

}  // namespace quorvantile::netplay

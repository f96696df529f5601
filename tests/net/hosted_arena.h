#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <quorvantile/shared/protocol.h>
#include <quorvantile/sim/live_game_state.h>

namespace quorvantile::net::testing {

// The server's own copy of one arena, stepped with the simulation library from the inputs the
// server accepts and the garbage it schedules, so that the hashes it sends are its own and not the
// client's. Frames are counted as on the wire: the arena's simulation starts at its frame 0, which
// is wire frame `start_frame`, and wire frame F is the simulation after F - start_frame updates.
class HostedArena {
 public:
  explicit HostedArena(const shared::ArenaBootstrap& bootstrap);

  const shared::ArenaBootstrap& bootstrap() const { return bootstrap_; }
  shared::ArenaId id() const { return bootstrap_.arena_id; }
  // The wire frame of the next input the arena takes, which is the frame it is at now.
  std::uint32_t nextInputFrame() const;
  // The state hash at nextInputFrame(), before the garbage due at that frame is applied.
  std::uint64_t hash() const { return sim_.deterministicStateHash(); }
  const LiveGameState& sim() const { return sim_; }

  // Queues a GarbageAttackScheduled event, applied just before the input of its garbageApplyFrame
  // is stepped; false (nothing queued) for an event whose apply frame has already been stepped.
  bool scheduleGarbage(const shared::ArenaEvent& event);
  // The wire frame before whose input this arena applies `event`.
  std::uint32_t garbageApplyFrame(const shared::ArenaEvent& event) const;
  // Applies the garbage due at the input's frame, then steps the input; false and no change unless
  // the input is the next one.
  bool step(const shared::ArenaInputFrame& input);

  // The arena as it was at wire `frame`, re-run from the bootstrap with the recorded inputs and
  // garbage; empty before the start frame or past the frame the arena has reached.
  std::optional<LiveGameState> replayTo(std::uint32_t frame) const;

 private:
  shared::ArenaBootstrap bootstrap_;
  LiveGameState sim_;
  std::vector<shared::ArenaInputFrame> inputs_;  // every input stepped, from the start frame on
  std::vector<shared::ArenaEvent> garbage_;      // every event scheduled, in apply order (stable)
  std::size_t garbage_applied_ = 0;              // how many of garbage_ are already applied
};

// The arena a bootstrap describes, at its start (the simulation library's one arena-start rule).
LiveGameState startArenaFromBootstrap(const shared::ArenaBootstrap& bootstrap);

// Every copy of an arena (its owner's, each replaying client's and this server's) applies a garbage
// event just before stepping the same wire frame: its start-up delay before the frame it is due, as
// for an attack the arena fires itself, and never before the arena's start frame.
std::uint32_t garbageApplyFrame(const shared::ArenaEvent& event, std::uint32_t start_frame, std::uint32_t startup_frames);

// What a copy does with a garbage event then: the receiving arena draws a pattern (and discards it;
// the draw still moves its random stream), then queues the attack on its own clock, which counts
// from the arena's start frame.
void applyGarbageEvent(LiveGameState& sim, const shared::ArenaEvent& event, std::uint32_t start_frame);

// The simulation input an input frame carries; a bot's or a client's garbage goes by request, so
// the garbage flag is never set.
LiveGameInput simulationInput(const shared::ArenaInputFrame& frame);

}  // namespace quorvantile::net::testing

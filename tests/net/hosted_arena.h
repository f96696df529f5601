#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <quorvantile/shared/protocol.h>
#include <quorvantile/sim/live_game_state.h>

namespace quorvantile::net::testing {

// The server's own copy of one arena, stepped with the simulation library from the inputs the
// server accepts and the garbage it schedules, so that the hashes it sends are its own and not the
// client's. It follows the client's own arena rules (netplay): the same start from the bootstrap, the
// same garbage apply frame and application, the same input decoding. Frames are counted as on the wire: the arena's
// simulation starts at its frame 0, which is wire frame `start_frame`, and wire frame F is the simulation after F -
// start_frame updates.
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
  // The garbage scheduled and not yet applied, in apply order.
  std::vector<shared::ArenaEvent> unappliedGarbage() const {
    return {garbage_.begin() + static_cast<std::ptrdiff_t>(garbage_applied_), garbage_.end()};
  }
  // Applies the garbage due at the input's frame, then steps the input; false and no change unless
  // the input is the next one.
  bool step(const shared::ArenaInputFrame& input);

  // The arena as it was at wire `frame`, re-run from the bootstrap with the recorded inputs and
  // garbage; empty before the start frame or past the frame the arena has reached.
  std::optional<LiveGameState> replayTo(std::uint32_t frame) const;

  // From now on the hash of every frame the arena reaches is kept as it steps, so that hashAt answers
  // without a replay.
  void keepFrameHashes() { keep_frame_hashes_ = true; }
  // The state hash at wire `frame` (before the garbage due then), from the kept hashes when they reach
  // back that far, else by replayTo; empty before the start frame or past nextInputFrame().
  std::optional<std::uint64_t> hashAt(std::uint32_t frame) const;

 private:
  shared::ArenaBootstrap bootstrap_;
  LiveGameState sim_;
  std::vector<shared::ArenaInputFrame> inputs_;  // every input stepped, from the start frame on
  std::vector<shared::ArenaEvent> garbage_;      // every event scheduled, in apply order (stable)
  std::size_t garbage_applied_ = 0;              // how many of garbage_ are already applied
  bool keep_frame_hashes_ = false;
  // The hash of each frame stepped since keepFrameHashes, the first being frame_hashes_from_.
  std::uint32_t frame_hashes_from_ = 0;
  std::vector<std::uint64_t> frame_hashes_;
};

}  // namespace quorvantile::net::testing

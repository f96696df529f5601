#pragma once

// The local arena's play of the arena it flies, kept so that the arena can be rebuilt should the
// server's own play of it begin before the client's last frame: a server decides on a new player from
// the last input it has received, so the inputs still on their way when control changes hands are not
// its play. Kept while the local arena flies the arena, and after a handover until the server's first
// input says from which frame its play goes on. A match keeps two at most (KeptPlays).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "network_playback.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

class OwnPlay {
 public:
  // Four hours of frames, the longest play a replay holds.
  static constexpr std::size_t kMaxInputs = std::size_t{4} * 60 * 60 * 60;
  // The arena is copied every half second, and the copies of its last four seconds kept: the frame a
  // server goes on from after a handover lies within a round trip of the client's last frame, so the
  // arena is rebuilt from a copy at most this many frames before it.
  static constexpr std::uint32_t kCheckpointIntervalFrames = 30;
  static constexpr std::uint32_t kCheckpointReachFrames = 256;
  static constexpr std::size_t kMaxCheckpoints = kCheckpointReachFrames / kCheckpointIntervalFrames + 1;

  struct Checkpoint {
    std::uint32_t frame = 0;
    LiveGameState state;
  };

  // What the arena is rebuilt from when the server's play goes on from a frame: the newest copy at or
  // before it (none: the arena's start), and the client's inputs from there up to that frame.
  struct PlayBefore {
    const LiveGameState* base = nullptr;
    std::uint32_t from = 0;
    std::deque<shared::ArenaInputFrame> inputs;
    // The garbage the local arena applied from `from` on, each before the frame it was applied before.
    std::deque<netplay::PendingArenaEvent> applied_events;
    // The inputs cover every frame from `from` up to the frame asked for.
    bool covered = false;
  };

  // An input this client sent; past kMaxInputs the oldest goes, with the garbage applied before it.
  // Over that bound the arena can no longer be rebuilt from its start: a later handover to a server that
  // goes on from an earlier frame halts the arena's replay at the gap until its next bootstrap.
  void keepInput(const shared::ArenaInputFrame& frame);
  // Garbage the local arena applied before stepping wire frame `frame`.
  void keepAppliedEvent(const shared::ArenaEvent& event, std::uint32_t frame);
  // Every kCheckpointIntervalFrames of the local arena, a copy of it at wire frame `frame` (before the
  // garbage due at that frame is applied). Once kMaxCheckpoints are kept, the oldest copy's storage
  // takes the new one, so that the step allocates nothing for it.
  void keepCheckpoint(std::uint32_t frame, const LiveGameState& local);

  // The input this client sent for `frame`, when it still keeps it.
  const shared::ArenaInputFrame* inputAt(std::uint32_t frame) const;
  // A relayed input that is one this client sent: it confirms the client's play.
  bool confirms(const shared::ArenaInputFrame& frame) const;
  // The frame after the last input kept; `otherwise` when none is.
  std::uint32_t nextFrameOr(std::uint32_t otherwise) const;
  std::size_t inputCount() const { return inputs_.size(); }
  std::size_t appliedEventCount() const { return applied_events_.size(); }
  std::size_t checkpointCount() const { return checkpoint_count_; }

  // Hands over what rebuilds the arena up to (not including) wire frame `frame` of an arena started at
  // `start_frame`, and forgets the rest of the play. `base` stays valid until the next keepCheckpoint.
  PlayBefore takePlayBefore(std::uint32_t frame, std::uint32_t start_frame);
  // Forgets the play; the copies' storage is kept for the next one, and the inputs' is freed a little at
  // each step of it.
  void forget();

 private:
  // Entry i of the kept copies, oldest first.
  const Checkpoint& checkpoint(std::size_t i) const;

  // Inputs of a forgotten play freed at each step of the next: more than a deque block of them.
  static constexpr std::size_t kInputsFreedPerStep = 256;

  std::deque<shared::ArenaInputFrame> inputs_;
  // A forgotten play's inputs, whose storage is freed a little at a time.
  std::deque<shared::ArenaInputFrame> forgotten_inputs_;
  std::deque<netplay::PendingArenaEvent> applied_events_;
  // A ring of copies: the first checkpoint_count_ from oldest_checkpoint_ on are kept; the slots beyond
  // are storage for the next ones.
  std::vector<Checkpoint> checkpoints_;
  std::size_t oldest_checkpoint_ = 0;
  std::size_t checkpoint_count_ = 0;
};

// The plays a match keeps: the flown arena's, and the one of the arena handed over last while that
// arena awaits the server's first input. Only one arena is flown at a time, so the storage of a play
// (its copies of the arena, hundreds of kilobytes) moves with the flown arena from match to match.
// Control may move straight on to an arena that starts at once while the arena it left still awaits the
// server: that arena keeps its play beside the new one. At a further handover the play of the arena
// handed over before is given up for the new one's storage: that arena's server let a whole flight of
// another arena pass without playing it, and should it still go on from a frame before the client's
// next, the arena is rebuilt from its start, as after inputs given up at their bound.
class KeptPlays {
 public:
  // The play of the arena the local arena flies.
  OwnPlay& flown() { return flown_; }
  const OwnPlay& flown() const { return flown_; }
  // The flown arena is handed over: its play is kept for it, and the local arena's next flight keeps
  // its own on the storage of a play no longer needed.
  void handOver(shared::ArenaId arena_id);
  // The play kept for the arena handed over; none for another arena, or once given up.
  const OwnPlay* handedOver(shared::ArenaId arena_id) const;
  // Hands over what rebuilds the handed-over arena up to `frame` (see OwnPlay::takePlayBefore) and
  // forgets its play; without a play kept for it, the answer of a play that kept nothing.
  OwnPlay::PlayBefore takePlayBefore(shared::ArenaId arena_id, std::uint32_t frame, std::uint32_t start_frame);
  // The arena's handover is decided, or the arena starts again: its play is no longer needed.
  void forgetHandedOver(shared::ArenaId arena_id);

 private:
  OwnPlay flown_;
  OwnPlay handed_over_;
  // 0 while no play is kept for a handed-over arena.
  shared::ArenaId handed_over_arena_id_ = 0;
};

}  // namespace quorvantile

#pragma once

// The local arena's play of the arena it flies, kept so that the arena can be rebuilt should the
// server's own play of it begin before the client's last frame: a server decides on a new player from
// the last input it has received, so the inputs still on their way when control changes hands are not
// its play. Kept while the local arena flies the arena, and after a handover until the server's first
// input says from which frame its play goes on.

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

  // A record that took the local arena's state over at a handover waits for the server's first input.
  void awaitServerPlay() { awaiting_server_play_ = true; }
  bool awaitingServerPlay() const { return awaiting_server_play_; }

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
  bool awaiting_server_play_ = false;
};

}  // namespace quorvantile

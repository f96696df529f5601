#pragma once

// One playback record per arena a networked match has named, the controlled arena included: the arena's
// start parameters, its replayed simulation (none while the local arena flies it), the queues of
// inputs, garbage events and hash samples that the server sent for it, and the recent per-frame hashes
// its samples are compared against.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "network_playback.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// The hashes of the last frames an arena reached, so that a hash sample is compared against the arena
// at the sample's own frame however many frames the arena has moved on since. The server can only hash
// a frame once it holds that frame's input, so the samples of the controlled arena always arrive after
// the arena has passed their frame (by the round trip); four seconds of frames covers any sane link.
class ArenaHashHistory {
 public:
  static constexpr std::size_t kCapacity = 256;

  void clear() {
    entries_.clear();
    next_ = 0;
  }
  void record(std::uint32_t frame, std::uint64_t hash) {
    if (entries_.size() < kCapacity) {
      entries_.push_back({frame, hash});
      return;
    }
    entries_[next_] = {frame, hash};
    next_ = (next_ + 1) % kCapacity;
  }
  std::optional<std::uint64_t> find(std::uint32_t frame) const {
    for (const Entry& entry : entries_) {
      if (entry.frame == frame) return entry.hash;
    }
    return std::nullopt;
  }
  std::size_t size() const { return entries_.size(); }
  // Forgets the hashes of every frame after `frame` (by wire-frame order): frames the arena reached on
  // a path it no longer takes.
  void forgetFramesAfter(std::uint32_t frame) {
    std::vector<Entry> kept;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[(next_ + i) % entries_.size()];
      if (static_cast<std::int32_t>(entry.frame - frame) <= 0) kept.push_back(entry);
    }
    entries_ = std::move(kept);
    next_ = 0;
  }

 private:
  struct Entry {
    std::uint32_t frame = 0;
    std::uint64_t hash = 0;
  };
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
};

struct ArenaPlaybackState {
  static constexpr std::uint32_t kNoWarningYet = std::numeric_limits<std::uint32_t>::max();

  shared::ArenaId arena_id = 0;
  std::optional<shared::ArenaBootstrap> bootstrap;
  LiveGameState sim{makeDefaultLiveGameConfig()};
  // The bootstrap came.
  bool initialized = false;
  // `sim` replays the arena from its bootstrap. Every bootstrapped record's does but the one of the
  // arena the local arena flies; that record replays it again once the local arena no longer does.
  // Whatever may meet the local arena reads an arena through NetworkMatch::arenaState, not `sim`.
  bool sim_started = false;
  std::uint32_t next_frame_to_simulate = 0;
  std::uint32_t highest_frame_received = 0;
  std::uint32_t last_verified_hash_frame = 0;
  std::uint64_t last_server_hash = 0;
  // Empty until the first automatic dump: frame 0 is a frame like any other.
  std::optional<std::uint32_t> last_auto_dump_frame;
  std::uint32_t last_prebootstrap_input_warning_frame = kNoWarningYet;
  std::uint32_t last_prebootstrap_hash_warning_frame = kNoWarningYet;
  std::uint32_t last_out_of_order_input_warning_frame = kNoWarningYet;
  std::uint32_t last_frame_mismatch_warning_expected = kNoWarningYet;
  std::uint32_t last_stalled_target_warning_frame = kNoWarningYet;
  std::uint32_t last_unchecked_hash_warning_frame = kNoWarningYet;
  std::uint32_t last_late_garbage_warning_frame = kNoWarningYet;
  // Set when more inputs waited than the match keeps: the queues are dropped, and the arena neither
  // collects nor replays anything until its next bootstrap.
  bool playback_abandoned = false;
  // One warning per bootstrap for samples or events dropped over their bound.
  bool overflow_warned = false;
  // How many start notices the session had received at this record's last bootstrap. A bootstrap that
  // comes after a further notice starts the arena in another match.
  std::uint64_t start_notices_at_bootstrap = 0;
  // When the server last named the arena, in the order of everything it named: the record of the
  // arena named longest ago is the one given up for a new arena once the match tracks its most.
  std::uint64_t last_named = 0;
  std::deque<shared::ArenaInputFrame> pending_inputs;
  std::deque<netplay::PendingArenaEvent> pending_events;
  std::deque<shared::ArenaHashSample> pending_hashes;
  // Garbage applied at the start frame, before the first step: events that arrived before the
  // bootstrap and were due by then. Whatever starts the arena from its bootstrap, its replay or the
  // local arena, applies them, so the arena is the same whichever of the bootstrap and the assignment
  // came first.
  std::deque<shared::ArenaEvent> start_events;
  // What the record held when a bootstrap restarted an arena it had already started: a bootstrap
  // repeated in the middle of a match, whose server goes on after the inputs held, or the first of a
  // new match that reuses the arena's id, whose server starts the arena afresh. The next input the
  // server sends decides: one that continues the held inputs takes them all back; any other, a start
  // notice, or the local arena starting from the bootstrap drops them.
  struct SetAside {
    std::deque<shared::ArenaInputFrame> inputs;
    std::deque<netplay::PendingArenaEvent> events;
    std::deque<shared::ArenaHashSample> hashes;
  };
  std::optional<SetAside> set_aside;
  // The local arena's play of the arena, kept while it flies it and after a handover until the
  // server's own inputs show where its play of the arena begins: the inputs this client sent since the
  // bootstrap the local arena started from (oldest first) and the garbage it applied, each with the
  // wire frame before whose step it was applied. A server decides on a new player from the last input
  // it has received, so the inputs still on their way when control changes hands are not its play.
  std::deque<shared::ArenaInputFrame> own_inputs;
  std::deque<netplay::PendingArenaEvent> own_applied_events;
  // Copies of the local arena at recent wire frames (before the garbage due at each is applied), so
  // that the arena is rebuilt from the newest one at or before the frame the server's play begins
  // instead of from its start.
  struct Checkpoint {
    std::uint32_t frame = 0;
    LiveGameState state;
  };
  std::deque<Checkpoint> own_checkpoints;
  // The record took the local arena's state over at a handover and waits for the server's first input:
  // one at the frame after the client's last goes on from that state; an earlier one rebuilds the
  // arena from the client's frames before it. Its hash samples wait for that decision.
  bool awaiting_server_play = false;
  ArenaHashHistory hash_history;
  // Samples compared with the arena's own hash at their frame, of which mismatched, and samples
  // consumed without a comparison (unconfirmed inputs, or a frame the arena can no longer show).
  std::uint64_t hash_samples_compared = 0;
  std::uint64_t hash_samples_mismatched = 0;
  std::uint64_t hash_samples_unchecked = 0;

  // The start frame of the bootstrap, 0 before one: the wire frame of the arena's simulation frame 0.
  std::uint32_t startFrame() const { return bootstrap ? bootstrap->start_frame : 0; }
  // The wire frame a simulation of this arena stands at: its own frames counted from the start frame.
  std::uint32_t wireFrameOf(const LiveGameState& state) const {
    return startFrame() + static_cast<std::uint32_t>(state.simulationFrame());
  }
  // The wire frame the arena's replay stands at; the start frame while it has none.
  std::uint32_t wireFrame() const { return sim_started ? wireFrameOf(sim) : startFrame(); }
  // The input this client sent for `frame`, when it still keeps it.
  const shared::ArenaInputFrame* ownInputAt(std::uint32_t frame) const {
    if (own_inputs.empty()) return nullptr;
    const std::uint32_t offset = frame - own_inputs.front().frame_index;
    return offset < own_inputs.size() ? &own_inputs[offset] : nullptr;
  }
  void forgetOwnPlay() {
    own_inputs = {};
    own_applied_events = {};
    own_checkpoints.clear();
    awaiting_server_play = false;
  }
};

}  // namespace quorvantile

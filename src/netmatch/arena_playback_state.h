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
#include "own_play.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// The hashes of the last frames an arena reached, so that a hash sample is compared against the arena
// at the sample's own frame however many frames the arena has moved on since. The server can only hash
// a frame once it holds that frame's input, so the samples of the controlled arena always arrive after
// the arena has passed their frame (by the round trip); four seconds of frames covers any sane link.
class ArenaHashHistory {
 public:
  static constexpr std::size_t kCapacity = 256;
  // A handover rebuilds the arena from a copy as far back as its samples can still be checked.
  static_assert(kCapacity == OwnPlay::kCheckpointReachFrames);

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
  // The record's last bootstrap restarted its arena from the same start parameters and the server went
  // on after what it had sent (see Hold::restart_from): the bootstrap was the running match's, not a
  // coming match's.
  bool restart_went_on = false;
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
  // What the record holds for a decision still open, and the state of that decision. Each item the
  // server sent is held here or queued above, never both; held items count in the bounds of their kind
  // and are given up first. Whatever the decision, the record's next bootstrap adopts what it takes of
  // them by the rules for items that came before a bootstrap (NetworkMatch::adoptHeld). Two questions
  // open a hold (NetworkMatch decides them):
  //   - A start notice came after the arena's bootstrap (`notice`): is the arena in the new match (its
  //     next bootstrap starts it there, from what came since the notice) or in its own match going on?
  //   - A bootstrap restarted the arena from the same start parameters with no notice between
  //     (`restart_from`): does the server go on after what it had sent (its next input continues the
  //     arena where it was: everything held is taken back) or start the arena afresh (dropped)?
  struct Hold {
    // A start notice came since the arena's bootstrap: which match the arena is in is still open.
    bool notice = false;
    // The server showed the notice's match going on for the arena (an input continued it): what comes
    // is queued and played, but a sample the arena disagrees with, which is held. The decision stays
    // open until a sample from `confirm_from` on agrees with the arena, the next notice (the match went
    // on up to it), or the arena's next bootstrap, which starts the new match from what came since the
    // notice all the same when it starts at `since_frame` (the match went on otherwise).
    bool goes_on = false;
    // The frame the arena had reached when its match was shown going on: a sample of it or a later one
    // that agrees with the arena makes the decision certain.
    std::uint32_t confirm_from = 0;
    // The arena was flown since the notice, or handed over and waiting for the server's play: its
    // inputs and garbage are queued as they come (see NetworkMatch::playsAsItComes).
    bool plays_on = false;
    // The first frame of what came since the notice and was queued (the flown arena's, a handed-over
    // arena's, or once the match goes on); none before.
    std::optional<std::uint32_t> since_frame;
    // The frames the local arena played since the notice: after `flown_from`, the frame it stood at
    // (none: it flew no arena), up to `flown_until`, the frame it stood at when it was handed over.
    std::optional<std::uint32_t> flown_from;
    std::optional<std::uint32_t> flown_until;
    // Set by a restart from the same start parameters: the frame the arena had reached before it.
    std::optional<std::uint32_t> restart_from;
    // Inputs held for the decision, and those since the notice that the replay played or passed while
    // the decision is open (they went through the queue first, and only one of the two holds each).
    std::deque<shared::ArenaInputFrame> inputs;
    // Garbage with the frame it applies before in the arena as it stands; a bootstrap that adopts it
    // works that frame out again from its own start frame.
    std::deque<netplay::PendingArenaEvent> events;
    // Samples held for the decision, and those of frames since the notice that the arena disagreed with
    // while the decision is open.
    std::deque<shared::ArenaHashSample> hashes;
    // Which of the garbage queued for the arena came since the notice (the flown or a handed-over arena
    // queues it as it comes): its frame cannot tell, so a bootstrap of the new match knows it by this.
    // The garbage itself stays in the queue alone.
    std::deque<shared::ArenaEvent> queued_since_notice;
  };
  std::optional<Hold> hold;
  // The record took the local arena's state over at a handover and waits for the server's first input
  // to say from which frame its play goes on. The play kept for a rebuild is the match's (KeptPlays).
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
};

}  // namespace quorvantile

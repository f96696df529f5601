#include "own_play.h"

#include <algorithm>
#include <utility>

namespace quorvantile {

void OwnPlay::keepInput(const shared::ArenaInputFrame& frame) {
  // A forgotten play's storage goes a little at each step, never hours of it at once in a handler.
  if (!forgotten_inputs_.empty()) {
    const std::size_t freed = std::min(forgotten_inputs_.size(), kInputsFreedPerStep);
    forgotten_inputs_.erase(forgotten_inputs_.begin(), forgotten_inputs_.begin() + static_cast<std::ptrdiff_t>(freed));
  }
  if (inputs_.size() >= kMaxInputs) {
    inputs_.pop_front();
    while (!applied_events_.empty() &&
           netplay::frameBefore(applied_events_.front().apply_after_frame, inputs_.front().frame_index)) {
      applied_events_.pop_front();
    }
  }
  inputs_.push_back(frame);
}

void OwnPlay::keepAppliedEvent(const shared::ArenaEvent& event, std::uint32_t frame) {
  applied_events_.push_back({event, frame});
}

void OwnPlay::keepCheckpoint(std::uint32_t frame, const LiveGameState& local) {
  if (local.simulationFrame() % kCheckpointIntervalFrames != 0) return;
  const std::size_t slot = (oldest_checkpoint_ + checkpoint_count_) % kMaxCheckpoints;
  if (slot < checkpoints_.size()) {
    checkpoints_[slot].frame = frame;
    local.copyInto(checkpoints_[slot].state);
  } else {
    if (checkpoints_.empty()) checkpoints_.reserve(kMaxCheckpoints);
    checkpoints_.push_back({frame, local.snapshot()});
  }
  if (checkpoint_count_ < kMaxCheckpoints) {
    checkpoint_count_ += 1;
  } else {
    oldest_checkpoint_ = (oldest_checkpoint_ + 1) % kMaxCheckpoints;
  }
}

const OwnPlay::Checkpoint& OwnPlay::checkpoint(std::size_t i) const {
  return checkpoints_[(oldest_checkpoint_ + i) % kMaxCheckpoints];
}

const shared::ArenaInputFrame* OwnPlay::inputAt(std::uint32_t frame) const {
  if (inputs_.empty()) return nullptr;
  const std::uint32_t offset = frame - inputs_.front().frame_index;
  return offset < inputs_.size() ? &inputs_[offset] : nullptr;
}

bool OwnPlay::confirms(const shared::ArenaInputFrame& frame) const {
  const shared::ArenaInputFrame* own = inputAt(frame.frame_index);
  return own != nullptr && *own == frame;
}

std::uint32_t OwnPlay::nextFrameOr(std::uint32_t otherwise) const {
  return inputs_.empty() ? otherwise : inputs_.back().frame_index + 1;
}

OwnPlay::PlayBefore OwnPlay::takePlayBefore(std::uint32_t frame, std::uint32_t start_frame) {
  PlayBefore play;
  play.from = start_frame;
  for (std::size_t i = 0; i < checkpoint_count_; ++i) {
    if (netplay::frameAtOrBefore(checkpoint(i).frame, frame)) {
      play.base = &checkpoint(i).state;
      play.from = checkpoint(i).frame;
    }
  }
  if (play.base != nullptr) {
    // From a copy, the few seconds of inputs up to `frame` are read where they are kept.
    for (std::uint32_t wanted = play.from; wanted != frame; ++wanted) {
      const shared::ArenaInputFrame* input = inputAt(wanted);
      if (input == nullptr) break;
      play.inputs.push_back(*input);
    }
  } else if (!inputs_.empty() && inputs_.front().frame_index == play.from) {
    // From the start, the whole play up to `frame` moves over: hours of inputs are not copied.
    play.inputs = std::exchange(inputs_, {});
    const std::size_t wanted = std::min<std::size_t>(frame - play.from, play.inputs.size());
    play.inputs.erase(play.inputs.begin() + static_cast<std::ptrdiff_t>(wanted), play.inputs.end());
  }
  play.covered = play.inputs.size() == frame - play.from;
  for (const netplay::PendingArenaEvent& applied : applied_events_) {
    if (netplay::frameAtOrBefore(play.from, applied.apply_after_frame)) play.applied_events.push_back(applied);
  }
  forget();
  return play;
}

void OwnPlay::forget() {
  // Hours of inputs take a good part of a frame to free: their storage goes later, a little at each
  // step of the next play, or with the next forgotten play. A play forgotten again keeps what waits.
  if (!inputs_.empty()) forgotten_inputs_ = std::exchange(inputs_, {});
  applied_events_ = {};
  checkpoint_count_ = 0;
  oldest_checkpoint_ = 0;
}

// ---- The plays a match keeps ----

void KeptPlays::handOver(shared::ArenaId arena_id) {
  handed_over_.forget();
  std::swap(flown_, handed_over_);
  handed_over_arena_id_ = arena_id;
}

const OwnPlay* KeptPlays::handedOver(shared::ArenaId arena_id) const {
  return arena_id != 0 && arena_id == handed_over_arena_id_ ? &handed_over_ : nullptr;
}

OwnPlay::PlayBefore KeptPlays::takePlayBefore(shared::ArenaId arena_id, std::uint32_t frame,
                                              std::uint32_t start_frame) {
  if (handedOver(arena_id) == nullptr) return OwnPlay{}.takePlayBefore(frame, start_frame);
  handed_over_arena_id_ = 0;
  return handed_over_.takePlayBefore(frame, start_frame);
}

void KeptPlays::forgetHandedOver(shared::ArenaId arena_id) {
  if (handedOver(arena_id) == nullptr) return;
  handed_over_arena_id_ = 0;
  handed_over_.forget();
}

}  // namespace quorvantile

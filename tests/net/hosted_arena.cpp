/*
 * Keeps a server-side copy of one arena by stepping a simulation with each accepted input and
 * applying scheduled garbage before the input of its apply frame. garbage_ stays sorted by apply
 * frame: its first garbage_applied_ entries are already applied, and scheduleGarbage only inserts
 * after them. step applies the due part of that queue before each input and records the input.
 * replayTo rebuilds any reached frame from the bootstrap with the same ordering. hashAt answers
 * from the live state, then from kept hashes, then by replay.
 */
#include "hosted_arena.h"

#include <algorithm>

#include <quorvantile/sim/match_rules.h>

#include "arena_rules.h"

namespace quorvantile::net::testing {

namespace {

// One fixed-length update over the bootstrap's arena size, with the wire input decoded the way the
// client decodes it.
void stepSim(LiveGameState& sim, const shared::ArenaBootstrap& bootstrap, const shared::ArenaInputFrame& input) {
  sim.update(kFixedStepSeconds, static_cast<float>(bootstrap.arena_width), static_cast<float>(bootstrap.arena_height),
             netplay::decodeArenaInputFrame(input));
}

}  // namespace

HostedArena::HostedArena(const shared::ArenaBootstrap& bootstrap)
    : bootstrap_(bootstrap), sim_(startArena(netplay::arenaStartOf(bootstrap))) {}

std::uint32_t HostedArena::nextInputFrame() const {
  // Unsigned 32-bit arithmetic, so the frame wraps past 2^32 the way the frame comparisons expect;
  // for example, start 100 with 3 inputs stepped gives 103.
  return bootstrap_.start_frame + static_cast<std::uint32_t>(inputs_.size());
}

std::uint32_t HostedArena::garbageApplyFrame(const shared::ArenaEvent& event) const {
  return netplay::garbageApplyFrame(event, bootstrap_.start_frame, sim_.garbageAttackStartupFrames());
}

bool HostedArena::scheduleGarbage(const shared::ArenaEvent& event) {
  const std::uint32_t apply = garbageApplyFrame(event);
  // An apply frame before the next input frame belonged before an input already stepped. An apply
  // frame equal to nextInputFrame is still accepted, because step applies it before that input.
  if (netplay::frameBefore(apply, nextInputFrame())) return false;
  // Apply order, arrival order among equals; never before one already applied.
  const auto position =
      std::upper_bound(garbage_.begin() + static_cast<std::ptrdiff_t>(garbage_applied_), garbage_.end(), apply,
                       [this](std::uint32_t frame, const shared::ArenaEvent& queued) {
                         return netplay::frameBefore(frame, garbageApplyFrame(queued));
                       });
  // upper_bound puts the event after every queued event with the same apply frame. Inserting only
  // among unapplied entries keeps garbage_applied_ counting the applied prefix.
  garbage_.insert(position, event);
  return true;
}

bool HostedArena::step(const shared::ArenaInputFrame& input) {
  // A wrong arena, a duplicate or a skipped frame is refused before anything changes.
  if (input.arena_id != id() || input.frame_index != nextInputFrame()) return false;
  if (keep_frame_hashes_) {
    // The first kept hash fixes the frame that index 0 stands for. Each hash is taken before
    // garbage and input, so it matches hash() at that frame.
    if (frame_hashes_.empty()) frame_hashes_from_ = input.frame_index;
    frame_hashes_.push_back(hash());
  }
  // The queue is sorted by apply frame, so the loop stops at the first event still in the future.
  while (garbage_applied_ < garbage_.size() &&
         netplay::frameAtOrBefore(garbageApplyFrame(garbage_[garbage_applied_]), input.frame_index)) {
    netplay::applyArenaEventToSim(sim_, garbage_[garbage_applied_], bootstrap_.start_frame);
    ++garbage_applied_;
  }
  stepSim(sim_, bootstrap_, input);
  // Pushing after the step keeps inputs_[k] as the input of wire frame start_frame + k, which
  // replayTo relies on.
  inputs_.push_back(input);
  return true;
}

std::optional<LiveGameState> HostedArena::replayTo(std::uint32_t frame) const {
  // Counted from the start, so that frame numbers running on past 2^32 to 0 count on too.
  const std::uint32_t steps = frame - bootstrap_.start_frame;
  // steps equal to inputs_.size() is the current frame. A frame before the start wraps to a huge
  // count, for example start 10 and frame 9 give 4294967295, and is refused here.
  if (steps > inputs_.size()) return std::nullopt;
  // A fresh simulation with its own garbage counter, so the live sim_ and garbage_applied_ are
  // untouched.
  LiveGameState sim = startArena(netplay::arenaStartOf(bootstrap_));
  std::size_t applied = 0;
  for (std::uint32_t step = 0; step < steps; ++step) {
    const std::uint32_t f = bootstrap_.start_frame + step;
    while (applied < garbage_.size() && netplay::frameAtOrBefore(garbageApplyFrame(garbage_[applied]), f)) {
      netplay::applyArenaEventToSim(sim, garbage_[applied], bootstrap_.start_frame);
      ++applied;
    }
    stepSim(sim, bootstrap_, inputs_[step]);
  }
  return sim;
}

std::optional<std::uint64_t> HostedArena::hashAt(std::uint32_t frame) const {
  if (frame == nextInputFrame()) return hash();
  // A frame before frame_hashes_from_ wraps to a large index, fails the size check and falls
  // through to a replay.
  const std::uint32_t kept = frame - frame_hashes_from_;
  if (!frame_hashes_.empty() && kept < frame_hashes_.size()) return frame_hashes_[kept];
  const std::optional<LiveGameState> sim = replayTo(frame);
  if (!sim) return std::nullopt;
  return sim->deterministicStateHash();
}

}  // namespace quorvantile::net::testing

#include "network_match.h"

#include <algorithm>
#include <array>
#include <utility>

#include "state_dump_files.h"

namespace quorvantile {

namespace {

std::string decimal(std::uint64_t value) { return std::to_string(value); }

std::string arenaWarning(shared::ArenaId arena_id, const std::string& rest) {
  return "network playback warning: arena " + decimal(arena_id) + rest;
}

float arenaWidth(const ArenaPlaybackState& record) {
  return record.bootstrap ? static_cast<float>(record.bootstrap->arena_width) : kArenaWorldWidth;
}
float arenaHeight(const ArenaPlaybackState& record) {
  return record.bootstrap ? static_cast<float>(record.bootstrap->arena_height) : kArenaWorldHeight;
}

bool sampleWaitsFor(const ArenaPlaybackState& record, std::uint32_t frame) {
  return std::any_of(record.pending_hashes.begin(), record.pending_hashes.end(),
                     [frame](const shared::ArenaHashSample& sample) { return sample.frame_index == frame; });
}

}  // namespace

// ---- Match life cycle ----

void NetworkMatch::startMatch(std::uint64_t local_simulation_frame) {
  for (ArenaPlaybackState& record : playbacks_) {
    if (!record.initialized) continue;
    // What a restart set aside before this notice is the last match's.
    if (record.hold && record.hold->restart_from) giveUpHold(record);
    // An arena bootstrapped since the last match's play ended was bootstrapped for this match, its
    // notice still to come; unless the server went on after that bootstrap as after a restart, or the
    // local arena flew it since (its own inputs, which the server does not send back, played it), which
    // makes it the last match's.
    const bool played_since = record.restart_went_on || flownSinceStart(record);
    if (views_.bootstrappedForTheComingMatch(record.arena_id) && !played_since) continue;
    openNoticeHold(record);
  }
  views_.noteStartNotice();
  diagnostic_log_seconds_ = 0.0f;
  local_stall_seconds_ = 0.0f;
  last_logged_local_frame_ = static_cast<std::uint32_t>(local_simulation_frame);
  last_stall_report_frame_.reset();
  live_game_active_ = true;
}

void NetworkMatch::openNoticeHold(ArenaPlaybackState& record) {
  // A hold still waiting on an earlier notice keeps what it holds and the frames flown since that
  // notice: a server sends no input of a new match, and samples none of its frames, before its
  // bootstrap, so nothing of them is this notice's match any more than the earlier one's. The garbage
  // queued before this notice, though, the server sent before it, in the match it was in.
  if (awaitsNoticeDecision(record)) {
    record.hold->queued_since_notice.clear();
    return;
  }
  // A match the server showed going on since an earlier notice went on up to this one: that question
  // closes, and a sample the arena disagreed with meanwhile is reported, before this one opens.
  if (record.hold && record.hold->goes_on) closeNoticeHold(record);
  // Assigned rather than emplaced: Clang cannot tell a nested type with member initialisers
  // default-constructible inside std::optional.
  record.hold = ArenaPlaybackState::Hold{};
  ArenaPlaybackState::Hold& hold = *record.hold;
  hold.notice = true;
  hold.plays_on = playsAsItComes(record);
  // Only the flown arena's frames after this one are this client's to be sampled.
  if (flies(record.arena_id)) hold.flown_from = kept_plays_.flown().nextFrameOr(record.startFrame());
}

bool NetworkMatch::awaitsNoticeDecision(const ArenaPlaybackState& record) {
  return record.hold && record.hold->notice && !record.hold->goes_on;
}

bool NetworkMatch::playsAsItComes(const ArenaPlaybackState& record) const {
  // The flown arena's garbage reaches it at its next step, and a handed-over arena's first input decides
  // the handover, whichever match they are in; the server's play of an arena flown since the notice
  // then goes on from that decision.
  return flies(record.arena_id) || record.awaiting_server_play || (record.hold && record.hold->plays_on);
}

void NetworkMatch::reset() {
  views_.reset();
  playbacks_.clear();
  flown_arena_id_ = 0;
  kept_plays_ = {};
  live_game_active_ = false;
  diagnostic_log_seconds_ = 0.0f;
  local_stall_seconds_ = 0.0f;
  last_logged_local_frame_ = 0;
  last_stall_report_frame_.reset();
  requests_.clear();
  auto_dumps_written_ = 0;
  auto_dumps_per_arena_.clear();
  auto_dump_skip_told_ = false;
  arena_dump_skip_told_.clear();
}

// ---- Session events ----

void NetworkMatch::handleArenaBootstrap(const shared::ArenaBootstrap& bootstrap, LocalArenaHost* host) {
  views_.noteArenaBootstrapped(bootstrap.arena_id);
  ArenaPlaybackState& record = ensureArenaPlaybackState(bootstrap.arena_id);
  // The samples of the flown arena trail its play by the round trip, so some of its last frames may have
  // come in the same pump as the bootstrap: they are compared with the local arena's hashes first, as
  // the replay of any other arena plays on to compare its own.
  if (flies(record.arena_id) && host != nullptr && host->localArena() != nullptr) {
    processArenaHashSamples(record, host->localArena());
  }
  resetArenaPlaybackState(record, bootstrap);
  // A bootstrap says from which frame this client plays its arena: the controlled arena's starts the
  // local arena from it, in play or not. (The flown arena is always the controlled one, and a match
  // given a host is given it with every event, so the flown arena's bootstrap always starts it again.)
  if (views_.isControlled(bootstrap.arena_id) && host != nullptr) startLocalArena(record, *host);
}

void NetworkMatch::handleArenaInputFrame(const shared::ArenaInputFrame& frame) {
  ArenaPlaybackState* record = &ensureArenaPlaybackState(frame.arena_id);
  // A match's play comes from its arena's start frame on: an input of an earlier frame is of another
  // match than the arena's last bootstrap (a restart within the match in play, or the next match's bots
  // playing from frame 0 before their bootstraps), which therefore set nothing up for the next match.
  // Whether a restart the server went on after was the running match's or the next one's, whose frames
  // run on, nothing else tells. Where the latest notice took that bootstrap for its match's, the arena's
  // match is in question from here, as for an arena bootstrapped before the notice.
  if (record->initialized && netplay::frameBefore(frame.frame_index, record->startFrame()) &&
      views_.noteBootstrapOfAnEarlierMatch(frame.arena_id) && !record->hold) {
    openNoticeHold(*record);
  }
  views_.noteArenaPlayed(frame.arena_id);
  if (!record->initialized) {
    warnOnce(record->last_prebootstrap_input_warning_frame, frame.frame_index,
             arenaWarning(frame.arena_id, " received input frame " + decimal(frame.frame_index) +
                                              " before bootstrap; deferring playback startup"));
  }
  // An arena whose match is in question holds what comes for its next bootstrap, even one whose replay
  // was given up at the bound in the last match.
  const bool in_question = awaitsNoticeDecision(*record);
  if ((record->playback_abandoned && !in_question) || !makeRoomForInput(*record)) return;
  if (!in_question) {
    playInput(*record, frame);
    return;
  }
  // An input that continues the arena shows that its match goes on; one of a handed-over arena's, once
  // its first input decided the handover (the frames played here count as received).
  const bool continues = frame.frame_index == record->highest_frame_received;
  if (!playsAsItComes(*record)) {
    record->hold->inputs.push_back(frame);
    if (continues) goOnAfterNotice(*record, frame.frame_index);
    return;
  }
  playInput(*record, frame);
  if (continues && !flies(record->arena_id) && !record->awaiting_server_play && awaitsNoticeDecision(*record)) {
    goOnAfterNotice(*record, frame.frame_index);
  }
}

void NetworkMatch::playInput(ArenaPlaybackState& record, const shared::ArenaInputFrame& frame) {
  if (record.hold && record.hold->notice && !record.hold->since_frame) record.hold->since_frame = frame.frame_index;
  if (flies(record.arena_id) || record.awaiting_server_play) {
    // While the client keeps its own play of the arena, the inputs it sent may come back from a server
    // that relays every arena to everyone: they confirm that play and are not queued. The first other
    // input is where the server's own play of the arena begins.
    // While the arena's match is in question such an input may be the new match's as well, the same
    // input of the same frame: it is held, for a bootstrap that starts that match.
    const OwnPlay* own = flies(record.arena_id) ? &kept_plays_.flown() : kept_plays_.handedOver(record.arena_id);
    if (record.pending_inputs.empty() && own != nullptr && own->confirms(frame)) {
      if (awaitsNoticeDecision(record)) record.hold->inputs.push_back(frame);
      return;
    }
    if (record.awaiting_server_play && fromStartInQuestion(record, frame)) return;
    if (record.awaiting_server_play) goOnFromServerPlay(record, frame.frame_index);
  }
  if (record.hold && record.hold->restart_from) settleRestart(record, frame);
  // One the replay has passed (a handed-over arena's rebuild went on from a later frame) is kept too.
  if (!flies(record.arena_id) && netplay::frameBefore(frame.frame_index, record.next_frame_to_simulate) &&
      keepIfSinceNotice(record, frame)) {
    return;
  }
  queueInput(record, frame);
}

bool NetworkMatch::fromStartInQuestion(ArenaPlaybackState& record, const shared::ArenaInputFrame& frame) {
  // A server whose play since the notice began at the arena's start frame (its first inputs may be the
  // client's own, relayed back) took none of the frames played here, as a new match that reuses the
  // arena's id and start frame begins: while the notice's question is open, the arena is rebuilt at its
  // start but no longer plays as it comes; its inputs are held like any arena's.
  if (!awaitsNoticeDecision(record)) return false;
  const std::deque<shared::ArenaInputFrame>& held = record.hold->inputs;
  const std::uint32_t first = held.empty() ? frame.frame_index : held.front().frame_index;
  if (first != record.startFrame() || !netplay::frameBefore(first, reachedFrame(record))) return false;
  goOnFromServerPlay(record, first);
  // None of the frames played here counts as received: the server's play has none of them.
  record.highest_frame_received = first;
  record.hold->plays_on = false;
  record.hold->inputs.push_back(frame);
  return true;
}

bool NetworkMatch::keepIfSinceNotice(ArenaPlaybackState& record, const shared::ArenaInputFrame& frame) {
  // While the arena's match is in question, or only shown going on, the inputs since the notice that
  // the replay plays stay the hold's: a bootstrap of the new match takes them as its own.
  ArenaPlaybackState::Hold* hold = record.hold ? &*record.hold : nullptr;
  if (hold == nullptr || !hold->notice || !hold->since_frame ||
      !netplay::frameAtOrBefore(*hold->since_frame, frame.frame_index)) {
    return false;
  }
  hold->inputs.push_back(frame);
  return true;
}

void NetworkMatch::goOnAfterNotice(ArenaPlaybackState& record, std::uint32_t reached) {
  // What the record held since the notice is handed on as if no notice had come, each kind in the
  // order it came (the continuing input is the last of the inputs). Queued from here on, what comes
  // from this frame on is still the notice's, for a bootstrap with other start parameters.
  // The views learn it once the match goes on for certain: a bootstrap may still show the match new.
  ArenaPlaybackState::Hold& hold = *record.hold;
  hold.goes_on = true;
  hold.confirm_from = reached;
  if (!hold.since_frame) hold.since_frame = reached;
  playHeld(record, std::exchange(hold.inputs, {}), std::exchange(hold.events, {}), std::exchange(hold.hashes, {}));
}

void NetworkMatch::closeNoticeHold(ArenaPlaybackState& record) {
  // The notice's match goes on for certain: what was held plays as if no notice had come. Once the
  // match was shown going on, or for an arena that took its inputs as they came, the inputs held are
  // those the replay played or passed, or the client's own sent back: they are done.
  ArenaPlaybackState::Hold held = std::move(*record.hold);
  record.hold.reset();
  if (held.goes_on || held.plays_on) held.inputs.clear();
  views_.noteMatchGoesOn();
  playHeld(record, std::move(held.inputs), std::move(held.events), std::move(held.hashes));
}

void NetworkMatch::playHeld(ArenaPlaybackState& record, std::deque<shared::ArenaInputFrame> inputs,
                            std::deque<netplay::PendingArenaEvent> events, std::deque<shared::ArenaHashSample> hashes) {
  for (const shared::ArenaInputFrame& input : inputs) playInput(record, input);
  for (const shared::ArenaHashSample& sample : hashes) queueHashSample(record, sample);
  for (const netplay::PendingArenaEvent& pending : events) queueEvent(record, pending.event);
}

bool NetworkMatch::playedHereAfterNotice(const ArenaPlaybackState::Hold& hold, std::uint32_t frame) {
  // A frame reached by the local arena's own play since the notice; not one the server played after a
  // handover, which may be a new match's whatever its number.
  return hold.flown_from && netplay::frameBefore(*hold.flown_from, frame) &&
         (!hold.flown_until || netplay::frameAtOrBefore(frame, *hold.flown_until));
}

void NetworkMatch::settleRestart(ArenaPlaybackState& record, const shared::ArenaInputFrame& frame) {
  ArenaPlaybackState::Hold held = std::move(*record.hold);
  record.hold.reset();
  // Anything but the frame the arena had reached before the bootstrap starts the arena afresh: a new
  // match that reuses the arena's id and start. What was held is dropped.
  if (frame.frame_index != *held.restart_from) {
    giveUpSamples(record, held.hashes.size());
    return;
  }
  // The server goes on after the inputs it sent before the bootstrap: the arena takes back everything
  // held that lies ahead of its start, before what came since, and the bootstrap was its match's.
  record.restart_went_on = true;
  adoptHeld(record, std::move(held), true);
}

bool NetworkMatch::makeRoomForInput(ArenaPlaybackState& record) {
  if (pendingInputFramesInAll() < kMaxPendingInputFramesInAll) return true;
  // Inputs held for a later bootstrap go first: they may never be played. Then the unviewed arena with
  // the most waiting gives its up, and without one the arena the input is for.
  if (ArenaPlaybackState* holder = recordWithMostHeldInputs()) {
    giveUpHeldInputs(*holder);
    return true;
  }
  ArenaPlaybackState* given_up = unviewedRecordWithMostInputs();
  if (given_up == nullptr) given_up = &record;
  abandonPlayback(*given_up);
  return given_up != &record;
}

void NetworkMatch::queueInput(ArenaPlaybackState& record_in, const shared::ArenaInputFrame& frame) {
  ArenaPlaybackState* record = &record_in;
  // The server's own play of the arena the local arena flies may begin at any frame the client has
  // played: nothing is replayed from it until a handover, so only its order is checked.
  const bool replay_frame_known = record->initialized && !flies(record->arena_id);
  const std::optional<std::uint32_t> expected =
      netplay::expectedInputFrame(record->pending_inputs, replay_frame_known, record->next_frame_to_simulate);
  const netplay::ArenaInputQueueResult result =
      netplay::queueArenaInputFrame(record->pending_inputs, frame, replay_frame_known, record->next_frame_to_simulate,
                                    record->highest_frame_received);
  std::string rest = " dropped ";
  switch (result) {
    case netplay::ArenaInputQueueResult::Queued:
      return;
    case netplay::ArenaInputQueueResult::Stale:
      rest += "stale input frame " + decimal(frame.frame_index) + " because playback already advanced to " +
              decimal(record->next_frame_to_simulate);
      break;
    case netplay::ArenaInputQueueResult::Duplicate:
      rest += "duplicate input frame " + decimal(frame.frame_index) + " after queued frame " +
              decimal(record->pending_inputs.back().frame_index);
      break;
    case netplay::ArenaInputQueueResult::OutOfOrder:
      rest += "out-of-order input frame " + decimal(frame.frame_index) + " after queued frame " +
              decimal(record->pending_inputs.back().frame_index);
      break;
    case netplay::ArenaInputQueueResult::TooFarAhead:
      rest += "input frame " + decimal(frame.frame_index) + " too far ahead of expected frame " +
              decimal(expected.value_or(0));
      break;
  }
  warnOnce(record->last_out_of_order_input_warning_frame, frame.frame_index, arenaWarning(frame.arena_id, rest));
}

void NetworkMatch::handleArenaEvent(const shared::ArenaEvent& event) {
  if (event.kind != shared::ArenaEventKind::GarbageAttackScheduled) return;
  ArenaPlaybackState* record = &ensureArenaPlaybackState(event.arena_id);
  const bool in_question = awaitsNoticeDecision(*record);
  if (record->playback_abandoned && !in_question) return;
  const std::uint32_t apply_frame = applyFrameOf(*record, event, record->startFrame());
  // Garbage due at a frame the server already sent the input of (or before the arena's start) is not the
  // running match's: its garbage spawns ahead of the arena. It may be a new match's start garbage, and so
  // may garbage due before the frame the arena has reached. While the match is in question, the flown and
  // the handed-over arena take garbage as it comes, but for such garbage. Once the match was only shown
  // going on (a new match's bots may play on from the last match's frames before their bootstrap),
  // garbage due at a frame already sent is held too, for a bootstrap of the new match to take.
  const bool shown_going_on = record->hold && record->hold->notice && record->hold->goes_on;
  const bool due_in_frames_sent = netplay::frameBefore(event.frame_index, record->highest_frame_received);
  const bool may_be_start_garbage = due_in_frames_sent || netplay::frameBefore(apply_frame, reachedFrame(*record));
  if ((in_question && !(playsAsItComes(*record) && !may_be_start_garbage)) || (shown_going_on && due_in_frames_sent)) {
    keepWithinBound(*record, record->hold->events, netplay::PendingArenaEvent{event, apply_frame},
                    record->pending_events.size(), kMaxPendingArenaEvents,
                    " dropped garbage attack for frame " + decimal(event.frame_index));
    return;
  }
  if (queueEvent(*record, event) && record->hold && record->hold->notice) {
    std::deque<shared::ArenaEvent>& since = record->hold->queued_since_notice;
    // The queue holds no more than its bound, so an older note is of garbage already applied.
    if (since.size() >= kMaxPendingArenaEvents) since.pop_front();
    since.push_back(event);
  }
}

bool NetworkMatch::flownSinceStart(const ArenaPlaybackState& record) const {
  return flies(record.arena_id) && reachedFrame(record) != record.startFrame();
}

std::uint32_t NetworkMatch::reachedFrame(const ArenaPlaybackState& record) const {
  return flies(record.arena_id) ? kept_plays_.flown().nextFrameOr(record.startFrame()) : record.next_frame_to_simulate;
}

bool NetworkMatch::queueEvent(ArenaPlaybackState& record, const shared::ArenaEvent& event) {
  if (record.pending_events.size() >= kMaxPendingArenaEvents) {
    warnOfOverflow(record, " dropped garbage attack for frame " + decimal(event.frame_index) + ": " +
                               decimal(record.pending_events.size()) + " arena events already waiting");
    return false;
  }
  // Garbage for an arena this client replays applies once the replay reaches the frames received when
  // it came. Only garbage due more than the playback delay before them tells the two apart: the replay
  // would have passed its frame long ago, and applied before them it would change frames the server
  // sampled without it.
  std::uint32_t apply_frame = applyFrameOf(record, event, record.startFrame());
  if (record.initialized && !flies(record.arena_id) &&
      netplay::frameBefore(apply_frame + kPlaybackDelayFrames, record.highest_frame_received)) {
    apply_frame = record.highest_frame_received;
  }
  netplay::queueArenaEvent(record.pending_events, event, apply_frame);
  return true;
}

std::uint32_t NetworkMatch::applyFrameOf(const ArenaPlaybackState& record, const shared::ArenaEvent& event,
                                         std::uint32_t start_frame) {
  // The start-up delay is the configuration's, the same in every copy of an arena, replayed or not.
  return netplay::garbageApplyFrame(event, start_frame, record.sim.garbageAttackStartupFrames());
}

void NetworkMatch::handleArenaHashSample(const shared::ArenaHashSample& sample) {
  ArenaPlaybackState* record = &ensureArenaPlaybackState(sample.arena_id);
  // The server hashes an arena it plays: its samples bring the player's own arena, whose inputs a
  // server need not relay back, into the views again after a notice repeated in the middle of a match.
  views_.noteArenaSampled(sample.arena_id);
  if (!record->initialized) {
    warnOnce(
        record->last_prebootstrap_hash_warning_frame, sample.frame_index,
        arenaWarning(sample.arena_id, " received hash frame " + decimal(sample.frame_index) + " before bootstrap"));
  }
  if (awaitsNoticeDecision(*record)) {
    // A sample of a frame this client played after the notice says that its match goes on: the samples
    // held are compared after all. Until then each is held, even for an arena that plays on.
    if (!playedHereAfterNotice(*record->hold, sample.frame_index)) {
      if (!keepWithinBound(*record, record->hold->hashes, sample, record->pending_hashes.size(), kMaxPendingHashSamples,
                           " dropped hash frame " + decimal(sample.frame_index))) {
        record->hash_samples_unchecked += 1;
      }
      return;
    }
    closeNoticeHold(*record);
  }
  if (record->playback_abandoned) {
    record->hash_samples_unchecked += 1;
    return;
  }
  queueHashSample(*record, sample);
}

void NetworkMatch::queueHashSample(ArenaPlaybackState& record, const shared::ArenaHashSample& sample) {
  if (record.pending_hashes.size() >= kMaxPendingHashSamples && !makeRoomForSample(record, sample)) return;
  record.pending_hashes.push_back(sample);
}

template <typename Item>
bool NetworkMatch::keepWithinBound(ArenaPlaybackState& record, std::deque<Item>& held, const Item& item,
                                   std::size_t queued, std::size_t bound, const std::string& dropped) {
  // What is held and what is queued share the bound, so that holding never doubles what an arena keeps.
  if (held.size() + queued >= bound) {
    warnOfOverflow(record, dropped + ": " + decimal(held.size()) + " already held for its next bootstrap");
    return false;
  }
  held.push_back(item);
  return true;
}

bool NetworkMatch::makeRoomForSample(ArenaPlaybackState& record, const shared::ArenaHashSample& sample) {
  // The sample farthest ahead is the last the arena would reach: it gives way, so that a queue filled
  // with samples far ahead still takes those of the frames being played.
  const auto farthest = std::max_element(record.pending_hashes.begin(), record.pending_hashes.end(),
                                         [](const shared::ArenaHashSample& a, const shared::ArenaHashSample& b) {
                                           return netplay::frameBefore(a.frame_index, b.frame_index);
                                         });
  const bool new_one_is_farthest = !netplay::frameBefore(sample.frame_index, farthest->frame_index);
  const std::uint32_t dropped = new_one_is_farthest ? sample.frame_index : farthest->frame_index;
  record.hash_samples_unchecked += 1;
  warnOfOverflow(record, " dropped hash frame " + decimal(dropped) + ", the farthest ahead of " +
                             decimal(record.pending_hashes.size() + 1) + " hash samples waiting");
  if (new_one_is_farthest) return false;
  record.pending_hashes.erase(farthest);
  return true;
}

void NetworkMatch::handleArenaAssignment(const shared::ArenaAssignment& assignment, LocalArenaHost* host) {
  const shared::ArenaId old_controlled = views_.controlledArenaId();
  if (std::optional<ArenaViewNotice> notice = views_.applyAssignment(assignment, live_game_active_)) {
    echo(notice->warning ? MatchNoticeLevel::Warning : MatchNoticeLevel::Info, std::move(notice->text));
  }
  if (views_.controlledArenaId() == old_controlled) return;
  handOverLocalArena(host);
  takeControlOf(views_.controlledArenaId(), host);
}

void NetworkMatch::startLocalArena(ArenaPlaybackState& record, LocalArenaHost& host) {
  LiveGameState& local = host.startLocalArena(*record.bootstrap);
  flown_arena_id_ = record.arena_id;
  // The local arena plays the arena from its start frame: the record replays nothing, and what the
  // server had sent of it before counts for nothing.
  record.sim_started = false;
  if (record.hold && record.hold->restart_from) giveUpHold(record);
  record.pending_inputs.clear();
  record.next_frame_to_simulate = record.startFrame();
  forgetOwnPlay(record);
  beginAtStart(record, local);
}

void NetworkMatch::handOverLocalArena(LocalArenaHost* host) {
  if (flown_arena_id_ == 0) return;
  ArenaPlaybackState* record = findArenaPlaybackState(std::exchange(flown_arena_id_, 0));
  LiveGameState* local = host != nullptr ? host->localArena() : nullptr;
  if (record == nullptr) return;
  // Without the local arena (its host stopped it) the arena is what the client sent of it.
  const std::uint32_t next =
      local != nullptr ? record->wireFrameOf(*local) : kept_plays_.flown().nextFrameOr(record->startFrame());
  // Frames played here count as received, whoever plays the arena now.
  record->highest_frame_received = netplay::laterFrame(record->highest_frame_received, next);
  record->next_frame_to_simulate = next;
  // Past its last frame played here, the arena is the server's play, which may be a new match's.
  if (record->hold && record->hold->flown_from) record->hold->flown_until = next;
  if (record->hold) record->hold->plays_on = true;
  // The record takes the arena over where the local arena left it, with the hashes of the frames
  // played here, and waits for the server's first input to say from which frame its play goes on.
  record->sim_started = local != nullptr;
  if (local != nullptr) std::swap(record->sim, *local);
  kept_plays_.handOver(record->arena_id);
  record->awaiting_server_play = true;
  // The server may already relay a play of the arena that is not this client's, from the first input
  // it sent that the client did not; without the local arena, the arena is rebuilt at once.
  if (!record->pending_inputs.empty()) {
    goOnFromServerPlay(*record, record->pending_inputs.front().frame_index);
  } else if (local == nullptr) {
    goOnFromServerPlay(*record, next);
  }
  if (host != nullptr) host->stopLocalArena();
}

void NetworkMatch::goOnFromServerPlay(ArenaPlaybackState& record, std::uint32_t frame) {
  // The one decision on an arena taken from this client: the server's play of it goes on from `frame`.
  // From an earlier frame than the client's next, the arena is rebuilt from the client's frames before
  // it; from the next one it goes on from where the local arena left it; a later one is a gap, which
  // halts the arena until its next bootstrap.
  if (netplay::frameBefore(frame, record.next_frame_to_simulate) || !record.sim_started) {
    rebuildFromOwnPlay(record, frame);
  } else {
    forgetOwnPlay(record);
  }
}

void NetworkMatch::forgetOwnPlay(ArenaPlaybackState& record) {
  if (flies(record.arena_id)) kept_plays_.flown().forget();
  kept_plays_.forgetHandedOver(record.arena_id);
  record.awaiting_server_play = false;
}

void NetworkMatch::rebuildFromOwnPlay(ArenaPlaybackState& record, std::uint32_t frame) {
  OwnPlay::PlayBefore play = kept_plays_.takePlayBefore(record.arena_id, frame, record.startFrame());
  record.awaiting_server_play = false;
  // The client's inputs cover every frame from there to `frame` unless the server goes on from a
  // frame past them, or they were given up at their bound: then the arena restarts from its bootstrap
  // and halts at the gap, as any arena does, until its next bootstrap.
  if (play.covered && play.base != nullptr) {
    play.base->copyInto(record.sim);
    record.sim_started = true;
  } else {
    startReplay(record);
  }
  record.next_frame_to_simulate = play.covered ? play.from : record.startFrame();
  if (!play.covered) return;
  for (const shared::ArenaInputFrame& server : record.pending_inputs) {
    if (!netplay::frameBefore(server.frame_index, frame)) play.inputs.push_back(server);
  }
  record.pending_inputs = std::move(play.inputs);
  // The garbage the local arena applied from there on is applied again before the same frames.
  for (const netplay::PendingArenaEvent& applied : play.applied_events) {
    netplay::queueArenaEvent(record.pending_events, applied.event, applied.apply_after_frame);
  }
  // The hashes of the frames after `frame` were of the client's play, not the server's.
  record.hash_history.forgetFramesAfter(frame);
}

void NetworkMatch::takeControlOf(shared::ArenaId arena_id, LocalArenaHost* host) {
  ArenaPlaybackState* record = arena_id == 0 ? nullptr : findArenaPlaybackState(arena_id);
  // Without a bootstrap yet, the arena's bootstrap starts the local arena when it comes.
  if (record == nullptr || !record->initialized) return;
  // Set up but not yet played (its bootstrap came before the assignment): the local arena starts from
  // the bootstrap. Once the arena is in play, the frame from which this client plays it is the
  // server's to say, with its next bootstrap; until then it is replayed like any other arena.
  if (!inPlay(*record)) {
    if (host != nullptr) startLocalArena(*record, *host);
    return;
  }
  echo(MatchNoticeLevel::Info,
       "arena " + decimal(arena_id) + " is already in play; this client takes it over from its next bootstrap");
}

bool NetworkMatch::inPlay(const ArenaPlaybackState& record) {
  // A replay steps only inputs it received, and a handover counts the frames played here as received,
  // so the newest frame received has moved whenever the arena was played.
  return record.highest_frame_received != record.startFrame();
}

void NetworkMatch::handleSpectateNotice(const shared::SpectateNotice& notice) { views_.applySpectateNotice(notice); }

// ---- Records ----

ArenaPlaybackState* NetworkMatch::findArenaPlaybackState(shared::ArenaId arena_id) {
  for (ArenaPlaybackState& record : playbacks_) {
    if (record.arena_id == arena_id) return &record;
  }
  return nullptr;
}

const ArenaPlaybackState* NetworkMatch::findArenaPlaybackState(shared::ArenaId arena_id) const {
  for (const ArenaPlaybackState& record : playbacks_) {
    if (record.arena_id == arena_id) return &record;
  }
  return nullptr;
}

ArenaPlaybackState& NetworkMatch::ensureArenaPlaybackState(shared::ArenaId arena_id) {
  ArenaPlaybackState* record = findArenaPlaybackState(arena_id);
  if (record == nullptr) {
    // Records outlive their match, so a server that numbers each match's arenas afresh would fill the
    // table in a long session; an arena no longer named makes room.
    // The bound is far above the three records in use (controlled, primary and secondary view), so there
    // is always one to give up.
    if (playbacks_.size() >= kMaxArenaRecords) {
      const auto given_up = leastRecentlyNamedRecordNotInUse();
      forgetOwnPlay(*given_up);
      playbacks_.erase(given_up);
    }
    record = &playbacks_.emplace_back();
    record->arena_id = arena_id;
  }
  record->last_named = ++arenas_named_;
  return *record;
}

bool NetworkMatch::inUse(shared::ArenaId arena_id) const {
  const shared::ArenaId primary = views_.selectedPrimaryArenaId();
  return views_.isControlled(arena_id) || arena_id == primary || arena_id == views_.selectedSecondaryArenaId(primary);
}

std::vector<ArenaPlaybackState>::iterator NetworkMatch::leastRecentlyNamedRecordNotInUse() {
  auto oldest = playbacks_.end();
  for (auto it = playbacks_.begin(); it != playbacks_.end(); ++it) {
    if (!inUse(it->arena_id) && (oldest == playbacks_.end() || it->last_named < oldest->last_named)) oldest = it;
  }
  return oldest;
}

void NetworkMatch::resetArenaPlaybackState(ArenaPlaybackState& record, const shared::ArenaBootstrap& bootstrap) {
  const std::uint32_t start = bootstrap.start_frame;
  // A new match's play comes from its start frame on, in order, so only the notice's new match starts
  // where what came since the notice begins. What began past this start was the notice's match going on;
  // once the server showed that match going on, a bootstrap from any other frame shows it too. Then the
  // question closes first, and the bootstrap takes what one with no notice between takes (an old match's
  // frames taken into an arena that counts its frames from 0 again would halt it at its start).
  if (record.hold && record.hold->notice && record.hold->since_frame &&
      (record.hold->goes_on ? *record.hold->since_frame != start
                            : netplay::frameBefore(start, *record.hold->since_frame))) {
    closeNoticeHold(record);
  }
  // The samples that came before the bootstrap are of the arena as it stood, but for those of frames
  // since a notice, which may be the new match's: the replay plays on to compare them first (which may
  // settle the notice's question).
  if (record.initialized) {
    const bool since_notice = record.hold && record.hold->notice && record.hold->since_frame;
    checkSamplesBefore(record, since_notice ? *record.hold->since_frame : record.highest_frame_received);
  }
  // Which arena the bootstrap starts, and so what of what the record held it takes (see the header).
  const bool new_match = record.hold && record.hold->notice;
  const bool restart = record.initialized && !new_match && sameStart(*record.bootstrap, bootstrap);
  std::optional<ArenaPlaybackState::Hold> notice_hold;
  if (new_match) notice_hold = std::exchange(record.hold, std::nullopt);
  ArenaPlaybackState::Hold queued = takeQueuedAndSetAside(record);

  // What the new start takes at once, and what a restart sets aside for the next input to decide.
  ArenaPlaybackState::Hold adopted;
  std::optional<ArenaPlaybackState::Hold> set_aside;
  if (!record.initialized) {
    // An arena's first bootstrap takes what came before it.
    adopted = std::exchange(queued, {});
  } else if (new_match) {
    adopted = takeSinceNotice(std::move(*notice_hold), queued, start);
    // The garbage queued for the old arena that it never applied and that is due in the new arena's
    // frames is the new one's where it restarts from the same parameters with its frames going on, as
    // after a restart. (The old arena may have left its match before its frames reached the new start:
    // garbage due before that start was due in the old match.) It came before what came since the
    // notice, and so applies before it.
    if (sameStart(*record.bootstrap, bootstrap) && netplay::frameBefore(record.startFrame(), start)) {
      std::erase_if(queued.events, [start](const netplay::PendingArenaEvent& pending) {
        return netplay::frameBefore(pending.event.frame_index, start);
      });
      std::deque<netplay::PendingArenaEvent> unapplied;
      takeUnappliedGarbage(queued.events, serverReachedFrame(record), unapplied);
      adopted.events.insert(adopted.events.begin(), unapplied.begin(), unapplied.end());
    }
  } else if (restart) {
    set_aside = std::exchange(queued, {});
  }
  // Garbage due exactly at the start frame that came with no notice before the bootstrap is that
  // start's handicap, whatever the record kept it for: an arena that was in play had passed that frame
  // long ago. (After a notice, what came before it is the last match's.)
  if (!new_match) {
    takeStartGarbage(queued.events, start, adopted.events);
    if (set_aside) takeStartGarbage(set_aside->events, start, adopted.events);
  }
  if (set_aside) {
    sortOutRestartGarbage(*set_aside, start, netplay::frameBefore(record.startFrame(), start), adopted.events);
  }
  // The samples no start takes are given up, counted and told.
  giveUpSamples(record, queued.hashes.size());

  restartFromBootstrap(record, bootstrap);
  adoptHeld(record, std::move(adopted), false);
  if (set_aside && !(set_aside->inputs.empty() && set_aside->events.empty() && set_aside->hashes.empty())) {
    record.hold = std::move(set_aside);
  }
}

ArenaPlaybackState::Hold NetworkMatch::takeQueuedAndSetAside(ArenaPlaybackState& record) {
  ArenaPlaybackState::Hold taken;
  // A second restart before any input keeps what the first one set aside, and the frame the arena had
  // reached before it, before what came since.
  if (record.hold && record.hold->restart_from) taken = *std::exchange(record.hold, std::nullopt);
  taken.restart_from = taken.restart_from.value_or(record.highest_frame_received);
  for (const shared::ArenaInputFrame& input : std::exchange(record.pending_inputs, {})) taken.inputs.push_back(input);
  for (const netplay::PendingArenaEvent& event : std::exchange(record.pending_events, {})) {
    taken.events.push_back(event);
  }
  for (const shared::ArenaHashSample& sample : std::exchange(record.pending_hashes, {})) {
    taken.hashes.push_back(sample);
  }
  return taken;
}

ArenaPlaybackState::Hold NetworkMatch::takeSinceNotice(ArenaPlaybackState::Hold&& held,
                                                       ArenaPlaybackState::Hold& queued, std::uint32_t start) {
  // What came since the notice: what was held, and what was queued of the frames from the first frame
  // since the notice on.
  ArenaPlaybackState::Hold since = std::move(held);
  if (since.since_frame) {
    const std::uint32_t first = *since.since_frame;
    const auto ofNotice = [first](std::uint32_t frame) { return netplay::frameAtOrBefore(first, frame); };
    std::erase_if(queued.inputs, [&](const shared::ArenaInputFrame& input) {
      if (!ofNotice(input.frame_index)) return false;
      since.inputs.push_back(input);
      return true;
    });
    std::erase_if(queued.hashes, [&](const shared::ArenaHashSample& sample) {
      if (!ofNotice(sample.frame_index)) return false;
      since.hashes.push_back(sample);
      return true;
    });
  }
  // The garbage queued since the notice, which the old arena has not applied.
  for (const shared::ArenaEvent& event : since.queued_since_notice) {
    const auto found =
        std::find_if(queued.events.begin(), queued.events.end(),
                     [&event](const netplay::PendingArenaEvent& pending) { return pending.event == event; });
    if (found == queued.events.end()) continue;
    since.events.push_back(*found);
    queued.events.erase(found);
  }
  since.queued_since_notice.clear();
  // Held or queued, they are one stream: a handed-over arena queues the server's first input and holds
  // those its replay passed.
  std::stable_sort(since.inputs.begin(), since.inputs.end(),
                   [start](const shared::ArenaInputFrame& a, const shared::ArenaInputFrame& b) {
                     return a.frame_index - start < b.frame_index - start;
                   });
  return since;
}

void NetworkMatch::takeStartGarbage(std::deque<netplay::PendingArenaEvent>& from, std::uint32_t start,
                                    std::deque<netplay::PendingArenaEvent>& to) {
  std::erase_if(from, [&](const netplay::PendingArenaEvent& pending) {
    if (pending.event.frame_index != start) return false;
    to.push_back(pending);
    return true;
  });
}

void NetworkMatch::sortOutRestartGarbage(ArenaPlaybackState::Hold& set_aside, std::uint32_t start, bool frames_go_on,
                                         std::deque<netplay::PendingArenaEvent>& adopted) {
  // Garbage due before the start frame was the old arena's, applied there before the restart: the new
  // start takes none of it, whichever way the server goes on (a replay behind may still apply it while
  // it plays on to compare the old samples). Where the frames go on from the old start, so did the old
  // arena up to the frame it had reached; what it never applied the new start takes. Where the frames
  // begin again, the rest is of the old arena's frames: it waits with the inputs set aside for the
  // server's next input.
  std::erase_if(set_aside.events, [&](const netplay::PendingArenaEvent& pending) {
    return netplay::frameBefore(pending.apply_after_frame, start);
  });
  if (frames_go_on) takeUnappliedGarbage(set_aside.events, *set_aside.restart_from, adopted);
}

void NetworkMatch::takeUnappliedGarbage(std::deque<netplay::PendingArenaEvent>& from, std::uint32_t reached,
                                        std::deque<netplay::PendingArenaEvent>& adopted) {
  // The old arena applied what was due before the frame it had reached. A server that starts an arena
  // again from the same parameters keeps the rest for the new one, which takes it at once, so that the
  // local arena started from the bootstrap takes it as the replay does.
  for (const netplay::PendingArenaEvent& pending : std::exchange(from, {})) {
    if (!netplay::frameBefore(pending.apply_after_frame, reached)) adopted.push_back(pending);
  }
}

std::uint32_t NetworkMatch::serverReachedFrame(const ArenaPlaybackState& record) const {
  return flies(record.arena_id) ? reachedFrame(record) : record.highest_frame_received;
}

void NetworkMatch::restartFromBootstrap(ArenaPlaybackState& record, const shared::ArenaBootstrap& bootstrap) {
  record.arena_id = bootstrap.arena_id;
  record.bootstrap = bootstrap;
  record.initialized = true;
  record.next_frame_to_simulate = bootstrap.start_frame;
  record.highest_frame_received = bootstrap.start_frame;
  record.last_verified_hash_frame = 0;
  record.last_server_hash = 0;
  record.last_auto_dump_frame.reset();
  for (std::uint32_t* throttle :
       {&record.last_prebootstrap_input_warning_frame, &record.last_prebootstrap_hash_warning_frame,
        &record.last_out_of_order_input_warning_frame, &record.last_frame_mismatch_warning_expected,
        &record.last_stalled_target_warning_frame, &record.last_unchecked_hash_warning_frame,
        &record.last_late_garbage_warning_frame}) {
    *throttle = ArenaPlaybackState::kNoWarningYet;
  }
  record.playback_abandoned = false;
  record.overflow_warned = false;
  record.restart_went_on = false;
  record.hold.reset();
  forgetOwnPlay(record);
  record.start_events.clear();
  startReplay(record);
}

void NetworkMatch::adoptHeld(ArenaPlaybackState& record, ArenaPlaybackState::Hold&& held, bool count_given_up) {
  // By the rules for what came before a bootstrap: the inputs and samples of frames from the start
  // frame on, in the order they came and before what is queued; the garbage due after the start queued,
  // the rest the start frame's garbage, its apply frame worked out from this start.
  const std::uint32_t start = record.startFrame();
  std::deque<shared::ArenaInputFrame> inputs = std::exchange(record.pending_inputs, {});
  netplay::adoptDeferredArenaInputs(record.pending_inputs, std::move(held.inputs), start,
                                    record.highest_frame_received);
  for (const shared::ArenaInputFrame& input : inputs) {
    netplay::queueArenaInputFrame(record.pending_inputs, input, true, start, record.highest_frame_received);
  }
  const std::size_t samples = held.hashes.size();
  std::deque<shared::ArenaHashSample> hashes;
  netplay::adoptDeferredArenaHashes(hashes, std::move(held.hashes), start);
  if (count_given_up) giveUpSamples(record, samples - hashes.size());
  hashes.insert(hashes.end(), record.pending_hashes.begin(), record.pending_hashes.end());
  record.pending_hashes = std::move(hashes);
  std::deque<netplay::PendingArenaEvent> events;
  for (const netplay::PendingArenaEvent& pending : held.events) {
    events.push_back({pending.event, applyFrameOf(record, pending.event, start)});
  }
  adoptEventsAtStart(record, std::move(events));
}

void NetworkMatch::checkSamplesBefore(ArenaPlaybackState& record, std::uint32_t frame) {
  // Only the replay of an arena in view reaches them within a bound of steps: one of an arena nobody
  // views may be hours behind.
  if (!record.sim_started || !inUse(record.arena_id) || flies(record.arena_id) || record.awaiting_server_play) {
    return;
  }
  std::optional<std::uint32_t> last;
  for (const shared::ArenaHashSample& sample : record.pending_hashes) {
    if (netplay::frameBefore(sample.frame_index, frame) && (!last || netplay::frameBefore(*last, sample.frame_index))) {
      last = sample.frame_index;
    }
  }
  if (!last || !netplay::frameBefore(record.next_frame_to_simulate, *last)) {
    processArenaHashSamples(record, &record.sim);
    return;
  }
  stepArenaPlayback(record, *last - 1, kMaxStepsToCheckSamples);
}

void NetworkMatch::giveUpSamples(ArenaPlaybackState& record, std::size_t count) {
  if (count == 0) return;
  record.hash_samples_unchecked += count;
  echo(MatchNoticeLevel::Warning, arenaWarning(record.arena_id, " gave up " + decimal(count) +
                                                                    " hash samples held for a bootstrap that did "
                                                                    "not take them: they stay unchecked"));
}

void NetworkMatch::giveUpHold(ArenaPlaybackState& record) {
  if (!record.hold) return;
  giveUpSamples(record, record.hold->hashes.size());
  record.hold.reset();
}

bool NetworkMatch::sameStart(const shared::ArenaBootstrap& a, const shared::ArenaBootstrap& b) {
  return a.random_seed == b.random_seed && a.initial_rank == b.initial_rank &&
         a.enemy_pattern_preset == b.enemy_pattern_preset && a.equipped_primary_shot == b.equipped_primary_shot &&
         a.equipped_player_abilities == b.equipped_player_abilities && a.arena_width == b.arena_width &&
         a.arena_height == b.arena_height;
}

void NetworkMatch::adoptEventsAtStart(ArenaPlaybackState& record, std::deque<netplay::PendingArenaEvent>&& events) {
  // Events due after the start wait in the queue; the others are garbage of the start frame, applied
  // to the replay at once and kept for the local arena, which applies them when it starts from this
  // bootstrap.
  for (const netplay::PendingArenaEvent& pending : events) {
    if (!netplay::frameBefore(record.startFrame(), pending.apply_after_frame))
      record.start_events.push_back(pending.event);
  }
  netplay::adoptDeferredArenaEvents(record.pending_events, std::move(events), record.startFrame(), record.sim);
}

std::uint32_t NetworkMatch::stepArenaPlayback(ArenaPlaybackState& record, std::uint32_t target_frame,
                                              std::uint32_t max_steps) {
  if (!record.sim_started) return 0;
  std::uint32_t steps = 0;
  while (steps < max_steps) {
    if (netplay::frameBefore(target_frame, record.next_frame_to_simulate) || record.pending_inputs.empty()) break;
    netplay::applyPendingArenaEvents(record.pending_events, record.next_frame_to_simulate, record.sim,
                                     record.startFrame());
    const shared::ArenaInputFrame& first = record.pending_inputs.front();
    if (first.frame_index != record.next_frame_to_simulate) {
      warnOnce(record.last_frame_mismatch_warning_expected, record.next_frame_to_simulate,
               arenaWarning(record.arena_id, " expected input frame " + decimal(record.next_frame_to_simulate) +
                                                 " but first queued frame is " + decimal(first.frame_index) +
                                                 " (queued=" + decimal(record.pending_inputs.size()) +
                                                 ", recv=" + decimal(record.highest_frame_received) + ")"));
      break;
    }
    const LiveGameInput input = netplay::decodeArenaInputFrame(first);
    keepIfSinceNotice(record, first);
    record.pending_inputs.pop_front();
    record.sim.update(kFixedStepSeconds, arenaWidth(record), arenaHeight(record), input);
    record.next_frame_to_simulate += 1;
    steps += 1;
    // A replayed arena runs behind its samples, which are already waiting when it reaches their frame:
    // it hashes only the frames a sample asks about (hashing a crowded arena costs as much as stepping it
    // several times), and checks them at once, so that a desync dump shows the very frame that differed.
    // While its match is in question it hashes every frame: the samples held meanwhile are compared
    // once the server shows which match it is.
    if (sampleWaitsFor(record, record.next_frame_to_simulate)) {
      recordHash(record, record.wireFrame(), record.sim);
      processArenaHashSamples(record, &record.sim);
    } else if (record.hold && record.hold->notice) {
      recordHash(record, record.wireFrame(), record.sim);
    }
  }
  processArenaHashSamples(record, &record.sim);
  return steps;
}

void NetworkMatch::processArenaHashSamples(ArenaPlaybackState& record, const LiveGameState* local) {
  // A record that took the local arena over waits for the server to say from which frame it goes on.
  if (!record.initialized || record.awaiting_server_play) return;
  const std::uint32_t start = record.startFrame();
  std::uint32_t current = local != nullptr ? record.wireFrameOf(*local) : record.wireFrame();
  // The server may relay a play of the flown arena that is not this client's (it has given the arena
  // to another player, and the assignment that says so is still to come): its samples from the first
  // frame of that play on wait for the replay that follows it.
  if (flies(record.arena_id) && !record.pending_inputs.empty() &&
      netplay::frameBefore(record.pending_inputs.front().frame_index, current)) {
    current = record.pending_inputs.front().frame_index;
  }
  // Each sample waits for its own frame only: one far ahead (a server's slip) holds up none of those
  // behind it in the queue, which are compared, in arrival order, as soon as the arena has reached them.
  std::vector<shared::ArenaHashSample> due_samples;
  std::erase_if(record.pending_hashes, [&](const shared::ArenaHashSample& sample) {
    if (!netplay::frameAtOrBefore(sample.frame_index, current)) return false;
    due_samples.push_back(sample);
    return true;
  });
  for (const shared::ArenaHashSample& sample : due_samples) {
    record.last_verified_hash_frame = sample.frame_index;
    record.last_server_hash = sample.state_hash;
    // A hash is only meaningful once the server held every input up to the sample's frame.
    const bool confirmed = netplay::frameAtOrBefore(sample.frame_index, start) ||
                           netplay::frameAtOrBefore(sample.frame_index - 1, sample.confirmed_input_frame);
    if (local == nullptr || !confirmed) {
      record.hash_samples_unchecked += 1;
      continue;
    }
    compareSample(record, sample, *local);
  }
}

// ---- Which state shows an arena ----

const LiveGameState* NetworkMatch::arenaState(shared::ArenaId arena_id, const LiveGameState* local) const {
  if (flies(arena_id)) return local;
  const ArenaPlaybackState* record = findArenaPlaybackState(arena_id);
  return record != nullptr && record->sim_started ? &record->sim : nullptr;
}

ArenaPanel NetworkMatch::arenaPanel(shared::ArenaId arena_id, const LiveGameState* local) const {
  ArenaPanel panel;
  if (arena_id == 0) return panel;
  panel.state = arenaState(arena_id, local);
  panel.replayed = panel.state != nullptr && panel.state != local;
  if (const ArenaPlaybackState* record = findArenaPlaybackState(arena_id)) {
    if (record->bootstrap) panel.bootstrap = &*record->bootstrap;
    panel.highest_frame_received = record->highest_frame_received;
  }
  return panel;
}

void NetworkMatch::startReplay(ArenaPlaybackState& record) {
  startArena(record.sim, netplay::arenaStartOf(*record.bootstrap));
  record.sim_started = true;
  beginAtStart(record, record.sim);
}

void NetworkMatch::beginAtStart(ArenaPlaybackState& record, LiveGameState& arena) {
  // The hash of the start frame is the arena's before the garbage due at it, as every frame's is.
  record.hash_history.clear();
  recordHash(record, record.startFrame(), arena);
  for (const shared::ArenaEvent& event : record.start_events) {
    netplay::applyArenaEventToSim(arena, event, record.startFrame());
  }
}

// ---- The controlled arena ----

ArenaPlaybackState* NetworkMatch::flownRecord() {
  return flown_arena_id_ == 0 ? nullptr : findArenaPlaybackState(flown_arena_id_);
}

const ArenaPlaybackState* NetworkMatch::flownRecord() const {
  return flown_arena_id_ == 0 ? nullptr : findArenaPlaybackState(flown_arena_id_);
}

std::uint32_t NetworkMatch::controlledWireFrame(const LiveGameState& local) const {
  const ArenaPlaybackState* record = flownRecord();
  return record != nullptr ? record->wireFrameOf(local) : static_cast<std::uint32_t>(local.simulationFrame());
}

void NetworkMatch::stepControlledArena(LiveGameState& local, const LiveGameInput& input, bool session_present) {
  if (views_.spectating()) {
    local.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, input);
    return;
  }
  // Only the arena the local arena was started for is stepped: never an input frame under an arena id
  // the local arena does not fly.
  ArenaPlaybackState* record = flownRecord();
  if (record == nullptr) return;
  const std::uint32_t frame = record->wireFrameOf(local);
  // Garbage that came after a start notice may be the coming match's, whose frames are not this one's.
  const bool match_known = !(record->hold && record->hold->notice);
  if (match_known && !record->pending_events.empty() &&
      netplay::frameBefore(record->pending_events.front().apply_after_frame, frame)) {
    const std::uint32_t due = record->pending_events.front().apply_after_frame;
    warnOnce(record->last_late_garbage_warning_frame, due,
             arenaWarning(record->arena_id, " received garbage attack due at frame " + decimal(due) +
                                                " after the arena reached frame " + decimal(frame)));
  }
  // The garbage this step applies, kept with the frame it is applied before, for a rebuild.
  for (const netplay::PendingArenaEvent& pending : record->pending_events) {
    if (!netplay::frameAtOrBefore(pending.apply_after_frame, frame)) break;
    kept_plays_.flown().keepAppliedEvent(pending.event, frame);
  }
  if (session_present) {
    const netplay::ControlledArenaStep step = netplay::prepareControlledArenaStep(
        record->arena_id, frame, input, record->pending_events, local, record->startFrame());
    if (step.garbage_request) requests_.emplace_back(*step.garbage_request);
    requests_.emplace_back(step.input_frame);
    kept_plays_.flown().keepInput(step.input_frame);
    local.update(kFixedStepSeconds, arenaWidth(*record), arenaHeight(*record), step.sim_input);
    kept_plays_.flown().keepCheckpoint(record->wireFrameOf(local), local);
  } else {
    netplay::applyPendingArenaEvents(record->pending_events, frame, local, record->startFrame());
    local.update(kFixedStepSeconds, arenaWidth(*record), arenaHeight(*record), input);
  }
  recordHash(*record, record->wireFrameOf(local), local);
}

// ---- The per-frame pass ----

void NetworkMatch::runPlaybackPass(const LiveGameState* local) {
  if (ArenaPlaybackState* flown = flownRecord()) processArenaHashSamples(*flown, local);
  // The view the player chose spends the budget first and the other view has what is left. Spent in
  // record order instead, a secondary view created earlier took its real-time share first, so a newly
  // chosen view only kept pace on a client drawing 30 frames a second, and fell behind below 16; this
  // way it catches up on any client drawing more than 15.
  const shared::ArenaId primary = views_.selectedPrimaryArenaId();
  std::uint32_t budget = kPlaybackStepBudget;
  for (const shared::ArenaId viewed : {primary, views_.selectedSecondaryArenaId(primary)}) {
    if (viewed == 0 || flies(viewed) || budget == 0) continue;
    ArenaPlaybackState* record = findArenaPlaybackState(viewed);
    if (record == nullptr) continue;
    const std::uint32_t target =
        netplay::playbackTargetFrame(record->highest_frame_received, record->startFrame(), kPlaybackDelayFrames);
    const std::uint32_t steps = stepArenaPlayback(*record, target, budget);
    budget -= std::min(budget, steps);
    if (steps == 0) warnOfStalledPlayback(*record, target);
  }
}

void NetworkMatch::warnOfStalledPlayback(ArenaPlaybackState& record, std::uint32_t target) {
  if (!record.initialized || netplay::frameBefore(target, record.next_frame_to_simulate) ||
      netplay::frameAtOrBefore(record.highest_frame_received, record.next_frame_to_simulate) ||
      record.last_stalled_target_warning_frame == record.next_frame_to_simulate) {
    return;
  }
  record.last_stalled_target_warning_frame = record.next_frame_to_simulate;
  std::string text =
      "network playback stalled: arena " + decimal(record.arena_id) + " sim=" + decimal(record.sim.simulationFrame()) +
      " next=" + decimal(record.next_frame_to_simulate) + " target=" + decimal(target) +
      " recv=" + decimal(record.highest_frame_received) + " queued=" + decimal(record.pending_inputs.size());
  if (!record.pending_inputs.empty()) text += " first=" + decimal(record.pending_inputs.front().frame_index);
  echo(MatchNoticeLevel::Warning, std::move(text));
}

void NetworkMatch::emitDiagnostics(float dt, const MatchDiagnosticsContext& context) {
  const auto frame = static_cast<std::uint32_t>(context.local_simulation_frame);
  if (!live_game_active_ || !context.in_networked_live_game) {
    diagnostic_log_seconds_ = 0.0f;
    local_stall_seconds_ = 0.0f;
    last_logged_local_frame_ = frame;
    return;
  }
  if (!context.local_initialized || frame != last_logged_local_frame_) {
    local_stall_seconds_ = 0.0f;
    last_logged_local_frame_ = frame;
  } else {
    local_stall_seconds_ += dt;
    if (local_stall_seconds_ >= kStallWarningSeconds && last_stall_report_frame_ != frame) {
      last_stall_report_frame_ = frame;
      echo(MatchNoticeLevel::Warning, "network stall warning: local frame=" + decimal(frame) +
                                          " controlled=" + decimal(views_.controlledArenaId()) +
                                          " primary=" + decimal(views_.selectedPrimaryArenaId()) +
                                          " visible=" + decimal(views_.visibleArenaIds().size()) +
                                          " overlay=" + (context.overlay_visible ? "on" : "off"));
    }
  }
  const float sum = dt + diagnostic_log_seconds_;
  if (sum < kSummaryPeriodSeconds) {
    diagnostic_log_seconds_ = sum;
    return;
  }
  diagnostic_log_seconds_ = 0.0f;
  std::string line = "network diag local=" + decimal(frame) + " init=" + (context.local_initialized ? "1" : "0");
  echo(MatchNoticeLevel::Info, line + summaryLine());
}

std::string NetworkMatch::summaryLine() const {
  const shared::ArenaId controlled = views_.controlledArenaId();
  const shared::ArenaId primary = views_.selectedPrimaryArenaId();
  const shared::ArenaId secondary = views_.selectedSecondaryArenaId(primary);
  std::string line = " controlled=" + decimal(controlled) + " primary=" + decimal(primary) +
                     " secondary=" + decimal(secondary) + " visible=" + decimal(views_.visibleArenaIds().size());
  for (const ArenaPlaybackState& record : playbacks_) {
    if (flies(record.arena_id)) {
      line += " | arena " + decimal(record.arena_id) + " recv=" + decimal(record.highest_frame_received) +
              " hash=" + decimal(record.last_verified_hash_frame);
    } else if (record.arena_id == primary || record.arena_id == secondary) {
      line += " | arena " + decimal(record.arena_id) + " sim=" + decimal(record.sim.simulationFrame()) +
              " recv=" + decimal(record.highest_frame_received) + " queued=" + decimal(record.pending_inputs.size()) +
              " next=" + decimal(record.next_frame_to_simulate);
      if (record.pending_inputs.empty()) {
        line += " stalled=no_inputs";
      } else {
        line += " first=" + decimal(record.pending_inputs.front().frame_index);
        if (record.pending_inputs.front().frame_index != record.next_frame_to_simulate) {
          line += " stalled=frame_mismatch";
        }
      }
    }
  }
  return line;
}

// ---- Views ----

void NetworkMatch::cyclePrimaryArenaView(int direction) {
  const std::optional<shared::ArenaId> viewed = views_.cyclePrimaryArenaView(direction);
  if (viewed && views_.spectating()) requests_.emplace_back(shared::SpectateRequest{*viewed});
}

void NetworkMatch::selectPrimaryArenaViewSlot(std::size_t slot) {
  const std::optional<shared::ArenaId> viewed = views_.selectPrimaryArenaViewSlot(slot);
  if (viewed && views_.spectating()) requests_.emplace_back(shared::SpectateRequest{*viewed});
}

void NetworkMatch::requestSpectate(shared::ArenaId arena_id) {
  views_.setPlayerPrimaryView(arena_id);
  requests_.emplace_back(shared::SpectateRequest{arena_id});
}

// ---- Hashes and dumps ----

void NetworkMatch::recordHash(ArenaPlaybackState& record, std::uint32_t frame, const LiveGameState& sim) {
  record.hash_history.record(frame, sim.deterministicStateHash());
}

void NetworkMatch::compareSample(ArenaPlaybackState& record, const shared::ArenaHashSample& sample,
                                 const LiveGameState& sim) {
  const std::optional<std::uint64_t> local_hash = record.hash_history.find(sample.frame_index);
  if (!local_hash) {
    record.hash_samples_unchecked += 1;
    // The local arena keeps the hashes of its last frames; a replay hashes only the frames whose sample
    // is waiting when it reaches them.
    const std::string why =
        flies(record.arena_id) ? " and keeps the hashes of its last " + decimal(ArenaHashHistory::kCapacity) + " frames"
                               : " and came after the replay had passed that frame";
    warnOnce(record.last_unchecked_hash_warning_frame, sample.frame_index,
             arenaWarning(record.arena_id, " cannot check hash frame " + decimal(sample.frame_index) +
                                               ": the arena is at frame " + decimal(record.wireFrameOf(sim)) + why));
    return;
  }
  // While the server has only shown the notice's match going on, a sample of a frame since the notice
  // that the arena agrees with makes it certain. One it disagrees with may be the new match's: it waits
  // in the hold, for that match's bootstrap or for the next sample to agree (then it is a desync).
  const ArenaPlaybackState::Hold* hold = record.hold ? &*record.hold : nullptr;
  if (hold != nullptr && hold->goes_on && netplay::frameAtOrBefore(*hold->since_frame, sample.frame_index)) {
    if (*local_hash == sample.state_hash) {
      record.hash_samples_compared += 1;
      // Only past the frame the arena had reached: a new match from the same start parameters may agree
      // with the arena's own first frames.
      if (netplay::frameAtOrBefore(hold->confirm_from, sample.frame_index)) closeNoticeHold(record);
    } else {
      record.hold->hashes.push_back(sample);
    }
    return;
  }
  record.hash_samples_compared += 1;
  if (*local_hash == sample.state_hash) return;
  record.hash_samples_mismatched += 1;
  notices_.push_back({MatchNoticeRoute::ArenaLog, MatchNoticeLevel::Warning,
                      "arena " + decimal(record.arena_id) + " desync at frame " + decimal(sample.frame_index) +
                          " local=" + decimal(*local_hash) + " server=" + decimal(sample.state_hash)});
  if (debug_desync_enabled_) triggerDesyncDebugDump(record, sample.frame_index, sim, sample.state_hash);
}

std::filesystem::path NetworkMatch::dumpDirectory() const {
  if (dump_directory_) return *dump_directory_;
  std::error_code ignored;
  return std::filesystem::current_path(ignored) / "debug_dumps";
}

void NetworkMatch::triggerDesyncDebugDump(ArenaPlaybackState& record, std::uint32_t frame, const LiveGameState& sim,
                                          std::uint64_t server_hash) {
  if (record.last_auto_dump_frame == frame) return;
  record.last_auto_dump_frame = frame;
  if (!withinAutoDumpBounds(record.arena_id)) return;
  const DumpFileResult dump =
      writeStateDumpFile(dumpDirectory(), dumpTimestampString(), "desync", record.arena_id, sim, "client");
  if (dump.error.empty()) {
    notices_.push_back({MatchNoticeRoute::ArenaLog, MatchNoticeLevel::Warning,
                        "wrote client desync dump " + dump.path.string() + " server_hash=" + decimal(server_hash)});
  } else {
    notices_.push_back({MatchNoticeRoute::ArenaLog, MatchNoticeLevel::Warning,
                        "failed to write client desync dump " + dump.path.string() + ": " + dump.error});
  }
  requests_.emplace_back(shared::DebugArenaDumpRequest{record.arena_id, frame});
}

bool NetworkMatch::withinAutoDumpBounds(shared::ArenaId arena_id) {
  std::size_t& arena_dumps = auto_dumps_per_arena_[arena_id];
  if (arena_dumps >= kMaxAutoDumpsPerArena) {
    if (arena_dump_skip_told_.insert(arena_id).second) {
      notices_.push_back({MatchNoticeRoute::ArenaLog, MatchNoticeLevel::Warning,
                          decimal(kMaxAutoDumpsPerArena) + " automatic desync dumps written for arena " +
                              decimal(arena_id) + "; further dumps of it are skipped"});
    }
    return false;
  }
  if (auto_dumps_written_ >= kMaxAutoDumps) {
    if (!auto_dump_skip_told_) {
      auto_dump_skip_told_ = true;
      notices_.push_back({MatchNoticeRoute::ArenaLog, MatchNoticeLevel::Warning,
                          decimal(kMaxAutoDumps) + " automatic desync dumps written; further dumps are skipped"});
    }
    return false;
  }
  auto_dumps_written_ += 1;
  arena_dumps += 1;
  return true;
}

// ---- Output ----

std::vector<MatchNotice> NetworkMatch::takeNotices() { return std::exchange(notices_, {}); }

const std::vector<MatchRequest>& NetworkMatch::takeRequests() {
  // The two buffers trade places and keep their storage: a step's input frame allocates nothing.
  taken_requests_.clear();
  taken_requests_.swap(requests_);
  return taken_requests_;
}

void NetworkMatch::echo(MatchNoticeLevel level, std::string text) {
  notices_.push_back({MatchNoticeRoute::ConsoleEcho, level, std::move(text)});
}

void NetworkMatch::warnOfOverflow(ArenaPlaybackState& record, std::string text) {
  if (record.overflow_warned) return;
  record.overflow_warned = true;
  echo(MatchNoticeLevel::Warning, arenaWarning(record.arena_id, text));
}

std::size_t NetworkMatch::heldInputFrames(const ArenaPlaybackState& record) {
  return record.hold ? record.hold->inputs.size() : 0;
}

std::size_t NetworkMatch::pendingInputFramesInAll() const {
  std::size_t count = 0;
  for (const ArenaPlaybackState& record : playbacks_) count += record.pending_inputs.size() + heldInputFrames(record);
  return count;
}

ArenaPlaybackState* NetworkMatch::recordWithMostHeldInputs() {
  ArenaPlaybackState* most = nullptr;
  for (ArenaPlaybackState& record : playbacks_) {
    if (heldInputFrames(record) > 0 && (most == nullptr || heldInputFrames(record) > heldInputFrames(*most))) {
      most = &record;
    }
  }
  return most;
}

void NetworkMatch::giveUpHeldInputs(ArenaPlaybackState& record) {
  echo(MatchNoticeLevel::Warning,
       arenaWarning(record.arena_id, " gave up " + decimal(heldInputFrames(record)) +
                                         " input frames held for its next bootstrap: " +
                                         decimal(kMaxPendingInputFramesInAll) + " were waiting in all arenas"));
  // Without its inputs a restart cannot go on where it was: what it set aside is dropped whole.
  if (record.hold->restart_from) {
    giveUpHold(record);
  } else {
    record.hold->inputs = {};
  }
}

ArenaPlaybackState* NetworkMatch::unviewedRecordWithMostInputs() {
  ArenaPlaybackState* most = nullptr;
  for (ArenaPlaybackState& record : playbacks_) {
    if (inUse(record.arena_id)) continue;
    if (!record.pending_inputs.empty() &&
        (most == nullptr || record.pending_inputs.size() > most->pending_inputs.size())) {
      most = &record;
    }
  }
  return most;
}

void NetworkMatch::abandonPlayback(ArenaPlaybackState& record) {
  echo(MatchNoticeLevel::Warning,
       arenaWarning(record.arena_id, " stopped replaying: " + decimal(kMaxPendingInputFramesInAll) +
                                         " input frames were waiting in all arenas; it resumes at its next bootstrap"));
  record.playback_abandoned = true;
  record.hash_samples_unchecked += record.pending_hashes.size();
  record.pending_inputs = {};
  record.pending_events = {};
  record.pending_hashes = {};
}

void NetworkMatch::warnOnce(std::uint32_t& throttle, std::uint32_t value, std::string text) {
  if (throttle == value) return;
  throttle = value;
  echo(MatchNoticeLevel::Warning, std::move(text));
}

}  // namespace quorvantile

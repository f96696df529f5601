#include "arena_views.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvantile {

// ---- Arenas of the current match ----

void RecentArenaIds::note(shared::ArenaId arena_id) {
  // An arena in play is noted at every input it relays: once it is known, its two entries move to the
  // newest place on the nodes they have, and a new id at the cap takes the nodes of the oldest, so that
  // only an id new below the cap allocates.
  if (!by_order_.empty() && by_order_.rbegin()->second == arena_id) return;
  if (const auto found = order_of_.find(arena_id); found != order_of_.end()) {
    auto by_order = by_order_.extract(found->second);
    found->second = notes_;
    by_order.key() = notes_;
    by_order_.insert(by_order_.end(), std::move(by_order));
  } else if (order_of_.size() >= kCapacity) {
    auto oldest = by_order_.extract(by_order_.begin());
    auto order_of = order_of_.extract(oldest.mapped());
    order_of.key() = arena_id;
    order_of.mapped() = notes_;
    order_of_.insert(std::move(order_of));
    oldest.key() = notes_;
    oldest.mapped() = arena_id;
    by_order_.insert(by_order_.end(), std::move(oldest));
  } else {
    order_of_.emplace(arena_id, notes_);
    by_order_.emplace_hint(by_order_.end(), notes_, arena_id);
  }
  notes_ += 1;
}

void RecentArenaIds::forget(shared::ArenaId arena_id) {
  const auto found = order_of_.find(arena_id);
  if (found == order_of_.end()) return;
  by_order_.erase(found->second);
  order_of_.erase(found);
}

void RecentArenaIds::clear() {
  order_of_.clear();
  by_order_.clear();
}

void MatchArenas::noteSetUp(shared::ArenaId arena_id) {
  if (arena_id == 0) return;
  // An arena that played since the notice is named again by its own match (see the class comment).
  if (!claiming_ && !played_in_match_.contains(arena_id)) set_up_in_window_.note(arena_id);
  if (notice_seen_) current_.note(arena_id);
}

void MatchArenas::noteBootstrapped(shared::ArenaId arena_id) {
  if (arena_id == 0) return;
  noteSetUp(arena_id);
  if (claiming_) {
    claimed_bootstraps_.note(arena_id);
  } else {
    // A bootstrap starts the arena afresh, so it may be the next match's whatever it played before (a
    // next match that reuses the ids bootstraps them again).
    set_up_in_window_.note(arena_id);
    bootstrapped_in_window_.note(arena_id);
  }
}

void MatchArenas::notePlayed(shared::ArenaId arena_id) {
  if (arena_id == 0) return;
  if (claiming_) {
    // An arena the noticed match bootstrapped plays: that match is in play.
    if (claimed_bootstraps_.contains(arena_id)) claiming_ = false;
  } else if (!set_up_in_window_.contains(arena_id)) {
    // What was set up before this input is the match in play's, not the next one's.
    set_up_in_window_.clear();
    bootstrapped_in_window_.clear();
  }
  if (!notice_seen_) return;
  current_.note(arena_id);
  played_in_match_.note(arena_id);
}

void MatchArenas::noteSampled(shared::ArenaId arena_id) {
  if (arena_id != 0 && notice_seen_) current_.note(arena_id);
}

bool MatchArenas::noteBootstrapOfAnEarlierMatch(shared::ArenaId arena_id) {
  set_up_in_window_.forget(arena_id);
  bootstrapped_in_window_.forget(arena_id);
  if (!claimed_bootstraps_.contains(arena_id)) return false;
  claimed_bootstraps_.forget(arena_id);
  current_.forget(arena_id);
  return true;
}

void MatchArenas::noteStartNotice() {
  current_ = std::exchange(set_up_in_window_, {});
  claimed_bootstraps_ = std::exchange(bootstrapped_in_window_, {});
  played_in_match_.clear();
  notice_seen_ = true;
  claiming_ = true;
}

bool MatchArenas::contains(shared::ArenaId arena_id) const {
  return arena_id != 0 && (!notice_seen_ || current_.contains(arena_id));
}

// ---- Views ----

std::vector<std::uint32_t> ArenaViews::currentVisibleArenaIds() const {
  std::vector<std::uint32_t> current;
  std::copy_if(visible_arena_ids_.begin(), visible_arena_ids_.end(), std::back_inserter(current),
               [this](std::uint32_t id) { return ofCurrentMatch(id); });
  return current;
}

shared::ArenaId ArenaViews::selectedPrimaryArenaId() const {
  for (shared::ArenaId id : {ui_primary_view_arena_id_, controlled_arena_id_, primary_view_arena_id_}) {
    if (ofCurrentMatch(id)) return id;
  }
  for (std::uint32_t id : visible_arena_ids_) {
    if (ofCurrentMatch(id)) return id;
  }
  return 0;
}

shared::ArenaId ArenaViews::selectedSecondaryArenaId(shared::ArenaId primary) const {
  // A player looking at another arena keeps the one they fly in the other panel: taking the next
  // visible arena instead would let a press of Tab push it off the screen while it is still played.
  if (ofCurrentMatch(controlled_arena_id_) && controlled_arena_id_ != primary) return controlled_arena_id_;
  for (std::uint32_t id : visible_arena_ids_) {
    if (id != primary && ofCurrentMatch(id)) return id;
  }
  return ofCurrentMatch(primary_view_arena_id_) && primary_view_arena_id_ != primary ? primary_view_arena_id_ : 0;
}

std::optional<shared::ArenaId> ArenaViews::cyclePrimaryArenaView(int direction) {
  const std::vector<std::uint32_t> visible = currentVisibleArenaIds();
  if (visible.empty()) return std::nullopt;
  const auto found = std::find(visible.begin(), visible.end(), selectedPrimaryArenaId());
  shared::ArenaId next = visible.front();
  if (found != visible.end()) {
    const std::size_t count = visible.size();
    const std::size_t index = static_cast<std::size_t>(found - visible.begin());
    next = visible[direction < 0 ? (index + count - 1) % count : (index + 1) % count];
  }
  ui_primary_view_arena_id_ = next;
  return next;
}

std::optional<shared::ArenaId> ArenaViews::selectPrimaryArenaViewSlot(std::size_t slot) {
  const std::vector<std::uint32_t> visible = currentVisibleArenaIds();
  if (slot >= visible.size()) return std::nullopt;
  ui_primary_view_arena_id_ = visible[slot];
  return ui_primary_view_arena_id_;
}

std::optional<ArenaViewNotice> ArenaViews::applyAssignment(const shared::ArenaAssignment& assignment,
                                                           bool match_running) {
  match_arenas_.noteSetUp(assignment.controlled_arena_id);
  match_arenas_.noteSetUp(assignment.primary_view_arena_id);
  const shared::ArenaId old_controlled = controlled_arena_id_;
  const shared::ArenaId old_player_view = ui_primary_view_arena_id_;
  controlled_arena_id_ = assignment.controlled_arena_id;
  primary_view_arena_id_ = assignment.primary_view_arena_id;
  if (old_player_view == 0 || old_player_view == controlled_arena_id_) {
    ui_primary_view_arena_id_ = assignment.primary_view_arena_id;
  }
  if (controlled_arena_id_ == 0 && old_controlled != 0) {
    return ArenaViewNotice{true,
                           "server reassigned this client to spectator mode; local gameplay input is now ignored"};
  }
  if (controlled_arena_id_ == 0 && match_running) {
    return ArenaViewNotice{
        true, "server assigned spectator mode; this client is viewing arenas only and local gameplay input is ignored"};
  }
  if (controlled_arena_id_ != 0 && old_controlled == 0) {
    return ArenaViewNotice{false, "server assigned control of arena " + std::to_string(controlled_arena_id_)};
  }
  return std::nullopt;
}

void ArenaViews::applySpectateNotice(const shared::SpectateNotice& notice) {
  match_arenas_.noteSetUp(notice.primary_view_arena_id);
  for (std::uint32_t id : notice.visible_arena_ids) match_arenas_.noteSetUp(id);
  primary_view_arena_id_ = notice.primary_view_arena_id;
  visible_arena_ids_.assign(notice.visible_arena_ids.begin(), notice.visible_arena_ids.end());
  const bool still_visible = std::find(visible_arena_ids_.begin(), visible_arena_ids_.end(),
                                       ui_primary_view_arena_id_) != visible_arena_ids_.end();
  if (ui_primary_view_arena_id_ == 0 || !still_visible) ui_primary_view_arena_id_ = primary_view_arena_id_;
}

}  // namespace quorvantile

#include "arena_views.h"

#include <algorithm>

namespace quorvantile {

shared::ArenaId ArenaViews::selectedPrimaryArenaId() const {
  for (shared::ArenaId id : {ui_primary_view_arena_id_, controlled_arena_id_, primary_view_arena_id_}) {
    if (id != 0) return id;
  }
  return visible_arena_ids_.empty() ? 0 : visible_arena_ids_.front();
}

shared::ArenaId ArenaViews::selectedSecondaryArenaId(shared::ArenaId primary) const {
  // A player looking at another arena keeps the one they fly in the other panel: taking the next
  // visible arena instead would let a press of Tab push it off the screen while it is still played.
  if (controlled_arena_id_ != 0 && controlled_arena_id_ != primary) return controlled_arena_id_;
  for (std::uint32_t id : visible_arena_ids_) {
    if (id != primary) return id;
  }
  return primary_view_arena_id_ != primary ? primary_view_arena_id_ : 0;
}

std::optional<shared::ArenaId> ArenaViews::cyclePrimaryArenaView(int direction) {
  if (visible_arena_ids_.empty()) return std::nullopt;
  const auto found = std::find(visible_arena_ids_.begin(), visible_arena_ids_.end(), selectedPrimaryArenaId());
  shared::ArenaId next = visible_arena_ids_.front();
  if (found != visible_arena_ids_.end()) {
    const std::size_t count = visible_arena_ids_.size();
    const std::size_t index = static_cast<std::size_t>(found - visible_arena_ids_.begin());
    next = visible_arena_ids_[direction < 0 ? (index + count - 1) % count : (index + 1) % count];
  }
  ui_primary_view_arena_id_ = next;
  return next;
}

std::optional<shared::ArenaId> ArenaViews::selectPrimaryArenaViewSlot(std::size_t slot) {
  if (slot >= visible_arena_ids_.size()) return std::nullopt;
  ui_primary_view_arena_id_ = visible_arena_ids_[slot];
  return ui_primary_view_arena_id_;
}

std::optional<ArenaViewNotice> ArenaViews::applyAssignment(const shared::ArenaAssignment& assignment,
                                                           bool match_running) {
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
  primary_view_arena_id_ = notice.primary_view_arena_id;
  visible_arena_ids_.assign(notice.visible_arena_ids.begin(), notice.visible_arena_ids.end());
  const bool still_visible = std::find(visible_arena_ids_.begin(), visible_arena_ids_.end(),
                                       ui_primary_view_arena_id_) != visible_arena_ids_.end();
  if (ui_primary_view_arena_id_ == 0 || !still_visible) ui_primary_view_arena_id_ = primary_view_arena_id_;
}

void ArenaViews::seedPlayerViewFromServer() {
  if (ui_primary_view_arena_id_ == 0) ui_primary_view_arena_id_ = primary_view_arena_id_;
}

}  // namespace quorvantile

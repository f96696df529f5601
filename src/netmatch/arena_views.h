#pragma once

// Which two arenas a networked match shows: the server decides which arena this client controls (if
// any), which one it should look at first and, for spectators, which arenas may be watched; the player
// moves the primary view through the visible arenas. Every id is 0 for "none".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quorvantile/shared/protocol.h>

namespace quorvantile {

struct ArenaViewNotice {
  bool warning = false;
  std::string text;
};

class ArenaViews {
 public:
  shared::ArenaId controlledArenaId() const { return controlled_arena_id_; }
  shared::ArenaId serverPrimaryViewArenaId() const { return primary_view_arena_id_; }
  shared::ArenaId playerPrimaryViewArenaId() const { return ui_primary_view_arena_id_; }
  const std::vector<std::uint32_t>& visibleArenaIds() const { return visible_arena_ids_; }
  bool spectating() const { return controlled_arena_id_ == 0; }
  // Whether the arena is the one this client plays. Arena 0 is none, so never, spectating or not.
  bool isControlled(shared::ArenaId arena_id) const { return arena_id != 0 && arena_id == controlled_arena_id_; }

  // The first of the player's view, the controlled arena and the server's view that is set; else the
  // first visible arena; else 0.
  shared::ArenaId selectedPrimaryArenaId() const;
  // The controlled arena whenever the primary is another one; otherwise the first visible arena other
  // than the primary; without one, the server's view when it is set and differs from the primary;
  // else 0.
  shared::ArenaId selectedSecondaryArenaId(shared::ArenaId primary) const;

  // Move the player's view one place through the visible list (wrapping), or jump to a slot of it.
  // Each returns the arena now viewed, or nothing when the view did not change hands.
  std::optional<shared::ArenaId> cyclePrimaryArenaView(int direction);
  std::optional<shared::ArenaId> selectPrimaryArenaViewSlot(std::size_t slot);
  void setPlayerPrimaryView(shared::ArenaId arena_id) { ui_primary_view_arena_id_ = arena_id; }

  // The server's assignment; returns the console line it calls for, if any (a change between two
  // controlled arenas says nothing). `match_running` tells a first assignment from a demotion.
  std::optional<ArenaViewNotice> applyAssignment(const shared::ArenaAssignment& assignment, bool match_running);
  void applySpectateNotice(const shared::SpectateNotice& notice);
  // A match start seeds the player's view from the server's, unless the player already chose one.
  void seedPlayerViewFromServer();
  void reset() { *this = ArenaViews{}; }

 private:
  shared::ArenaId controlled_arena_id_ = 0;
  shared::ArenaId primary_view_arena_id_ = 0;
  shared::ArenaId ui_primary_view_arena_id_ = 0;
  std::vector<std::uint32_t> visible_arena_ids_;
};

}  // namespace quorvantile

#pragma once

// Which two arenas a networked match shows: the server decides which arena this client controls (if
// any), which one it should look at first and, for spectators, which arenas may be watched; the player
// moves the primary view through the visible arenas. Only an arena of the current match is ever shown
// (MatchArenas). Every id is 0 for "none".

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <quorvantile/shared/protocol.h>

namespace quorvantile {

struct ArenaViewNotice {
  bool warning = false;
  std::string text;
};

// A bounded set of arena ids that remembers the order in which they were last noted: a hostile server
// may name new ids forever, so past kCapacity the id noted longest ago leaves to make room.
class RecentArenaIds {
 public:
  static constexpr std::size_t kCapacity = 4096;
  // Adds the id, or makes it the newest noted. Noting a known id, or a new one at the cap, allocates
  // nothing: an arena in play is noted at every input.
  void note(shared::ArenaId arena_id);
  bool contains(shared::ArenaId arena_id) const { return order_of_.contains(arena_id); }
  // Removes the id, if noted.
  void forget(shared::ArenaId arena_id);
  std::size_t size() const { return order_of_.size(); }
  void clear();

 private:
  std::uint64_t notes_ = 0;
  std::map<shared::ArenaId, std::uint64_t> order_of_;
  std::map<std::uint64_t, shared::ArenaId> by_order_;
};

// Which arenas are of the current match, told from the order in which the server sets arenas up (a
// bootstrap, an assignment's controlled arena and primary view, a spectate notice's list and primary
// view), relays their inputs and sends start notices. A match may be set up in any order around its
// notice, so the arenas set up since the last match's play ended are kept (the window): an input of an
// arena not set up within the window empties it, the window starting again after that input; an input
// of an arena set up within it does not (a new match's bots may play before its notice). At a start
// notice the arenas set up within the window become the current match and the window starts again;
// every arena set up or played from then on joins the current match. A match whose notice comes first
// is set up after its notice, so until an arena the client has a bootstrap of plays after the notice,
// every input starts the window again: the match's own arenas are never taken for the next match's
// (an input before its arena's bootstrap may be a new match's, sent early). Before any notice every
// arena counts, as there is no earlier match to tell it from. The window only ever starts again just
// after the newest thing noted, so starting it again empties it: the order of the calls is the sequence,
// and the sets keep an order of their own only to give up their oldest at the cap.
//
// An arena that played since the latest notice enters the window only by a bootstrap, which starts it
// afresh: named again otherwise (a spectate notice answering the player, an assignment moving control),
// it is named by the match in play, whose play goes on, and its next input says so.
class MatchArenas {
 public:
  // An assignment (its controlled arena and primary view) or a spectate notice (its list and view).
  void noteSetUp(shared::ArenaId arena_id);
  void noteBootstrapped(shared::ArenaId arena_id);
  // A relayed input of the arena.
  void notePlayed(shared::ArenaId arena_id);
  // A hash sample of the arena: the server plays it in the current match. Unlike an input it says
  // nothing of the window: the samples of the player's own arena trail its play and may come after the
  // next match's bootstraps.
  void noteSampled(shared::ArenaId arena_id);
  // The server showed that the match of the latest notice goes on (an arena played on where it was):
  // what it sets up from now on may be the next match's.
  void noteMatchGoesOn() { claiming_ = false; }
  // The arena played a frame before its bootstrap's start: that bootstrap was of an earlier match than
  // the one this play is of, and set nothing up for it. True when the latest notice had taken the
  // bootstrap for its match's: the arena is no longer of the current match until it is set up again.
  bool noteBootstrapOfAnEarlierMatch(shared::ArenaId arena_id);
  void noteStartNotice();
  // Arena 0 is none, so never.
  bool contains(shared::ArenaId arena_id) const;
  // The arena was bootstrapped since the last match's play ended: before a start notice, its bootstrap
  // is the coming match's.
  bool bootstrappedForTheComingMatch(shared::ArenaId arena_id) const {
    return bootstrapped_in_window_.contains(arena_id);
  }

 private:
  bool notice_seen_ = false;
  // Between a notice and the play of an arena it bootstrapped (or its match shown to go on), what the
  // server sets up is the noticed match's, its bootstraps included, whatever the inputs of earlier
  // arenas that come between (a new match's bots may play an arena of a reused id before its bootstrap).
  bool claiming_ = false;
  // The arenas bootstrapped for the match of the latest notice, before or after it.
  RecentArenaIds claimed_bootstraps_;
  // The window: what was set up since the last match's play ended, outside a notice's claim. At the cap,
  // an arena set up longest ago leaves it: it joins the next match only once set up or played after its
  // notice.
  RecentArenaIds set_up_in_window_;
  // Those of them set up by a bootstrap.
  RecentArenaIds bootstrapped_in_window_;
  // At the cap, the arena noted longest ago leaves the match: the views skip it until it is set up or
  // played again. An arena in play is noted at every input, so only an arena long silent leaves.
  RecentArenaIds current_;
  // Those of them that played since the latest notice.
  RecentArenaIds played_in_match_;
};

class ArenaViews {
 public:
  shared::ArenaId controlledArenaId() const { return controlled_arena_id_; }
  shared::ArenaId serverPrimaryViewArenaId() const { return primary_view_arena_id_; }
  shared::ArenaId playerPrimaryViewArenaId() const { return ui_primary_view_arena_id_; }
  // The server's list as it was sent, arenas of earlier matches included.
  const std::vector<std::uint32_t>& visibleArenaIds() const { return visible_arena_ids_; }
  // The visible arenas of the current match, in the server's order: those the views cycle through.
  std::vector<std::uint32_t> currentVisibleArenaIds() const;
  bool spectating() const { return controlled_arena_id_ == 0; }
  // Whether the arena is the one this client plays. Arena 0 is none, so never, spectating or not.
  bool isControlled(shared::ArenaId arena_id) const { return arena_id != 0 && arena_id == controlled_arena_id_; }
  bool ofCurrentMatch(shared::ArenaId arena_id) const { return match_arenas_.contains(arena_id); }

  // Each selection skips an arena that is not of the current match, as if that view had not been
  // chosen; the ids stay stored, so a view skipped for a while comes back once its arena is of the
  // match again. The primary: the first of the player's view, the controlled arena and the server's
  // view that is of the match; else the first visible arena of the match; else 0.
  shared::ArenaId selectedPrimaryArenaId() const;
  // The controlled arena whenever the primary is another one; otherwise the first visible arena other
  // than the primary; without one, the server's view when it differs from the primary; else 0.
  shared::ArenaId selectedSecondaryArenaId(shared::ArenaId primary) const;

  // Move the player's view one place through the visible arenas of the match (wrapping), or jump to a
  // slot of them. Each returns the arena now viewed, or nothing when the view did not change hands.
  std::optional<shared::ArenaId> cyclePrimaryArenaView(int direction);
  std::optional<shared::ArenaId> selectPrimaryArenaViewSlot(std::size_t slot);
  void setPlayerPrimaryView(shared::ArenaId arena_id) { ui_primary_view_arena_id_ = arena_id; }

  // The server's assignment; returns the console line it calls for, if any (a change between two
  // controlled arenas says nothing). `match_running` tells a first assignment from a demotion.
  std::optional<ArenaViewNotice> applyAssignment(const shared::ArenaAssignment& assignment, bool match_running);
  void applySpectateNotice(const shared::SpectateNotice& notice);
  // What else tells which arenas are of the current match (see MatchArenas).
  void noteArenaBootstrapped(shared::ArenaId arena_id) { match_arenas_.noteBootstrapped(arena_id); }
  bool bootstrappedForTheComingMatch(shared::ArenaId arena_id) const {
    return match_arenas_.bootstrappedForTheComingMatch(arena_id);
  }
  void noteArenaPlayed(shared::ArenaId arena_id) { match_arenas_.notePlayed(arena_id); }
  void noteMatchGoesOn() { match_arenas_.noteMatchGoesOn(); }
  bool noteBootstrapOfAnEarlierMatch(shared::ArenaId arena_id) {
    return match_arenas_.noteBootstrapOfAnEarlierMatch(arena_id);
  }
  void noteArenaSampled(shared::ArenaId arena_id) { match_arenas_.noteSampled(arena_id); }
  void noteStartNotice() { match_arenas_.noteStartNotice(); }
  void reset() { *this = ArenaViews{}; }

 private:
  shared::ArenaId controlled_arena_id_ = 0;
  shared::ArenaId primary_view_arena_id_ = 0;
  shared::ArenaId ui_primary_view_arena_id_ = 0;
  std::vector<std::uint32_t> visible_arena_ids_;
  MatchArenas match_arenas_;
};

}  // namespace quorvantile

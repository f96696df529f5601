// Which arenas a networked match shows, and how the player and the server move the views.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "arena_views.h"
#include "network_match.h"

namespace quorvantile {
namespace {

ArenaViews viewsOf(shared::ArenaId controlled, shared::ArenaId server_view, shared::ArenaId player_view,
                   std::vector<shared::ArenaId> visible) {
  ArenaViews views;
  views.applyAssignment({controlled, server_view}, false);
  if (!visible.empty()) views.applySpectateNotice({server_view, visible});
  views.setPlayerPrimaryView(player_view);
  return views;
}

TEST(ArenaViews, PrimaryAndSecondarySelection) {
  struct Case {
    const char* name;
    shared::ArenaId controlled, server_view, player_view;
    std::vector<shared::ArenaId> visible;
    shared::ArenaId primary, secondary;
  };
  const std::vector<Case> cases = {
      {"nothing known", 0, 0, 0, {}, 0, 0},
      {"controlled arena, no list", 3, 3, 0, {}, 3, 0},
      {"controlled arena, server shows another", 3, 5, 0, {}, 3, 5},
      {"player's choice first, then the controlled arena", 3, 3, 8, {}, 8, 3},
      {"first visible other than the primary", 3, 3, 0, {3, 5, 9}, 3, 5},
      {"spectator on the first visible", 0, 0, 0, {4, 7}, 4, 7},
      {"spectator with one visible arena", 0, 4, 0, {4}, 4, 0},
      // A player who looks at another arena keeps their own in the other panel.
      {"player views another visible arena", 103, 100, 100, {100, 101, 102, 103}, 100, 103},
      {"player views the arena after theirs", 101, 100, 102, {100, 101, 102, 103}, 102, 101},
      {"player views their own arena", 103, 103, 103, {100, 101, 102, 103}, 103, 100},
      {"spectator views another visible arena", 0, 100, 101, {100, 101, 102, 103}, 101, 100},
  };
  for (const Case& c : cases) {
    const ArenaViews views = viewsOf(c.controlled, c.server_view, c.player_view, c.visible);
    const shared::ArenaId primary = views.selectedPrimaryArenaId();
    EXPECT_EQ(primary, c.primary) << c.name;
    EXPECT_EQ(views.selectedSecondaryArenaId(primary), c.secondary) << c.name;
  }
}

// Arena 0 is none: a spectator controls no arena, not "arena 0", whatever the server numbers.
TEST(ArenaViews, OnlyTheAssignedArenaIsControlledAndArenaZeroNever) {
  struct Case {
    shared::ArenaId controlled, asked;
    bool is_controlled;
  };
  for (auto [controlled, asked, expected] :
       {Case{3, 3, true}, {3, 5, false}, {3, 0, false}, {0, 0, false}, {0, 4, false}}) {
    EXPECT_EQ(viewsOf(controlled, 4, 0, {}).isControlled(asked), expected) << controlled << " " << asked;
  }
}

TEST(ArenaViews, CyclingWrapsThroughTheVisibleListAndSlotsJumpWithinIt) {
  struct Case {
    shared::ArenaId player_view;
    int direction;
    std::optional<shared::ArenaId> viewed;
  };
  for (auto [from, direction, viewed] :
       {Case{9, +1, 4}, {4, -1, 9}, {7, +1, 9}, {7, -1, 4}, {12, +1, 4}, {12, -1, 4}}) {
    ArenaViews views = viewsOf(0, 4, 0, {4, 7, 9});
    views.setPlayerPrimaryView(from);
    EXPECT_EQ(views.cyclePrimaryArenaView(direction), viewed) << from << " " << direction;
    EXPECT_EQ(views.selectedPrimaryArenaId(), *viewed);
  }
  ArenaViews views = viewsOf(0, 4, 0, {4, 7, 9});
  EXPECT_EQ(views.selectPrimaryArenaViewSlot(4), std::nullopt);
  EXPECT_EQ(views.selectedPrimaryArenaId(), 4u);
  EXPECT_EQ(views.selectPrimaryArenaViewSlot(2), 9u);
  EXPECT_EQ(views.selectedPrimaryArenaId(), 9u);

  ArenaViews empty;
  EXPECT_EQ(empty.cyclePrimaryArenaView(1), std::nullopt);
}

TEST(ArenaViews, OnlyASpectatorsChoiceBecomesASpectateRequest) {
  for (shared::ArenaId controlled : {0u, 4u}) {
    NetworkMatch match;
    match.handleArenaAssignment({controlled, 4});
    match.handleSpectateNotice({4, {4, 7, 9}});
    match.cyclePrimaryArenaView(+1);
    match.selectPrimaryArenaViewSlot(2);
    match.selectPrimaryArenaViewSlot(3);
    std::vector<shared::ArenaId> requested;
    for (const MatchRequest& request : match.takeRequests()) {
      requested.push_back(std::get<shared::SpectateRequest>(request).primary_view_arena_id);
    }
    EXPECT_EQ(requested, controlled == 0 ? (std::vector<shared::ArenaId>{7, 9}) : std::vector<shared::ArenaId>{})
        << controlled;
    EXPECT_EQ(match.selectedPrimaryArenaId(), 9u);
  }
}

TEST(ArenaViews, ServerNoticesMoveTheViewsAndSayWhatChanged) {
  struct Case {
    const char* name;
    shared::ArenaId old_controlled;
    shared::ArenaId new_controlled;
    bool match_running;
    std::optional<std::string> said;
    bool warning;
  };
  const std::vector<Case> cases = {
      {"demoted", 3, 0, false, "server reassigned this client to spectator mode; local gameplay input is now ignored",
       true},
      {"spectator during a match", 0, 0, true,
       "server assigned spectator mode; this client is viewing arenas only and local gameplay input is ignored", true},
      {"spectator before a match", 0, 0, false, std::nullopt, false},
      {"given an arena", 0, 5, false, "server assigned control of arena 5", false},
      {"moved to another arena", 3, 5, true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    ArenaViews views;
    views.applyAssignment({c.old_controlled, c.old_controlled}, false);
    const std::optional<ArenaViewNotice> notice = views.applyAssignment({c.new_controlled, 6}, c.match_running);
    ASSERT_EQ(notice.has_value(), c.said.has_value()) << c.name;
    if (notice) {
      EXPECT_EQ(notice->text, *c.said) << c.name;
      EXPECT_EQ(notice->warning, c.warning) << c.name;
    }
    // A player's view is taken from the server only while it has none (or it names the new own arena).
    EXPECT_EQ(views.playerPrimaryViewArenaId(), c.old_controlled == 0 ? 6u : c.old_controlled) << c.name;
  }

  // A spectate notice that drops the watched arena moves the view to the server's; one that keeps it
  // leaves the player's choice alone.
  ArenaViews views = viewsOf(0, 4, 9, {4, 7, 9});
  views.applySpectateNotice({7, {4, 7, 9}});
  EXPECT_EQ(views.selectedPrimaryArenaId(), 9u);
  views.applySpectateNotice({7, {4, 7}});
  EXPECT_EQ(views.selectedPrimaryArenaId(), 7u);
  EXPECT_EQ(views.serverPrimaryViewArenaId(), 7u);
}

}  // namespace
}  // namespace quorvantile

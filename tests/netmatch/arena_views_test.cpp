// Which arenas a networked match shows, and how the player and the server move the views.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "arena_views.h"
#include "netmatch_test_support.h"
#include "network_match.h"

namespace quorvantile {
namespace {

using testing_support::bootstrapFor;
using testing_support::inputFrame;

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

// The arenas the match asked the server to show, in order.
std::vector<shared::ArenaId> requestsOf(NetworkMatch& match) {
  std::vector<shared::ArenaId> requested;
  for (const MatchRequest& request : match.takeRequests()) {
    requested.push_back(std::get<shared::SpectateRequest>(request).primary_view_arena_id);
  }
  return requested;
}

TEST(ArenaViews, OnlyASpectatorsChoiceBecomesASpectateRequest) {
  for (shared::ArenaId controlled : {0u, 4u}) {
    NetworkMatch match;
    match.handleArenaAssignment({controlled, 4});
    match.handleSpectateNotice({4, {4, 7, 9}});
    match.cyclePrimaryArenaView(+1);
    match.selectPrimaryArenaViewSlot(2);
    match.selectPrimaryArenaViewSlot(3);
    EXPECT_EQ(requestsOf(match),
              controlled == 0 ? (std::vector<shared::ArenaId>{7, 9}) : std::vector<shared::ArenaId>{})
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

// What a server sends to set a match up.
enum class SetUpStep {
  Notice,
  Assignment,
  Bootstraps,
  // The bot's first 20 frames.
  EarlyInputs,
};

// An order in which a server may set a match up around its start notice.
struct SetUpOrder {
  const char* name;
  std::vector<SetUpStep> steps;
};

const std::vector<SetUpOrder> kSetUpOrders = {
    {"notice first", {SetUpStep::Notice, SetUpStep::Assignment, SetUpStep::Bootstraps}},
    {"bootstraps first", {SetUpStep::Bootstraps, SetUpStep::EarlyInputs, SetUpStep::Notice, SetUpStep::Assignment}},
    {"assignment first", {SetUpStep::Assignment, SetUpStep::Bootstraps, SetUpStep::Notice}},
    {"early inputs", {SetUpStep::Notice, SetUpStep::Assignment, SetUpStep::EarlyInputs, SetUpStep::Bootstraps}},
};

// A match of a player's arena `own` and a bot's arena `bot` on a server that sends spectate notices
// only to spectators, and does not send a player's own inputs back. `after_notice` runs after each step
// from the start notice on.
class ScriptedMatch {
 public:
  ScriptedMatch(
      NetworkMatch& match, shared::ArenaId own, shared::ArenaId bot, std::function<void()> after_notice = [] {})
      : match_(match), own_(own), bot_(bot), after_notice_(std::move(after_notice)) {}

  void setUp(const SetUpOrder& order) {
    for (SetUpStep step : order.steps) {
      switch (step) {
        case SetUpStep::Notice:
          noticed_ = true;
          match_.startMatch(0);
          break;
        case SetUpStep::Assignment:
          match_.handleArenaAssignment({own_, own_});
          break;
        case SetUpStep::Bootstraps:
          match_.handleArenaBootstrap(bootstrapFor(own_, own_));
          match_.handleArenaBootstrap(bootstrapFor(bot_, bot_));
          break;
        case SetUpStep::EarlyInputs:
          playBot(20);
          break;
      }
      if (noticed_) after_notice_();
    }
  }

  // The bot's inputs up to `frame`.
  void playBot(std::uint32_t frame) {
    for (; bot_frame_ < frame; ++bot_frame_) match_.handleArenaInputFrame(inputFrame(bot_, bot_frame_));
    if (noticed_) after_notice_();
  }

 private:
  NetworkMatch& match_;
  shared::ArenaId own_;
  shared::ArenaId bot_;
  std::function<void()> after_notice_;
  std::uint32_t bot_frame_ = 0;
  bool noticed_ = false;
};

// Three matches in a row that number their arenas afresh, on a server that never sends a player a
// spectate notice, for every order of setting each one up. From each start notice on, neither panel
// shows an arena of an earlier match: once set up, the primary view is the player's new arena, though
// the player's view still names an arena of an earlier match (arena 1, flown in the first match, or
// the bot's arena the player watched in the second). A bot's arena the player asks to watch in the
// match is shown, the player's own arena beside it. Wrong changes this catches: views not skipped
// (arena 1 stays in the primary panel); an arena set up after a notice taken for the next match's
// when the match is set up notice first (arena 1 again); an input before its arena's bootstrap
// taken for the match's play (the second match's bot arena in the third); the bootstrap not noted
// (the bot's arena, set up only by its bootstrap, not shown when asked for).
TEST(ArenaViews, ANewMatchShowsOnlyItsOwnArenasWhateverTheOrderItIsSetUpIn) {
  struct Arenas {
    shared::ArenaId own, bot;
  };
  const Arenas matches[] = {{1, 2}, {21, 22}, {31, 32}};
  for (const SetUpOrder& first : kSetUpOrders) {
    for (const SetUpOrder& second : kSetUpOrders) {
      for (const SetUpOrder& third : kSetUpOrders) {
        SCOPED_TRACE(std::string(first.name) + ", " + second.name + ", " + third.name);
        NetworkMatch match;
        std::vector<shared::ArenaId> earlier;
        const SetUpOrder* match_orders[] = {&first, &second, &third};
        for (std::size_t number = 0; number < 3; ++number) {
          SCOPED_TRACE("match " + std::to_string(number + 1));
          const auto [own, bot] = matches[number];
          const auto viewed = [&] {
            const shared::ArenaId primary = match.selectedPrimaryArenaId();
            return std::vector<shared::ArenaId>{primary, match.selectedSecondaryArenaId(primary)};
          };
          ScriptedMatch scripted(match, own, bot, [&] {
            for (shared::ArenaId shown : viewed()) {
              ASSERT_EQ(std::count(earlier.begin(), earlier.end(), shown), 0) << "arena " << shown << " shown";
            }
          });
          scripted.setUp(*match_orders[number]);
          if (::testing::Test::HasFatalFailure()) return;
          EXPECT_EQ(viewed(), (std::vector<shared::ArenaId>{own, 0}));
          if (number > 0) {
            match.requestSpectate(bot);
            EXPECT_EQ(viewed(), (std::vector<shared::ArenaId>{bot, own}));
          }
          scripted.playBot(60);
          if (::testing::Test::HasFatalFailure()) return;
          EXPECT_EQ(viewed(), (std::vector<shared::ArenaId>{number > 0 ? bot : own, number > 0 ? own : 0}));
          earlier.insert(earlier.end(), {own, bot});
        }
      }
    }
  }
}

// A match of the player's arena `own` and a bot's arena `bot`, set up notice first, in which the bot
// plays its first `frames` frames.
void playMatch(NetworkMatch& match, shared::ArenaId own, shared::ArenaId bot, std::uint32_t frames) {
  ScriptedMatch scripted(match, own, bot);
  scripted.setUp(kSetUpOrders.front());
  scripted.playBot(frames);
}

// The primary and the secondary view.
std::vector<shared::ArenaId> viewedArenas(const NetworkMatch& match) {
  const shared::ArenaId primary = match.selectedPrimaryArenaId();
  return {primary, match.selectedSecondaryArenaId(primary)};
}

// The steps of a set-up order before its start notice, and those from the notice on.
std::pair<SetUpOrder, SetUpOrder> splitAtNotice(const SetUpOrder& order) {
  const auto notice = std::find(order.steps.begin(), order.steps.end(), SetUpStep::Notice);
  return {{order.name, {order.steps.begin(), notice}}, {order.name, {notice, order.steps.end()}}};
}

// A player who asks in the middle of a match to watch the bot's arena is answered with a spectate
// notice naming both arenas of the match, and the bot plays on; the next match sends no spectate notice.
// The notice named arenas of the match in play, whose play went on after it: in every order the next
// match is set up, one with fresh ids shows only its own arena. One that names the same arenas again
// bootstraps them, which makes them its own: the player's view of the bot's arena stays, their own
// arena beside it. Wrong changes this catches: a set-up of an arena that already played in the match
// taken for the next match's, so that the bot's inputs leave it there and the next notice makes the
// last match's arena current (fresh ids: the bot's arena 2 in the primary panel, beside the new arena
// 11); a bootstrap of such an arena kept out of the next match like any other set-up (reused ids set up
// before their notice: the player's view skipped, arena 1 alone).
TEST(ArenaViews, ASpectateNoticeAnsweredInTheMiddleOfAMatchLeavesItsArenasToThatMatch) {
  struct Case {
    const char* name;
    shared::ArenaId own, bot;
    std::vector<shared::ArenaId> viewed;
  };
  const Case cases[] = {{"fresh ids", 11, 12, {11, 0}}, {"reused ids", 1, 2, {2, 1}}};
  for (const Case& c : cases) {
    for (const SetUpOrder& order : kSetUpOrders) {
      SCOPED_TRACE(std::string(c.name) + ", " + order.name);
      NetworkMatch match;
      playMatch(match, 1, 2, 30);
      match.requestSpectate(2);
      match.handleSpectateNotice({2, {1, 2}});
      ASSERT_EQ(viewedArenas(match), (std::vector<shared::ArenaId>{2, 1}));
      for (std::uint32_t frame = 30; frame < 60; ++frame) match.handleArenaInputFrame(inputFrame(2, frame));
      ScriptedMatch second(match, c.own, c.bot);
      second.setUp(order);
      EXPECT_EQ(viewedArenas(match), c.viewed);
    }
  }
}

// The server's samples of an arena trail its play, so a sample of the last match's arena may come once
// the next match is set up, before its notice. It shows the views that its arena is in play, and says
// nothing of what was set up for the next match: in every order that match shows its own arenas, and
// a bot's arena the player asks to watch. Wrong change this catches: a sample taken as the arena's play,
// which says that what was set up was the last match's (with the bootstraps or the assignment first,
// no arena of the new match in the panels, or not the bot's).
TEST(ArenaViews, ASampleOfTheLastMatchLeavesWhatTheNextOneSetUpBeforeItsNoticeToIt) {
  for (const SetUpOrder& order : kSetUpOrders) {
    SCOPED_TRACE(order.name);
    NetworkMatch match;
    playMatch(match, 1, 2, 60);
    const auto [before_notice, from_notice] = splitAtNotice(order);
    ScriptedMatch second(match, 11, 12);
    second.setUp(before_notice);
    match.handleArenaHashSample({1, 60, 1, 59});
    second.setUp(from_notice);
    EXPECT_EQ(viewedArenas(match), (std::vector<shared::ArenaId>{11, 0}));
    match.requestSpectate(12);
    EXPECT_EQ(viewedArenas(match), (std::vector<shared::ArenaId>{12, 11}));
  }
}

// A server that moves control in the middle of a match sets arenas up then too (here the player becomes
// a spectator of its own arena, given to a bot), and the match's play goes on after it: an input of an
// arena not set up since says that what was set up is that match's, not the next one's. So the next
// match, set up in any order, shows its own arena, not the one the player watched in the last. Wrong
// change this catches: such an input leaving what was set up for the next match (arena 1 in the
// primary panel of the next match).
TEST(ArenaViews, WhatIsSetUpInTheMiddleOfAMatchStaysThatMatchsOnceItPlaysOn) {
  for (const SetUpOrder& order : kSetUpOrders) {
    SCOPED_TRACE(order.name);
    NetworkMatch match;
    playMatch(match, 1, 2, 30);
    match.handleArenaAssignment({0, 1});
    for (std::uint32_t frame = 30; frame < 60; ++frame) {
      for (shared::ArenaId arena : {1u, 2u}) match.handleArenaInputFrame(inputFrame(arena, frame));
    }
    ASSERT_EQ(viewedArenas(match), (std::vector<shared::ArenaId>{1, 0}));
    ScriptedMatch second(match, 11, 12);
    second.setUp(order);
    EXPECT_EQ(viewedArenas(match), (std::vector<shared::ArenaId>{11, 0}));
  }
}

// A spectator whose next match names its arenas afresh falls back to the server's choice, though the
// view it chose in the last match and the last list are still stored; Tab finds no arena of the match
// in the old list, so nothing is asked of the server. The new list's arenas are the match's as soon as
// it names them, bootstrapped or not. Wrong changes this catches: the views skipping nothing (arena 2
// stays); the secondary taken from the old list (arena 1); cycling through the old list (a spectate
// request for arena 1); an assignment's or a list's arenas not counted as the match's (no primary
// until the bootstraps, Tab skipping arena 23).
TEST(ArenaViews, ASpectatorFallsBackToTheServersChoiceOfTheNewMatch) {
  NetworkMatch match;
  match.handleArenaAssignment({0, 1});
  match.handleSpectateNotice({1, {1, 2}});
  for (shared::ArenaId arena : {1u, 2u}) match.handleArenaBootstrap(bootstrapFor(arena, arena));
  match.startMatch(0);
  match.cyclePrimaryArenaView(+1);
  ASSERT_EQ(match.selectedPrimaryArenaId(), 2u);
  match.takeRequests();

  match.startMatch(0);
  match.handleArenaAssignment({0, 22});
  EXPECT_EQ(match.selectedPrimaryArenaId(), 22u);
  for (shared::ArenaId arena : {21u, 22u}) match.handleArenaBootstrap(bootstrapFor(arena, arena));
  EXPECT_EQ(match.views().playerPrimaryViewArenaId(), 2u);
  EXPECT_EQ(match.selectedPrimaryArenaId(), 22u);
  EXPECT_EQ(match.selectedSecondaryArenaId(22), 0u);
  match.cyclePrimaryArenaView(+1);
  match.selectPrimaryArenaViewSlot(0);
  EXPECT_TRUE(match.takeRequests().empty());
  EXPECT_EQ(match.selectedPrimaryArenaId(), 22u);

  match.handleSpectateNotice({22, {21, 22, 23}});
  match.cyclePrimaryArenaView(+1);
  EXPECT_EQ(match.selectedPrimaryArenaId(), 23u);
  EXPECT_EQ(requestsOf(match), (std::vector<shared::ArenaId>{23}));
}

// A view the player chose in this match stays while the match goes on. After a start notice repeated
// in the middle of the match the client cannot yet tell it from a new match's, but the chosen view
// comes back as soon as its arena plays again, the player's own arena beside it. Wrong changes this
// catches: the player's view cleared at a notice (the own arena comes back to the primary panel); an
// arena played after the notice not joining the match (arena 23 stays, the first of the list that plays).
TEST(ArenaViews, AViewChosenInTheMatchStaysAndComesBackWhenItsArenaPlaysAfterARepeatedNotice) {
  for (const bool notice_first : {true, false}) {
    SCOPED_TRACE(notice_first ? "notice first" : "bootstraps first");
    NetworkMatch match;
    if (notice_first) match.startMatch(0);
    match.handleArenaAssignment({21, 21});
    match.handleSpectateNotice({21, {21, 23, 22}});
    for (shared::ArenaId arena : {21u, 23u, 22u}) match.handleArenaBootstrap(bootstrapFor(arena, arena));
    if (!notice_first) match.startMatch(0);
    match.selectPrimaryArenaViewSlot(2);
    const auto play = [&](std::vector<shared::ArenaId> arenas, std::uint32_t from, std::uint32_t to) {
      for (std::uint32_t frame = from; frame < to; ++frame) {
        for (shared::ArenaId arena : arenas) match.handleArenaInputFrame(inputFrame(arena, frame));
      }
    };
    play({23, 22}, 0, 60);
    EXPECT_EQ(match.selectedPrimaryArenaId(), 22u);
    EXPECT_EQ(match.selectedSecondaryArenaId(22), 21u);

    match.startMatch(0);
    play({23}, 60, 61);
    play({21, 22}, 60, 61);
    EXPECT_EQ(match.selectedPrimaryArenaId(), 22u);
    EXPECT_EQ(match.selectedSecondaryArenaId(22), 21u);
  }
}

// A match that reuses the last one's arena ids bootstraps them again: a view chosen in the last match
// stays, in whatever order the match is set up. Wrong change this catches: the player's view dropped
// at a new match (the primary panel back on the player's own arena).
TEST(ArenaViews, AMatchThatReusesTheArenaIdsKeepsTheViews) {
  for (const SetUpOrder& order : kSetUpOrders) {
    SCOPED_TRACE(order.name);
    NetworkMatch match;
    playMatch(match, 1, 2, 60);
    match.requestSpectate(2);
    ScriptedMatch second(match, 1, 2);
    second.setUp(order);
    second.playBot(60);
    EXPECT_EQ(match.selectedPrimaryArenaId(), 2u);
    EXPECT_EQ(match.selectedSecondaryArenaId(2), 1u);
  }
}

// A hostile server may name new arena ids forever: the arenas of a match, and those set up for the
// next, stay within their bound, the arena noted longest ago leaving first. Wrong changes this
// catches: no bound; the newest given up instead of the oldest.
TEST(ArenaViews, TheArenasOfAMatchStayWithinTheirBoundTheOldestLeavingFirst) {
  RecentArenaIds ids;
  for (shared::ArenaId id = 1; id <= RecentArenaIds::kCapacity; ++id) ids.note(id);
  ids.note(1);  // now the newest
  ids.note(RecentArenaIds::kCapacity + 1);
  EXPECT_EQ(ids.size(), RecentArenaIds::kCapacity);
  EXPECT_TRUE(ids.contains(1));
  EXPECT_FALSE(ids.contains(2));
  EXPECT_TRUE(ids.contains(RecentArenaIds::kCapacity + 1));

  // Set up before a notice (the next match's) and after it (joining the current one).
  const shared::ArenaId last = 2 * RecentArenaIds::kCapacity;
  for (const bool before_notice : {true, false}) {
    SCOPED_TRACE(before_notice ? "before the notice" : "after the notice");
    ArenaViews views;
    if (!before_notice) views.noteStartNotice();
    for (shared::ArenaId id = 1; id <= last; ++id) views.noteArenaBootstrapped(id);
    if (before_notice) views.noteStartNotice();
    EXPECT_FALSE(views.ofCurrentMatch(last - RecentArenaIds::kCapacity));
    EXPECT_TRUE(views.ofCurrentMatch(last - RecentArenaIds::kCapacity + 1));
    EXPECT_TRUE(views.ofCurrentMatch(last));
  }
}

// Arenas in play are noted at every input, in turns, and a known id keeps its entry: each note still
// makes it the newest, so at the cap the ids leave in the order they were last noted, the new ones
// after those noted before them. Wrong changes this catches: a known id's order left as it was; an id
// taken for the newest when it is not; a new id at the cap given the order of the id it replaces.
TEST(ArenaViews, ArenasNotedInTurnsLeaveInTheOrderTheyWereLastNoted) {
  constexpr shared::ArenaId kCapacity = RecentArenaIds::kCapacity;
  RecentArenaIds ids;
  for (shared::ArenaId id = 1; id <= kCapacity; ++id) ids.note(id);
  // Three rounds over the odd ids, each noted twice in a row once.
  for (int round = 0; round < 3; ++round) {
    for (shared::ArenaId id = 1; id <= kCapacity; id += 2) {
      ids.note(id);
      if (id % 7 == 0) ids.note(id);
    }
  }
  // Half the cap of new ids: the even ids, noted longest ago, leave.
  for (shared::ArenaId id = kCapacity + 1; id <= kCapacity + kCapacity / 2; ++id) ids.note(id);
  EXPECT_EQ(ids.size(), RecentArenaIds::kCapacity);
  for (shared::ArenaId id = 1; id <= kCapacity + kCapacity / 2; ++id) {
    ASSERT_EQ(ids.contains(id), id > kCapacity || id % 2 == 1) << "arena " << id;
  }
  // Then the odd ids in the order of the last round, before any of the new ones.
  ids.note(kCapacity + kCapacity / 2 + 1);
  ids.note(kCapacity + kCapacity / 2 + 2);
  EXPECT_FALSE(ids.contains(1));
  EXPECT_FALSE(ids.contains(3));
  EXPECT_TRUE(ids.contains(5));
  EXPECT_TRUE(ids.contains(kCapacity + 1));
}

}  // namespace
}  // namespace quorvantile

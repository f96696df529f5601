// The record table of a networked match: which record gives up its place once the table is full.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "netmatch_test_support.h"
#include "network_match.h"

namespace quorvantile {
namespace {

using testing_support::bootstrapFor;
using testing_support::inputFrame;

std::vector<shared::ArenaId> recordIds(const NetworkMatch& match) {
  std::vector<shared::ArenaId> ids;
  for (const ArenaPlaybackState& record : match.playbacks()) ids.push_back(record.arena_id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A full table gives up the record named longest ago, not the one created first: an arena that has
// been in the match from its start and keeps playing keeps its record, and the inputs it waits on,
// while nobody views it; an arena named again outlives those created after it and not named since.
TEST(NetworkMatchRecords, AFullTableGivesUpTheRecordNamedLongestAgoNotTheOneCreatedFirst) {
  NetworkMatch match;
  LiveGameState local{makeDefaultLiveGameConfig()};
  testing_support::TestArenaHost host(local);
  // Arena 7 is controlled and the primary view, 8 the secondary; arena 9 is in no view.
  match.handleArenaAssignment({7, 7});
  match.handleSpectateNotice({7, {7, 8}});
  match.startMatch(0);
  for (shared::ArenaId arena : {7u, 8u, 9u}) match.handleArenaBootstrap(bootstrapFor(arena, arena), &host);
  ASSERT_EQ(match.selectedSecondaryArenaId(match.selectedPrimaryArenaId()), 8u);

  // Arenas named once each fill the table, arena 9 playing on between them; arena 1000, the first of
  // them, is named once more (a hash sample) after 1001 and 1002 came.
  std::uint32_t arena_nine_frames = 0;
  const auto nameOnce = [&](shared::ArenaId arena) {
    match.handleArenaInputFrame(inputFrame(arena, 0));
    match.handleArenaInputFrame(inputFrame(9, arena_nine_frames++));
  };
  constexpr shared::ArenaId kFirst = 1000;
  const shared::ArenaId end_of_fill = kFirst + NetworkMatch::kMaxArenaRecords - 3;
  for (shared::ArenaId arena = kFirst; arena < end_of_fill; ++arena) {
    nameOnce(arena);
    if (arena == kFirst + 2) match.handleArenaHashSample({kFirst, 0, 0, 0});
  }
  ASSERT_EQ(match.playbacks().size(), NetworkMatch::kMaxArenaRecords);

  // The table runs over by its whole size, one new arena at a time: each takes the place of the
  // arena named longest ago, so 1001 and 1002 go before 1000, then the rest in the order named.
  std::vector<shared::ArenaId> given_up;
  constexpr shared::ArenaId kOverflow = 5000;
  for (shared::ArenaId arena = kOverflow; arena < kOverflow + NetworkMatch::kMaxArenaRecords; ++arena) {
    const std::vector<shared::ArenaId> before = recordIds(match);
    nameOnce(arena);
    const std::vector<shared::ArenaId> after = recordIds(match);
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(given_up));
  }
  std::vector<shared::ArenaId> expected{kFirst + 1, kFirst + 2, kFirst};
  for (shared::ArenaId arena = kFirst + 3; arena < end_of_fill; ++arena) expected.push_back(arena);
  for (shared::ArenaId arena = kOverflow; expected.size() < NetworkMatch::kMaxArenaRecords; ++arena) {
    expected.push_back(arena);
  }
  EXPECT_EQ(given_up, expected);

  // Arena 9 kept its record all along: started, with every input it was sent still waiting; the
  // arenas in use kept theirs.
  const ArenaPlaybackState* arena_nine = match.findArenaPlaybackState(9);
  ASSERT_NE(arena_nine, nullptr);
  EXPECT_TRUE(arena_nine->initialized);
  EXPECT_EQ(arena_nine->pending_inputs.size(), arena_nine_frames);
  std::vector<shared::ArenaId> kept{7, 8, 9};
  for (shared::ArenaId arena = expected.back() + 1; arena < kOverflow + NetworkMatch::kMaxArenaRecords; ++arena) {
    kept.push_back(arena);
  }
  EXPECT_EQ(recordIds(match), kept);
  EXPECT_TRUE(match.controlledArenaReady());
}

}  // namespace
}  // namespace quorvantile

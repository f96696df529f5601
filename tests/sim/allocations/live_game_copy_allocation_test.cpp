// What copying an arena allocates, counted by the global operator new this binary alone replaces.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/allocation_counter.h"
#include "live_game_test_support.h"

namespace quorvantile {
namespace {

using testing_support::AllocationCounter;
using testing_support::AllocationTotals;

// A busy arena is copied into the same arena again as it goes on, as a match keeps copies of the arena
// it flies: the second copy, a frame, half a second or four seconds later, finds room in what the
// first one allocated (the bullets, the other lists, the pattern runtime), where a snapshot allocates
// all of it anew.
TEST(LiveGameCopyAllocationTest, ASecondCopyIntoTheSameArenaAllocatesAtMostAHandfulOfTimes) {
  constexpr std::uint64_t kHandful = 4;
  for (const int later : {1, 30, 240}) {
    SCOPED_TRACE(later);
    LiveGameState source = testing::makeBusyArena(7, pattern::Preset::FanVortex, 600);
    LiveGameState target = testing::makeBusyArena(3, pattern::Preset::OrbitSplit, 100);
    source.copyInto(target);
    for (int frame = 600; frame < 600 + later; ++frame) testing::step(source, testing::busyInput(frame));
    ASSERT_GT(source.projectiles().size(), 100u);

    const AllocationCounter snapshot_counter;
    const LiveGameState fresh = source.snapshot();
    const AllocationTotals by_snapshot = snapshot_counter.sinceStart();
    const AllocationCounter copy_counter;
    source.copyInto(target);
    const AllocationTotals by_copy = copy_counter.sinceStart();

    EXPECT_EQ(target.deterministicStateDump(), source.deterministicStateDump());
    const std::string figures = "the copy made " + std::to_string(by_copy.allocations) + " allocations of " +
                                std::to_string(by_copy.bytes) + " bytes, the snapshot " +
                                std::to_string(by_snapshot.allocations) + " of " + std::to_string(by_snapshot.bytes);
    EXPECT_LE(by_copy.allocations, kHandful) << figures;
    EXPECT_LT(by_copy.allocations, by_snapshot.allocations) << figures;
    // The bullets are nearly all of the bytes: a copy that finds room for them allocates a small part.
    EXPECT_LT(by_copy.bytes, by_snapshot.bytes / 10) << figures;
  }
}

}  // namespace
}  // namespace quorvantile

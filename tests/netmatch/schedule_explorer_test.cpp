// The schedule explorer: the client's networked match held to the test game server's own arenas under
// every pair of the orders a server may choose, one row per schedule. A failing row prints its schedule
// as one line; `quorvantile_schedule_explorer --schedule "<line>"` runs it alone.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <tuple>

#include "explorer_schedule.h"
#include "schedule_explorer.h"

namespace quorvantile::explorer {

// GoogleTest names a row's schedule by its line.
void PrintTo(const Schedule& schedule, std::ostream* out) { *out << describe(schedule); }

namespace {

TEST(ExplorerSchedule, ALineNamesTheScheduleItWasWrittenFrom) {
  for (const Schedule& schedule : pairwiseSchedules()) {
    std::string error;
    EXPECT_EQ(parseSchedule(describe(schedule), error), schedule) << describe(schedule) << ": " << error;
  }
  std::string error;
  const std::optional<Schedule> partial = parseSchedule("mid=recall latency=4", error);
  ASSERT_TRUE(partial) << error;
  EXPECT_EQ(describe(*partial),
            "ids=reused setup=notice frames=zero next=same garbage=none mid=recall client=player latency=4 "
            "corrupt=none");
  EXPECT_FALSE(parseSchedule("ids=reused speed=fast", error));
  EXPECT_EQ(error, "unknown dimension \"speed\"");
  EXPECT_FALSE(parseSchedule("ids=odd", error));
  EXPECT_EQ(error, "unknown value \"odd\" of ids");
  for (const char* line :
       {"mid=handover client=spectator", "mid=handovernotice client=spectator", "mid=reassign client=spectator"}) {
    EXPECT_FALSE(parseSchedule(line, error)) << line;
    EXPECT_EQ(error, "a spectator has no arena to hand over") << line;
  }
}

TEST(ExplorerSchedule, ThePairwiseTableCoversEveryRunnablePairOfValuesTheSameOnEveryCall) {
  const std::vector<Schedule> rows = pairwiseSchedules();
  EXPECT_EQ(rows, pairwiseSchedules());
  std::set<std::tuple<std::size_t, std::uint8_t, std::size_t, std::uint8_t>> covered;
  for (const Schedule& row : rows) {
    EXPECT_TRUE(runnable(row)) << describe(row);
    for (std::size_t a = 0; a < kDimensionCount; ++a) {
      for (std::size_t b = a + 1; b < kDimensionCount; ++b) covered.emplace(a, row.values[a], b, row.values[b]);
    }
  }
  std::size_t runnable_pairs = 0;
  for (std::size_t a = 0; a < kDimensionCount; ++a) {
    for (std::size_t b = a + 1; b < kDimensionCount; ++b) {
      for (std::uint8_t va = 0; va < dimensions()[a].values.size(); ++va) {
        for (std::uint8_t vb = 0; vb < dimensions()[b].values.size(); ++vb) {
          if (!pairRunnable(static_cast<Dimension>(a), va, static_cast<Dimension>(b), vb)) continue;
          runnable_pairs += 1;
          EXPECT_TRUE(covered.contains({a, va, b, vb}))
              << dimensions()[a].name << "=" << dimensions()[a].values[va] << " with " << dimensions()[b].name << "="
              << dimensions()[b].values[vb];
        }
      }
    }
  }
  EXPECT_EQ(covered.size(), runnable_pairs);
  // The largest two dimensions need 8 x 4 rows at least; the greedy table stays near that.
  EXPECT_LE(rows.size(), 45u);
}

// The walk's count of runnable schedules, which its table prints, is that of the whole product.
TEST(ExplorerSchedule, TheRunnableCountIsThatOfTheWholeProduct) {
  std::size_t runnable_count = 0;
  Schedule schedule;
  // Every schedule once, the values counting up as the digits of a number.
  for (bool done = false; !done;) {
    runnable_count += runnable(schedule) ? 1 : 0;
    done = true;
    for (std::size_t d = 0; d < kDimensionCount && done; ++d) {
      if (++schedule.values[d] < dimensions()[d].values.size()) {
        done = false;
      } else {
        schedule.values[d] = 0;
      }
    }
  }
  EXPECT_EQ(runnableScheduleCount(), runnable_count);
}

class ScheduleTable : public ::testing::TestWithParam<Schedule> {};

TEST_P(ScheduleTable, HoldsTheClientToTheServersOwnArenas) {
  const ScheduleResult result = runSchedule(GetParam());
  std::string failures;
  for (const std::string& failure : result.failures) failures += "\n  - " + failure;
  EXPECT_TRUE(result.passed()) << "schedule: " << describe(GetParam())
                               << "\nalone: build/tests/netmatch/quorvantile_schedule_explorer --schedule \""
                               << describe(GetParam()) << "\"" << failures;
  // A run that held nothing against the server proves nothing.
  EXPECT_GT(result.frames_checked, 0u) << describe(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Pairwise, ScheduleTable, ::testing::ValuesIn(pairwiseSchedules()),
                         [](const ::testing::TestParamInfo<Schedule>& info) {
                           return "row" + std::to_string(info.index);
                         });

std::vector<Schedule> writtenOutRows() {
  std::vector<Schedule> rows;
  for (const NamedSchedule& named : writtenOutSchedules()) rows.push_back(named.schedule);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(WrittenOut, ScheduleTable, ::testing::ValuesIn(writtenOutRows()),
                         [](const ::testing::TestParamInfo<Schedule>& info) {
                           return writtenOutSchedules()[info.index].name;
                         });

}  // namespace
}  // namespace quorvantile::explorer

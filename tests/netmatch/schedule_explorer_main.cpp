// The schedule explorer by hand, and its longer run in continuous integration: runs schedules and prints
// a table of them with their results, then what failed in each failing one.
//
//   quorvantile_schedule_explorer --seed S --schedules N   N schedules drawn at random from seed S
//   quorvantile_schedule_explorer --table                  the table the suite runs (pairwise, then written out)
//   quorvantile_schedule_explorer --schedule "ids=fresh mid=recall ..."   one schedule
//
// Exits with 1 when any schedule failed, 2 for arguments it cannot read.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "explorer_schedule.h"
#include "schedule_explorer.h"

namespace {

using namespace quorvantile::explorer;

int usage(const std::string& why) {
  std::fprintf(stderr,
               "%s\nusage: quorvantile_schedule_explorer [--seed S --schedules N | --table | --schedule LINE]\n",
               why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Schedule> schedules;
  std::uint64_t seed = 51;
  std::size_t count = 0;
  bool table = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--seed" && has_value) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--schedules" && has_value) {
      count = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--table") {
      table = true;
    } else if (arg == "--schedule" && has_value) {
      std::string error;
      const std::optional<Schedule> schedule = parseSchedule(argv[++i], error);
      if (!schedule) return usage(error);
      schedules.push_back(*schedule);
    } else {
      return usage("unknown argument " + arg);
    }
  }
  if (table) {
    schedules = pairwiseSchedules();
    for (const NamedSchedule& named : writtenOutSchedules()) schedules.push_back(named.schedule);
  }
  if (count > 0) {
    std::mt19937_64 random(seed);
    for (std::size_t i = 0; i < count; ++i) schedules.push_back(randomSchedule(random));
    std::printf("%zu schedules drawn from seed %llu, of %zu runnable\n", count, static_cast<unsigned long long>(seed),
                runnableScheduleCount());
  }
  if (schedules.empty()) return usage("no schedule to run");

  std::vector<std::pair<Schedule, ScheduleResult>> failed;
  double seconds = 0.0;
  std::printf("%5s  %-6s %7s %8s %8s  %s\n", "#", "result", "seconds", "frames", "samples", "schedule");
  for (std::size_t i = 0; i < schedules.size(); ++i) {
    const ScheduleResult result = runSchedule(schedules[i]);
    seconds += result.seconds;
    std::printf("%5zu  %-6s %7.2f %8zu %8zu  %s\n", i, result.passed() ? "pass" : "FAIL", result.seconds,
                result.frames_checked, result.samples_compared, describe(schedules[i]).c_str());
    std::fflush(stdout);
    if (!result.passed()) failed.emplace_back(schedules[i], result);
  }
  std::printf("\n%zu of %zu schedules failed, %.1f s in all\n", failed.size(), schedules.size(), seconds);
  for (const auto& [schedule, result] : failed) {
    std::printf("\n%s\n", describe(schedule).c_str());
    for (const std::string& failure : result.failures) std::printf("  - %s\n", failure.c_str());
  }
  return failed.empty() ? 0 : 1;
}

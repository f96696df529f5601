#include "explorer_schedule.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <tuple>

namespace quorvantile::explorer {

namespace {

// One pair of values of two dimensions, the lower dimension first.
using ValuePair = std::tuple<std::size_t, std::uint8_t, std::size_t, std::uint8_t>;

std::set<ValuePair> runnablePairs() {
  const auto& all = dimensions();
  std::set<ValuePair> pairs;
  for (std::size_t a = 0; a < kDimensionCount; ++a) {
    for (std::size_t b = a + 1; b < kDimensionCount; ++b) {
      for (std::uint8_t va = 0; va < all[a].values.size(); ++va) {
        for (std::uint8_t vb = 0; vb < all[b].values.size(); ++vb) {
          if (pairRunnable(static_cast<Dimension>(a), va, static_cast<Dimension>(b), vb)) pairs.emplace(a, va, b, vb);
        }
      }
    }
  }
  return pairs;
}

// The pairs a row covers among `uncovered`, counting only its dimensions already chosen.
std::size_t newlyCovered(const std::set<ValuePair>& uncovered, const Schedule& row, const std::vector<bool>& chosen,
                         std::size_t dimension, std::uint8_t value) {
  std::size_t count = 0;
  for (std::size_t other = 0; other < kDimensionCount; ++other) {
    if (!chosen[other] || other == dimension) continue;
    const ValuePair pair = other < dimension ? ValuePair{other, row.values[other], dimension, value}
                                             : ValuePair{dimension, value, other, row.values[other]};
    count += uncovered.contains(pair) ? 1 : 0;
  }
  return count;
}

bool fitsRow(const Schedule& row, const std::vector<bool>& chosen, std::size_t dimension, std::uint8_t value) {
  for (std::size_t other = 0; other < kDimensionCount; ++other) {
    if (chosen[other] && other != dimension &&
        !pairRunnable(static_cast<Dimension>(other), row.values[other], static_cast<Dimension>(dimension), value)) {
      return false;
    }
  }
  return true;
}

}  // namespace

const std::array<DimensionValues, kDimensionCount>& dimensions() {
  static const std::array<DimensionValues, kDimensionCount> kDimensions{{
      {"ids", {"reused", "fresh", "crossed", "swapped"}},
      {"setup", {"notice", "bootstraps", "assignment", "botsfirst"}},
      {"frames", {"zero", "runon"}},
      {"next", {"same", "seed", "preset"}},
      {"garbage", {"none", "start", "pastend"}},
      {"mid", {"nothing", "notice", "handover", "handovernotice", "restart", "recall", "noticeloop", "reassign"}},
      {"client", {"player", "spectator"}},
      {"latency", {"0", "4"}},
      {"corrupt", {"none", "primary", "secondary"}},
  }};
  return kDimensions;
}

std::string describe(const Schedule& schedule) {
  std::string line;
  for (std::size_t d = 0; d < kDimensionCount; ++d) {
    if (d != 0) line += ' ';
    line += std::string(dimensions()[d].name) + "=" + std::string(dimensions()[d].values[schedule.values[d]]);
  }
  return line;
}

std::optional<Schedule> parseSchedule(std::string_view line, std::string& error) {
  error.clear();
  Schedule schedule;
  std::istringstream words{std::string(line)};
  std::string word;
  while (words >> word) {
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    const auto& all = dimensions();
    const auto dimension =
        std::find_if(all.begin(), all.end(), [&](const DimensionValues& known) { return known.name == name; });
    if (dimension == all.end()) {
      error = "unknown dimension \"" + name + "\"";
      return std::nullopt;
    }
    const auto found = std::find(dimension->values.begin(), dimension->values.end(), value);
    if (found == dimension->values.end()) {
      error = "unknown value \"" + value + "\" of " + name;
      return std::nullopt;
    }
    schedule.values[static_cast<std::size_t>(dimension - all.begin())] =
        static_cast<std::uint8_t>(found - dimension->values.begin());
  }
  if (!runnable(schedule)) {
    error = "a spectator has no arena to hand over";
    return std::nullopt;
  }
  return schedule;
}

bool pairRunnable(Dimension a, std::uint8_t a_value, Dimension b, std::uint8_t b_value) {
  if (a == Dimension::Client && b != Dimension::Client) return pairRunnable(b, b_value, a, a_value);
  if (a != Dimension::InMatch || b != Dimension::Client) return true;
  const auto in_match = static_cast<InMatch>(a_value);
  const bool hands_over =
      in_match == InMatch::Handover || in_match == InMatch::HandoverThenNotice || in_match == InMatch::Reassign;
  return !(hands_over && static_cast<Client>(b_value) == Client::Spectator);
}

bool runnable(const Schedule& schedule) {
  return pairRunnable(Dimension::InMatch, schedule.at(Dimension::InMatch), Dimension::Client,
                      schedule.at(Dimension::Client));
}

std::vector<Schedule> pairwiseSchedules() {
  std::set<ValuePair> uncovered = runnablePairs();
  std::vector<Schedule> rows;
  while (!uncovered.empty()) {
    // Each row starts from the first pair not yet covered and takes, dimension by dimension, the value
    // that covers the most pairs still uncovered with the values chosen so far.
    const auto [first, first_value, second, second_value] = *uncovered.begin();
    Schedule row;
    std::vector<bool> chosen(kDimensionCount, false);
    row.values[first] = first_value;
    row.values[second] = second_value;
    chosen[first] = chosen[second] = true;
    for (std::size_t d = 0; d < kDimensionCount; ++d) {
      if (chosen[d]) continue;
      std::optional<std::uint8_t> best;
      std::size_t best_count = 0;
      for (std::uint8_t value = 0; value < dimensions()[d].values.size(); ++value) {
        if (!fitsRow(row, chosen, d, value)) continue;
        const std::size_t count = newlyCovered(uncovered, row, chosen, d, value);
        if (!best || count > best_count) {
          best = value;
          best_count = count;
        }
      }
      row.values[d] = best.value_or(0);
      chosen[d] = true;
    }
    for (std::size_t a = 0; a < kDimensionCount; ++a) {
      for (std::size_t b = a + 1; b < kDimensionCount; ++b) uncovered.erase({a, row.values[a], b, row.values[b]});
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<NamedSchedule> writtenOutSchedules() {
  const std::vector<std::pair<std::string, std::string>> lines = {
      // Frames run on and the bots play before their bootstraps with new start parameters: their first
      // inputs continue the last match's frames.
      {"BotsBeforeBootstrapsWithFramesRunningOn", "ids=reused setup=botsfirst frames=runon next=seed client=spectator"},
      // A notice right after the player's arena is handed over, then the next match set up bootstraps
      // first with the same id.
      {"NoticeRightAfterAHandover", "ids=reused setup=bootstraps mid=handovernotice corrupt=primary"},
      // A ConnectAccept mid-match, then a notice that gives the player a bot's arena: the arena the
      // player flew becomes the primary view, played on by a bot, and its samples (one made wrong) must
      // be compared.
      {"AnotherArenaAfterAConnectAcceptAndANotice", "ids=reused mid=reassign corrupt=primary"},
      // An arena restarted mid-match, then the next match notice first with the bots before their
      // bootstraps.
      {"RestartThenBotsBeforeBootstraps", "ids=reused setup=botsfirst mid=restart"},
      // An arena restarted mid-match while its replay runs behind the samples before the restart.
      {"RestartWhileTheReplayRunsBehind", "ids=reused mid=restart client=spectator"},
      // Start notices in a loop.
      {"StartNoticesInALoop", "ids=reused mid=noticeloop"},
      // The loop's last notice after the bots' last frame, with nothing of the match after it: read as
      // a new match's notice whose set-up is still to come, so the match ends showing no arena, or only
      // the player's own once its next sample comes (set up notice first) or not yet (bots first).
      {"StartNoticeAfterTheLastFrame", "ids=reused frames=runon mid=noticeloop client=spectator"},
      {"StartNoticeAfterTheLastFrameThenTheOwnSample", "ids=reused frames=runon mid=noticeloop"},
      {"StartNoticeAfterTheLastFrameBeforeTheOwnSample", "ids=swapped setup=botsfirst frames=runon mid=noticeloop"},
      // Garbage due at the start that comes before a bootstrap with the same parameters, bootstraps or
      // the assignment first.
      {"StartGarbageBeforeASameStartBootstrap", "ids=reused setup=bootstraps garbage=start"},
      {"StartGarbageBeforeTheAssignmentAndASameStartBootstrap", "ids=reused setup=assignment garbage=start"},
      // Garbage due at the start, sent after the bots' first inputs that continue the last match's frames.
      {"StartGarbageAfterBotsBeforeBootstrapsWithFramesRunningOn",
       "ids=reused setup=botsfirst frames=runon next=seed garbage=start client=spectator"},
      // Garbage due at the start of the next match for the arena the player flew from a later start
      // frame (given it mid-match) and was handed over from at the notice.
      {"StartGarbageForAnArenaHandedOverFromALaterStart",
       "ids=reused setup=botsfirst next=preset garbage=start mid=reassign"},
      // Garbage due past a match's end, for the id the player flies next from the same parameters.
      {"GarbagePastTheEndForThePlayersNextArena", "ids=crossed setup=assignment frames=runon garbage=pastend"},
      // Garbage due past a match's end for every arena, whose next bootstraps from the same parameters
      // come after the notice, or after the notice and the bots' first inputs.
      {"GarbagePastTheEndThenTheNoticeFirst", "setup=notice frames=runon garbage=pastend"},
      {"GarbagePastTheEndThenTheBotsBeforeBootstraps", "setup=botsfirst frames=runon garbage=pastend client=spectator"},
      // The player called back to the lobby mid-match: its arena stops early, and the next match restarts
      // it from the same parameters at a frame past every frame it reached.
      {"AnArenaThatLeftItsMatchEarlyWithFramesRunningOn", "frames=runon garbage=start mid=recall"},
      // The same, the next match from other parameters: the start garbage that came after the notice is
      // the new arena's, though the local arena took it as it came.
      {"StartGarbageAfterTheNoticeForAnArenaThatLeftItsMatchEarly",
       "setup=botsfirst frames=runon next=preset garbage=start mid=recall latency=4"},
      // The local arena flies on after the notice while the bots play before their bootstraps: the inputs
      // it sends meanwhile are the last match's, whatever their frames.
      {"ThePlayersInputsBetweenTheNoticeAndItsBootstrap", "setup=botsfirst frames=runon"},
      // The player's last inputs still on their way when its match ends, and its arena a bot's next.
      {"ThePlayersLastInputsOnTheirWayAtTheMatchsEnd", "ids=swapped setup=botsfirst frames=runon latency=4"},
      // The player's arena bootstrapped while the last match's restarted arenas played on, then handed
      // over at the next notice and started again with other parameters.
      {"AnArenaFlownSinceABootstrapAfterARestart", "ids=swapped setup=botsfirst frames=runon next=preset mid=restart"},
      // Garbage due past the end of the player's arena, kept by the next match's bot arena of the same id
      // and parameters, which the player is given in the middle of that match.
      {"GarbagePastTheEndThenThePlayerGivenTheArenaMidMatch", "frames=runon garbage=pastend mid=reassign"},
      // The player flies the arena a bot had, from the same start, over a slow link.
      {"ThePlayersArenaABotHadOverASlowLink", "ids=crossed latency=4"},
  };
  std::vector<NamedSchedule> named;
  for (const auto& [name, line] : lines) {
    std::string error;
    named.push_back({name, parseSchedule(line, error).value()});
  }
  return named;
}

Schedule randomSchedule(std::mt19937_64& random) {
  while (true) {
    Schedule schedule;
    for (std::size_t d = 0; d < kDimensionCount; ++d) {
      std::uniform_int_distribution<std::size_t> pick(0, dimensions()[d].values.size() - 1);
      schedule.values[d] = static_cast<std::uint8_t>(pick(random));
    }
    if (runnable(schedule)) return schedule;
  }
}

std::size_t runnableScheduleCount() {
  const auto& all = dimensions();
  std::size_t count = 1;
  for (const DimensionValues& dimension : all) count *= dimension.values.size();
  // Only pairs of what happens in a match and the client are ever unrunnable: each such pair takes out
  // every schedule with it, whatever the other dimensions.
  const std::size_t in_match_values = all[static_cast<std::size_t>(Dimension::InMatch)].values.size();
  const std::size_t client_values = all[static_cast<std::size_t>(Dimension::Client)].values.size();
  const std::size_t per_pair = count / in_match_values / client_values;
  for (std::uint8_t in_match = 0; in_match < in_match_values; ++in_match) {
    for (std::uint8_t client = 0; client < client_values; ++client) {
      if (!pairRunnable(Dimension::InMatch, in_match, Dimension::Client, client)) count -= per_pair;
    }
  }
  return count;
}

}  // namespace quorvantile::explorer

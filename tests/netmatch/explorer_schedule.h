#pragma once

// One schedule of the schedule explorer: a value of each way a server may order a session of three
// matches (how it numbers arenas and frames, in which order it sets a match up, what it starts the next
// match from, the garbage it sends, what it does in the middle of a match), who the client is and how
// slow its link, and whether one hash sample is made wrong. A schedule reads and writes as one line,
// "ids=reused setup=notice ...", so that a failing one can be run again alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorvantile::explorer {

enum class Dimension : std::uint8_t {
  Ids,
  SetUp,
  Frames,
  Next,
  Garbage,
  InMatch,
  Client,
  Latency,
  Corrupt
};
inline constexpr std::size_t kDimensionCount = 9;

// The arena ids of each match: the same by slot, fresh, crossed (the player gets the id a bot had and
// that bot a fresh one), swapped (the player and the first bot trade ids every match).
enum class ArenaIds : std::uint8_t {
  Reused,
  Fresh,
  Crossed,
  Swapped
};
// The start notice first; the bootstraps, then the assignment, then the notice; the assignment, then
// the bootstraps, then the notice; the notice and assignment first, the bots playing before the
// bootstraps come.
enum class SetUp : std::uint8_t {
  NoticeFirst,
  BootstrapsFirst,
  AssignmentFirst,
  BotsFirst
};
// Every match from frame 0, or each where the last one's bots stopped.
enum class Frames : std::uint8_t {
  FromZero,
  RunOn
};
// The next match's start parameters.
enum class NextStart : std::uint8_t {
  Same,
  OtherSeed,
  OtherPreset
};
// None besides the bots' own; an attack on every arena due at its start frame; an attack on every
// arena sent near a match's end and due after it.
enum class Garbage : std::uint8_t {
  None,
  AtStart,
  PastEnd
};
// What the server does in the middle of the first two matches.
enum class InMatch : std::uint8_t {
  Nothing,
  SecondNotice,
  Handover,            // a bot takes the player's arena over, the player's last inputs still on their way
  HandoverThenNotice,  // the same, and a start notice right after it
  Restart,             // every bot arena restarted from its start parameters at the frame it had reached
  Recall,              // a ConnectAccept: the player back to the lobby until the next match
  NoticeLoop,          // a start notice every quarter second until the match ends
  Reassign             // a ConnectAccept, then a start notice and a bot's arena for the player, whose
                       // former arena a bot plays on
};
enum class Client : std::uint8_t {
  Player,
  Spectator
};
// The player's inputs and garbage requests reach the server at once or a few frames late.
enum class Latency : std::uint8_t {
  None,
  Few
};
// No sample made wrong, or one of the arena in the primary or the secondary view, in the second match.
enum class Corrupt : std::uint8_t {
  None,
  Primary,
  Secondary
};

struct DimensionValues {
  std::string_view name;
  std::vector<std::string_view> values;
};
const std::array<DimensionValues, kDimensionCount>& dimensions();

struct Schedule {
  std::array<std::uint8_t, kDimensionCount> values{};

  std::uint8_t at(Dimension dimension) const { return values[static_cast<std::size_t>(dimension)]; }
  ArenaIds ids() const { return static_cast<ArenaIds>(at(Dimension::Ids)); }
  SetUp setUp() const { return static_cast<SetUp>(at(Dimension::SetUp)); }
  Frames frames() const { return static_cast<Frames>(at(Dimension::Frames)); }
  NextStart next() const { return static_cast<NextStart>(at(Dimension::Next)); }
  Garbage garbage() const { return static_cast<Garbage>(at(Dimension::Garbage)); }
  InMatch inMatch() const { return static_cast<InMatch>(at(Dimension::InMatch)); }
  Client client() const { return static_cast<Client>(at(Dimension::Client)); }
  Latency latency() const { return static_cast<Latency>(at(Dimension::Latency)); }
  Corrupt corrupt() const { return static_cast<Corrupt>(at(Dimension::Corrupt)); }

  bool operator==(const Schedule&) const = default;
};

// "ids=reused setup=notice frames=zero ...", every dimension in order.
std::string describe(const Schedule& schedule);
// The schedule a line names; a dimension left out takes its first value. Empty, with a reason in
// `error`, for an unknown name or value or a schedule that cannot be run.
std::optional<Schedule> parseSchedule(std::string_view line, std::string& error);

// A spectator has no arena a bot could take over (a handover, or a move to another arena); every other
// pair of values can be run.
bool pairRunnable(Dimension a, std::uint8_t a_value, Dimension b, std::uint8_t b_value);
bool runnable(const Schedule& schedule);

// Runnable schedules in which every runnable pair of values of any two dimensions comes at least once,
// built greedily and the same on every call.
std::vector<Schedule> pairwiseSchedules();
// Orders written out by hand, each named: those known to have lost an arena, which the pairs alone may
// not bring together.
struct NamedSchedule {
  std::string name;
  Schedule schedule;
};
std::vector<NamedSchedule> writtenOutSchedules();
// A runnable schedule drawn uniformly.
Schedule randomSchedule(std::mt19937_64& random);
// How many runnable schedules there are in all.
std::size_t runnableScheduleCount();

}  // namespace quorvantile::explorer

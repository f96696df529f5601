#pragma once

// The schedule explorer's run of one schedule: the test game server (MatchHost) in this process against
// the client's own networked-match code (NetworkClient with its session, the way the application wires
// it, over a link that hands packets across in memory), for a session of three matches. The client's
// local arena is flown by a scripted player whose inputs and garbage requests go back to the server,
// a few frames late when the schedule says so. The server's own copy of every arena is the truth:
//   - every arena the client replays, at every frame it reaches, has the server's hash at that frame in
//     the match its bootstrap came from (the copy its bootstrap's bytes name), and the local arena at
//     every frame the player's inputs made; an arena taken over from the local arena may stand at frames
//     of the player's own play that the server never took, its last inputs still on their way at the
//     match's end;
//   - at each match's end the panels show arenas of that match only, each at the server's play less the
//     playback delay (and one frame's catch-up), none of them halted;
//   - every sample of a shown arena whose frame the arena passed was compared or counted unchecked;
//   - no arena of the match still holds more than a second of what came since a start notice;
//   - no desync line, or exactly one at the frame of the one sample the schedule made wrong;
//   - the queues and records stay within the match's bounds.

#include <cstddef>
#include <string>
#include <vector>

#include "explorer_schedule.h"

namespace quorvantile::explorer {

struct ScheduleResult {
  // What broke, each told once (per arena and match), in the order found.
  std::vector<std::string> failures;
  // Frames of the client's arenas (replayed or flown) held against the server's, and samples compared.
  std::size_t frames_checked = 0;
  std::size_t samples_compared = 0;
  double seconds = 0.0;
  bool passed() const { return failures.empty(); }
};

ScheduleResult runSchedule(const Schedule& schedule);

}  // namespace quorvantile::explorer

#pragma once

// The compact input script of arena_replay: one line per run of identical frames,
//   <frames> <move_x> <move_y> <flags>
// where flags is "-" or letters: f fire, s focus (slow), g garbage, 1 2 3 ability slots.
// Blank lines and text after '#' are ignored.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile::tools {

struct ScriptRun {
  std::uint32_t frames = 0;
  LiveGameInput input;
};

struct ScriptParseResult {
  std::vector<ScriptRun> runs;
  std::string error;  // empty on success; otherwise names the line
};

ScriptParseResult parseArenaScript(std::istream& in);

// A busy pseudo-random session of `frames` frames: moving, firing, focusing, abilities and garbage
// presses, the same for a given seed on every machine.
std::vector<ScriptRun> generateArenaScript(std::uint32_t frames, std::uint32_t seed);

}  // namespace quorvantile::tools

/*
 * Reads and generates the compact arena input script as runs of identical frames. parseArenaScript
 * strips text after '#', skips blank lines and turns each other line into a ScriptRun. It stops at
 * the first malformed line with an error naming that line and keeps the runs read before it.
 * applyFlags sets the boolean inputs from the flag letters. generateArenaScript draws runs from a
 * seeded xorshift, so one seed always yields the same runs, and sometimes inserts one-frame press
 * runs.
 */
#include "arena_script.h"

#include <algorithm>
#include <sstream>

namespace quorvantile::tools {

namespace {

// Returns false on any character outside f s g 1 2 3, which the caller reports as a malformed
// line. A repeated letter sets the same flag again, and "-" leaves every flag false.
bool applyFlags(const std::string& flags, LiveGameInput& input) {
  if (flags == "-") {
    return true;
  }
  for (char flag : flags) {
    switch (flag) {
      case 'f':
        input.firing = true;
        break;
      case 's':
        input.focused = true;
        break;
      case 'g':
        input.garbage_triggered = true;
        break;
      case '1':
        input.ability_triggered[0] = true;
        break;
      case '2':
        input.ability_triggered[1] = true;
        break;
      case '3':
        input.ability_triggered[2] = true;
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

ScriptParseResult parseArenaScript(std::istream& in) {
  ScriptParseResult result;
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (const auto comment = line.find('#'); comment != std::string::npos) {
      line.erase(comment);
    }
    std::istringstream fields(line);
    long long frames = 0;
    ScriptRun run;
    std::string flags;
    // A line whose first field is not a number is skipped only if it holds nothing but spaces,
    // tabs or carriage returns, so comment-only lines pass and any other text fails.
    if (!(fields >> frames)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) {
        continue;
      }
      result.error = "line " + std::to_string(line_number) + ": expected a frame count";
      return result;
    }
    std::string rest;
    // The count must fit in 32 bits before the cast below, and zero is accepted. Any fifth field
    // read into rest rejects the line.
    if (frames < 0 || frames > 0xFFFFFFFFll || !(fields >> run.input.move_x >> run.input.move_y >> flags) ||
        !applyFlags(flags, run.input) || (fields >> rest)) {
      result.error = "line " + std::to_string(line_number) + ": expected <frames> <move_x> <move_y> <flags>";
      return result;
    }
    run.frames = static_cast<std::uint32_t>(frames);
    result.runs.push_back(run);
  }
  return result;
}

std::vector<ScriptRun> generateArenaScript(std::uint32_t frames, std::uint32_t seed) {
  // A 32-bit xorshift keeps the script independent of any library's generator.
  std::uint32_t state = seed * 2654435761u + 1u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  static constexpr float kAxis[] = {-1.0f, -0.6f, 0.0f, 0.3f, 1.0f};
  std::vector<ScriptRun> runs;
  std::uint32_t produced = 0;
  while (produced < frames) {
    ScriptRun run;
    // Each run lasts 1 to 40 frames, clipped to what remains: with 5 frames left and a draw of 40,
    // the run gets 5.
    run.frames = std::min<std::uint32_t>(frames - produced, 1 + next() % 40);
    run.input.move_x = kAxis[next() % 5];
    run.input.move_y = kAxis[next() % 5];
    run.input.firing = next() % 4 != 0;
    run.input.focused = next() % 5 == 0;
    runs.push_back(run);
    // Presses last one frame.
    if (next() % 6 == 0 && produced + run.frames < frames) {
      ScriptRun press = run;
      press.frames = 1;
      const std::uint32_t which = next() % 4;
      if (which == 3) {
        press.input.garbage_triggered = true;
      } else {
        press.input.ability_triggered[which] = true;
      }
      runs.push_back(press);
      produced += 1;
    }
    produced += run.frames;
  }
  return runs;
}

}  // namespace quorvantile::tools

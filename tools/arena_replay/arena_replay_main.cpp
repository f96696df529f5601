// arena_replay: builds one arena from seed, rank, loadout, shot and preset, steps it from an input
// script and prints "<frame> <hash>" after every update (frame counted from 0), and optionally
// the state dump of one frame. The basis of replay, desync and speed checks without a screen.
// With --versus the two arenas of a practice round play side by side under the client's own practice
// rules (both from the same seed, garbage presses sent into the other arena, the offline rank rule),
// and every line carries both hashes.

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arena_script.h"
#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"
#include "quorvantile/sim/pattern_runtime.h"

namespace {

using namespace quorvantile;

// Printed after the argument error whenever parseArguments fails.
constexpr std::string_view kUsage =
    "usage: arena_replay [--seed N] [--rank N] [--loadout A,B,C] [--shot straight|homing|wide]\n"
    "                    [--preset off|fan_vortex|orbit_split|drift_sandbox] [--size WxH]\n"
    "                    [--dump-frame N] [--versus [--auto-garbage]] (--generate FRAMES[:SEED] | SCRIPT | -)\n"
    "abilities: none, dodge_roll, bomb, gap, attack_boost, garbage_attack\n"
    "--versus: a practice round: player two's arena starts from the same seed and is driven by the\n"
    "          script generated from SEED + 1 (or the same script); garbage goes into the other arena\n"
    "          and the rank follows the score; lines are \"<frame> <hash> <hash>\"\n"
    "--auto-garbage: the second player sends garbage whenever the cooldown allows\n";

// The defaults give seed 1, rank 1, the default loadout and shot, no preset and the standard arena
// size. size_given is kept only so that --versus can reject an explicit --size.
struct Options {
  std::uint64_t seed = 1;
  std::uint32_t rank = 1;
  std::array<PlayerAbilityKind, kPlayerAbilitySlotCount> loadout = kDefaultPlayerAbilityLoadout;
  PlayerPrimaryShotKind shot = kDefaultPlayerPrimaryShot;
  pattern::Preset preset = pattern::Preset::Off;
  float width = kArenaWorldWidth;
  float height = kArenaWorldHeight;
  bool size_given = false;
  std::optional<std::uint64_t> dump_frame;
  // Set only by --generate. Its presence, not its value, picks a generated script over a script
  // path, so "--generate 0" gives an empty script and no output lines.
  std::optional<std::uint32_t> generate_frames;
  std::uint32_t generate_seed = 1;
  std::string script_path;
  bool versus = false;
  bool auto_garbage = false;
};

// Decimal digits only, the whole text, within 64 bits.
std::optional<std::uint64_t> parseNumber(std::string_view text) {
  std::uint64_t value = 0;
  const char* const last = text.data() + text.size();
  // from_chars stops at the first non-digit and accepts no sign or spaces. "12x" leaves end short
  // of last, so it is rejected. "+5", an empty text and values past 64 bits all come back with an
  // error.
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (error != std::errc{} || end != last) {
    return std::nullopt;
  }
  return value;
}

// Names must match exactly in lower case. Anything else gives nullopt and fails the loadout.
std::optional<PlayerAbilityKind> parseAbility(std::string_view name) {
  static constexpr std::pair<std::string_view, PlayerAbilityKind> kNames[] = {
      {"none", PlayerAbilityKind::None},
      {"dodge_roll", PlayerAbilityKind::DodgeRoll},
      {"bomb", PlayerAbilityKind::Bomb},
      {"gap", PlayerAbilityKind::Gap},
      {"attack_boost", PlayerAbilityKind::AttackBoost},
      {"garbage_attack", PlayerAbilityKind::GarbageAttack}};
  for (const auto& [text, kind] : kNames) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

// For a three-slot loadout, "a,b,c" passes. With "a,b", slot 1 finds no comma where one must
// follow, so it fails. With "a,b,c,d", the last slot still holds a comma and fails. Slots parsed
// before a failure stay written, but parseArguments then fails anyway.
bool parseLoadout(std::string_view text, Options& options) {
  for (std::size_t slot = 0; slot < kPlayerAbilitySlotCount; ++slot) {
    const std::size_t comma = text.find(',');
    const bool last = slot + 1 == kPlayerAbilitySlotCount;
    if (last != (comma == std::string_view::npos)) {
      return false;
    }
    const auto kind = parseAbility(text.substr(0, comma));
    if (!kind) {
      return false;
    }
    options.loadout[slot] = *kind;
    text = last ? std::string_view{} : text.substr(comma + 1);
  }
  return true;
}

bool parseArguments(int argc, char** argv, Options& options, std::string& error) {
  // Every option except --versus and --auto-garbage takes the next argument as its value, even one
  // that starts with "--". A missing value arrives as an empty view. The ++i at the loop's end
  // skips the consumed value.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool has_value = i + 1 < args.size();
    const std::string_view value = has_value ? args[i + 1] : std::string_view{};
    auto fail = [&] {
      error = "bad or missing value for " + std::string(arg);
      return false;
    };
    if (arg == "--seed") {
      const auto n = parseNumber(value);
      if (!n) return fail();
      options.seed = *n;
    } else if (arg == "--rank") {
      const auto n = parseNumber(value);
      // The rank is parsed as 64 bits, then capped to fit the uint32 field.
      if (!n || *n > UINT32_MAX) return fail();
      options.rank = static_cast<std::uint32_t>(*n);
    } else if (arg == "--loadout") {
      if (!parseLoadout(value, options)) return fail();
    } else if (arg == "--shot") {
      if (value == "straight")
        options.shot = PlayerPrimaryShotKind::Straight;
      else if (value == "homing")
        options.shot = PlayerPrimaryShotKind::Homing;
      else if (value == "wide")
        options.shot = PlayerPrimaryShotKind::Wide;
      else
        return fail();
    } else if (arg == "--preset") {
      if (!pattern::parsePreset(value, options.preset)) return fail();
    } else if (arg == "--size") {
      const std::size_t x = value.find('x');
      const auto w = parseNumber(value.substr(0, x));
      const auto h = x == std::string_view::npos ? std::nullopt : parseNumber(value.substr(x + 1));
      // Both sides of the "x" must be plain digits and at most 100000 each before conversion to
      // float. Without an "x", h stays empty and the value fails.
      if (!w || !h || *w > 100000 || *h > 100000) return fail();
      options.width = static_cast<float>(*w);
      options.height = static_cast<float>(*h);
      options.size_given = true;
    } else if (arg == "--dump-frame") {
      const auto n = parseNumber(value);
      if (!n) return fail();
      options.dump_frame = *n;
    } else if (arg == "--generate") {
      const std::size_t colon = value.find(':');
      const auto frames = parseNumber(value.substr(0, colon));
      // Without ":SEED" the generator seed is 1. Both parts must fit 32 bits because Options keeps
      // them as uint32.
      const auto seed =
          colon == std::string_view::npos ? std::optional<std::uint64_t>{1} : parseNumber(value.substr(colon + 1));
      if (!frames || !seed || *frames > UINT32_MAX || *seed > UINT32_MAX) return fail();
      options.generate_frames = static_cast<std::uint32_t>(*frames);
      options.generate_seed = static_cast<std::uint32_t>(*seed);
    } else if (arg == "--versus" || arg == "--auto-garbage") {
      (arg == "--versus" ? options.versus : options.auto_garbage) = true;
      continue;  // no value
    } else if (!arg.starts_with("--") || arg == "-") {
      if (!options.script_path.empty() || i + 1 != args.size()) {
        error = "the script must be the last and only positional argument";
        return false;
      }
      options.script_path = std::string(arg);
      continue;
    } else {
      error = "unknown option " + std::string(arg);
      return false;
    }
    ++i;  // consumed the value
  }
  // Exactly one script source is required: --generate and a script path together fail, and so does
  // neither.
  if (options.generate_frames.has_value() == !options.script_path.empty()) {
    error = "give either --generate or a script";
    return false;
  }
  if (options.auto_garbage && !options.versus) {
    error = "--auto-garbage needs --versus";
    return false;
  }
  if (options.size_given && options.versus) {
    error = "a practice round (--versus) is played on the standard arena; --size does not apply";
    return false;
  }
  return true;
}

// In --versus both arenas are built from this one start, so they share seed, rank, loadout and
// shot.
ArenaStart arenaStart(const Options& options) {
  return ArenaStart{.loadout = options.loadout,
                    .shot = options.shot,
                    .preset = options.preset,
                    .seed = options.seed,
                    .rank = options.rank,
                    .width = options.width,
                    .height = options.height};
}

// Walks the runs of a script one frame at a time.
class ScriptCursor {
 public:
  // Holds a reference, so the runs vector must outlive the cursor. In main, runs and second_runs
  // live through the whole loop.
  explicit ScriptCursor(const std::vector<tools::ScriptRun>& runs) : runs_(runs) {}

  // The next frame's input, or nothing once the script has ended.
  std::optional<LiveGameInput> next() {
    // Used-up runs are skipped first, including runs of zero frames. For runs {A×2, B×0, C×1} the
    // cursor yields A, A, C and then nothing.
    while (run_ < runs_.size() && used_ == runs_[run_].frames) {
      ++run_;
      used_ = 0;
    }
    if (run_ == runs_.size()) {
      return std::nullopt;
    }
    ++used_;
    return runs_[run_].input;
  }

 private:
  const std::vector<tools::ScriptRun>& runs_;
  // Index of the run now being handed out. It equals runs_.size() once the script is exhausted.
  std::size_t run_ = 0;
  // Frames already handed out from the current run.
  std::uint32_t used_ = 0;
};

}  // namespace

// Exit code 2 means bad arguments. 1 means a script that cannot be opened or parsed, or a failed
// write to stdout. 0 means every line was written.
int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseArguments(argc, argv, options, error)) {
    std::cerr << "arena_replay: " << error << '\n' << kUsage;
    return 2;
  }

  std::vector<tools::ScriptRun> runs;
  if (options.generate_frames) {
    runs = tools::generateArenaScript(*options.generate_frames, options.generate_seed);
  } else {
    tools::ScriptParseResult parsed;
    if (options.script_path == "-") {
      parsed = tools::parseArenaScript(std::cin);
    } else {
      std::ifstream file(options.script_path);
      if (!file) {
        std::cerr << "arena_replay: cannot open " << options.script_path << '\n';
        return 1;
      }
      parsed = tools::parseArenaScript(file);
    }
    if (!parsed.error.empty()) {
      std::cerr << "arena_replay: " << parsed.error << '\n';
      return 1;
    }
    runs = std::move(parsed.runs);
  }

  // A generated script gives player two its own script from seed + 1. A script read from a file is
  // copied, so both arenas play the same inputs.
  std::vector<tools::ScriptRun> second_runs;
  if (options.versus) {
    second_runs = options.generate_frames
                      ? tools::generateArenaScript(*options.generate_frames, options.generate_seed + 1)
                      : runs;
  }

  LiveGameState arena = startArena(arenaStart(options));
  std::optional<LiveGameState> second;
  if (options.versus) {
    second.emplace(startArena(arenaStart(options)));
  }
  // Without --versus, second_inputs walks an empty vector and is never read.
  ScriptCursor first_inputs(runs);
  ScriptCursor second_inputs(second_runs);

  std::string out;
  // Only the first script sets the run's length. If player two's runs end sooner, that arena gets
  // a default LiveGameInput for each remaining frame.
  while (const std::optional<LiveGameInput> next = first_inputs.next()) {
    const LiveGameInput input = *next;
    // The frame is read before the step, so the first line is frame 0 and each hash is the state
    // after that frame's update.
    const std::uint64_t frame = arena.simulationFrame();
    if (second) {
      const LiveGameInput second_input = second_inputs.next().value_or(LiveGameInput{});
      // In versus both arenas advance together through stepPracticeArenas instead of their own
      // update calls.
      stepPracticeArenas(arena, *second, input, second_input, options.auto_garbage);
    } else {
      arena.update(kFixedStepSeconds, options.width, options.height, input);
    }
    out += std::to_string(frame);
    out += ' ';
    out += std::to_string(arena.deterministicStateHash());
    if (second) {
      out += ' ';
      out += std::to_string(second->deterministicStateHash());
    }
    out += '\n';
    // Comparing the optional with the frame is false while it is unset, so nothing is dumped
    // without --dump-frame.
    if (options.dump_frame == frame) {
      out += arena.deterministicStateDump();
      out += '\n';
      if (second) {
        out += second->deterministicStateDump();
        out += '\n';
      }
    }
    // Output is gathered in a string and written to stdout each time it passes 64 KiB, so long
    // runs write in large chunks.
    if (out.size() > (1u << 16)) {
      std::cout << out;
      out.clear();
    }
  }
  std::cout << out;
  std::cout.flush();
  // A failed write leaves std::cout in an error state, which turns the exit code to 1.
  return std::cout ? 0 : 1;
}

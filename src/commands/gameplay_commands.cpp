/*
 * Registers the gameplay console commands: equipment, rank, enemy pattern, replay recording and
 * playback, state dumps, background shader, fps cap and vsync. Each handler copies
 * GameplayCommandTargets and calls a command function that checks the token count (tokens[0] is
 * the command name). Before acting through local_play, replay, background or pacing, that function
 * refuses changes a networked match or a running replay would not see. A recording whose save
 * failed is kept, and replay_record, replay_stop and replay_status each handle that kept state
 * separately. parseWholeInt and parseSeedWord are the exported word parsers used by rank and
 * replay_record.
 */
#include "gameplay_commands.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>

#include "command_usage.h"
#include "input_config.h"
#include "localization.h"
#include "quorvantile/sim/pattern_runtime.h"
#include "replay/replay_file.h"
#include "text_rules.h"

namespace quorvantile {
namespace {

// These are the names offered by the pattern command's completion.
constexpr std::string_view kPatternPresetNames[] = {"off", "fan_vortex", "orbit_split", "drift_sandbox"};

// Builds the {success, text} results used by every command below.
CommandResult reply(std::string text) { return {true, std::move(text)}; }
CommandResult failure(std::string text) { return {false, std::move(text)}; }

// The names that begin with the partial word, for a line of at most two words.
std::vector<std::string> completeFirstArgument(const std::vector<std::string>& tokens, std::string_view partial,
                                               std::span<const std::string_view> names) {
  std::vector<std::string> matches;
  // Completion applies only while typing the first argument; once a line has more than two tokens,
  // nothing is offered.
  if (tokens.size() > 2) {
    return matches;
  }
  for (std::string_view name : names) {
    // Matches by prefix, so the partial word "o" offers both "off" and "orbit_split".
    if (name.starts_with(partial)) {
      matches.emplace_back(name);
    }
  }
  return matches;
}

// The completer defaults to empty, so a command registered without one offers no completion.
ConsoleCommand command(std::string name, std::string description, ConsoleCommandHandler handler,
                       ConsoleCommandCompletionHandler completer = {}) {
  return ConsoleCommand{std::move(name), std::move(description), std::move(handler), std::move(completer)};
}

// The local arenas while they hold a started session, else null.
const LiveGameState* localArena(const GameplayCommandTargets& t) {
  // rankCommand and patternCommand dereference this result without a null check, after
  // ensureSession or restartWithPattern.
  return t.local_play->localMatch().started() ? &t.local_play->localMatch().playerOneArena() : nullptr;
}

// Used only by "simdump remote"; it is null until the second arena has started.
const LiveGameState* secondArena(const GameplayCommandTargets& t) {
  return t.local_play->localMatch().secondArenaStarted() ? &t.local_play->localMatch().secondArena() : nullptr;
}

// A replay records or plays: a rank or pattern changed now would be in the arena but not in the file.
bool replayRunning(const GameplayCommandTargets& t) {
  const replay::ReplayPlayback& playback = t.replay->playback();
  // A playback that has reached its end no longer counts, so rank and pattern can change again
  // once it finishes.
  return t.replay->recorder().isRecording() || (playback.active() && !playback.finished());
}

std::string equipmentText(const GameplayCommandTargets& t) {
  std::string text = "equipment\n - primary_shot: ";
  const LocalLoadout equipped = t.local_play->equippedLoadout();
  const PlayerPrimaryShotKind shot = equipped.shot;
  // Only the three listed kinds get a display name; any other value is shown as "unknown".
  const bool known_shot = shot == PlayerPrimaryShotKind::Straight || shot == PlayerPrimaryShotKind::Homing ||
                          shot == PlayerPrimaryShotKind::Wide;
  text += known_shot ? primaryShotDisplayName(shot) : "unknown";
  // Ability slots are printed from 1, so abilities[0] appears as ability_1.
  for (std::size_t slot = 0; slot < equipped.abilities.size(); ++slot) {
    text += "\n - ability_" + std::to_string(slot + 1) + ": ";
    text += playerAbilityName(equipped.abilities[slot]);
  }
  text += "\n - available_primary_shots: straight, homing, wide";
  return text;
}

CommandResult equipmentSelectCommand(const GameplayCommandTargets& t, const std::vector<std::string>& tokens) {
  static const std::string kUsage = "equipment_select primary_shot <straight|homing|wide>";
  // Requires exactly "primary_shot <kind>"; equipment cannot change while in game.
  if (tokens.size() != 3) {
    return usageFailure(kUsage);
  }
  if (t.local_play->inGame()) {
    return failure(std::string(tr(TextId::EquipmentLocked)));
  }
  // The slot word is compared in its normalized form against "primaryshot".
  if (normalizedName(tokens[1]) != "primaryshot") {
    return failure("only primary_shot is selectable via command right now");
  }
  const std::optional<PlayerPrimaryShotKind> shot = parsePrimaryShotKind(tokens[2]);
  if (!shot) {
    return failure("unknown primary shot; use straight, homing, or wide");
  }
  // Even a kind that parsed can still be refused by equipPrimaryShot, whose error text becomes the
  // reply.
  if (std::string error; !t.local_play->equipPrimaryShot(*shot, error)) {
    return failure(std::move(error));
  }
  return reply("primary_shot = " + std::string(primaryShotDisplayName(*shot)));
}

CommandResult rankCommand(const GameplayCommandTargets& t, const std::vector<std::string>& tokens) {
  if (!t.local_play->inGame()) {
    return failure("rank is only available during practice or live game");
  }
  // In a networked match a set is always refused, and a plain read is refused too unless the local
  // arena has already started.
  if (t.local_play->networkedMatch() && (tokens.size() == 2 || localArena(t) == nullptr)) {
    return failure("rank cannot change during a networked match");
  }
  // Runs before any read, so localArena is dereferenced below without a check.
  t.local_play->ensureSession();
  if (tokens.size() == 1) {
    return reply("rank: " + std::to_string(localArena(t)->stats().rank));
  }
  if (tokens.size() != 2) {
    return usageFailure("rank [1-255]");
  }
  // Only setting the rank is blocked by a running replay; reading it is not.
  if (replayRunning(t)) {
    return failure("rank cannot change while a replay records or plays");
  }
  // The whole word must be an integer: "+12" is accepted, while "12x" and "1.5" are rejected.
  const std::optional<int> value = parseWholeInt(tokens[1]);
  if (!value) {
    return failure("rank must be an integer from 1 to 255");
  }
  if (*value < 1 || *value > 255) {
    return failure("rank must be between 1 and 255");
  }
  t.local_play->setRank(static_cast<std::uint32_t>(*value));
  // The reply reads the rank back from the arena instead of echoing the argument.
  return reply("rank set to " + std::to_string(localArena(t)->stats().rank));
}

// A save of the recording failed: the error, and where the recording went.
CommandResult unsavedRecordingFailure(std::string error) {
  // Appends how to recover the kept recording to the save error.
  return failure(std::move(error) +
                 "\nthe recording is kept: replay_stop tries again, replay_record <path> saves it elsewhere");
}

CommandResult replayRecordCommand(const GameplayCommandTargets& t, const std::vector<std::string>& tokens) {
  if (!argumentCountWithin(tokens, 1, 2)) {
    return usageFailure("replay_record <path> [seed]");
  }
  if (t.local_play->networkedMatch()) {
    return failure("replays cannot be recorded during a networked match");
  }
  if (t.replay->recorder().isRecording()) {
    return failure("replay recording is already active");
  }
  // A kept recording takes priority: this call only saves it to the new path, and any seed word is
  // ignored.
  if (t.replay->recorder().hasUnsavedRecording()) {
    // The recording whose save failed goes to this path first; a new one is started by the next call.
    std::string error;
    const std::filesystem::path path = tokens[1];
    if (!t.replay->saveUnsavedRecording(path, error)) {
      return unsavedRecordingFailure(std::move(error));
    }
    return reply("kept replay recording saved to " + path.string());
  }
  // Without a seed word the recording uses a fresh seed from newSeed.
  std::uint64_t seed = t.local_play->newSeed();
  if (tokens.size() == 3) {
    const std::optional<std::uint64_t> given = parseSeedWord(tokens[2]);
    if (!given) {
      return failure("seed must be an unsigned integer");
    }
    seed = *given;
  }
  const std::filesystem::path path = tokens[1];
  t.replay->startRecording(path, seed);
  // The reply shows the match's seed after startRecording, not the word that was typed.
  return reply("recording replay to " + path.string() + " with seed " +
               std::to_string(t.local_play->localMatch().seed()));
}

CommandResult patternCommand(const GameplayCommandTargets& t, const std::vector<std::string>& tokens) {
  // A plain read uses playerOneArena directly, so it works before any session has started.
  if (tokens.size() == 1) {
    return reply("pattern: " +
                 std::string(pattern::presetName(t.local_play->localMatch().playerOneArena().enemyPatternPreset())));
  }
  if (tokens.size() != 2) {
    return usageFailure("pattern [off|fan_vortex|orbit_split|drift_sandbox]");
  }
  if (t.local_play->networkedMatch()) {
    return failure("pattern cannot change during a networked match");
  }
  if (replayRunning(t)) {
    return failure("pattern cannot change while a replay records or plays");
  }
  pattern::Preset preset = pattern::Preset::Off;
  if (!pattern::parsePreset(tokens[1], preset)) {
    return failure("unknown pattern preset");
  }
  // The match restarts with the new preset, and the reply reads the preset back from the restarted
  // arena.
  t.local_play->restartWithPattern(preset);
  return reply("pattern set to " + std::string(pattern::presetName(localArena(t)->enemyPatternPreset())));
}

CommandResult replayStopCommand(const GameplayCommandTargets& t) {
  // Works on an active recording or a kept one; finishRecording is the call that saves it, and a
  // repeated failure keeps it again.
  if (!t.replay->recorder().isRecording() && !t.replay->recorder().hasUnsavedRecording()) {
    return failure("no replay recording is active");
  }
  std::string error;
  if (!t.replay->finishRecording(error)) {
    return unsavedRecordingFailure(std::move(error));
  }
  return reply("replay saved");
}

CommandResult replayPlayCommand(const GameplayCommandTargets& t, const std::vector<std::string>& tokens) {
  if (tokens.size() != 2) {
    return usageFailure("replay_play <path>");
  }
  if (t.local_play->networkedMatch()) {
    return failure("replays cannot be played during a networked match");
  }
  // Playback is refused while recording, but a kept unsaved recording does not block it.
  if (t.replay->recorder().isRecording()) {
    return failure("stop replay recording before playback");
  }
  replay::ReplayDocument document;
  std::string error;
  if (!replay::loadReplayFromFile(tokens[1], document, error)) {
    return failure(std::move(error));
  }
  // A replay recorded at another simulation rate is rejected before playback starts.
  if (document.session.fixed_fps != LiveGameState::kFixedFps) {
    return failure("replay fps does not match current sim fps");
  }
  // The frame count is read before the document is moved into startPlayback, since it cannot be
  // read after the move.
  const std::uint32_t total_frames = document.total_frames;
  t.replay->startPlayback(std::move(document));
  return reply("loaded replay " + tokens[1] + " (" + std::to_string(total_frames) + " frames)");
}

// Reports the first matching state in this order: recording, kept unsaved, playback document
// loaded, idle. Every line ends with the deterministic hash of player one's arena.
CommandResult replayStatusCommand(const GameplayCommandTargets& t) {
  const LiveGameState& arena = t.local_play->localMatch().playerOneArena();
  const std::string hash = " hash=" + std::to_string(arena.deterministicStateHash());
  const std::optional<std::filesystem::path>& path = t.replay->recordPath();
  // With no record path the path text is empty.
  const std::string path_text = path ? path->string() : std::string();
  if (t.replay->recorder().isRecording()) {
    return reply("recording replay to " + path_text + " frame=" + std::to_string(arena.simulationFrame()) + hash);
  }
  if (t.replay->recorder().hasUnsavedRecording()) {
    return reply("replay recording kept, not saved to " + path_text + hash);
  }
  const replay::ReplayPlayback& playback = t.replay->playback();
  if (const std::optional<replay::ReplayDocument>& document = playback.document()) {
    const std::uint32_t total = document->total_frames;
    // The shown frame is clamped to the total, so frame 1205 of 1200 appears as 1200/1200.
    return reply("replay playback frame=" + std::to_string(std::min(playback.frame(), total)) + "/" +
                 std::to_string(total) + hash);
  }
  return reply("replay idle seed=" + std::to_string(t.local_play->localMatch().seed()) + hash);
}

CommandResult simdumpCommand(const GameplayCommandTargets& t, const std::vector<std::string>& tokens) {
  if (tokens.size() > 2) {
    return usageFailure("simdump [local|remote]");
  }
  // Only "remote" selects the second arena; any other second word, or none, dumps the local arena.
  if (tokens.size() == 2 && tokens[1] == "remote") {
    const LiveGameState* arena = secondArena(t);
    return arena ? reply(arena->deterministicStateDump()) : failure("remote sim not initialized");
  }
  const LiveGameState* arena = localArena(t);
  return arena ? reply(arena->deterministicStateDump()) : failure("local sim not initialized");
}

CommandResult backgroundCommand(const GameplayCommandTargets& t, const std::vector<std::string>& tokens) {
  // With no background shader the current preset is reported as Off.
  const BackgroundPreset current = t.background ? t.background->preset() : BackgroundPreset::Off;
  if (tokens.size() == 1) {
    return reply("background: " + std::string(BackgroundShader::presetLabel(current)));
  }
  if (tokens.size() != 2) {
    return usageFailure("background [off|tunnel|test]");
  }
  BackgroundPreset preset = BackgroundPreset::Off;
  if (!BackgroundShader::presetFromName(tokens[1], preset)) {
    return failure("unknown background preset");
  }
  // Off is accepted without a shader; every other preset needs a shader that reports ready.
  if (preset != BackgroundPreset::Off && (t.background == nullptr || !t.background->isReady())) {
    return failure("background shader is not available");
  }
  if (t.background) {
    t.background->setPreset(preset);
  }
  // The reply reads the preset back from the shader, or uses the requested one (necessarily Off)
  // when there is no shader.
  const BackgroundPreset now = t.background ? t.background->preset() : preset;
  return reply("background set to " + std::string(BackgroundShader::presetLabel(now)));
}

// A cap below 1 means off, so 0 gives "; fps cap off" and 144 gives "; fps cap = 144".
std::string capSuffix(std::int32_t cap) { return cap < 1 ? "; fps cap off" : "; fps cap = " + std::to_string(cap); }

CommandResult fpsCapCommand(const GameplayCommandTargets& t, const std::vector<std::string>& tokens) {
  FramePacing& pacing = *t.pacing;
  const std::int32_t cap = pacing.fpsCap();
  if (tokens.size() == 1) {
    return reply(cap < 1 ? "fps_cap: off" : "fps_cap: " + std::to_string(cap));
  }
  if (tokens.size() != 2) {
    return usageFailure("fps_cap [value|off]");
  }
  if (tokens[1] == "off") {
    // "off" is stored as cap 0.
    pacing.setFpsCap(0);
    return reply("fps cap disabled");
  }
  const std::optional<int> value = parseLeadingInt(tokens[1]);
  if (!value) {
    return failure("fps cap must be an integer or off");
  }
  // The cap has a minimum of 30 but no maximum; 29 is refused.
  if (*value < 30) {
    return failure("fps cap must be at least 30");
  }
  pacing.setFpsCap(*value);
  // The reply reads the cap back from pacing.
  return reply("fps cap set to " + std::to_string(pacing.fpsCap()));
}

CommandResult vsyncCommand(const GameplayCommandTargets& t, const std::vector<std::string>& tokens) {
  FramePacing& pacing = *t.pacing;
  if (tokens.size() == 1) {
    return reply(std::string("vsync: ") + (pacing.vsync() ? "on" : "off"));
  }
  if (tokens.size() == 2 && (tokens[1] == "on" || tokens[1] == "off")) {
    // The reply is built from the vsync state read back from pacing after the set, with the
    // current cap appended.
    pacing.setVsync(tokens[1] == "on");
    if (pacing.vsync()) {
      return reply("vsync enabled" + capSuffix(pacing.fpsCap()));
    }
    return reply("vsync disabled" + capSuffix(pacing.fpsCap()) + ", sim remains fixed at 60 hz");
  }
  return usageFailure("vsync [on|off]");
}

}  // namespace

std::optional<int> parseWholeInt(std::string_view word) {
  // std::from_chars rejects a leading '+', so a single one is stripped. "++5" and "+-5" keep it
  // and fail, "+42" gives 42 and "-7" gives -7.
  if (word.size() > 1 && word.front() == '+' && word[1] != '-' && word[1] != '+') {
    word.remove_prefix(1);
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The word must be consumed to its end, so "42 " fails, and a value out of int range fails
  // through ec.
  if (ec != std::errc() || end != word.data() + word.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::uint64_t> parseSeedWord(std::string_view word) {
  // strtoull needs a NUL-terminated string, so the view is copied first.
  const std::string text(word);
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(begin, &end, 10);
  // Rejects a word with no digits, a value beyond unsigned long long (ERANGE), and any trailing
  // characters.
  if (end == begin || errno == ERANGE || *end != '\0') {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(value);
}

void registerGameplayConsoleCommands(InGameConsole& console, const GameplayCommandTargets& targets) {
  // Every handler holds its own copy of the targets.
  const GameplayCommandTargets& t = targets;
  console.registerCommand(command("equipment", "List current equipment.",
                                  [t](const std::vector<std::string>&) { return reply(equipmentText(t)); }));
  console.registerCommand(
      command("equipment_select", "equipment_select primary_shot <straight|homing|wide>",
              [t](const std::vector<std::string>& tokens) { return equipmentSelectCommand(t, tokens); }));
  console.registerCommand(
      command("rank", "rank [1-255]", [t](const std::vector<std::string>& tokens) { return rankCommand(t, tokens); }));
  console.registerCommand(
      command("replay_record", "replay_record <path> [seed]",
              [t](const std::vector<std::string>& tokens) { return replayRecordCommand(t, tokens); }));
  console.registerCommand(command(
      "pattern", "pattern [off|fan_vortex|orbit_split|drift_sandbox]",
      [t](const std::vector<std::string>& tokens) { return patternCommand(t, tokens); },
      [](const std::vector<std::string>& tokens, std::string_view partial) {
        // pattern completes from kPatternPresetNames, and background (below) from the shader's own
        // name list.
        return completeFirstArgument(tokens, partial, kPatternPresetNames);
      }));
  console.registerCommand(command("replay_stop", "Stop and save the active replay recording.",
                                  [t](const std::vector<std::string>&) { return replayStopCommand(t); }));
  console.registerCommand(command("replay_play", "replay_play <path>", [t](const std::vector<std::string>& tokens) {
    return replayPlayCommand(t, tokens);
  }));
  console.registerCommand(command("replay_status", "Show current replay recording/playback state.",
                                  [t](const std::vector<std::string>&) { return replayStatusCommand(t); }));
  console.registerCommand(command("simdump", "simdump [local|remote]",
                                  [t](const std::vector<std::string>& tokens) { return simdumpCommand(t, tokens); }));
  console.registerCommand(command(
      "background", "background [off|tunnel|test]",
      [t](const std::vector<std::string>& tokens) { return backgroundCommand(t, tokens); },
      [](const std::vector<std::string>& tokens, std::string_view partial) {
        return completeFirstArgument(tokens, partial, BackgroundShader::presetNames());
      }));
  console.registerCommand(command("fps_cap", "fps_cap [value|off]",
                                  [t](const std::vector<std::string>& tokens) { return fpsCapCommand(t, tokens); }));
  console.registerCommand(command("vsync", "vsync [on|off]",
                                  [t](const std::vector<std::string>& tokens) { return vsyncCommand(t, tokens); }));
}

}  // namespace quorvantile

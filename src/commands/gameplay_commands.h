#pragma once

// The gameplay console commands: equipment, equipment_select, rank, replay_record, pattern,
// replay_stop, replay_play, replay_status, simdump, background, fps_cap and vsync, registered in that
// order. They read and change the application through the targets below, the replay session through
// its ReplayControl; those do the work (starting sessions, recording, playing back) and the commands
// check words and write replies.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "background_shader.h"
#include "console.h"
#include "frame_pacing.h"
#include "input_settings.h"
#include "local_match.h"
#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/pattern_runtime_fwd.h"
#include "replay/replay_playback.h"
#include "replay/replay_recorder.h"

namespace quorvantile {

// The replay session as the replay commands see it: what it records or plays and where the recording
// goes, and starting a recording or a playback, finishing a recording and saving a kept one.
class ReplayControl {
 public:
  virtual const replay::ReplayRecorder& recorder() const = 0;
  virtual const replay::ReplayPlayback& playback() const = 0;
  // Where the recording is written (also while a recording whose save failed is kept).
  virtual const std::optional<std::filesystem::path>& recordPath() const = 0;
  // Stops playback, starts a session with the seed and begins recording into the path (Practice,
  // menu closed).
  virtual void startRecording(const std::filesystem::path& path, std::uint64_t seed) = 0;
  // Finishes the recording and writes its file; a recording that could not be written is kept.
  virtual bool finishRecording(std::string& error) = 0;
  // Writes the kept recording to another path.
  virtual bool saveUnsavedRecording(const std::filesystem::path& path, std::string& error) = 0;
  // Starts playing a loaded replay (Practice, menu closed).
  virtual void startPlayback(replay::ReplayDocument document) = 0;

 protected:
  ~ReplayControl() = default;
};

struct GameplayCommandTargets {
  // Practice or a live game is running (equipment is locked, rank applies).
  std::function<bool()> in_game;
  // A networked match is running: commands that rebuild the local arena are refused.
  std::function<bool()> networked_match;

  // The equipped primary shot, read from the input settings it is saved with.
  const InputSettings* input_settings = nullptr;
  std::function<std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>()> abilities;
  // Equips the shot on the player and both local arenas, then saves the input configuration; false
  // with the save's error text on failure.
  std::function<bool(PlayerPrimaryShotKind, std::string& error)> equip_primary_shot;

  // Both local arenas and their session's seed; player one's arena is reported started or not.
  const LocalMatch* local_match = nullptr;
  std::function<std::uint64_t()> generate_seed;
  // Starts a local session (fresh seed, rank 1) unless one exists.
  std::function<void()> ensure_local_session;
  // Sets the local arena's rank; offline also the second arena's, and the practice round starts over.
  std::function<void(std::uint32_t)> set_rank;
  // Restarts both local arenas with the preset, keeping the session's seed and rank.
  std::function<void(pattern::Preset)> restart_with_pattern;

  // The replay recorder and player.
  ReplayControl* replay = nullptr;

  // Null until the application holds a background shader: it then answers as an unready shader.
  BackgroundShader* background = nullptr;
  // The window's vsync and frame cap, which fps_cap and vsync change.
  FramePacing* pacing = nullptr;
};

// A decimal number that must use the whole word; a leading + or - is accepted.
std::optional<int> parseWholeInt(std::string_view word);
// A decimal unsigned 64-bit number that must use the whole word; a leading - negates it modulo 2^64.
std::optional<std::uint64_t> parseSeedWord(std::string_view word);

void registerGameplayConsoleCommands(InGameConsole& console, const GameplayCommandTargets& targets);

}  // namespace quorvantile

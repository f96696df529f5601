#pragma once

// The gameplay console commands: equipment, equipment_select, rank, replay_record, pattern,
// replay_stop, replay_play, replay_status, simdump, background, fps_cap and vsync, registered in that
// order. They read and change the local session through its LocalPlayControl, the replay session
// through its ReplayControl and the rest through the targets below; those do the work (starting
// sessions, recording, playing back) and the commands check words and write replies.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "background_shader.h"
#include "console.h"
#include "frame_pacing.h"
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

// The local session as the gameplay commands see it: whether a game or a networked match runs, both
// local arenas, the equipped shot and abilities, and equipping a shot, starting a session, changing
// the rank and restarting with a pattern.
class LocalPlayControl {
 public:
  // Practice or a live game is running (equipment is locked, rank applies).
  virtual bool inGame() const = 0;
  // A networked match is running: commands that rebuild the local arena are refused.
  virtual bool networkedMatch() const = 0;
  // Both local arenas and their session's seed; player one's arena is reported started or not.
  virtual const LocalMatch& localMatch() const = 0;
  // The equipped abilities and primary shot (the shot as the input settings save it).
  virtual LocalLoadout equippedLoadout() const = 0;
  // Equips the shot on the player and both local arenas, then saves the input configuration; false
  // with the save's error text on failure.
  virtual bool equipPrimaryShot(PlayerPrimaryShotKind shot, std::string& error) = 0;
  // A fresh session seed.
  virtual std::uint64_t newSeed() const = 0;
  // Starts a local session (fresh seed, rank 1) unless one exists.
  virtual void ensureSession() = 0;
  // Sets the local arena's rank; offline also the second arena's, and the practice round starts over.
  virtual void setRank(std::uint32_t rank) = 0;
  // Restarts both local arenas with the preset, keeping the session's seed and rank.
  virtual void restartWithPattern(pattern::Preset preset) = 0;

 protected:
  ~LocalPlayControl() = default;
};

struct GameplayCommandTargets {
  // The local session: the state, both local arenas and the equipment.
  LocalPlayControl* local_play = nullptr;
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

#pragma once

// The replay session: the recorder and the player of the local arenas' replays, and the switching
// between recording, playing back and neither. A recording starts a session of its own and keeps the
// inputs of each fixed step, with its own frame count; a playback starts the local arenas on the
// replay's session and loadout and feeds each step the recorded inputs, checking the recorded final
// hash at the end. Where a session ends, a playback stops and a recording is written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app_state_machine.h"
#include "gameplay_commands.h"
#include "local_match.h"
#include "log.h"
#include "quorvantile/sim/live_game_state.h"
#include "replay/replay_playback.h"
#include "replay/replay_recorder.h"

namespace quorvantile {

// What the replay session asks of the application around it.
struct ReplaySessionHooks {
  // Starts both local arenas on a fresh session from the seed at rank 1 with the player's equipment
  // (dropping the presses latched for the next step) and returns that equipment, which a recording keeps.
  std::function<LocalLoadout(std::uint64_t seed)> start_local_session;
  // Drops the presses latched for the next step: a playback's steps take the replay's inputs only.
  std::function<void()> clear_latched_presses;
  // Shows a line in the console beside the log.
  std::function<void(std::string text, LogLevel level)> echo;
};

class ReplaySession final : public ReplayControl {
 public:
  // A recording holds at most `max_recorded_events` events: by default the longest replay a load accepts.
  ReplaySession(LocalMatch& match, AppStateMachine& states, const Logger& logger, ReplaySessionHooks hooks,
                std::size_t max_recorded_events = replay::kMaxReplayEvents);

  const replay::ReplayRecorder& recorder() const override { return recorder_; }
  const replay::ReplayPlayback& playback() const override { return playback_; }
  // Where the recording is written (also while a recording whose save failed is kept).
  const std::optional<std::filesystem::path>& recordPath() const override { return record_path_; }
  bool recording() const { return recorder_.isRecording(); }
  // A replay is loaded (also once it has fed its last frame): it, not the frame's controls, drives the steps.
  bool playing() const { return playback_.active(); }
  // The shot and abilities of the replay being played, which the local arenas play with meanwhile.
  std::optional<LocalLoadout> playbackLoadout() const;

  // ---- Starting and ending ----
  // Stops a playback, starts a session from the seed and begins recording into the path (Practice,
  // menu closed).
  void startRecording(const std::filesystem::path& path, std::uint64_t seed) override;
  // Starts the local arenas on the replay's session and loadout and plays it (Practice, menu closed);
  // the player's own equipment is neither changed nor saved.
  void startPlayback(replay::ReplayDocument document) override;
  void stopPlayback() { playback_.stop(); }
  // Finishes the recording and writes its file; a recording that could not be written is kept with its
  // path for another try. Without a path or a recording, whatever the recorder holds is dropped.
  bool finishRecording(std::string& error) override;
  // Writes a kept recording to another path (which becomes its path if this save fails too).
  bool saveUnsavedRecording(const std::filesystem::path& path, std::string& error) override;
  // Finishes the recording, logging a failed save on the replay channel.
  void finishRecordingOrWarn();
  // A session ends (the game is left, a networked match starts or its link drops): the playback stops
  // and the recording is written.
  void endSession();

  // ---- The fixed steps ----
  // A finished practice round starts over while recording: the restart is marked in the recording and
  // the next round starts from a seed derived from the last, so that a playback starts the same round.
  void restartRecordedRound();
  // The next step's inputs of both players from the replay, a recorded round restart started first;
  // none once the replay has fed its last frame.
  std::optional<std::pair<LiveGameInput, LiveGameInput>> takeStepInputs();
  // Keeps a step's inputs while recording; player two's only when `with_player_two` (a practice round
  // with two players). A recording that could pass the longest replay with this step ends before it
  // and is saved, with a line in the log and the console.
  void recordStep(const LiveGameInput& player_one, const LiveGameInput& player_two, bool with_player_two);
  // After a step: a playback moves on, and once finished the arena is checked against the recorded hash.
  void stepTaken();

 private:
  // A round restart the replay recorded: the next round from a seed derived from the last, on the
  // replay's loadout, in the middle of the frame's steps.
  void startNextReplayedRound();
  // The recording holds as many events as it may: it is finished and saved (kept when the save fails).
  void endFullRecording();
  // The end of a playback: a recorded last round restart is started, then the hash is compared, a miss
  // being a warning in the log and the console.
  void completePlayback();

  LocalMatch& match_;
  AppStateMachine& states_;
  const Logger& logger_;
  ReplaySessionHooks hooks_;
  replay::ReplayRecorder recorder_;
  std::optional<std::filesystem::path> record_path_;
  // Fixed steps recorded so far: the recording's own frame count, which goes on across a round restart
  // (the arena's frame goes back to 0 there).
  std::uint32_t record_frame_ = 0;
  // The replay being played back (document, timeline, next frame, finished).
  replay::ReplayPlayback playback_;
};

}  // namespace quorvantile

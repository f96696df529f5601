/*
 * Records and plays back local replays around the fixed simulation steps. startRecording and
 * startPlayback each start the local arenas and enter Practice with the menu closed. During a
 * step, takeStepInputs feeds a playback, recordStep keeps a recording's inputs, and stepTaken
 * moves a playback on. A recording counts frames in record_frame_, which survives round restarts,
 * and is written with the arena's state hash, which a playback's end compares against.
 * record_path_ is shared by a recording in progress and one whose save failed.
 */
#include "replay_session.h"

#include "replay/replay_file.h"

namespace quorvantile {

ReplaySession::ReplaySession(LocalMatch& match, AppStateMachine& states, const Logger& logger, ReplaySessionHooks hooks,
                             std::size_t max_recorded_events)
    : match_(match), states_(states), logger_(logger), hooks_(std::move(hooks)), recorder_(max_recorded_events) {}

std::optional<LocalLoadout> ReplaySession::playbackLoadout() const {
  if (const std::optional<replay::ReplayDocument>& document = playback_.document()) {
    return LocalLoadout{document->session.equipped_player_abilities, document->session.equipped_primary_shot};
  }
  return std::nullopt;
}

void ReplaySession::startRecording(const std::filesystem::path& path, std::uint64_t seed) {
  // A running playback is stopped first, since while it is active the replay, not the controls
  // being recorded, drives the steps.
  stopPlayback();
  record_path_ = path;
  const LocalLoadout equipped = hooks_.start_local_session(seed);
  const LiveGameState& arena = match_.playerOneArena();
  replay::ReplaySessionConfig session;
  session.fixed_fps = LiveGameState::kFixedFps;
  // The seed is read back from the match the hook just started, not taken from the argument, so
  // the recording holds the session as it actually began.
  session.random_seed = match_.seed();
  session.initial_rank = arena.stats().rank;
  session.enemy_pattern_preset = arena.enemyPatternPreset();
  session.equipped_primary_shot = equipped.shot;
  session.equipped_player_abilities = equipped.abilities;
  recorder_.begin(session);
  // The frame count restarts only here; round restarts within this recording keep counting from
  // where they are.
  record_frame_ = 0;
  states_.enter(ClientAppState::Practice, AppStateMachine::Menu::Close);
}

void ReplaySession::startPlayback(replay::ReplayDocument document) {
  // The session is copied out before the document is moved into playback_, which leaves `document`
  // unusable.
  const replay::ReplaySessionConfig session = document.session;
  playback_.start(std::move(document));
  hooks_.clear_latched_presses();
  match_.playerOneArena().setEnemyPatternPreset(session.enemy_pattern_preset);
  match_.start(session.random_seed, session.initial_rank, session.equipped_player_abilities,
               session.equipped_primary_shot);
  states_.enter(ClientAppState::Practice, AppStateMachine::Menu::Close);
  // A replay with no frames is already finished here, so its hash is checked at once instead of
  // after a step that will never come.
  if (playback_.finished()) {
    completePlayback();
  }
}

bool ReplaySession::finishRecording(std::string& error) {
  // Only a set path with a live or kept recording is written; in every other case the else branch
  // drops whatever the recorder holds.
  if (record_path_ && (recorder_.isRecording() || recorder_.hasUnsavedRecording())) {
    // The recording's own frame count: it goes on across round restarts, where the arena's goes back to 0.
    // A recording whose save failed keeps its path and stays with the recorder for another try.
    if (!recorder_.finishAndSave(*record_path_, record_frame_, match_.playerOneArena().deterministicStateHash(),
                                 error)) {
      return false;
    }
    record_path_.reset();
    return true;
  }
  record_path_.reset();
  recorder_.cancel();
  return true;
}

bool ReplaySession::saveUnsavedRecording(const std::filesystem::path& path, std::string& error) {
  record_path_ = path;
  return finishRecording(error);
}

void ReplaySession::finishRecordingOrWarn() {
  std::string error;
  // A failure that left the error empty logs nothing.
  if (!finishRecording(error) && !error.empty()) {
    logger_.log(LogLevel::Warning, "replay", error);
  }
}

void ReplaySession::endSession() {
  stopPlayback();
  finishRecordingOrWarn();
}

void ReplaySession::restartRecordedRound() {
  // The restart is marked at the current frame, before the next step's input, and the seed is
  // derived from the round just played, as startNextReplayedRound derives it during playback.
  recorder_.appendRoundRestart(record_frame_);
  hooks_.start_local_session(replay::nextRoundSeed(match_.seed()));
}

std::optional<std::pair<LiveGameInput, LiveGameInput>> ReplaySession::takeStepInputs() {
  const std::optional<replay::ReplayFrameInputs> inputs = playback_.nextStepInputs();
  if (!inputs) {
    return std::nullopt;
  }
  // The recorded restart runs before the inputs are returned, so this step's inputs act on the new
  // round.
  if (inputs->round_restart) {
    startNextReplayedRound();
  }
  return std::pair{inputs->player_one, inputs->player_two};
}

void ReplaySession::recordStep(const LiveGameInput& player_one, const LiveGameInput& player_two, bool with_player_two) {
  if (!recorder_.isRecording()) {
    return;
  }
  // The full check comes before appending, so the file ends at the last complete step and its
  // reached state.
  if (recorder_.full()) {
    endFullRecording();
    return;
  }
  recorder_.appendInputState(record_frame_, player_one);
  if (with_player_two) {
    recorder_.appendPlayerTwoInputState(record_frame_, player_two);
  }
  // The frame count only advances for a step that was actually kept.
  ++record_frame_;
}

void ReplaySession::stepTaken() {
  if (!playback_.active()) {
    return;
  }
  playback_.stepTaken();
  if (playback_.finished()) {
    completePlayback();
  }
}

void ReplaySession::endFullRecording() {
  // Ended before this step: the file holds the steps so far and the state they reached.
  const std::string path = record_path_ ? record_path_->string() : std::string();
  const std::string reached =
      "replay recording reached the most input events a replay holds (" + std::to_string(recorder_.maxEvents()) + ")";
  std::string error;
  if (finishRecording(error)) {
    const std::string text = reached + " and was saved to " + path;
    logger_.log(LogLevel::Info, "replay", text);
    hooks_.echo(text, LogLevel::Info);
    return;
  }
  const std::string text = reached + " and could not be saved to " + path + ": " + error + "; replay_stop tries again";
  logger_.log(LogLevel::Warning, "replay", text);
  hooks_.echo(text, LogLevel::Warning);
}

void ReplaySession::startNextReplayedRound() {
  // Expects a loaded document; both callers run only while a replay is loaded.
  const LocalLoadout loadout = *playbackLoadout();
  match_.startNextRound(replay::nextRoundSeed(match_.seed()), loadout.abilities, loadout.shot);
}

void ReplaySession::completePlayback() {
  // A restart recorded after the last frame is started before hashing, so the compared state is
  // that of the new round as when it was recorded.
  if (playback_.finalRoundRestart()) {
    startNextReplayedRound();
  }
  const std::uint64_t expected = playback_.document()->final_state_hash;
  const std::uint64_t reached = match_.playerOneArena().deterministicStateHash();
  if (reached == expected) {
    return;
  }
  const std::string text = "replay playback ended at hash " + std::to_string(reached) +
                           ", not the recorded final hash " + std::to_string(expected);
  logger_.log(LogLevel::Warning, "replay", text);
  hooks_.echo(text, LogLevel::Warning);
}

}  // namespace quorvantile

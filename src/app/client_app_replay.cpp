// Replay recording and playback in the application: what each fixed step records or plays, the hooks
// that close a recording or a playback where a session ends, and the session starts the replay and
// gameplay commands ask for.

#include <string>

#include "client_app.h"
#include "replay/replay_file.h"

namespace quorvantile {

ClientApp::LocalLoadout ClientApp::activeLoadout() const {
  if (const std::optional<replay::ReplayDocument>& document = replay_playback_.document()) {
    return LocalLoadout{document->session.equipped_player_abilities, document->session.equipped_primary_shot};
  }
  return LocalLoadout{equipped_player_abilities_, input_settings_.primaryShot()};
}

void ClientApp::restartPracticeRound() {
  if (!replay_recorder_.isRecording()) {
    initializeLiveGameSession(generateSessionSeed(), 1, equipped_player_abilities_);
    return;
  }
  replay_recorder_.appendRoundRestart(replay_record_frame_);
  initializeLiveGameSession(replay::nextRoundSeed(local_match_.seed()), 1, equipped_player_abilities_);
}

std::optional<std::pair<LiveGameInput, LiveGameInput>> ClientApp::takeStepInputs(const LiveGameInput& player_one,
                                                                                   const LiveGameInput& player_two) {
  if (replay_playback_.active()) {
    const std::optional<replay::ReplayFrameInputs> inputs = replay_playback_.nextStepInputs();
    if (!inputs) {
      return std::nullopt;
    }
    if (inputs->round_restart) {
      const LocalLoadout loadout = activeLoadout();
      local_match_.startNextRound(replay::nextRoundSeed(local_match_.seed()), loadout.abilities, loadout.shot);
    }
    return std::pair{inputs->player_one, inputs->player_two};
  }
  // Every step repeats the frame's movement, fire and focus; only the first carries the presses.
  const LiveGameInput step_one = pending_primary_gameplay_triggers_.takeStepInput(player_one);
  LiveGameInput step_two{};
  if (!network_live_game_active_) {
    step_two = pending_secondary_gameplay_triggers_.takeStepInput(player_two);
    if (appState() == ClientAppState::Practice && debug_switches_.auto_garbage && local_match_.secondArenaStarted()) {
      applyAutomaticGarbage(local_match_.secondArena(), step_two);
    }
  }
  return std::pair{step_one, step_two};
}

void ClientApp::recordReplayStep(const LiveGameInput& player_one, const LiveGameInput& player_two) {
  if (!replay_recorder_.isRecording()) {
    return;
  }
  replay_recorder_.appendInputState(replay_record_frame_, player_one);
  if (appState() == ClientAppState::Practice && !network_live_game_active_) {
    replay_recorder_.appendPlayerTwoInputState(replay_record_frame_, player_two);
  }
  ++replay_record_frame_;
}

void ClientApp::advanceReplayPlayback() {
  if (!replay_playback_.active()) {
    return;
  }
  replay_playback_.stepTaken();
  if (replay_playback_.finished()) {
    completeReplayPlayback();
  }
}

void ClientApp::completeReplayPlayback() {
  if (replay_playback_.finalRoundRestart()) {
    const LocalLoadout loadout = activeLoadout();
    local_match_.startNextRound(replay::nextRoundSeed(local_match_.seed()), loadout.abilities, loadout.shot);
  }
  const std::uint64_t expected = replay_playback_.document()->final_state_hash;
  const std::uint64_t reached = local_match_.playerOneArena().deterministicStateHash();
  if (reached == expected) {
    return;
  }
  const std::string text = "replay playback ended at hash " + std::to_string(reached) +
                           ", not the recorded final hash " + std::to_string(expected);
  logger_.log(LogLevel::Warning, "replay", text);
  if (console_buffer_sink_) {
    console_buffer_sink_->appendEcho(text, LogLevel::Warning);
  }
}

void ClientApp::startReplayRecording(const std::filesystem::path& path, std::uint64_t seed) {
  stopReplayPlayback();
  replay_record_path_ = path;
  initializeLiveGameSession(seed, 1, equipped_player_abilities_);
  const LiveGameState& arena = local_match_.playerOneArena();
  replay::ReplaySessionConfig session;
  session.fixed_fps = LiveGameState::kFixedFps;
  session.random_seed = local_match_.seed();
  session.initial_rank = arena.stats().rank;
  session.enemy_pattern_preset = arena.enemyPatternPreset();
  session.equipped_primary_shot = input_settings_.primaryShot();
  session.equipped_player_abilities = equipped_player_abilities_;
  replay_recorder_.begin(session);
  replay_record_frame_ = 0;
  state_machine_.enter(ClientAppState::Practice, AppStateMachine::Menu::Close);
}

void ClientApp::startReplayPlayback(replay::ReplayDocument document) {
  // The replay plays with its own loadout; the player's equipment is neither changed nor saved, and
  // comes back to the arenas as soon as the playback is stopped.
  const replay::ReplaySessionConfig session = document.session;
  replay_playback_.start(std::move(document));
  pending_primary_gameplay_triggers_.clear();
  pending_secondary_gameplay_triggers_.clear();
  local_match_.playerOneArena().setEnemyPatternPreset(session.enemy_pattern_preset);
  const LocalLoadout loadout = activeLoadout();
  local_match_.start(session.random_seed, session.initial_rank, loadout.abilities, loadout.shot);
  state_machine_.enter(ClientAppState::Practice, AppStateMachine::Menu::Close);
  if (replay_playback_.finished()) {
    completeReplayPlayback();
  }
}

void ClientApp::setLocalRank(std::uint32_t rank) {
  local_match_.playerOneArena().setRank(rank);
  if (network_live_game_active_) {
    return;
  }
  local_match_.secondArena().setRank(rank);
  // The practice round starts over at the new rank.
  local_match_.restartRoundClock();
}

void ClientApp::restartWithPattern(pattern::Preset preset) {
  const bool started = local_match_.started();
  const std::uint32_t rank = started ? local_match_.playerOneArena().stats().rank : 1;
  const std::uint64_t seed = started ? local_match_.seed() : generateSessionSeed();
  // Both arenas start with the arena's preset, the second arena taking player one's.
  local_match_.playerOneArena().setEnemyPatternPreset(preset);
  initializeLiveGameSession(seed, rank, equipped_player_abilities_);
}

void ClientApp::stopReplayPlayback() { replay_playback_.stop(); }

bool ClientApp::finishReplayRecording(std::string& error) {
  if (replay_record_path_ && (replay_recorder_.isRecording() || replay_recorder_.hasUnsavedRecording())) {
    // The recording's own frame count: it goes on across round restarts, where the arena's goes back to 0.
    // A recording whose save failed keeps its path and stays with the recorder for another try.
    if (!replay_recorder_.finishAndSave(*replay_record_path_, replay_record_frame_,
                                        local_match_.playerOneArena().deterministicStateHash(), error)) {
      return false;
    }
    replay_record_path_.reset();
    return true;
  }
  replay_record_path_.reset();
  replay_recorder_.cancel();
  return true;
}

bool ClientApp::saveUnsavedReplayRecording(const std::filesystem::path& path, std::string& error) {
  replay_record_path_ = path;
  return finishReplayRecording(error);
}

void ClientApp::finalizeNetworkReplayState() {
  stopReplayPlayback();
  std::string error;
  if (!finishReplayRecording(error) && !error.empty()) {
    logger_.log(LogLevel::Warning, "replay", error);
  }
}

}  // namespace quorvantile

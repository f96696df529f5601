// The local arenas' loadout and step inputs, the practice round's restart, rank and pattern changes,
// and what the replay session is handed of the application.

#include <string>
#include <utility>

#include "client_app.h"

namespace quorvantile {

ReplaySessionHooks ClientApp::replaySessionHooks() {
  return ReplaySessionHooks{
      .start_local_session =
          [this](std::uint64_t seed) {
            initializeLiveGameSession(seed, 1, equipped_player_abilities_);
            return equippedLoadout();
          },
      .clear_latched_presses = [this] { clearLatchedPresses(); },
      .echo = [this](std::string text, LogLevel level) { echo(std::move(text), level); },
  };
}

LocalLoadout ClientApp::activeLoadout() const { return replay_session_.playbackLoadout().value_or(equippedLoadout()); }

LocalLoadout ClientApp::equippedLoadout() const {
  return LocalLoadout{equipped_player_abilities_, input_settings_.primaryShot()};
}

void ClientApp::clearLatchedPresses() {
  pending_primary_gameplay_triggers_.clear();
  pending_secondary_gameplay_triggers_.clear();
}

void ClientApp::restartPracticeRound() {
  if (replay_session_.recording()) {
    replay_session_.restartRecordedRound();
    return;
  }
  initializeLiveGameSession(generateSessionSeed(), 1, equipped_player_abilities_);
}

std::optional<std::pair<LiveGameInput, LiveGameInput>> ClientApp::takeStepInputs(const LiveGameInput& player_one,
                                                                                   const LiveGameInput& player_two) {
  if (replay_session_.playing()) {
    return replay_session_.takeStepInputs();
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

}  // namespace quorvantile

// One frame: the frame loop, the per-frame state update, and the fixed-step driver of the local arenas.

#include "client_app.h"

#include <chrono>

#include "raylib.h"

namespace quorvantile {
namespace {

constexpr Color kFrameClearColor = {12, 16, 24, 255};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1'000'000.0;
}

}  // namespace

void ClientApp::tickFrame() {
  frame_profiler_.beginFrame();
  const auto frame_start = std::chrono::steady_clock::now();

  // The one read of keyboard, mouse and pads this frame; everything after takes this value.
  frame_input_ = readFrameInput();
  if (frame_input_hook_) {
    frame_input_hook_(frame_input_);
  }
  console_visible_at_frame_start_ = console_ && console_->isVisible();
  if (console_) {
    console_->handleInput(consoleFrameInput(frame_input_, *controls_, console_visible_at_frame_start_));
  }

  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::NetworkPump);
    pumpNetworkSession();
  }
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::AppUpdate);
    updateAppState();
  }
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::AudioUpdate);
    // The audio director and audio system update here.
  }
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::BackgroundUpdate);
    background_shader_.update(static_cast<float>(GetTime()), GetScreenWidth(), GetScreenHeight());
  }
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::RenderCpu);
    BeginDrawing();
    ClearBackground(kFrameClearColor);
    drawAppState();
    if (console_) {
      console_->draw(GetScreenWidth(), GetScreenHeight());
    }
    // The frame is saved while it is still the one drawn: after the swap the back buffer is undefined.
    if (screenshot_requested_) {
      screenshot_requested_ = false;
      captureScreenshot();
    }
  }
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::Present);
    EndDrawing();
  }
  frame_profiler_.addCurrentMs(ProfilerMetric::FrameTotal, millisecondsSince(frame_start));
  frame_profiler_.finalizeFrame();
}

float ClientApp::frameTimeSeconds() const {
  return frame_time_override_ ? *frame_time_override_ : GetFrameTime();
}

LocalInputProfile ClientApp::playerOneInputProfile() const {
  return LocalInputProfile{*controls_, KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT, true, nullptr};
}

LocalInputProfile ClientApp::playerTwoInputProfile() const {
  return LocalInputProfile{*controls_player_two_, KEY_SPACE, KEY_RIGHT_SHIFT, false, &player_two_gamepad_config_};
}

void ClientApp::handleEscapePress() {
  if (overlay_menu_visible_) {
    if (overlay_menu_stack_.size() > 1) {
      popOverlayMenuPage();
    } else if (app_state_ != ClientAppState::Title) {
      closeOverlayMenu();
    }
  } else {
    openOverlayMenu();
  }
  syncAudioState();
}

void ClientApp::updateAppState() {
  const bool console_visible = console_ && console_->isVisible();
  const float dt = frameTimeSeconds();

  // The cooldown notice and the two input displays tick here (cleared in Title and Lobby) when the HUD
  // widgets join.

  if (!console_visible) {
    if (frame_input_.keyPressed(KEY_P)) {
      screenshot_requested_ = true;
    }

    // An Escape that the console used this frame (to close itself) is not the menu's as well.
    const bool escape_pressed = frame_input_.keyPressed(KEY_ESCAPE) && !console_visible_at_frame_start_;
    if (pad_viewer_active_) {
      if (escape_pressed) {
        pad_viewer_active_ = false;
        app_state_ = pad_viewer_return_state_;
        closeOverlayMenu();
      }
      return;
    }
    if (escape_pressed) {
      handleEscapePress();
    }
    // With the console hidden, an open menu takes the whole frame in every state.
    if (overlay_menu_visible_) {
      updateOverlayMenu();
      return;
    }
  } else if (pad_viewer_active_) {
    return;
  }

  if (app_state_ == ClientAppState::Title) {
    return;
  }
  if (app_state_ == ClientAppState::Lobby) {
    if (!console_visible) {
      handleLobbyButtons();
    }
    return;
  }

  if (!console_visible && frame_input_.keyPressed(KEY_I)) {
    input_display_enabled_ = !input_display_enabled_;
    saveDebugSettingsOrWarn();
  }
  if (!console_visible) {
    handleArenaViewKeys();
  }

  if (!network_live_game_active_) {
    if (!live_game_initialized_) {
      initializeLiveGameSession(generateSessionSeed(), 1, equipped_player_abilities_);
    } else {
      applyEquippedLoadoutToArenas();
    }
  }

  // Replay playback replaces both players' inputs here when replays join.
  const LiveGameInput player_one = buildLocalInput(playerOneInputProfile(), frame_input_);
  pending_primary_gameplay_triggers_.latch(player_one);
  LiveGameInput player_two{};
  if (network_live_game_active_) {
    pending_secondary_gameplay_triggers_.clear();
  } else {
    player_two = buildLocalInput(playerTwoInputProfile(), frame_input_);
    pending_secondary_gameplay_triggers_.latch(player_two);
  }

  // The cooldown notice for player one's input is shown here when the HUD widgets join.
  if (app_state_ == ClientAppState::Practice && practice_round_finished_) {
    // A finished round stays frozen until either player presses their primary control.
    if (primaryPressedForProfile(playerOneInputProfile(), frame_input_) || primaryPressedForProfile(playerTwoInputProfile(), frame_input_)) {
      initializeLiveGameSession(generateSessionSeed(), 1, equipped_player_abilities_);
    }
    live_game_accumulator_seconds_ = 0.0f;
    return;
  }

  live_game_accumulator_seconds_ = accumulateFrameTime(live_game_accumulator_seconds_, dt);
  while (fixedStepDue(live_game_accumulator_seconds_)) {
    // Every step repeats the frame's movement, fire and focus; only the first carries the presses.
    const LiveGameInput step_one = pending_primary_gameplay_triggers_.takeStepInput(player_one);
    // Replay recording appends step_one here when replays join.
    if (network_live_game_active_) {
      runNetworkLocalStep(step_one);
    } else {
      const LiveGameInput step_two = pending_secondary_gameplay_triggers_.takeStepInput(player_two);
      if (app_state_ == ClientAppState::Practice) {
        if (!runPracticeStep(step_one, step_two)) {
          return;
        }
      } else {
        runOfflineLiveGameStep(step_one);
      }
    }
    live_game_accumulator_seconds_ -= kFixedStepSeconds;
  }
  if (network_live_game_active_) {
    runNetworkPlaybackPass();
  }
  emitNetworkDiagnostics(dt);
}

void ClientApp::applyEquippedLoadoutToArenas() {
  for (LiveGameState* arena : {&live_game_, &remote_live_game_}) {
    arena->setPlayerAbilityLoadout(equipped_player_abilities_);
    arena->setPlayerPrimaryShotKind(equipped_primary_shot_);
  }
}

bool ClientApp::runPracticeStep(LiveGameInput player_one, LiveGameInput player_two) {
  // Replay playback, when replays join, also keeps automatic garbage from firing.
  stepPracticeArenas(live_game_, remote_live_game_, player_one, player_two, debug_auto_garbage_enabled_,
                     [this](PracticeArena arena, const auto& update) {
                       ScopedMetricTimer timer(frame_profiler_, arena == PracticeArena::PlayerOne
                                                                    ? ProfilerMetric::ArenaUpdateLocal
                                                                    : ProfilerMetric::ArenaUpdateSecondary);
                       update();
                     });
  // Gameplay sound of both arenas is handed to the audio system here when audio joins.
  return advancePracticeRoundClock();
}

void ClientApp::runOfflineLiveGameStep(const LiveGameInput& player_one) {
  // Offline, the player's own arena fires its garbage itself.
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::ArenaUpdateLocal);
    live_game_.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, player_one);
  }
  applyOfflineRankRule(live_game_);
  // The second arena replays the player's own inputs exactly 90 steps later, from the same seed.
  remote_live_game_input_delay_queue_.push_back(player_one);
  if (remote_live_game_initialized_ && remote_live_game_input_delay_queue_.size() > remote_live_game_delay_frames_) {
    const LiveGameInput delayed = remote_live_game_input_delay_queue_.front();
    remote_live_game_input_delay_queue_.pop_front();
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::ArenaUpdateSecondary);
    remote_live_game_.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, delayed);
    applyOfflineRankRule(remote_live_game_);
  }
}

bool ClientApp::advancePracticeRoundClock() {
  const PracticeClockReading clock = readPracticeClock(live_game_.simulationFrame(), practice_round_start_frame_);
  practice_round_timer_frames_ = clock.frames_remaining;
  if (!clock.countdown_number) {
    last_announced_countdown_seconds_.reset();
    return true;
  }
  if (last_announced_countdown_seconds_ != clock.countdown_number) {
    // The countdown number is spoken here when audio joins.
    last_announced_countdown_seconds_ = clock.countdown_number;
  }
  if (!clock.round_over) {
    return true;
  }
  finishPracticeRound();
  return false;
}

void ClientApp::finishPracticeRound() {
  practice_round_finished_ = true;
  const std::optional<std::uint64_t> second_score =
      remote_live_game_initialized_ ? std::optional<std::uint64_t>(remote_live_game_.stats().score) : std::nullopt;
  practice_round_winner_ = decidePracticeRoundWinner(live_game_.stats().score, second_score);
  // The round-end cue plays here when audio joins.
  live_game_accumulator_seconds_ = 0.0f;
  // Outside a networked match this only rests the diagnostics' timers, so no frame time is needed.
  emitNetworkDiagnostics(0.0f);
}

void ClientApp::initializeLiveGameSession(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities) {
  equipped_player_abilities_ = abilities;
  live_game_seed_ = seed == 0 ? 1 : seed;
  startArena(live_game_, ArenaStart{.loadout = abilities, .shot = equipped_primary_shot_, .seed = live_game_seed_, .rank = rank});

  live_game_initialized_ = true;
  live_game_accumulator_seconds_ = 0.0f;
  pending_primary_gameplay_triggers_.clear();
  pending_secondary_gameplay_triggers_.clear();
  practice_round_timer_frames_ = kPracticeRoundFrames;
  practice_round_finished_ = false;
  practice_round_start_frame_ = live_game_.simulationFrame();
  practice_round_winner_ = PracticeRoundWinner::None;
  last_announced_countdown_seconds_.reset();

  initializeRemoteArenaSession(live_game_seed_, rank, abilities);
}

void ClientApp::initializeRemoteArenaSession(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities) {
  remote_live_game_seed_ = seed == 0 ? 1 : seed;
  startArena(remote_live_game_, ArenaStart{.loadout = abilities,
                                           .shot = equipped_primary_shot_,
                                           .preset = live_game_.enemyPatternPreset(),
                                           .seed = remote_live_game_seed_,
                                           .rank = rank});
  remote_live_game_initialized_ = true;
  remote_live_game_delay_frames_ = kSecondArenaDelayFrames;
  remote_live_game_input_delay_queue_.clear();
}

std::uint32_t ClientApp::practiceRoundFramesRemaining() const {
  return practiceFramesRemaining(live_game_initialized_, live_game_.simulationFrame(), practice_round_start_frame_);
}

void ClientApp::enterPracticeState() {
  app_state_ = ClientAppState::Practice;
  live_game_initialized_ = false;
  practice_round_timer_frames_ = kPracticeRoundFrames;
  practice_round_start_frame_ = 0;
  practice_round_finished_ = false;
  practice_round_winner_ = PracticeRoundWinner::None;
  last_announced_countdown_seconds_.reset();
  // Replay playback stops here when replays join.
  closeOverlayMenu();
}

void ClientApp::enterLobbyState() {
  app_state_ = ClientAppState::Lobby;
  closeOverlayMenu();
}

}  // namespace quorvantile

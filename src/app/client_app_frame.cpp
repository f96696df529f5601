// One frame: the frame loop, the per-frame state update, and the fixed-step driver of the local arenas.

#include "client_app.h"

#include <chrono>

#include "app_event_sounds.h"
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

  readFrameAndConsole();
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
    // The mix glides in real time, whatever frame time the state update is given.
    updateAudio(GetFrameTime());
  }
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::BackgroundUpdate);
    background_shader_.update(static_cast<float>(GetTime()), GetScreenWidth(), GetScreenHeight());
  }
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::RenderCpu);
    drawFrame();
  }
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::Present);
    EndDrawing();
  }
  frame_profiler_.addCurrentMs(ProfilerMetric::FrameTotal, millisecondsSince(frame_start));
  frame_profiler_.finalizeFrame();
}

void ClientApp::readFrameAndConsole() {
  // The one read of keyboard, mouse and pads this frame; everything after takes this value.
  frame_input_ = readFrameInput();
  if (frame_input_hook_) {
    frame_input_hook_(frame_input_);
  }
  frame_events_.clear();
  console_visible_at_frame_start_ = console_ && console_->isVisible();
  if (console_) {
    console_->handleInput(consoleFrameInput(frame_input_, input_settings_.controls(), console_visible_at_frame_start_));
  }
}

void ClientApp::drawFrame() {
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

void ClientApp::updateAudio(float dt) {
  audio_director_.update(dt);
  audio_system_.setMix(audio_director_.mix());
  playAppEventSounds(audio_system_, frame_events_.events());
  audio_system_.update(dt);
}

float ClientApp::frameTimeSeconds() const {
  return frame_time_override_ ? *frame_time_override_ : GetFrameTime();
}

LocalInputProfile ClientApp::playerOneInputProfile() const {
  return LocalInputProfile{input_settings_.controls(), KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT, true, nullptr};
}

LocalInputProfile ClientApp::playerTwoInputProfile() const {
  return LocalInputProfile{input_settings_.controlsPlayerTwo(), KEY_SPACE, KEY_RIGHT_SHIFT, false, &input_settings_.playerTwoGamepad()};
}

void ClientApp::tickHudWidgets(float dt) {
  if (!state_machine_.inGame()) {
    cooldown_feedback_.clear();
    primary_input_display_.clear();
    secondary_input_display_.clear();
    return;
  }
  cooldown_feedback_.tick(dt);
  primary_input_display_.tick();
  secondary_input_display_.tick();
  // The notice counts down with the arena's own cooldown, not only with the frame time.
  if (cooldown_feedback_.active() && local_match_.started()) {
    cooldown_feedback_.updateRemainingSeconds(
        local_match_.playerOneArena().playerAbilityCooldownRemaining(cooldown_feedback_.notice()->slot_index));
  }
}

void ClientApp::handleEscapePress() { state_machine_.escapeMenu(); }

void ClientApp::updateAppState() {
  const bool console_visible = console_ && console_->isVisible();
  const float dt = frameTimeSeconds();

  tickHudWidgets(dt);
  if (frameTakenBeforeTheState(console_visible)) {
    return;
  }
  if (appState() == ClientAppState::Title) {
    return;
  }
  if (appState() == ClientAppState::Lobby) {
    if (!console_visible) {
      handleLobbyButtons();
    }
    return;
  }
  updateGame(console_visible, dt);
}

bool ClientApp::frameTakenBeforeTheState(bool console_visible) {
  if (console_visible) {
    return pad_viewer_.active();
  }
  if (frame_input_.keyPressed(KEY_P)) {
    screenshot_requested_ = true;
  }
  // An Escape that the console used this frame (to close itself) is not the menu's as well.
  const bool escape_pressed = frame_input_.keyPressed(KEY_ESCAPE) && !console_visible_at_frame_start_;
  if (pad_viewer_.active()) {
    if (escape_pressed) {
      leavePadViewer();
    }
    return true;
  }
  if (escape_pressed) {
    handleEscapePress();
  }
  // With the console hidden, an open menu takes the whole frame in every state.
  if (overlay_menu_.visible()) {
    updateOverlayMenu();
    return true;
  }
  return false;
}

void ClientApp::updateGame(bool console_visible, float dt) {
  if (!console_visible) {
    if (frame_input_.keyPressed(KEY_I)) {
      debug_switches_.input_display = !debug_switches_.input_display;
      debug_switches_.saveOrWarn();
    }
    handleArenaViewKeys();
  }
  if (!network_live_game_active_) {
    if (!local_match_.started()) {
      initializeLiveGameSession(generateSessionSeed(), 1, equipped_player_abilities_);
    } else {
      const LocalLoadout loadout = activeLoadout();
      local_match_.applyEquipment(loadout.abilities, loadout.shot);
    }
  }

  // While the console is open the keyboard is the console's: neither arena sees a key (so nothing typed
  // moves, fires or is latched for later), while the mouse and player two's gamepad still play.
  const FrameInput gameplay_input = console_visible ? withoutKeyboard(frame_input_) : frame_input_;
  PlayerInputs inputs{};
  if (replay_session_.playing()) {
    // The replay drives both players; nothing typed reaches the arenas, and the displays stay dark.
    clearLatchedPresses();
    primary_input_display_.capture(LiveGameInput{});
    secondary_input_display_.capture(LiveGameInput{});
  } else {
    inputs = readPlayerInputs(gameplay_input);
    if (appState() == ClientAppState::Practice && local_match_.roundFinished()) {
      holdFinishedRound(gameplay_input);
      return;
    }
  }
  runFixedSteps(inputs, dt);
}

ClientApp::PlayerInputs ClientApp::readPlayerInputs(const FrameInput& gameplay_input) {
  PlayerInputs inputs{};
  inputs.first = buildLocalInput(playerOneInputProfile(), gameplay_input);
  pending_primary_gameplay_triggers_.latch(inputs.first);
  primary_input_display_.capture(inputs.first);
  if (network_live_game_active_) {
    pending_secondary_gameplay_triggers_.clear();
  } else {
    inputs.second = buildLocalInput(playerTwoInputProfile(), gameplay_input);
    pending_secondary_gameplay_triggers_.latch(inputs.second);
  }
  // Beside a networked match the second column stays dark; the delayed copy's is captured as it steps.
  if (network_live_game_active_ || appState() == ClientAppState::Practice) {
    secondary_input_display_.capture(inputs.second);
  }
  if (local_match_.started()) {
    if (const std::optional<CooldownFeedbackNotice> notice =
            buildCooldownFeedbackNotice(local_match_.playerOneArena(), inputs.first)) {
      cooldown_feedback_.show(notice->slot_index, notice->seconds_remaining,
                              CooldownFeedbackState::kDefaultDisplaySeconds);
    }
  }
  return inputs;
}

void ClientApp::holdFinishedRound(const FrameInput& gameplay_input) {
  // A finished round stays frozen until either player presses their primary control.
  if (primaryPressedForProfile(playerOneInputProfile(), gameplay_input) ||
      primaryPressedForProfile(playerTwoInputProfile(), gameplay_input)) {
    restartPracticeRound();
  }
  local_match_.dropFrameTime();
}

void ClientApp::runFixedSteps(const PlayerInputs& frame_inputs, float dt) {
  local_match_.addFrameTime(dt);
  while (local_match_.stepDue()) {
    const std::optional<PlayerInputs> inputs = takeStepInputs(frame_inputs.first, frame_inputs.second);
    if (!inputs) {
      break;
    }
    const auto& [step_one, step_two] = *inputs;
    replay_session_.recordStep(step_one, step_two,
                               appState() == ClientAppState::Practice && !network_live_game_active_);
    bool round_goes_on = true;
    if (network_live_game_active_) {
      runNetworkLocalStep(step_one);
    } else if (appState() == ClientAppState::Practice) {
      round_goes_on = runPracticeStep(step_one, step_two);
    } else {
      runOfflineLiveGameStep(step_one);
    }
    replay_session_.stepTaken();
    if (!round_goes_on) {
      return;
    }
    local_match_.finishStep();
  }
  if (network_live_game_active_) {
    runNetworkPlaybackPass();
  }
  emitNetworkDiagnostics(dt);
}

// Times each local arena's update under its own profiler stage.
auto ClientApp::timeArenaUpdates() {
  return [this](PracticeArena arena, const auto& update) {
    ScopedMetricTimer timer(frame_profiler_, arena == PracticeArena::PlayerOne ? ProfilerMetric::ArenaUpdateLocal
                                                                               : ProfilerMetric::ArenaUpdateSecondary);
    update();
  };
}

bool ClientApp::runPracticeStep(const LiveGameInput& player_one, const LiveGameInput& player_two) {
  // Automatic garbage is already part of player two's step input (takeStepInputs), so that a recording
  // holds it and playback needs no switch of its own.
  const PracticeStepOutcome outcome = local_match_.stepPractice(player_one, player_two, false, timeArenaUpdates());
  frame_events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                              .arena = LocalArenaRole::PlayerOne,
                              .local_multiplayer = true,
                              .audio_frame = local_match_.playerOneArena().recentAudioFrame()});
  frame_events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                              .arena = LocalArenaRole::PlayerTwo,
                              .local_multiplayer = true,
                              .audio_frame = local_match_.secondArena().recentAudioFrame()});
  if (outcome.countdown_announced) {
    frame_events_.push(AppEvent{.kind = AppEventKind::CountdownAnnounced, .countdown_value = *outcome.countdown_announced});
  }
  if (outcome.round_ended) {
    frame_events_.push(AppEventKind::PracticeRoundEnded);
    // Outside a networked match this only rests the diagnostics' timers, so no frame time is needed.
    emitNetworkDiagnostics(0.0f);
    return false;
  }
  return true;
}

void ClientApp::runOfflineLiveGameStep(const LiveGameInput& player_one) {
  const OfflineStepOutcome outcome = local_match_.stepOfflineLiveGame(player_one, timeArenaUpdates());
  frame_events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                              .arena = LocalArenaRole::PlayerOne,
                              .audio_frame = local_match_.playerOneArena().recentAudioFrame()});
  if (outcome.delayed_input_stepped) {
    secondary_input_display_.capture(*outcome.delayed_input_stepped);
    frame_events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                                .arena = LocalArenaRole::DelayedCopy,
                                .audio_frame = local_match_.secondArena().recentAudioFrame()});
  }
}

void ClientApp::initializeLiveGameSession(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities) {
  equipped_player_abilities_ = abilities;
  startLocalSession(seed, rank, equippedLoadout());
}

void ClientApp::startLocalSession(std::uint64_t seed, std::uint32_t rank, const LocalLoadout& loadout) {
  local_match_.start(seed, rank, loadout.abilities, loadout.shot);
  clearLatchedPresses();
}

void ClientApp::initializeRemoteArenaSession(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities) {
  local_match_.startSecondArena(seed, rank, abilities, input_settings_.primaryShot());
}

std::uint32_t ClientApp::practiceRoundFramesRemaining() const { return local_match_.roundFramesRemaining(); }

void ClientApp::enterPracticeState() {
  local_match_.enterPractice();
  replay_session_.stopPlayback();
  state_machine_.enter(ClientAppState::Practice, AppStateMachine::Menu::Close);
}

void ClientApp::enterLobbyState() { state_machine_.enter(ClientAppState::Lobby, AppStateMachine::Menu::Close); }

}  // namespace quorvantile

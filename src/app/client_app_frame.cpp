// One frame: the frame loop and the per-frame state update, which hands practice and a live game to the
// local play (local_play.h).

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

float ClientApp::frameTimeSeconds() const { return frame_time_override_ ? *frame_time_override_ : GetFrameTime(); }

void ClientApp::handleEscapePress() { state_machine_.escapeMenu(); }

void ClientApp::updateAppState() {
  const bool console_visible = console_ && console_->isVisible();
  const float dt = frameTimeSeconds();

  local_play_.tickHudWidgets(dt);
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
  handleGameKeys(console_visible);
  local_play_.playFrame(frame_input_, console_visible, dt);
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

void ClientApp::handleGameKeys(bool console_visible) {
  if (console_visible) {
    return;
  }
  if (frame_input_.keyPressed(KEY_I)) {
    debug_switches_.input_display = !debug_switches_.input_display;
    debug_switches_.saveOrWarn();
  }
  handleArenaViewKeys();
}

std::uint32_t ClientApp::practiceRoundFramesRemaining() const { return local_match_.roundFramesRemaining(); }

void ClientApp::enterPracticeState() {
  local_match_.enterPractice();
  replay_session_.stopPlayback();
  state_machine_.enter(ClientAppState::Practice, AppStateMachine::Menu::Close);
}

void ClientApp::enterLobbyState() { state_machine_.enter(ClientAppState::Lobby, AppStateMachine::Menu::Close); }

void ClientApp::drawAppState() const { screens_.draw(); }

std::optional<NetworkPanelText> ClientApp::networkPanelText() const { return screens_.networkPanelText(); }

MatchScreenInputs ClientApp::matchScreenInputs() const { return screens_.matchInputs(); }

ProfilerPanel ClientApp::profilerPanel() const { return screens_.profilerPanel(GetScreenWidth(), GetScreenHeight()); }

}  // namespace quorvantile

// The screens of the application: what each state shows, and the overlay menu over it. The drawing
// itself lives in screen_draw; this file gathers what it needs from the application's members.

#include "client_app.h"
#include "raylib.h"
#include "screen_draw.h"
#include "screen_text.h"

namespace quorvantile {

void ClientApp::drawAppState() const {
  const int width = GetScreenWidth();
  const int height = GetScreenHeight();
  drawScreenGradient(width, height);
  if (pad_viewer_active_) {
    // The gamepad viewer replaces every screen, the menu included, when it joins.
    return;
  }
  switch (app_state_) {
    case ClientAppState::Title:
      drawTitleState(width, height);
      break;
    case ClientAppState::Lobby:
      drawLobbyState(width, height);
      break;
    case ClientAppState::Practice:
    case ClientAppState::LiveGame:
      drawLiveGameState(width, height);
      break;
  }
  if (overlay_menu_visible_) {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::RenderGui);
    drawOverlayMenu(width, height);
  }
}

void ClientApp::drawTitleState(int width, int height) const { drawTitleScreen(width, height); }

void ClientApp::drawLobbyState(int width, int height) const {
  (void)width;
  (void)height;
  LobbyScreenInputs inputs;
  inputs.players = lobby_players_;
  // No network session exists yet on this client, which the lobby reads as "disconnected".
  inputs.mouse = Vector2{frame_input_.mouse_x, frame_input_.mouse_y};
  drawLobbyScreen(inputs);
}

void ClientApp::drawLiveGameState(int width, int height) const {
  MatchScreenInputs inputs;
  inputs.practice = app_state_ == ClientAppState::Practice;
  inputs.input_display_enabled = input_display_enabled_;
  inputs.bullet_telegraph_enabled = bullet_telegraph_enabled_;
  inputs.focus_held = frame_input_.keyDown(KEY_LEFT_SHIFT) || frame_input_.keyDown(KEY_RIGHT_SHIFT);
  inputs.time_seconds = GetTime();
  // The replayed arena is animated its delay of fixed steps in the past.
  inputs.playback_delay_seconds =
      static_cast<double>(remote_live_game_delay_frames_) * static_cast<double>(kFixedStepSeconds);
  inputs.fps = GetFPS();
  inputs.primary = live_game_initialized_ ? &live_game_ : nullptr;
  inputs.secondary = remote_live_game_initialized_ ? &remote_live_game_ : nullptr;
  inputs.practice_frames_remaining = practice_round_timer_frames_;
  inputs.practice_round_finished = practice_round_finished_;
  inputs.practice_winner = practice_round_winner_;
  inputs.practice_scores[0] = live_game_.stats().score;
  inputs.practice_scores[1] = remote_live_game_.stats().score;
  // Without a background painter the arena panels take their flat fill; the background shader
  // becomes the painter when it joins.
  inputs.profiler = &frame_profiler_;
  drawMatchScreen(inputs, width, height);
}

void ClientApp::drawOverlayMenu(int width, int height) const {
  if (overlay_menu_stack_.empty()) {
    return;
  }
  OverlayMenuInputs inputs;
  inputs.top = overlay_menu_stack_.back();
  inputs.state = app_state_;
  inputs.networked_live_game = app_state_ == ClientAppState::LiveGame && network_live_game_active_;
  inputs.picker = active_selection_modal_ ? &*active_selection_modal_ : nullptr;
  inputs.primary_shot = equipped_primary_shot_;
  inputs.abilities = equipped_player_abilities_;
  inputs.controls = controls_.get();
  inputs.controls_player_two = controls_player_two_.get();
  quorvantile::drawOverlayMenu(overlayMenuContent(inputs), width, height);
}

}  // namespace quorvantile

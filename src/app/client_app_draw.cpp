// The screens of the application: what each state shows, and the overlay menu over it. The drawing
// itself lives in screen_draw; this file gathers what it needs from the application's members.

#include "client_app.h"
#include "diagnostic_screens.h"
#include "raylib.h"
#include "screen_draw.h"
#include "screen_text.h"
#include "quorvantile/sim/pattern_runtime.h"

namespace quorvantile {

void ClientApp::drawAppState() const {
  const int width = GetScreenWidth();
  const int height = GetScreenHeight();
  drawScreenGradient(width, height);
  if (pad_viewer_.active()) {
    // The gamepad viewer replaces every screen, the menu and the profiler panel included.
    drawPadViewerState(width, height);
    return;
  }
  switch (appState()) {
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
  if (overlay_menu_.visible()) {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::RenderGui);
    drawOverlayMenu(width, height);
  }
  if (debug_switches_.profiler_overlay) {
    drawProfilerOverlay(width, height);
  }
}

void ClientApp::drawProfilerOverlay(int width, int height) const {
  (void)height;
  drawProfilerPanel(frame_profiler_, state_machine_.inGame(), width);
}

void ClientApp::drawPadViewerState(int width, int height) const {
  drawPadViewer(frame_input_, pad_viewer_.gamepadIndex(), width, height);
}

void ClientApp::drawTitleState(int width, int height) const { drawTitleScreen(width, height); }

void ClientApp::drawLobbyState(int width, int height) const {
  (void)width;
  LobbyScreenInputs inputs;
  inputs.players = lobby_players_;
  inputs.session_state_name =
      net::sessionStateName(network_session_ ? std::optional(network_session_->state()) : std::nullopt);
  inputs.mouse = Vector2{frame_input_.mouse_x, frame_input_.mouse_y};
  drawLobbyScreen(inputs, height);
}

void ClientApp::drawLiveGameState(int width, int height) const {
  MatchScreenInputs inputs;
  inputs.practice = appState() == ClientAppState::Practice;
  inputs.input_display_enabled = debug_switches_.input_display;
  inputs.bullet_telegraph_enabled = debug_switches_.bullet_telegraph;
  inputs.focus_held = frame_input_.keyDown(KEY_LEFT_SHIFT) || frame_input_.keyDown(KEY_RIGHT_SHIFT);
  inputs.time_seconds = GetTime();
  // The replayed arena is animated its delay of fixed steps in the past.
  inputs.playback_delay_seconds =
      static_cast<double>(local_match_.secondArenaDelayFrames()) * static_cast<double>(kFixedStepSeconds);
  inputs.fps = GetFPS();
  inputs.primary = local_match_.started() ? &local_match_.playerOneArena() : nullptr;
  inputs.secondary = local_match_.secondArenaStarted() ? &local_match_.secondArena() : nullptr;
  inputs.practice_frames_remaining = local_match_.roundTimerFrames();
  inputs.practice_round_finished = local_match_.roundFinished();
  inputs.practice_winner = local_match_.roundWinner();
  inputs.practice_scores[0] = local_match_.playerOneArena().stats().score;
  inputs.practice_scores[1] = local_match_.secondArena().stats().score;
  if (network_live_game_active_) {
    showNetworkArenas(inputs);
  }
  inputs.profiler = &frame_profiler_;
  // The shader fills each arena panel; where it declines, the panel takes its flat fill.
  inputs.background = [this](const Rectangle& panel) { return background_shader_.draw(panel); };
  inputs.sprites = &projectile_renderer_;
  inputs.meters = &meter_renderer_;
  inputs.primary_input_display = primary_input_display_.snapshot();
  inputs.secondary_input_display = secondary_input_display_.snapshot();
  if (cooldown_feedback_.active()) {
    inputs.cooldown_notice = cooldown_feedback_.notice();
  }
  drawMatchScreen(inputs, width, height);
}

void ClientApp::showNetworkArenas(MatchScreenInputs& inputs) const {
  // The primary panel shows the primary view's replay unless that is the arena played here; the
  // secondary shows the local arena, else the secondary view's replay, else the second local arena.
  const LiveGameState* local = local_match_.startedPlayerOneArena();
  const shared::ArenaId primary = selectedPrimaryArenaId();
  const ArenaPanel primary_panel = network_match_.arenaPanel(primary, local);
  if (primary_panel.replayed) {
    inputs.primary = primary_panel.state;
    inputs.primary_is_playback = true;
  }
  if (const LiveGameState* secondary = network_match_.arenaPanel(selectedSecondaryArenaId(primary), local).state) {
    inputs.secondary = secondary;
  }
  inputs.network_panel = networkPanelText();
}

std::optional<NetworkPanelText> ClientApp::networkPanelText() const {
  const ArenaViews& views = network_match_.views();
  const LiveGameState& local = local_match_.playerOneArena();
  const shared::ArenaId primary = selectedPrimaryArenaId();
  const ArenaPanel shown = network_match_.arenaPanel(primary, local_match_.startedPlayerOneArena());
  const shared::ArenaBootstrap* start = shown.bootstrap;
  NetworkPanelText text;
  text.seed_line = networkSeedLine(start ? start->random_seed : local_match_.seed(),
                                   shown.replayed ? shown.state->simulationFrame() : local.simulationFrame(),
                                   pattern::presetName(start ? static_cast<pattern::Preset>(start->enemy_pattern_preset)
                                                             : local.enemyPatternPreset()));
  // Replay playback and recording take this line first when replays join.
  if (start) {
    text.status_line = networkPrimaryArenaLine(start->label, start->arena_id, views.spectating());
    text.status_color = Color{197, 171, 145, 255};
  }
  const shared::ArenaId controlled = views.controlledArenaId();
  text.local_line = networkLocalLine(local.simulationFrame(), controlled, overlay_menu_.visible(),
                                     network_match_.arenaPanel(controlled, nullptr).highest_frame_received);
  text.help_line = std::string(networkHelpLine(views.spectating()));
  text.views_line = networkViewsLine(views.visibleArenaIds(), primary);
  return text;
}

void ClientApp::drawOverlayMenu(int width, int height) const {
  if (overlay_menu_.stack().empty()) {
    return;
  }
  OverlayMenuInputs inputs;
  inputs.top = overlay_menu_.stack().back();
  inputs.state = appState();
  inputs.networked_live_game = appState() == ClientAppState::LiveGame && network_live_game_active_;
  inputs.picker = overlay_menu_.picker() ? &*overlay_menu_.picker() : nullptr;
  inputs.primary_shot = input_settings_.primaryShot();
  inputs.abilities = equipped_player_abilities_;
  inputs.controls = &input_settings_.controls();
  inputs.controls_player_two = &input_settings_.controlsPlayerTwo();
  inputs.gains = {audio_director_.userGain(AudioBus::Master), audio_director_.userGain(AudioBus::Music),
                  audio_director_.userGain(AudioBus::Sfx)};
  inputs.audio_pack_present = audio_system_.hasCue(AudioCueSlot::BgmMainLoop);
  quorvantile::drawOverlayMenu(overlayMenuContent(inputs), width, height, &projectile_renderer_);
}

}  // namespace quorvantile

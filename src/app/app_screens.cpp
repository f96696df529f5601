/*
 * Builds, from the components in ScreenSources, the inputs each screen's draw function takes, and
 * calls that function. draw paints the gradient, then either the gamepad viewer alone or the
 * state's screen with the overlay menu and the profiler panel layered over it. matchInputs fills
 * the match screen from the local match first; in an active networked live game, showNetworkArenas
 * then overwrites the panels, the playback delay and the network text.
 */
#include "app_screens.h"

#include "raylib.h"
#include "screen_text.h"
#include "quorvantile/sim/pattern_runtime.h"

namespace quorvantile {

void AppScreens::draw() const {
  // The window size is read once per draw and passed down, so every layer of a frame is laid out
  // against the same size.
  const int width = GetScreenWidth();
  const int height = GetScreenHeight();
  drawScreenGradient(width, height);
  if (sources_.pad_viewer.active()) {
    // The gamepad viewer replaces every screen, the menu and the profiler panel included.
    drawPadViewer(sources_.input, sources_.pad_viewer.gamepadIndex(), width, height);
    return;
  }
  switch (sources_.states.state()) {
    case ClientAppState::Title:
      drawTitleScreen(width, height);
      break;
    case ClientAppState::Lobby:
      drawLobby(height);
      break;
    case ClientAppState::Practice:
    case ClientAppState::LiveGame:
      drawMatch(width, height);
      break;
  }
  // Only the menu's drawing is timed as RenderGui; the timer's scope ends with this block.
  if (sources_.menu.visible()) {
    ScopedMetricTimer timer(sources_.profiler, ProfilerMetric::RenderGui);
    drawMenu(width, height);
  }
  if (sources_.debug_switches.profiler_overlay) {
    drawProfilerPanel(profilerPanel(width, height));
  }
}

void AppScreens::drawLobby(int height) const {
  LobbyScreenInputs inputs;
  inputs.players = sources_.network.lobbyPlayers();
  inputs.session_state_name = net::sessionStateName(sources_.network.sessionState());
  inputs.mouse = Vector2{sources_.input.mouse_x, sources_.input.mouse_y};
  drawLobbyScreen(inputs, height);
}

ProfilerPanel AppScreens::profilerPanel(int width, int height) const {
  const bool in_play = sources_.states.inGame();
  float header_bottom = 0.0f;
  // Out of play the panel starts at the top edge. In play, the match layout is computed only for
  // its header bar, and the panel goes below that bar's bottom edge: a bar at y 10 with height 30
  // gives 40.
  if (in_play) {
    const Rectangle bar = layoutMatchScreen(matchInputs(), width, height).header_bar;
    header_bottom = bar.y + bar.height;
  }
  return layoutProfilerPanel(sources_.profiler, in_play, width, header_bottom);
}

void AppScreens::drawMatch(int width, int height) const { drawMatchScreen(matchInputs(), width, height); }

MatchScreenInputs AppScreens::matchInputs() const {
  const LocalMatch& local_match = sources_.local_match;
  MatchScreenInputs inputs;
  inputs.practice = sources_.states.state() == ClientAppState::Practice;
  inputs.input_display_enabled = sources_.debug_switches.input_display;
  inputs.bullet_telegraph_enabled = sources_.debug_switches.bullet_telegraph;
  inputs.focus_held = sources_.input.keyDown(KEY_LEFT_SHIFT) || sources_.input.keyDown(KEY_RIGHT_SHIFT);
  inputs.time_seconds = GetTime();
  // The replayed arena is animated its delay of fixed steps in the past (the practice round's second
  // arena here; showNetworkArenas sets the network match's).
  inputs.playback_delay_seconds =
      static_cast<double>(local_match.secondArenaDelayFrames()) * static_cast<double>(kFixedStepSeconds);
  inputs.fps = GetFPS();
  // A panel whose arena has not started gets a null pointer instead of the arena object.
  inputs.primary = local_match.started() ? &local_match.playerOneArena() : nullptr;
  inputs.secondary = local_match.secondArenaStarted() ? &local_match.secondArena() : nullptr;
  inputs.practice_frames_remaining = local_match.roundTimerFrames();
  inputs.practice_round_finished = local_match.roundFinished();
  inputs.practice_winner = local_match.roundWinner();
  inputs.practice_scores[0] = local_match.playerOneArena().stats().score;
  inputs.practice_scores[1] = local_match.secondArena().stats().score;
  // The network values are written after the local ones so that, in a networked live game, they
  // replace the panels and the delay set above.
  if (sources_.network.liveGameActive()) {
    showNetworkArenas(inputs);
  }
  inputs.profiler = &sources_.profiler;
  // The shader fills each arena panel; where it declines, the panel takes its flat fill.
  inputs.background = [&background = sources_.background](const Rectangle& panel) { return background.draw(panel); };
  inputs.sprites = &sources_.sprites;
  inputs.meters = &sources_.meters;
  inputs.primary_input_display = sources_.primary_input_display.snapshot();
  inputs.secondary_input_display = sources_.secondary_input_display.snapshot();
  if (sources_.cooldown_feedback.active()) {
    inputs.cooldown_notice = sources_.cooldown_feedback.notice();
  }
  return inputs;
}

void AppScreens::drawMenu(int width, int height) const {
  const OverlayMenu& menu = sources_.menu;
  // A visible menu with an empty page stack draws nothing.
  if (menu.stack().empty()) {
    return;
  }
  const AudioDirector& director = sources_.audio_director;
  OverlayMenuInputs inputs;
  inputs.top = menu.stack().back();
  inputs.state = sources_.states.state();
  inputs.networked_live_game = inputs.state == ClientAppState::LiveGame && sources_.network.liveGameActive();
  // Points into the menu's own picker and stays valid while the menu keeps it; it is null when no
  // picker is open.
  inputs.picker = menu.picker() ? &*menu.picker() : nullptr;
  inputs.primary_shot = sources_.input_settings.primaryShot();
  inputs.abilities = sources_.abilities;
  inputs.controls = &sources_.input_settings.controls();
  inputs.controls_player_two = &sources_.input_settings.controlsPlayerTwo();
  // Three gains: master, music and sound effects, in that order.
  inputs.gains = {director.userGain(AudioBus::Master), director.userGain(AudioBus::Music),
                  director.userGain(AudioBus::Sfx)};
  // Whether an audio pack is present is judged only by hasCue on the BgmMainLoop slot.
  inputs.audio_pack_present = sources_.audio_system.hasCue(AudioCueSlot::BgmMainLoop);
  drawOverlayMenu(overlayMenuContent(inputs), width, height, &sources_.sprites);
}

void AppScreens::showNetworkArenas(MatchScreenInputs& inputs) const {
  // Each panel shows an arena of the match: the local arena for the arena it flies, else that arena's
  // replay, else nothing yet (never the local arenas of practice, nor the local arena under another
  // arena's label).
  const NetworkMatch& match = sources_.network.match();
  const LiveGameState* local = sources_.local_match.startedPlayerOneArena();
  const shared::ArenaId primary = match.selectedPrimaryArenaId();
  const ArenaPanel primary_panel = match.arenaPanel(primary, local);
  // Replayed network arenas run the network match's delay behind, not the practice round's.
  inputs.playback_delay_seconds =
      static_cast<double>(NetworkMatch::kPlaybackDelayFrames) * static_cast<double>(kFixedStepSeconds);
  inputs.primary = primary_panel.state;
  inputs.primary_is_playback = primary_panel.replayed;
  // The secondary arena is picked relative to the primary; only its state is taken, not its replay
  // flag.
  inputs.secondary = match.arenaPanel(match.selectedSecondaryArenaId(primary), local).state;
  inputs.network_panel = networkPanelText();
}

std::optional<NetworkPanelText> AppScreens::networkPanelText() const {
  const NetworkMatch& match = sources_.network.match();
  const LocalMatch& local_match = sources_.local_match;
  const ArenaViews& views = match.views();
  const LiveGameState& local = local_match.playerOneArena();
  const shared::ArenaId primary = match.selectedPrimaryArenaId();
  const ArenaPanel shown = match.arenaPanel(primary, local_match.startedPlayerOneArena());
  const shared::ArenaBootstrap* start = shown.bootstrap;
  NetworkPanelText text;
  // Each part prefers the shown arena's bootstrap and falls back to the local match. The seed
  // comes from the bootstrap, or else the local seed. The frame is the shown state's, or 0 without
  // a state. The preset is the bootstrap's number cast to a preset, or else the local arena's
  // preset.
  text.seed_line = networkSeedLine(start ? start->random_seed : local_match.seed(),
                                   shown.state != nullptr ? shown.state->simulationFrame() : 0,
                                   pattern::presetName(start ? static_cast<pattern::Preset>(start->enemy_pattern_preset)
                                                             : local.enemyPatternPreset()));
  // Replay playback and recording take this line first when replays join.
  if (start) {
    // Set only when a bootstrap exists; otherwise the status line and its colour keep their
    // defaults.
    text.status_line = networkPrimaryArenaLine(start->label, start->arena_id, views.spectating());
    text.status_color = Color{197, 171, 145, 255};
  }
  const shared::ArenaId controlled = views.controlledArenaId();
  // The local arena's frame is the match's only while it flies an arena.
  const std::uint64_t local_frame = match.flownArenaId() != 0 ? local.simulationFrame() : 0;
  // The received frame comes from the controlled arena's panel, which is asked for with no local
  // arena.
  text.local_line = networkLocalLine(local_frame, controlled, sources_.menu.visible(),
                                     match.arenaPanel(controlled, nullptr).highest_frame_received);
  text.help_line = std::string(networkHelpLine(views.spectating()));
  text.views_line = networkViewsLine(views.currentVisibleArenaIds(), primary);
  // Every path returns a value, so this optional is never empty when it comes from here.
  return text;
}

}  // namespace quorvantile

// The screens of the application (app_screens.h), wired to the components they read, and the arenas
// a networked match shows with its information panel.

#include "client_app.h"

#include <utility>

#include "screen_text.h"
#include "quorvantile/sim/pattern_runtime.h"

namespace quorvantile {

AppScreens ClientApp::makeScreens() {
  const ScreenSources sources{.states = state_machine_,
                              .menu = overlay_menu_,
                              .pad_viewer = pad_viewer_,
                              .input = frame_input_,
                              .debug_switches = debug_switches_,
                              .local_match = local_match_,
                              .input_settings = input_settings_,
                              .abilities = equipped_player_abilities_,
                              .audio_director = audio_director_,
                              .audio_system = audio_system_,
                              .background = background_shader_,
                              .sprites = projectile_renderer_,
                              .meters = meter_renderer_,
                              .primary_input_display = primary_input_display_,
                              .secondary_input_display = secondary_input_display_,
                              .cooldown_feedback = cooldown_feedback_,
                              .profiler = frame_profiler_};
  NetworkScreenSources network;
  network.live_game_active = [this] { return networkLiveGameActive(); };
  network.session_state = [this] { return networkSession() ? std::optional(networkSession()->state()) : std::nullopt; };
  network.lobby_players = [this] { return std::span<const std::string>(lobbyPlayers()); };
  network.show_arenas = [this](MatchScreenInputs& inputs) { showNetworkArenas(inputs); };
  return AppScreens(sources, std::move(network));
}

void ClientApp::drawAppState() const { screens_.draw(); }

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

}  // namespace quorvantile

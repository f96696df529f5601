// What the application hands its components: the hooks and targets through which the local play, the
// replay session, the menu's actions and the screens reach the rest of the application.

#include <string>
#include <utility>

#include "client_app.h"

namespace quorvantile {

// Every hook but generate_seed captures this, so these hooks must not outlive the application;
// generate_seed is randomSessionSeed, which never returns zero.
LocalPlayHooks ClientApp::localPlayHooks() {
  return LocalPlayHooks{
      .networked_match = [this] { return networkLiveGameActive(); },
      .step_controlled_arena = [this](const LiveGameInput& step_input) { runNetworkLocalStep(step_input); },
      .network_playback_pass = [this] { runNetworkPlaybackPass(); },
      .network_diagnostics = [this](float dt) { emitNetworkDiagnostics(dt); },
      .generate_seed = randomSessionSeed,
  };
}

// A replay-started session always runs at rank 1 on the currently equipped abilities and returns
// the equipped loadout, the abilities plus the input settings' primary shot.
ReplaySessionHooks ClientApp::replaySessionHooks() {
  return ReplaySessionHooks{
      .start_local_session =
          [&play = local_play_](std::uint64_t seed) {
            play.startEquippedSession(seed, 1, play.equippedAbilities());
            return play.equippedLoadout();
          },
      .clear_latched_presses = [&play = local_play_] { play.clearLatchedPresses(); },
      .echo = [this](std::string text, LogLevel level) { echo(std::move(text), level); },
  };
}

// The menu controller uses networked_match and disconnect for the disconnect row, and calls
// end_replay before stopping the local match when leaving a game.
MenuTargets ClientApp::menuTargets() {
  MenuTargets targets;
  targets.networked_match = [this] { return networkLiveGameActive(); };
  targets.enter_practice = [this] { enterPracticeState(); };
  targets.end_replay = [this] { replay_session_.endSession(); };
  targets.disconnect = [this](const std::string& reason) { network_client_.disconnect(reason); };
  return targets;
}

// The abilities and HUD widgets are read from local_play_, so it must be constructed before
// makeScreens is called.
AppScreens ClientApp::makeScreens() {
  const ScreenSources sources{.states = state_machine_,
                              .menu = overlay_menu_,
                              .pad_viewer = pad_viewer_,
                              .input = frame_input_,
                              .debug_switches = debug_switches_,
                              .local_match = local_match_,
                              .network = network_client_,
                              .input_settings = input_settings_,
                              .abilities = local_play_.equippedAbilities(),
                              .audio_director = audio_director_,
                              .audio_system = audio_system_,
                              .background = background_shader_,
                              .sprites = projectile_renderer_,
                              .meters = meter_renderer_,
                              .primary_input_display = local_play_.primaryInputDisplay(),
                              .secondary_input_display = local_play_.secondaryInputDisplay(),
                              .cooldown_feedback = local_play_.cooldownFeedback(),
                              .profiler = frame_profiler_};
  return AppScreens(sources);
}

}  // namespace quorvantile

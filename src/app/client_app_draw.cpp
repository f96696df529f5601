// The screens of the application (app_screens.h), wired to the components they read.

#include "client_app.h"

namespace quorvantile {

// Gathers every component a screen reads into one ScreenSources. The local play's abilities, input
// displays and cooldown feedback come from its accessors, and the rest come from members.
AppScreens ClientApp::makeScreens() {
  // Designated initializers must follow the declaration order of ScreenSources, so a new field
  // goes in its declared place here too.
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

// Runs inside drawFrame after the background clear and before the console, so the console is drawn
// over every screen.
void ClientApp::drawAppState() const { screens_.draw(); }

// Hands back whatever screens_ reports, including an empty optional.
std::optional<NetworkPanelText> ClientApp::networkPanelText() const { return screens_.networkPanelText(); }

}  // namespace quorvantile

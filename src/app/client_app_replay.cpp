// What the replay session is handed of the application: the local play's session start and latched
// presses, and the console's echo.

#include <string>
#include <utility>

#include "client_app.h"

namespace quorvantile {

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

}  // namespace quorvantile

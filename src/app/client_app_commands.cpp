// The application's console command sets: each set lives in the commands library and reaches the
// application through the targets built here.

#include "client_app.h"
#include "debug_commands.h"
#include "gameplay_commands.h"

namespace quorvantile {

void ClientApp::registerControlConsoleCommands() {
  registerBindingConsoleCommands();
  registerGamepadConsoleCommands();
  registerGameplayConsoleCommands();
  registerDebugConsoleCommands();
}

void ClientApp::registerGameplayConsoleCommands() {
  GameplayCommandTargets targets;
  targets.local_play = &local_play_;
  targets.replay = &replay_session_;
  targets.background = &background_shader_;
  targets.pacing = &frame_pacing_;
  quorvantile::registerGameplayConsoleCommands(*console_, targets);
}

void ClientApp::registerDebugConsoleCommands() {
  quorvantile::registerDebugConsoleCommands(*console_, debug_switches_);
}

}  // namespace quorvantile

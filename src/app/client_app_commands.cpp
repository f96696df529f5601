// The application's console command sets but the network ones (client_app_network.cpp): each set lives
// in the commands library and reaches the application's components through the targets built here.

#include "binding_commands.h"
#include "client_app.h"
#include "debug_commands.h"
#include "gamepad_commands.h"
#include "gameplay_commands.h"
#include "raylib.h"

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

void ClientApp::registerBindingConsoleCommands() {
  quorvantile::registerBindingConsoleCommands(*console_, input_settings_);
}

void ClientApp::registerGamepadConsoleCommands() {
  GamepadCommandTargets targets;
  targets.settings = &input_settings_;
  targets.frame_input = [this]() -> const FrameInput& { return frame_input_; };
  targets.set_gamepad_mappings = [](const std::string& mappings) { return SetGamepadMappings(mappings.c_str()); };
  targets.pad_viewer = &pad_viewer_;
  quorvantile::registerGamepadConsoleCommands(*console_, targets);
}

}  // namespace quorvantile

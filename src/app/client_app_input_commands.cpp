// The binding and gamepad console commands on the application's key maps, player two's pad and the
// gamepad viewer.

#include "binding_commands.h"
#include "client_app.h"
#include "gamepad_commands.h"
#include "raylib.h"

namespace quorvantile {

void ClientApp::registerBindingConsoleCommands() {
  BindingCommandTargets targets;
  targets.controls = controls_.get();
  targets.controls_player_two = controls_player_two_.get();
  targets.player_two_gamepad = &player_two_gamepad_config_;
  targets.persist_input_config = [this] { return persistInputConfig(); };
  quorvantile::registerBindingConsoleCommands(*console_, targets);
}

void ClientApp::registerGamepadConsoleCommands() {
  GamepadCommandTargets targets;
  targets.controls = controls_.get();
  targets.controls_player_two = controls_player_two_.get();
  targets.player_two_gamepad = &player_two_gamepad_config_;
  targets.frame_input = [this]() -> const FrameInput& { return frame_input_; };
  targets.set_gamepad_mappings = [](const std::string& mappings) { return SetGamepadMappings(mappings.c_str()); };
  targets.persist_input_config = [this] { return persistInputConfig(); };
  targets.pad_viewer = &pad_viewer_;
  quorvantile::registerGamepadConsoleCommands(*console_, targets);
}

void ClientApp::enterPadViewer() { pad_viewer_.enter(); }

void ClientApp::leavePadViewer() { pad_viewer_.leave(); }

}  // namespace quorvantile

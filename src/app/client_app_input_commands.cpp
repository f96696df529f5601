// The binding and gamepad console commands on the application's key maps, player two's pad and the
// gamepad viewer.

#include "binding_commands.h"
#include "client_app.h"
#include "gamepad_commands.h"
#include "raylib.h"

namespace quorvantile {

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

void ClientApp::enterPadViewer() { pad_viewer_.enter(); }

void ClientApp::leavePadViewer() { pad_viewer_.leave(); }

}  // namespace quorvantile

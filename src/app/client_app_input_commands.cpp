// The binding and gamepad console commands on the application's key maps, player two's pad and the
// gamepad viewer, and entering and leaving the viewer.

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
  targets.pad_viewer_active = &pad_viewer_active_;
  targets.pad_viewer_gamepad_index = &pad_viewer_gamepad_index_;
  targets.enter_pad_viewer = [this] { enterPadViewer(); };
  targets.leave_pad_viewer = [this] { leavePadViewer(); };
  quorvantile::registerGamepadConsoleCommands(*console_, targets);
}

void ClientApp::enterPadViewer() {
  if (!pad_viewer_active_) {
    pad_viewer_return_state_ = appState();
  }
  pad_viewer_active_ = true;
  // Hidden while the viewer is shown; leaving closes it anyway, so its pages need not be kept.
  closeOverlayMenu();
}

void ClientApp::leavePadViewer() {
  pad_viewer_active_ = false;
  state_machine_.enter(pad_viewer_return_state_, AppStateMachine::Menu::Close);
}

}  // namespace quorvantile

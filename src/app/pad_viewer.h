#pragma once

// The gamepad viewer: a screen over every state that shows one pad's buttons and axes. Entering keeps
// the state it was entered from (unless the viewer is already shown) and hides the menu; leaving goes
// back to that state with the menu closed.

#include <cstdint>

#include "app_state_machine.h"
#include "gamepad_commands.h"

namespace quorvantile {

class PadViewer final : public PadViewerControl {
 public:
  explicit PadViewer(AppStateMachine& states) : states_(states) {}

  bool active() const override { return active_; }
  ClientAppState returnState() const { return return_state_; }
  std::int32_t gamepadIndex() const override { return gamepad_index_; }
  void setGamepadIndex(std::int32_t index) override { gamepad_index_ = index; }

  void enter() override;
  void leave() override;

 private:
  AppStateMachine& states_;
  bool active_ = false;
  ClientAppState return_state_ = ClientAppState::Title;
  std::int32_t gamepad_index_ = -1;
};

}  // namespace quorvantile

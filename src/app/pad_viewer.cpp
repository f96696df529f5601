#include "pad_viewer.h"

namespace quorvantile {

void PadViewer::enter() {
  if (!active_) {
    return_state_ = states_.state();
  }
  active_ = true;
  // Hidden while the viewer is shown; leaving closes it anyway, so its pages need not be kept.
  states_.closeMenu();
}

void PadViewer::leave() {
  active_ = false;
  states_.enter(return_state_, AppStateMachine::Menu::Close);
}

}  // namespace quorvantile

/*
 * Each change to the state or the menu's visibility goes through these methods and ends in settle,
 * which hands the state and the menu's visibility to the owner's effect. popMenuPage settles only
 * when the pop reports true.
 */
#include "app_state_machine.h"

#include <utility>

namespace quorvantile {

AppStateMachine::AppStateMachine(OverlayMenu& menu, Effect after_change)
    : menu_(menu), after_change_(std::move(after_change)) {}

void AppStateMachine::enter(ClientAppState state, Menu menu) {
  state_ = state;
  if (menu == Menu::Close) {
    menu_.close();
  } else if (menu == Menu::Open) {
    menu_.open();
  }
  settle();
}

void AppStateMachine::openMenu() {
  menu_.open();
  settle();
}

void AppStateMachine::closeMenu() {
  menu_.close();
  settle();
}

void AppStateMachine::escapeMenu() {
  menu_.escape(state_);
  settle();
}

void AppStateMachine::popMenuPage() {
  // Only a pop that closed the menu changes what the effect follows.
  if (menu_.pop(state_)) {
    settle();
  }
}

void AppStateMachine::settle() {
  // An empty effect is skipped, so a machine built without one only tracks the state.
  if (after_change_) {
    after_change_(state_, menu_.visible());
  }
}

}  // namespace quorvantile

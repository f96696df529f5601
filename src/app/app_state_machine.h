#pragma once

// The application state and the overlay menu's visibility, changed in one place. Every change is
// followed once by the effect the owner gave (the audio director's mode and menu flag follow the two),
// so a caller says where the application goes and never has to remember what must follow.

#include <functional>

#include "overlay_menu.h"
#include "overlay_menu_rules.h"

namespace quorvantile {

class AppStateMachine {
 public:
  // What the menu does when a state is entered.
  enum class Menu {
    Keep,
    Close,
    Open
  };
  // Runs after each change with the state and whether the menu is shown.
  using Effect = std::function<void(ClientAppState state, bool menu_visible)>;

  AppStateMachine(OverlayMenu& menu, Effect after_change);

  ClientAppState state() const { return state_; }
  bool inGame() const { return state_ == ClientAppState::Practice || state_ == ClientAppState::LiveGame; }

  // Enters the state, opens or closes the menu as asked, then runs the effect once.
  void enter(ClientAppState state, Menu menu = Menu::Keep);
  void openMenu();
  void closeMenu();
  // Escape on the menu: a sub-page pops, the main page closes (not on the title), a closed menu opens.
  void escapeMenu();
  // Backs out of the top page; the main page's backing out closes the menu (not on the title).
  void popMenuPage();
  // Runs the effect for the state and the menu as they are, as start-up does once.
  void settle();

 private:
  OverlayMenu& menu_;
  Effect after_change_;
  ClientAppState state_ = ClientAppState::Title;
};

}  // namespace quorvantile

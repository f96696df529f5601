// The overlay menu's and the gamepad viewer's operations, as thin calls into their components
// (menu_controller.h, pad_viewer.h).

#include "client_app.h"

namespace quorvantile {

// Opening, closing and popping go through the state machine, while pushing a page goes straight to
// the menu.
void ClientApp::openOverlayMenu() { state_machine_.openMenu(); }

void ClientApp::closeOverlayMenu() { state_machine_.closeMenu(); }

void ClientApp::pushOverlayMenuPage(OverlayMenuPage page) { overlay_menu_.push(page); }

void ClientApp::popOverlayMenuPage() { state_machine_.popMenuPage(); }

int ClientApp::menuItemCount(OverlayMenuPage page) const { return menu_actions_.itemCount(page); }

// Always reports true. frameTakenBeforeTheState ignores the result and itself claims the whole
// frame while the menu is visible.
bool ClientApp::updateOverlayMenu() {
  menu_actions_.update(frame_input_);
  return true;
}

void ClientApp::activateSelectedMenuItem() { menu_actions_.activateSelected(); }

void ClientApp::openEquipmentSelectionModal(std::size_t row) { menu_actions_.openPicker(row); }

void ClientApp::confirmEquipmentSelectionModal() { menu_actions_.confirmPicker(); }

// Decided from the application's state alone, through the free function of the same name.
bool ClientApp::equipmentEditingLocked() const { return quorvantile::equipmentEditingLocked(appState()); }

void ClientApp::syncAudioState() { state_machine_.settle(); }

// The delta passes through unchanged to the menu actions.
void ClientApp::nudgeAudioUserGain(AudioBus bus, float delta) { menu_actions_.nudgeGain(bus, delta); }

void ClientApp::enterPadViewer() { pad_viewer_.enter(); }

void ClientApp::leavePadViewer() { pad_viewer_.leave(); }

}  // namespace quorvantile

// The overlay menu's operations, as thin calls into the menu and its actions (menu_controller.h), and
// the targets through which the main page's actions reach the rest of the application.

#include "client_app.h"

namespace quorvantile {

MenuTargets ClientApp::menuTargets() {
  MenuTargets targets;
  targets.networked_match = [this] { return networkLiveGameActive(); };
  targets.enter_practice = [this] { enterPracticeState(); };
  targets.end_replay = [this] { replay_session_.endSession(); };
  targets.disconnect = [this](const std::string& reason) { network_client_.disconnect(reason); };
  return targets;
}

void ClientApp::openOverlayMenu() { state_machine_.openMenu(); }

void ClientApp::closeOverlayMenu() { state_machine_.closeMenu(); }

void ClientApp::pushOverlayMenuPage(OverlayMenuPage page) { overlay_menu_.push(page); }

void ClientApp::popOverlayMenuPage() { state_machine_.popMenuPage(); }

int ClientApp::menuItemCount(OverlayMenuPage page) const { return menu_actions_.itemCount(page); }

bool ClientApp::updateOverlayMenu() {
  menu_actions_.update(frame_input_);
  return true;
}

void ClientApp::activateSelectedMenuItem() { menu_actions_.activateSelected(); }

void ClientApp::openEquipmentSelectionModal(std::size_t row) { menu_actions_.openPicker(row); }

void ClientApp::confirmEquipmentSelectionModal() { menu_actions_.confirmPicker(); }

bool ClientApp::equipmentEditingLocked() const { return quorvantile::equipmentEditingLocked(appState()); }

void ClientApp::syncAudioState() { state_machine_.settle(); }

void ClientApp::nudgeAudioUserGain(AudioBus bus, float delta) { menu_actions_.nudgeGain(bus, delta); }

}  // namespace quorvantile

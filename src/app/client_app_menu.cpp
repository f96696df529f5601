// The overlay menu: its page stack, the rows of each page, what they do, and the equipment picker.

#include "client_app.h"
#include "raylib.h"

namespace quorvantile {

void ClientApp::dropSelectionModal() {
  active_selection_modal_.reset();
  active_equipment_selection_row_.reset();
}

void ClientApp::openOverlayMenu() {
  overlay_menu_visible_ = true;
  dropSelectionModal();
  overlay_menu_stack_ = freshOverlayMenuStack();
  syncAudioState();
}

void ClientApp::closeOverlayMenu() {
  overlay_menu_visible_ = false;
  dropSelectionModal();
  overlay_menu_stack_ = freshOverlayMenuStack();
  syncAudioState();
}

void ClientApp::pushOverlayMenuPage(OverlayMenuPage page) { overlay_menu_stack_.push_back({page, 0}); }

void ClientApp::popOverlayMenuPage() {
  if (overlay_menu_stack_.size() <= 1) {
    // The title has nothing under its menu, so the last page stays.
    if (app_state_ != ClientAppState::Title) {
      closeOverlayMenu();
    }
    return;
  }
  if (overlay_menu_stack_.back().page == OverlayMenuPage::SelectionModal) {
    dropSelectionModal();
  }
  overlay_menu_stack_.pop_back();
}

int ClientApp::menuItemCount(OverlayMenuPage page) const {
  const int modal_options = active_selection_modal_ ? static_cast<int>(active_selection_modal_->options.size()) : 0;
  return overlayMenuItemCount(page, app_state_, network_live_game_active_, modal_options);
}

bool ClientApp::equipmentEditingLocked() const { return quorvantile::equipmentEditingLocked(app_state_); }

void ClientApp::syncAudioState() {
  // The audio director follows the application state and the menu's visibility here when audio joins.
}

void ClientApp::playMenuNavigateCue() {
  // The menu navigation cue plays here when audio joins.
}

void ClientApp::playMenuConfirmCue() {
  // The menu confirmation cue plays here when audio joins.
}

void ClientApp::moveMenuHighlight(OverlayMenuState& entry, OverlayMenuPage page) {
  const int count = menuItemCount(page);
  if (count <= 0) {
    return;
  }
  for (const auto& [action, delta] : {std::pair{ControlAction::MenuUp, -1}, std::pair{ControlAction::MenuDown, +1}}) {
    if (!controlPressed(frame_input_, *controls_, action)) {
      continue;
    }
    const int moved = wrapMenuIndex(entry.selected_index, count, delta);
    if (moved != entry.selected_index) {
      entry.selected_index = moved;
      playMenuNavigateCue();
    }
  }
}

bool ClientApp::updateOverlayMenu() {
  if (overlay_menu_stack_.empty()) {
    openOverlayMenu();
  }
  const bool confirm = controlPressed(frame_input_, *controls_, ControlAction::MenuConfirm) || frame_input_.keyPressed(KEY_KP_ENTER);
  const bool cancel = controlPressed(frame_input_, *controls_, ControlAction::MenuCancel);
  switch (overlay_menu_stack_.back().page) {
    case OverlayMenuPage::SelectionModal:
      updateSelectionModalPage();
      return true;
    case OverlayMenuPage::Equipment:
      updateEquipmentPage();
      return true;
    case OverlayMenuPage::Sound:
      updateSoundPage(overlay_menu_stack_.back());
      return true;
    case OverlayMenuPage::Main:
      moveMenuHighlight(overlay_menu_stack_.back(), OverlayMenuPage::Main);
      if (confirm) {
        playMenuConfirmCue();
        activateSelectedMenuItem();
      }
      return true;
    case OverlayMenuPage::Controls:
    case OverlayMenuPage::Help:
      break;
  }
  // Controls, help and any other page only back out.
  if (confirm || cancel) {
    playMenuConfirmCue();
    popOverlayMenuPage();
  }
  return true;
}

void ClientApp::updateSelectionModalPage() {
  if (!active_selection_modal_) {
    popOverlayMenuPage();
    return;
  }
  if (controlPressed(frame_input_, *controls_, ControlAction::MenuCancel)) {
    playMenuConfirmCue();
    dropSelectionModal();
    popOverlayMenuPage();
    return;
  }
  SelectionModalModel& modal = *active_selection_modal_;
  for (const auto& [action, delta] : {std::pair{ControlAction::MenuUp, -1}, std::pair{ControlAction::MenuDown, +1}}) {
    if (!controlPressed(frame_input_, *controls_, action)) {
      continue;
    }
    const int moved = moveSelectionIndex(modal, modal.selected_index, delta);
    if (moved != modal.selected_index) {
      modal.selected_index = moved;
      playMenuNavigateCue();
    }
  }
  if (controlPressed(frame_input_, *controls_, ControlAction::MenuConfirm) || frame_input_.keyPressed(KEY_KP_ENTER)) {
    // A disabled option (gear already in another slot) is ignored without a sound.
    const SelectionModalOption* option = selectedOption(modal);
    if (option != nullptr && !option->disabled) {
      playMenuConfirmCue();
      confirmEquipmentSelectionModal();
    }
  }
}

void ClientApp::updateEquipmentPage() {
  if (controlPressed(frame_input_, *controls_, ControlAction::MenuCancel)) {
    playMenuConfirmCue();
    popOverlayMenuPage();
    return;
  }
  const bool confirm = controlPressed(frame_input_, *controls_, ControlAction::MenuConfirm) || frame_input_.keyPressed(KEY_KP_ENTER);
  if (equipmentEditingLocked()) {
    if (confirm) {
      playMenuConfirmCue();
      popOverlayMenuPage();
    }
    return;
  }
  OverlayMenuState& entry = overlay_menu_stack_.back();
  moveMenuHighlight(entry, OverlayMenuPage::Equipment);
  if (confirm) {
    playMenuConfirmCue();
    openEquipmentSelectionModal(static_cast<std::size_t>(entry.selected_index));
  }
}

void ClientApp::updateSoundPage(OverlayMenuState& entry) {
  if (controlPressed(frame_input_, *controls_, ControlAction::MenuCancel) || controlPressed(frame_input_, *controls_, ControlAction::MenuConfirm) ||
      frame_input_.keyPressed(KEY_KP_ENTER)) {
    playMenuConfirmCue();
    popOverlayMenuPage();
    return;
  }
  moveMenuHighlight(entry, OverlayMenuPage::Sound);
  // Left or A lowers, then Right or D raises, the highlighted row's gain (master, music, effects) by 0.05
  // here when audio joins.
}

void ClientApp::activateSelectedMenuItem() {
  if (overlay_menu_stack_.empty()) {
    return;
  }
  switch (mainMenuAction(app_state_, network_live_game_active_, overlay_menu_stack_.back().selected_index)) {
    case MainMenuAction::None:
      break;
    case MainMenuAction::CloseMenu:
      closeOverlayMenu();
      break;
    case MainMenuAction::DisconnectFromMatch:
      // The session is asked to disconnect ("menu disconnect") here when networking joins.
      closeOverlayMenu();
      break;
    case MainMenuAction::EnterPractice:
      enterPracticeState();
      break;
    case MainMenuAction::LeaveGame:
      leaveGameFromMenu();
      break;
    case MainMenuAction::PushEquipment:
      pushOverlayMenuPage(OverlayMenuPage::Equipment);
      break;
    case MainMenuAction::PushControls:
      pushOverlayMenuPage(OverlayMenuPage::Controls);
      break;
    case MainMenuAction::PushSound:
      pushOverlayMenuPage(OverlayMenuPage::Sound);
      break;
    case MainMenuAction::PushHelp:
      pushOverlayMenuPage(OverlayMenuPage::Help);
      break;
    case MainMenuAction::ExitGame:
      exit_requested_ = true;
      break;
  }
}

void ClientApp::leaveGameFromMenu() {
  // A running replay recording is finished and replay playback stopped here when replays join.
  live_game_initialized_ = false;
  live_game_accumulator_seconds_ = 0.0f;
  if (app_state_ == ClientAppState::Practice) {
    app_state_ = ClientAppState::Title;
  } else {
    app_state_ = ClientAppState::Lobby;
    overlay_menu_visible_ = false;
  }
  syncAudioState();
}

void ClientApp::openEquipmentSelectionModal(std::size_t row) {
  active_equipment_selection_row_ = row;
  active_selection_modal_ = buildEquipmentSelectionModal(row, equipped_primary_shot_, equipped_player_abilities_);
  pushOverlayMenuPage(OverlayMenuPage::SelectionModal);
}

void ClientApp::confirmEquipmentSelectionModal() {
  if (!active_selection_modal_ || !active_equipment_selection_row_) {
    return;
  }
  const SelectionModalOption* option = selectedOption(*active_selection_modal_);
  if (option == nullptr || option->disabled) {
    return;
  }
  const std::size_t row = *active_equipment_selection_row_;
  if (row == 0) {
    if (const std::optional<PlayerPrimaryShotKind> shot = primaryShotKindFromSelectionId(option->id)) {
      equipped_primary_shot_ = *shot;
      live_game_.setPlayerPrimaryShotKind(*shot);
      remote_live_game_.setPlayerPrimaryShotKind(*shot);
    }
  } else if (row <= equipped_player_abilities_.size()) {
    // Running arenas keep their loadout; the new one takes effect with the next game.
    if (const std::optional<PlayerAbilityKind> ability = playerAbilityKindFromSelectionId(option->id)) {
      equipped_player_abilities_[row - 1] = *ability;
    }
  }
  dropSelectionModal();
  popOverlayMenuPage();
}

}  // namespace quorvantile

// The overlay menu's operations, as thin calls into the menu component, and the main-page actions that
// reach the rest of the application.

#include "client_app.h"

#include <optional>

namespace quorvantile {
namespace {

// The audio mode of each application state; none for a value outside them, which leaves the mode.
std::optional<AudioMode> audioModeFor(ClientAppState state) {
  switch (state) {
    case ClientAppState::Title: return AudioMode::Title;
    case ClientAppState::Lobby: return AudioMode::Lobby;
    case ClientAppState::Practice: return AudioMode::Practice;
    case ClientAppState::LiveGame: return AudioMode::LiveGame;
  }
  return std::nullopt;
}

// The sound page's rows: master, music, effects. The interface gain has no row.
AudioBus soundPageRowBus(int row) {
  switch (row) {
    case 1: return AudioBus::Music;
    case 2: return AudioBus::Sfx;
    default: return AudioBus::Master;
  }
}

}  // namespace

OverlayMenuContext ClientApp::overlayMenuContext() const {
  return OverlayMenuContext{.state = appState(), .networked_live_game = network_live_game_active_};
}

void ClientApp::openOverlayMenu() { state_machine_.openMenu(); }

void ClientApp::closeOverlayMenu() { state_machine_.closeMenu(); }

void ClientApp::pushOverlayMenuPage(OverlayMenuPage page) { overlay_menu_.push(page); }

void ClientApp::popOverlayMenuPage() { state_machine_.popMenuPage(); }

int ClientApp::menuItemCount(OverlayMenuPage page) const {
  return overlay_menu_.itemCount(page, overlayMenuContext());
}

bool ClientApp::equipmentEditingLocked() const { return quorvantile::equipmentEditingLocked(appState()); }

void ClientApp::syncAudioState() { state_machine_.settle(); }

void ClientApp::followAppStateWithAudio(ClientAppState state, bool menu_visible) {
  if (const std::optional<AudioMode> mode = audioModeFor(state)) {
    audio_director_.setMode(*mode);
  }
  audio_director_.setOverlayMenuVisible(menu_visible);
  audio_system_.setMix(audio_director_.mix());
}

void ClientApp::nudgeAudioUserGain(AudioBus bus, float delta) {
  const float before = audio_director_.userGain(bus);
  audio_director_.setUserGain(bus, before + delta);
  if (audio_director_.userGain(bus) == before) {
    return;  // already at its limit: nothing changes and nothing sounds
  }
  audio_system_.setMix(audio_director_.mix());
  frame_events_.push(AppEventKind::MenuNavigated);
}

bool ClientApp::updateOverlayMenu() {
  const OverlayMenuUpdate update = overlay_menu_.update(frame_input_, input_settings_.controls(), overlayMenuContext());
  for (int i = 0; i < update.navigations; ++i) {
    frame_events_.push(AppEventKind::MenuNavigated);
  }
  for (int i = 0; i < update.confirmations; ++i) {
    frame_events_.push(AppEventKind::MenuConfirmed);
  }
  for (int i = 0; i < update.gain_step_count; ++i) {
    nudgeAudioUserGain(soundPageRowBus(update.gain_steps[i].row), update.gain_steps[i].delta);
  }
  if (update.activated) {
    activateSelectedMenuItem();
  }
  if (update.equipment_row_chosen) {
    openEquipmentSelectionModal(*update.equipment_row_chosen);
  }
  if (update.picker_confirmed) {
    confirmEquipmentSelectionModal();
  }
  return true;
}

void ClientApp::activateSelectedMenuItem() {
  if (overlay_menu_.stack().empty()) {
    return;
  }
  switch (mainMenuAction(appState(), network_live_game_active_, overlay_menu_.stack().back().selected_index)) {
    case MainMenuAction::None:
      break;
    case MainMenuAction::CloseMenu:
      closeOverlayMenu();
      break;
    case MainMenuAction::DisconnectFromMatch:
      if (network_session_) {
        network_session_->disconnect("menu disconnect");
      }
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
  stopReplayPlayback();
  std::string error;
  if (!finishReplayRecording(error) && !error.empty()) {
    logger_.log(LogLevel::Warning, "replay", error);
  }
  local_match_.stop();
  // Practice goes back to the title under the open menu; a live game to the lobby without it.
  if (appState() == ClientAppState::Practice) {
    state_machine_.enter(ClientAppState::Title);
  } else {
    state_machine_.enter(ClientAppState::Lobby, AppStateMachine::Menu::Close);
  }
}

void ClientApp::openEquipmentSelectionModal(std::size_t row) {
  overlay_menu_.openPicker(row, input_settings_.primaryShot(), equipped_player_abilities_);
}

void ClientApp::confirmEquipmentSelectionModal() {
  const SelectionModalOption* option = overlay_menu_.pickerChoice();
  if (option == nullptr) {
    return;
  }
  const std::size_t row = *overlay_menu_.pickerRow();
  if (row == 0) {
    if (const std::optional<PlayerPrimaryShotKind> shot = primaryShotKindFromSelectionId(option->id)) {
      input_settings_.setPrimaryShot(*shot);
      local_match_.applyPrimaryShot(*shot);
    }
  } else if (row <= equipped_player_abilities_.size()) {
    // Running arenas keep their loadout; the new one takes effect with the next game.
    if (const std::optional<PlayerAbilityKind> ability = playerAbilityKindFromSelectionId(option->id)) {
      equipped_player_abilities_[row - 1] = *ability;
    }
  }
  overlay_menu_.closePicker(appState());
}

}  // namespace quorvantile

/*
 * Turns each frame's overlay-menu update into effects. Navigation and confirmation counts become
 * events, and gain steps on the sound page nudge the user mix. An activated main-menu row goes
 * through mainMenuAction to a state change, page push, disconnect, practice entry or exit request.
 * The equipment picker is opened on the current equipment, and confirming it writes the chosen
 * shot or ability. The context passed to the menu, the state plus whether a networked live game
 * runs, is the same pair that mainMenuAction receives.
 */
#include "menu_controller.h"

#include <optional>
#include <utility>

#include "local_play.h"

namespace quorvantile {
namespace {

// The sound page's rows: master, music, effects. The interface gain has no row.
AudioBus soundPageRowBus(int row) {
  // Row 0 and any row outside 1 and 2 map to Master; e.g. row 2 gives Sfx.
  switch (row) {
    case 1:
      return AudioBus::Music;
    case 2:
      return AudioBus::Sfx;
    default:
      return AudioBus::Master;
  }
}

}  // namespace

MenuController::MenuController(OverlayMenu& menu, AppStateMachine& states, AppAudioMix& mix, AppEventList& events,
                               InputSettings& input_settings, AbilityLoadout& abilities, LocalMatch& local_match,
                               MenuTargets targets)
    : menu_(menu),
      states_(states),
      mix_(mix),
      events_(events),
      input_settings_(input_settings),
      abilities_(abilities),
      local_match_(local_match),
      targets_(std::move(targets)) {}

OverlayMenuContext MenuController::context() const {
  return OverlayMenuContext{.state = states_.state(), .networked_live_game = targets_.networked_match()};
}

void MenuController::update(const FrameInput& input) {
  const OverlayMenuUpdate update = menu_.update(input, input_settings_.controls(), context());
  // One event per counted step, so two moves in one frame push two MenuNavigated events.
  for (int i = 0; i < update.navigations; ++i) {
    events_.push(AppEventKind::MenuNavigated);
  }
  for (int i = 0; i < update.confirmations; ++i) {
    events_.push(AppEventKind::MenuConfirmed);
  }
  for (int i = 0; i < update.gain_step_count; ++i) {
    nudgeGain(soundPageRowBus(update.gain_steps[i].row), update.gain_steps[i].delta);
  }
  if (update.activated) {
    activateSelected();
  }
  if (update.equipment_row_chosen) {
    openPicker(*update.equipment_row_chosen);
  }
  if (update.picker_confirmed) {
    confirmPicker();
  }
}

void MenuController::activateSelected() {
  // With no page open there is no selected row to act on.
  if (menu_.stack().empty()) {
    return;
  }
  // The action depends on the state, on whether a networked match runs and on the top page's
  // selected row.
  switch (mainMenuAction(states_.state(), targets_.networked_match(), menu_.stack().back().selected_index)) {
    case MainMenuAction::None:
      break;
    case MainMenuAction::CloseMenu:
      states_.closeMenu();
      break;
    case MainMenuAction::DisconnectFromMatch:
      // The disconnect goes out before the menu closes.
      targets_.disconnect("menu disconnect");
      states_.closeMenu();
      break;
    case MainMenuAction::EnterPractice:
      targets_.enter_practice();
      break;
    case MainMenuAction::LeaveGame:
      leaveGame();
      break;
    case MainMenuAction::PushEquipment:
      menu_.push(OverlayMenuPage::Equipment);
      break;
    case MainMenuAction::PushControls:
      menu_.push(OverlayMenuPage::Controls);
      break;
    case MainMenuAction::PushSound:
      menu_.push(OverlayMenuPage::Sound);
      break;
    case MainMenuAction::PushHelp:
      menu_.push(OverlayMenuPage::Help);
      break;
    case MainMenuAction::ExitGame:
      // Only the flag is set; nothing closes within this call.
      exit_requested_ = true;
      break;
  }
}

void MenuController::leaveGame() {
  // The replay ends before the match stops; practice goes back to the title, a live game to the
  // lobby with the menu closed.
  targets_.end_replay();
  local_match_.stop();
  if (states_.state() == ClientAppState::Practice) {
    states_.enter(ClientAppState::Title);
  } else {
    states_.enter(ClientAppState::Lobby, AppStateMachine::Menu::Close);
  }
}

void MenuController::nudgeGain(AudioBus bus, float delta) {
  // At its limit nothing changes and nothing sounds.
  if (mix_.nudgeUserGain(bus, delta)) {
    events_.push(AppEventKind::MenuNavigated);
  }
}

// The picker opens with the current shot and abilities.
void MenuController::openPicker(std::size_t row) { menu_.openPicker(row, input_settings_.primaryShot(), abilities_); }

void MenuController::confirmPicker() {
  const SelectionModalOption* option = menu_.pickerChoice();
  if (option == nullptr) {
    return;
  }
  const std::size_t row = *menu_.pickerRow();
  // Row 0 is the shot; rows 1 to abilities_.size() map to slots 0 upwards, e.g. row 2 writes slot
  // 1. Larger rows and unknown ids change nothing, yet the picker still closes.
  if (row == 0) {
    if (const std::optional<PlayerPrimaryShotKind> shot = primaryShotKindFromSelectionId(option->id)) {
      equipShot(input_settings_, local_match_, *shot);
    }
  } else if (row <= abilities_.size()) {
    // Running arenas keep their loadout; the new one takes effect with the next game.
    if (const std::optional<PlayerAbilityKind> ability = playerAbilityKindFromSelectionId(option->id)) {
      abilities_[row - 1] = *ability;
    }
  }
  menu_.closePicker(states_.state());
}

}  // namespace quorvantile

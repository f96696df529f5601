/*
 * Turns one frame of key and control presses into menu changes and reports them in an
 * OverlayMenuUpdate for the owner to act on. The top entry of the page stack picks the page
 * handler; each handler moves that page's highlight, pops pages or fills the update. The owner
 * adds pages through push and openPicker, and removes them through pop, escape, close and
 * closePicker. The equipment picker's model and row are kept beside the stack and are dropped
 * whenever the picker page is popped or the stack is reset.
 */
#include "overlay_menu.h"

#include <utility>
#include <vector>

#include "raylib.h"

namespace quorvantile {
namespace {

// Each press of Left or Right on the sound page moves a gain by this much.
constexpr float kSoundPageGainStep = 0.05f;

// The menu's hint promises "up/down to select, enter to confirm, esc to back": Return and keypad Enter
// confirm and the arrow keys move whatever the menu keys are bound to (Escape backs out, see escape()).
bool confirmPressed(const FrameInput& input, const ControlMap& controls) {
  // The literal Enter keys confirm even when MenuConfirm is bound to other keys.
  return controlPressed(input, controls, ControlAction::MenuConfirm) || input.keyPressed(KEY_ENTER) ||
         input.keyPressed(KEY_KP_ENTER);
}

// The highlight moves of a frame, up first: -1 for up, +1 for down.
std::vector<int> highlightMoves(const FrameInput& input, const ControlMap& controls) {
  // Both directions can come in one frame as two moves, up then down. Such a frame returns the
  // highlight to where it started, and each move that changed the index counts as a navigation.
  std::vector<int> moves;
  if (controlPressed(input, controls, ControlAction::MenuUp) || input.keyPressed(KEY_UP)) {
    moves.push_back(-1);
  }
  if (controlPressed(input, controls, ControlAction::MenuDown) || input.keyPressed(KEY_DOWN)) {
    moves.push_back(+1);
  }
  return moves;
}

bool cancelPressed(const FrameInput& input, const ControlMap& controls) {
  // Only the bound MenuCancel control cancels here. Escape is not read, so backing out with it
  // goes through escape().
  return controlPressed(input, controls, ControlAction::MenuCancel);
}

}  // namespace

void OverlayMenu::dropPicker() {
  // The model and its row are reset together, because pickerChoice needs both of them.
  picker_.reset();
  picker_row_.reset();
}

void OverlayMenu::open() {
  visible_ = true;
  dropPicker();
  stack_ = freshOverlayMenuStack();
}

void OverlayMenu::close() {
  visible_ = false;
  dropPicker();
  stack_ = freshOverlayMenuStack();
}

// A new page starts on its first row. Pushing the same page twice gives two stack entries.
void OverlayMenu::push(OverlayMenuPage page) { stack_.push_back({page, 0}); }

bool OverlayMenu::pop(ClientAppState state) {
  // On the last page there is nothing to pop. Outside the title the menu closes; on the title the
  // main page stays and the menu remains open.
  if (stack_.size() <= 1) {
    if (state != ClientAppState::Title) {
      close();
      return true;
    }
    return false;
  }
  // The picker leaves with its page, so a later picker page never shows a stale model.
  if (stack_.back().page == OverlayMenuPage::SelectionModal) {
    dropPicker();
  }
  stack_.pop_back();
  return false;
}

bool OverlayMenu::escape(ClientAppState state) {
  if (!visible_) {
    open();
    return true;
  }
  // With sub-pages open, Escape pops only one. pop cannot close the menu here because more than
  // one page remains, so the result is a fixed false.
  if (stack_.size() > 1) {
    pop(state);
    return false;
  }
  if (state != ClientAppState::Title) {
    close();
    return true;
  }
  return false;
}

int OverlayMenu::itemCount(OverlayMenuPage page, const OverlayMenuContext& context) const {
  // The picker's option count is passed for every page, but only the selection-modal page uses it.
  const int picker_options = picker_ ? static_cast<int>(picker_->options.size()) : 0;
  return overlayMenuItemCount(page, context.state, context.networked_live_game, picker_options);
}

void OverlayMenu::moveHighlight(OverlayMenuState& entry, int count, const FrameInput& input, const ControlMap& controls,
                                OverlayMenuUpdate& result) {
  // Controls and help pages have zero rows, so their index never moves.
  if (count <= 0) {
    return;
  }
  for (const int delta : highlightMoves(input, controls)) {
    // Example: with count 6, index 5 and delta +1, the new index is 0. A move counts as a
    // navigation only when the index changes, so a press on a one-row page makes no sound.
    const int moved = wrapMenuIndex(entry.selected_index, count, delta);
    if (moved != entry.selected_index) {
      entry.selected_index = moved;
      ++result.navigations;
    }
  }
}

OverlayMenuUpdate OverlayMenu::update(const FrameInput& input, const ControlMap& controls,
                                      const OverlayMenuContext& context) {
  OverlayMenuUpdate result;
  // Guards the back() calls below against an emptied stack.
  if (stack_.empty()) {
    stack_ = freshOverlayMenuStack();
  }
  const bool confirm = confirmPressed(input, controls);
  const bool cancel = cancelPressed(input, controls);
  switch (stack_.back().page) {
    case OverlayMenuPage::SelectionModal:
      updatePickerPage(input, controls, context, result);
      return result;
    case OverlayMenuPage::Equipment:
      updateEquipmentPage(input, controls, context, result);
      return result;
    case OverlayMenuPage::Sound:
      updateSoundPage(input, controls, context, result);
      return result;
    case OverlayMenuPage::Main:
      // Cancel is not read on the main page; leaving the main page is left to escape().
      moveHighlight(stack_.back(), itemCount(OverlayMenuPage::Main, context), input, controls, result);
      if (confirm) {
        ++result.confirmations;
        // For the locked equipment row of a running game this yields MainMenuAction::None.
        // activated then holds None, and the press still counts as a confirmation.
        result.activated = mainMenuAction(context.state, context.networked_live_game, stack_.back().selected_index);
      }
      return result;
    case OverlayMenuPage::Controls:
    case OverlayMenuPage::Help:
      break;
  }
  // Controls, help and any other page only back out.
  if (confirm || cancel) {
    // Either key leaves these pages and counts as one confirmation.
    ++result.confirmations;
    pop(context.state);
  }
  return result;
}

void OverlayMenu::updatePickerPage(const FrameInput& input, const ControlMap& controls,
                                   const OverlayMenuContext& context, OverlayMenuUpdate& result) {
  if (!picker_) {
    // A picker page pushed without a model cannot be shown, so it is popped at once.
    pop(context.state);
    return;
  }
  if (cancelPressed(input, controls)) {
    ++result.confirmations;
    // pop would drop the picker too, since the top is the picker page, so no picker is left either
    // way.
    dropPicker();
    pop(context.state);
    return;
  }
  SelectionModalModel& modal = *picker_;
  for (const int delta : highlightMoves(input, controls)) {
    const int moved = moveSelectionIndex(modal, modal.selected_index, delta);
    if (moved != modal.selected_index) {
      modal.selected_index = moved;
      ++result.navigations;
    }
  }
  // A disabled option (gear already in another slot) is ignored without a sound.
  if (confirmPressed(input, controls) && pickerChoice() != nullptr) {
    ++result.confirmations;
    result.picker_confirmed = true;
  }
}

void OverlayMenu::updateEquipmentPage(const FrameInput& input, const ControlMap& controls,
                                      const OverlayMenuContext& context, OverlayMenuUpdate& result) {
  // Cancel backs out first, whether or not the list is locked.
  if (cancelPressed(input, controls)) {
    ++result.confirmations;
    pop(context.state);
    return;
  }
  const bool confirm = confirmPressed(input, controls);
  // While a game runs, the highlight does not move and confirm backs out instead of choosing a
  // row.
  if (equipmentEditingLocked(context.state)) {
    if (confirm) {
      ++result.confirmations;
      pop(context.state);
    }
    return;
  }
  OverlayMenuState& entry = stack_.back();
  moveHighlight(entry, itemCount(OverlayMenuPage::Equipment, context), input, controls, result);
  if (confirm) {
    ++result.confirmations;
    // Only the row is reported. The owner then calls openPicker, which needs the equipped gear.
    result.equipment_row_chosen = static_cast<std::size_t>(entry.selected_index);
  }
}

void OverlayMenu::updateSoundPage(const FrameInput& input, const ControlMap& controls,
                                  const OverlayMenuContext& context, OverlayMenuUpdate& result) {
  // Confirm as well as cancel leaves the sound page; gains change only through the side keys
  // below.
  if (cancelPressed(input, controls) || confirmPressed(input, controls)) {
    ++result.confirmations;
    pop(context.state);
    return;
  }
  OverlayMenuState& entry = stack_.back();
  moveHighlight(entry, itemCount(OverlayMenuPage::Sound, context), input, controls, result);
  if (input.keyPressed(KEY_LEFT) || input.keyPressed(KEY_A)) {
    // result is fresh on each update and at most these two steps are added, so gain_step_count
    // ends at 0, 1 or 2, which stays within gain_steps. Pressing both sides adds two opposite
    // steps for the same row.
    result.gain_steps[result.gain_step_count++] = {entry.selected_index, -kSoundPageGainStep};
  }
  if (input.keyPressed(KEY_RIGHT) || input.keyPressed(KEY_D)) {
    result.gain_steps[result.gain_step_count++] = {entry.selected_index, kSoundPageGainStep};
  }
}

void OverlayMenu::openPicker(std::size_t row, PlayerPrimaryShotKind equipped_shot,
                             const std::array<PlayerAbilityKind, 3>& equipped_abilities) {
  // The row is kept so that pickerChoice and pickerRow tell which slot a choice is for.
  picker_row_ = row;
  picker_ = buildEquipmentSelectionModal(row, equipped_shot, equipped_abilities);
  push(OverlayMenuPage::SelectionModal);
}

const SelectionModalOption* OverlayMenu::pickerChoice() const {
  if (!picker_ || !picker_row_) {
    return nullptr;
  }
  const SelectionModalOption* option = selectedOption(*picker_);
  return option != nullptr && !option->disabled ? option : nullptr;
}

void OverlayMenu::closePicker(ClientAppState state) {
  dropPicker();
  pop(state);
}

}  // namespace quorvantile

#pragma once

// The overlay menu as a component: whether it is shown, its page stack with each page's highlight, and
// the equipment picker open on top of it. One update per frame reads the frame's input and returns what
// happened (highlight moves, confirmations, the main-page action chosen, a picker choice); the owner
// carries out what concerns the rest of the application. No drawing here (screen_text/screen_draw).

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "controls.h"
#include "frame_input.h"
#include "overlay_menu_rules.h"
#include "quorvantile/sim/live_game_state.h"
#include "selection_modal.h"

namespace quorvantile {

// What the menu needs to know of the application for one update.
struct OverlayMenuContext {
  ClientAppState state = ClientAppState::Title;
  bool networked_live_game = false;
};

// What one update did.
struct OverlayMenuUpdate {
  // Each highlight move and each confirmation or cancel, for the menu's sounds.
  int navigations = 0;
  int confirmations = 0;
  // A main-page row was confirmed: the owner carries out its action.
  std::optional<MainMenuAction> activated;
  // An equipment row was confirmed: the owner opens its picker (it knows the equipped gear).
  std::optional<std::size_t> equipment_row_chosen;
  // An enabled picker option was confirmed: the owner applies it (see pickerChoice) and closes the picker.
  bool picker_confirmed = false;
  // On the sound page, Left or A and then Right or D: the gain changes asked of the highlighted row
  // (0 master, 1 music, 2 effects), in order. The owner applies them; one at a limit changes nothing.
  struct GainStep {
    int row = 0;
    float delta = 0.0f;
  };
  std::array<GainStep, 2> gain_steps{};
  int gain_step_count = 0;
};

class OverlayMenu {
 public:
  bool visible() const { return visible_; }
  const std::vector<OverlayMenuState>& stack() const { return stack_; }
  const std::optional<SelectionModalModel>& picker() const { return picker_; }
  std::optional<std::size_t> pickerRow() const { return picker_row_; }

  // Opening and closing start from the main page with its first row highlighted, without a picker.
  void open();
  void close();
  void push(OverlayMenuPage page);
  // Pops the top page (dropping the picker with its page); on the last page the menu closes, except on
  // the title, which has nothing under its menu. Returns true when the menu closed.
  bool pop(ClientAppState state);
  // Escape: pops a sub-page, closes the main page (not on the title), or opens a closed menu. Returns
  // true when the menu was opened or closed.
  bool escape(ClientAppState state);

  int itemCount(OverlayMenuPage page, const OverlayMenuContext& context) const;
  OverlayMenuUpdate update(const FrameInput& input, const ControlMap& controls, const OverlayMenuContext& context);

  // The picker for one equipment row (0 the primary shot, 1..3 the ability slots), on its own page.
  void openPicker(std::size_t row, PlayerPrimaryShotKind equipped_shot,
                  const std::array<PlayerAbilityKind, 3>& equipped_abilities);
  // The highlighted picker option when it can be chosen; null without a picker or on a disabled option.
  const SelectionModalOption* pickerChoice() const;
  // Drops the picker and its page.
  void closePicker(ClientAppState state);

 private:
  void dropPicker();
  void moveHighlight(OverlayMenuState& entry, int count, const FrameInput& input, const ControlMap& controls,
                     OverlayMenuUpdate& result);
  void updatePickerPage(const FrameInput& input, const ControlMap& controls, const OverlayMenuContext& context,
                        OverlayMenuUpdate& result);
  void updateEquipmentPage(const FrameInput& input, const ControlMap& controls, const OverlayMenuContext& context,
                           OverlayMenuUpdate& result);
  void updateSoundPage(const FrameInput& input, const ControlMap& controls, const OverlayMenuContext& context,
                       OverlayMenuUpdate& result);

  bool visible_ = true;
  std::vector<OverlayMenuState> stack_ = freshOverlayMenuStack();
  std::optional<SelectionModalModel> picker_;
  std::optional<std::size_t> picker_row_;
};

}  // namespace quorvantile

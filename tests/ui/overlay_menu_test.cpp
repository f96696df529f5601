// The overlay menu component without a window: a frame's input in, what happened out.

#include "overlay_menu.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "raylib.h"

namespace quorvantile {
namespace {

class OverlayMenuTest : public ::testing::Test {
 protected:
  OverlayMenuUpdate press(int key, ClientAppState state = ClientAppState::Title) {
    return menu_.update(FrameInput{}.press(key), controls_, OverlayMenuContext{.state = state});
  }

  OverlayMenu menu_;
  ControlMap controls_;
};

TEST_F(OverlayMenuTest, MovesReportNavigationsAndConfirmReportsTheRowsAction) {
  EXPECT_EQ(press(KEY_DOWN).navigations, 1);
  EXPECT_EQ(press(KEY_UP).navigations, 1);
  // Wrapping upwards from the first row lands on "exit".
  EXPECT_EQ(press(KEY_UP).navigations, 1);
  const OverlayMenuUpdate exit = press(KEY_Z);
  EXPECT_EQ(exit.confirmations, 1);
  EXPECT_EQ(exit.activated, MainMenuAction::ExitGame);
  // Keypad Enter confirms as Z does; a frame without presses does nothing.
  EXPECT_EQ(press(KEY_KP_ENTER).activated, MainMenuAction::ExitGame);
  const OverlayMenuUpdate idle = menu_.update(FrameInput{}, controls_, {});
  EXPECT_EQ(idle.navigations + idle.confirmations, 0);
  EXPECT_FALSE(idle.activated);
}

TEST_F(OverlayMenuTest, EscapeAndPopKeepTheTitlesMainPageButCloseElsewhere) {
  menu_.push(OverlayMenuPage::Help);
  EXPECT_FALSE(menu_.escape(ClientAppState::Title));
  EXPECT_EQ(menu_.stack().size(), 1u);
  EXPECT_FALSE(menu_.escape(ClientAppState::Title));
  EXPECT_TRUE(menu_.visible());
  EXPECT_FALSE(menu_.pop(ClientAppState::Title));
  EXPECT_TRUE(menu_.visible());

  EXPECT_TRUE(menu_.escape(ClientAppState::Practice));
  EXPECT_FALSE(menu_.visible());
  EXPECT_TRUE(menu_.escape(ClientAppState::Practice));
  EXPECT_TRUE(menu_.visible());
  EXPECT_TRUE(menu_.pop(ClientAppState::Practice));
  EXPECT_FALSE(menu_.visible());
}

TEST_F(OverlayMenuTest, ThePickerReportsAChoiceAndBacksOutWithCancel) {
  // Row 0 picks the primary shot; the equipped one starts highlighted.
  menu_.push(OverlayMenuPage::Equipment);
  menu_.openPicker(0, PlayerPrimaryShotKind::Homing, kDefaultPlayerAbilityLoadout);
  ASSERT_TRUE(menu_.picker());
  ASSERT_EQ(menu_.pickerRow(), 0u);
  EXPECT_EQ(menu_.stack().back().page, OverlayMenuPage::SelectionModal);
  ASSERT_NE(menu_.pickerChoice(), nullptr);
  EXPECT_EQ(primaryShotKindFromSelectionId(menu_.pickerChoice()->id), PlayerPrimaryShotKind::Homing);
  EXPECT_EQ(press(KEY_DOWN).navigations, 1);
  EXPECT_EQ(primaryShotKindFromSelectionId(menu_.pickerChoice()->id), PlayerPrimaryShotKind::Wide);
  EXPECT_TRUE(press(KEY_Z).picker_confirmed);
  EXPECT_TRUE(menu_.picker()) << "the owner applies the choice and closes the picker";

  const OverlayMenuUpdate cancel = press(KEY_X);
  EXPECT_EQ(cancel.confirmations, 1);
  EXPECT_FALSE(cancel.picker_confirmed);
  EXPECT_FALSE(menu_.picker());
  EXPECT_EQ(menu_.stack().back().page, OverlayMenuPage::Equipment);
  // Confirming an equipment row asks the owner to open that row's picker.
  press(KEY_DOWN);
  EXPECT_EQ(press(KEY_Z).equipment_row_chosen, 1u);
  // While a game runs the list is locked: confirm only backs out.
  const OverlayMenuUpdate locked = press(KEY_Z, ClientAppState::Practice);
  EXPECT_FALSE(locked.equipment_row_chosen);
  EXPECT_EQ(menu_.stack().size(), 1u);
}

TEST_F(OverlayMenuTest, TheSoundPageAsksForGainStepsOfTheHighlightedRow) {
  menu_.push(OverlayMenuPage::Sound);
  struct Case {
    FrameInput input;
    std::vector<std::pair<int, float>> steps;  // row, change
  };
  const Case cases[] = {
      {FrameInput{}.press(KEY_LEFT), {{0, -0.05f}}},
      {FrameInput{}.press(KEY_D), {{0, 0.05f}}},
      // Down moves to the music row first; then Left/A lowers before Right/D raises.
      {FrameInput{}.press(KEY_DOWN).press(KEY_A).press(KEY_RIGHT), {{1, -0.05f}, {1, 0.05f}}},
      {FrameInput{}.press(KEY_DOWN), {}},
      {FrameInput{}, {}},
  };
  for (const Case& c : cases) {
    const OverlayMenuUpdate update = menu_.update(c.input, controls_, {});
    std::vector<std::pair<int, float>> steps;
    for (int i = 0; i < update.gain_step_count; ++i) {
      steps.emplace_back(update.gain_steps[i].row, update.gain_steps[i].delta);
    }
    EXPECT_EQ(steps, c.steps);
  }
  EXPECT_EQ(menu_.stack().back().selected_index, 2);  // the effects row; the interface gain has none
}

}  // namespace
}  // namespace quorvantile

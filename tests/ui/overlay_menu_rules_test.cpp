/*
 * Checks the pure overlay-menu rules: how many rows each page and app state offers, which action
 * each main-menu row triggers, how the highlight wraps, what a fresh menu stack holds, and when
 * equipment editing is locked. Each test walks a table of cases and streams the state or page as
 * an int, so a failure names its case.
 */
#include "overlay_menu_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace quorvantile {
namespace {

// Title and Lobby offer 6 rows, Practice and an offline LiveGame 7, and a networked LiveGame only
// 3; the Main page's row count must agree with mainMenuItemCount.
TEST(OverlayMenu, MainRowsPerState) {
  struct Case {
    ClientAppState state;
    bool networked;
    int count;
  };
  for (const Case c : {Case{ClientAppState::Title, false, 6}, Case{ClientAppState::Lobby, false, 6},
                       Case{ClientAppState::Practice, false, 7}, Case{ClientAppState::LiveGame, false, 7},
                       Case{ClientAppState::LiveGame, true, 3}}) {
    EXPECT_EQ(mainMenuItemCount(c.state, c.networked), c.count) << static_cast<int>(c.state);
    EXPECT_EQ(overlayMenuItemCount(OverlayMenuPage::Main, c.state, c.networked, 0), c.count);
  }
}

// Controls and Help have no selectable rows. The selection modal has exactly as many rows as its
// options. An out-of-range page value such as 42 counts 0.
TEST(OverlayMenu, PageRowCounts) {
  struct Case {
    OverlayMenuPage page;
    int modal_options;
    int count;
  };
  for (const Case c : {Case{OverlayMenuPage::Equipment, 0, 4}, Case{OverlayMenuPage::Sound, 0, 3},
                       Case{OverlayMenuPage::Controls, 0, 0}, Case{OverlayMenuPage::Help, 0, 0},
                       Case{OverlayMenuPage::SelectionModal, 2, 2}, Case{OverlayMenuPage::SelectionModal, 0, 0},
                       Case{static_cast<OverlayMenuPage>(42), 0, 0}}) {
    EXPECT_EQ(overlayMenuItemCount(c.page, ClientAppState::Title, false, c.modal_options), c.count)
        << static_cast<int>(c.page);
  }
}

TEST(OverlayMenu, MainRowActionsPerState) {
  using A = MainMenuAction;
  struct Case {
    ClientAppState state;
    bool networked;
    std::vector<A> rows;
  };
  // Practice and LiveGame have a row at index 2 that maps to None. Such a row still counts as a
  // row but triggers nothing.
  const Case cases[] = {
      {ClientAppState::Title,
       false,
       {A::EnterPractice, A::PushEquipment, A::PushControls, A::PushSound, A::PushHelp, A::ExitGame}},
      {ClientAppState::Lobby,
       false,
       {A::CloseMenu, A::PushEquipment, A::PushControls, A::PushSound, A::PushHelp, A::ExitGame}},
      {ClientAppState::Practice,
       false,
       {A::CloseMenu, A::LeaveGame, A::None, A::PushControls, A::PushSound, A::PushHelp, A::ExitGame}},
      {ClientAppState::LiveGame,
       false,
       {A::CloseMenu, A::LeaveGame, A::None, A::PushControls, A::PushSound, A::PushHelp, A::ExitGame}},
      {ClientAppState::LiveGame, true, {A::CloseMenu, A::DisconnectFromMatch, A::ExitGame}},
  };
  for (const Case& c : cases) {
    for (int index = 0; index < static_cast<int>(c.rows.size()); ++index) {
      EXPECT_EQ(mainMenuAction(c.state, c.networked, index), c.rows[index])
          << static_cast<int>(c.state) << " row " << index;
    }
    // Indices one before the first row and one past the last both yield None, not a clamped
    // neighbour.
    EXPECT_EQ(mainMenuAction(c.state, c.networked, -1), A::None);
    EXPECT_EQ(mainMenuAction(c.state, c.networked, static_cast<int>(c.rows.size())), A::None);
  }
}

TEST(OverlayMenu, HighlightWrapsAtBothEnds) {
  struct Case {
    int index;
    int count;
    int delta;
    int result;
  };
  // Wrapping acts as a true modulo of index plus delta: 0-1 over 7 gives 6, and 6+1 over 7 gives
  // 0. An out-of-range 6+1 over 3 gives 1, and -1-1 over 3 gives 1. A count of 0 returns the index
  // unchanged, as with 0 and 4.
  for (const Case c : {Case{0, 7, -1, 6}, Case{6, 7, +1, 0}, Case{2, 7, +1, 3}, Case{3, 7, -1, 2}, Case{0, 1, +1, 0},
                       Case{0, 0, +1, 0}, Case{4, 0, -1, 4}, Case{6, 3, +1, 1}, Case{-1, 3, -1, 1}}) {
    EXPECT_EQ(wrapMenuIndex(c.index, c.count, c.delta), c.result) << c.index << "/" << c.count << " " << c.delta;
  }
}

// A fresh stack holds only the Main page at row 0. Equipment edits are allowed only before play
// (Title and Lobby).
TEST(OverlayMenu, FreshStackAndLocking) {
  const std::vector<OverlayMenuState> stack = freshOverlayMenuStack();
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_EQ(stack[0].page, OverlayMenuPage::Main);
  EXPECT_EQ(stack[0].selected_index, 0);
  EXPECT_FALSE(equipmentEditingLocked(ClientAppState::Title));
  EXPECT_FALSE(equipmentEditingLocked(ClientAppState::Lobby));
  EXPECT_TRUE(equipmentEditingLocked(ClientAppState::Practice));
  EXPECT_TRUE(equipmentEditingLocked(ClientAppState::LiveGame));
}

}  // namespace
}  // namespace quorvantile

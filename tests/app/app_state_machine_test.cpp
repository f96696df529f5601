// The application state machine without a window: the state and the menu change through it, and the
// effect that follows them (the audio mode in the application) runs once per change.

#include "app_state_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvantile {
namespace {

// Each Seen is one call of the effect, with the state and menu visibility it was given. The
// defaulted equality lets a whole vector of calls be compared with the expected sequence in one
// check.
struct Seen {
  ClientAppState state;
  bool menu_visible;
  bool operator==(const Seen&) const = default;
};

class AppStateMachineTest : public ::testing::Test {
 protected:
  OverlayMenu menu_;
  std::vector<Seen> seen_;
  // Members are built in declaration order, so menu_ and seen_ exist before machine_ takes them.
  // The effect records every call it gets into seen_.
  AppStateMachine machine_{menu_, [this](ClientAppState state, bool visible) { seen_.push_back({state, visible}); }};
};

// Construction alone runs no effect. The first settle() runs it once, with the state and menu as
// they stand.
TEST_F(AppStateMachineTest, StartsOnTheTitleUnderTheOpenMenuAndRunsNothingUntilAsked) {
  EXPECT_EQ(machine_.state(), ClientAppState::Title);
  EXPECT_TRUE(menu_.visible());
  EXPECT_TRUE(seen_.empty());
  machine_.settle();
  EXPECT_EQ(seen_, (std::vector<Seen>{{ClientAppState::Title, true}}));
}

TEST_F(AppStateMachineTest, EnteringAStateRunsTheEffectOnceWithTheMenuAsAsked) {
  struct Case {
    ClientAppState state;
    AppStateMachine::Menu menu;
    bool visible_after;
  };
  // The cases run in order on one machine, so each Keep case inherits the visibility left by the
  // case before it. Lobby stays hidden after Practice closed the menu, and the live game stays
  // shown after Title opened it.
  for (const Case& c : {Case{ClientAppState::Practice, AppStateMachine::Menu::Close, false},
                        Case{ClientAppState::Lobby, AppStateMachine::Menu::Keep, false},
                        Case{ClientAppState::Title, AppStateMachine::Menu::Open, true},
                        Case{ClientAppState::LiveGame, AppStateMachine::Menu::Keep, true}}) {
    seen_.clear();
    machine_.enter(c.state, c.menu);
    EXPECT_EQ(machine_.state(), c.state);
    EXPECT_EQ(menu_.visible(), c.visible_after);
    // The effect sees the state and the menu together, after both changed.
    EXPECT_EQ(seen_, (std::vector<Seen>{{c.state, c.visible_after}}));
  }
}

// The machine starts on Title with the menu open, so the effect sees Title both times. Reopening
// after a sub-page was pushed leaves a single Main page.
TEST_F(AppStateMachineTest, OpeningTheMenuStartsFromTheMainPageAndClosingDropsItsPages) {
  menu_.push(OverlayMenuPage::Sound);
  machine_.closeMenu();
  EXPECT_FALSE(menu_.visible());
  machine_.openMenu();
  EXPECT_TRUE(menu_.visible());
  ASSERT_EQ(menu_.stack().size(), 1u);
  EXPECT_EQ(menu_.stack().back().page, OverlayMenuPage::Main);
  EXPECT_EQ(seen_, (std::vector<Seen>{{ClientAppState::Title, false}, {ClientAppState::Title, true}}));
}

TEST_F(AppStateMachineTest, EscapeKeepsTheTitlesMenuAndClosesAndReopensItInAGame) {
  // On the title, escape leaves the menu shown. In practice, each press toggles the menu and runs
  // the effect once.
  machine_.escapeMenu();
  EXPECT_TRUE(menu_.visible());
  machine_.enter(ClientAppState::Practice);
  seen_.clear();
  machine_.escapeMenu();
  EXPECT_FALSE(menu_.visible());
  machine_.escapeMenu();
  EXPECT_TRUE(menu_.visible());
  EXPECT_EQ(seen_, (std::vector<Seen>{{ClientAppState::Practice, false}, {ClientAppState::Practice, true}}));
}

TEST_F(AppStateMachineTest, PoppingASubPageKeepsTheMenuAndOnlyTheMainPagesPopRunsTheEffect) {
  machine_.enter(ClientAppState::LiveGame);
  menu_.push(OverlayMenuPage::Controls);
  seen_.clear();
  // The first pop only removes the Controls page, so visibility and the effect stay untouched. The
  // second pop removes Main and closes the menu.
  machine_.popMenuPage();
  EXPECT_TRUE(menu_.visible());
  EXPECT_TRUE(seen_.empty());
  machine_.popMenuPage();
  EXPECT_FALSE(menu_.visible());
  EXPECT_EQ(seen_, (std::vector<Seen>{{ClientAppState::LiveGame, false}}));
}

TEST_F(AppStateMachineTest, OnlyPracticeAndALiveGameAreInGame) {
  struct Case {
    ClientAppState state;
    bool in_game;
  };
  for (auto [state, in_game] : {Case{ClientAppState::Title, false},
                                {ClientAppState::Lobby, false},
                                {ClientAppState::Practice, true},
                                {ClientAppState::LiveGame, true}}) {
    machine_.enter(state);
    // The state is streamed as its number, so a failing case can be identified.
    EXPECT_EQ(machine_.inGame(), in_game) << static_cast<int>(state);
  }
}

}  // namespace
}  // namespace quorvantile

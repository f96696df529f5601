// The gamepad viewer without a window: what it keeps on entering and where leaving goes.

#include "pad_viewer.h"

#include <gtest/gtest.h>

namespace quorvantile {
namespace {

// effects_ counts runs of the state machine's effect, so a test can check how often leaving
// changes state.
class PadViewerTest : public ::testing::Test {
 protected:
  OverlayMenu menu_;
  int effects_ = 0;
  AppStateMachine states_{menu_, [this](ClientAppState, bool) { ++effects_; }};
  PadViewer viewer_{states_};
};

// Entering remembers Practice and hides the menu. Leaving goes back to Practice even after the
// state moved to Lobby, closes the menu and runs the effect exactly once.
TEST_F(PadViewerTest, EnteringKeepsTheStateAndHidesTheMenuLeavingReturnsWithTheMenuClosed) {
  states_.enter(ClientAppState::Practice, AppStateMachine::Menu::Open);
  viewer_.enter();
  EXPECT_TRUE(viewer_.active());
  EXPECT_EQ(viewer_.returnState(), ClientAppState::Practice);
  EXPECT_FALSE(menu_.visible());
  states_.enter(ClientAppState::Lobby, AppStateMachine::Menu::Open);
  effects_ = 0;
  viewer_.leave();
  EXPECT_FALSE(viewer_.active());
  EXPECT_EQ(states_.state(), ClientAppState::Practice);
  EXPECT_FALSE(menu_.visible());
  EXPECT_EQ(effects_, 1);
}

TEST_F(PadViewerTest, EnteringAgainWhileShownKeepsTheFirstReturnState) {
  states_.enter(ClientAppState::LiveGame);
  viewer_.enter();
  states_.enter(ClientAppState::Title);
  // A second enter while the viewer is active leaves the first return state in place.
  viewer_.enter();
  EXPECT_EQ(viewer_.returnState(), ClientAppState::LiveGame);
}

TEST_F(PadViewerTest, ThePreferredPadIsAutomaticUntilSet) {
  // -1 is the unset value.
  EXPECT_EQ(viewer_.gamepadIndex(), -1);
  viewer_.setGamepadIndex(2);
  EXPECT_EQ(viewer_.gamepadIndex(), 2);
}

}  // namespace
}  // namespace quorvantile

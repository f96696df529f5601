// The overlay menu's actions without a window: what the main page's rows reach beyond the menu, and
// where leaving a game goes.

#include "menu_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raylib.h"

namespace quorvantile {
namespace {

// The fixture wires a real menu, state machine, audio mix and match to a MenuController whose
// outside targets only count or record their calls. The state machine's effect feeds mix_.follow,
// so director_ shows the audio mode that each state change leads to.
class MenuControllerTest : public ::testing::Test {
 protected:
  // Highlights a main-page row from the first and carries out its action.
  void activateRow(int row) {
    // There is one update per press, so each KEY_DOWN moves the highlight down one row.
    for (int i = 0; i < row; ++i) {
      actions_.update(FrameInput{}.press(KEY_DOWN));
    }
    actions_.activateSelected();
  }

  Logger logger_;
  InputSettings input_settings_{logger_};
  MenuController::AbilityLoadout abilities_ = kDefaultPlayerAbilityLoadout;
  LocalMatch local_match_;
  OverlayMenu menu_;
  AudioDirector director_;
  AudioSystem audio_system_;
  AppAudioMix mix_{director_, audio_system_};
  AppStateMachine states_{menu_, [this](ClientAppState state, bool visible) { mix_.follow(state, visible); }};
  AppEventList events_;
  // The networked_match target reads this on every call, so a test can switch it after
  // construction.
  bool networked_ = false;
  int replays_ended_ = 0;
  std::vector<std::string> disconnects_;
  MenuController actions_{
      menu_,
      states_,
      mix_,
      events_,
      input_settings_,
      abilities_,
      local_match_,
      MenuTargets{.networked_match = [this] { return networked_; },
                  .enter_practice = [] {},
                  .end_replay = [this] { ++replays_ended_; },
                  .disconnect = [this](const std::string& reason) { disconnects_.push_back(reason); }}};
};

TEST_F(MenuControllerTest, LeavingPracticeEndsTheReplayAndGoesToTheTitleUnderTheMenu) {
  local_match_.start(7, 1, abilities_, input_settings_.primaryShot());
  states_.enter(ClientAppState::Practice, AppStateMachine::Menu::Open);
  // Row 1 here leaves the game. The replay is ended, the match stopped, and the title entered with
  // the menu open, which the audio director then reflects.
  activateRow(1);
  EXPECT_EQ(replays_ended_, 1);
  EXPECT_FALSE(local_match_.started());
  EXPECT_EQ(states_.state(), ClientAppState::Title);
  EXPECT_TRUE(menu_.visible());
  EXPECT_EQ(director_.mode(), AudioMode::Title);
  EXPECT_TRUE(director_.overlayMenuVisible());
}

TEST_F(MenuControllerTest, LeavingALocalLiveGameGoesToTheLobbyWithTheMenuClosed) {
  local_match_.start(7, 1, abilities_, input_settings_.primaryShot());
  states_.enter(ClientAppState::LiveGame, AppStateMachine::Menu::Open);
  // The same row from a local live game lands in the lobby, with the menu and its audio duck both
  // off.
  activateRow(1);
  EXPECT_EQ(replays_ended_, 1);
  EXPECT_FALSE(local_match_.started());
  EXPECT_EQ(states_.state(), ClientAppState::Lobby);
  EXPECT_FALSE(menu_.visible());
  EXPECT_EQ(director_.mode(), AudioMode::Lobby);
  EXPECT_FALSE(director_.overlayMenuVisible());
}

TEST_F(MenuControllerTest, ANetworkedMatchsRowsDisconnectAndExitWithoutLeavingTheGame) {
  networked_ = true;
  states_.enter(ClientAppState::LiveGame, AppStateMachine::Menu::Open);
  // A networked match's main page has three rows. Row 1 disconnects with the reason text instead
  // of leaving the game, and closes the menu.
  EXPECT_EQ(actions_.itemCount(OverlayMenuPage::Main), 3);
  activateRow(1);
  EXPECT_EQ(disconnects_, std::vector<std::string>{"menu disconnect"});
  EXPECT_FALSE(menu_.visible());
  EXPECT_EQ(states_.state(), ClientAppState::LiveGame);
  EXPECT_EQ(replays_ended_, 0);

  // Reopening puts a single Main page back, and row 2 then sets the exit request without a second
  // disconnect.
  states_.openMenu();
  EXPECT_FALSE(actions_.exitRequested());
  activateRow(2);
  EXPECT_TRUE(actions_.exitRequested());
  EXPECT_EQ(disconnects_.size(), 1u);
}

}  // namespace
}  // namespace quorvantile

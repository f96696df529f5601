/*
 * Checks the pure text builders behind the overlay menu and match screens by comparing their
 * output with literal strings. The menu tests fill an OverlayMenuInputs with a page, a selected
 * row and an app state, then pass it to overlayMenuContent. They check the title, body kind,
 * highlighted row, locked row and row count that come back. The other tests call the line builders
 * directly: controls and equipment lines from ControlMap bindings, sound lines from gains, score
 * and end-of-round text, and the network panel lines.
 */
#include "screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvantile {
namespace {

using Lines = std::vector<std::string>;

// A networked live game gets a three-row list. Every other state ends with the same controls,
// sound, help and exit rows. Practice and LiveGame also add a return row and a locked equipment
// row after continue.
TEST(ScreenTextMenu, MainListRowsPerState) {
  EXPECT_EQ(mainMenuLabels(ClientAppState::Title, false),
            (Lines{"continue", "equipment", "controls", "sound", "help", "exit game"}));
  EXPECT_EQ(mainMenuLabels(ClientAppState::Lobby, false),
            (Lines{"continue", "equipment", "controls", "sound", "help", "exit game"}));
  EXPECT_EQ(mainMenuLabels(ClientAppState::Practice, false),
            (Lines{"continue", "return to title", "equipment (locked)", "controls", "sound", "help", "exit game"}));
  EXPECT_EQ(mainMenuLabels(ClientAppState::LiveGame, false),
            (Lines{"continue", "return to lobby", "equipment (locked)", "controls", "sound", "help", "exit game"}));
  EXPECT_EQ(mainMenuLabels(ClientAppState::LiveGame, true), (Lines{"continue", "disconnect from match", "exit game"}));
  // The rows match the actions the menu runs.
  for (const auto state :
       {ClientAppState::Title, ClientAppState::Lobby, ClientAppState::Practice, ClientAppState::LiveGame}) {
    // Both networked values are tried for every state, including combinations the literal checks
    // above skip, such as Title with networked true. So mainMenuItemCount must agree with the
    // label list in every case.
    for (const bool networked : {false, true}) {
      EXPECT_EQ(static_cast<int>(mainMenuLabels(state, networked).size()), mainMenuItemCount(state, networked))
          << static_cast<int>(state) << networked;
    }
  }
}

// Locked row 2 is the "(locked)" equipment row of the local Practice and LiveGame lists. Title,
// Lobby and the networked list have no locked row.
TEST(ScreenTextMenu, MainPageLocksTheEquipmentRowDuringLocalGames) {
  struct Case {
    ClientAppState state;
    bool networked;
    std::optional<int> locked_row;
  };
  for (const Case c : {Case{ClientAppState::Title, false, std::nullopt},
                       {ClientAppState::Lobby, false, std::nullopt},
                       {ClientAppState::Practice, false, 2},
                       {ClientAppState::LiveGame, false, 2},
                       {ClientAppState::LiveGame, true, std::nullopt}}) {
    OverlayMenuInputs inputs;
    inputs.state = c.state;
    inputs.networked_live_game = c.networked;
    // Row 2 is selected in every case, and the highlight must stay at 2 even where row 2 is
    // locked. The lock is reported beside the highlight and does not move it.
    inputs.top = {OverlayMenuPage::Main, 2};
    const OverlayMenuContent content = overlayMenuContent(inputs);
    EXPECT_EQ(content.title, "MENU");
    EXPECT_EQ(content.body, OverlayMenuBody::MainList);
    EXPECT_EQ(content.locked_row, c.locked_row) << static_cast<int>(c.state) << c.networked;
    EXPECT_EQ(content.highlighted, 2);
  }
}

// Player two's map is built with the constructor flag true, which gives it the p2 defaults seen in
// the first expectation. Every line reads the keys currently bound in one of the two maps.
TEST(ScreenTextMenu, ControlsPageShowsTheKeysActuallyBound) {
  const ControlMap player_one;
  const ControlMap player_two(true);
  EXPECT_EQ(controlsPageLines(player_one, player_two),
            (Lines{"move: Left/Right/Up/Down", "fire: Z", "focus: LeftShift/RightShift", "send garbage: F",
                   "ability 1: X", "ability 2: C", "ability 3: V", "p2 move: A/D/W/S", "p2 fire/focus: LeftCtrl/Space",
                   "p2 garbage/abilities: G/Q/E/R or gamepad 0", "back: X", "console: `"}));

  // Each rebind must show up in the line that names its action. Primary changes "fire", MoveUp
  // changes the third move name, and MenuCancel changes "back". The second map's Primary and
  // Ability3 rebinds change the p2 lines at indices 8 and 9.
  ControlMap rebound;
  ASSERT_TRUE(rebound.bind(ControlAction::Primary, 257));  // Enter
  ASSERT_TRUE(rebound.bind(ControlAction::MoveUp, 87));
  ASSERT_TRUE(rebound.bind(ControlAction::MenuCancel, 258));
  ControlMap rebound_two(true);
  ASSERT_TRUE(rebound_two.bind(ControlAction::Primary, 90));
  ASSERT_TRUE(rebound_two.bind(ControlAction::Ability3, 86));
  const Lines lines = controlsPageLines(rebound, rebound_two);
  // Rebinding changes only key names, never the number of lines, which stays twelve.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "move: Left/Right/W/Down");
  EXPECT_EQ(lines[1], "fire: Enter");
  EXPECT_EQ(lines[8], "p2 fire/focus: Z/Space");
  EXPECT_EQ(lines[9], "p2 garbage/abilities: G/Q/E/V or gamepad 0");
  EXPECT_EQ(lines[10], "back: Tab");
}

// Each ability slot is labelled by the key bound to its Ability action, so rebinding Ability2
// relabels the second slot. A None slot reads "Empty".
TEST(ScreenTextMenu, EquipmentPageNamesShotAndSlotsByTheirKeys) {
  ControlMap controls;
  ASSERT_TRUE(controls.bind(ControlAction::Ability2, 81));
  const std::array<PlayerAbilityKind, 3> abilities = {PlayerAbilityKind::None, PlayerAbilityKind::Gap,
                                                      PlayerAbilityKind::GarbageAttack};
  EXPECT_EQ(equipmentPageLines(PlayerPrimaryShotKind::Homing, abilities, controls, false),
            (Lines{"primary shot: homing", "X: Empty", "Q: Boundary Gap", "V: Send Garbage",
                   "enter opens a picker for that slot"}));
  // With the locked flag true, the closing picker hint becomes a locked notice. A default
  // ControlMap gives the default slot keys.
  EXPECT_EQ(equipmentPageLines(PlayerPrimaryShotKind::Wide, kDefaultPlayerAbilityLoadout, ControlMap(), true),
            (Lines{"primary shot: wide", "X: Dodge Roll", "C: Full Bomb", "V: Attack Boost",
                   "editing locked during gameplay"}));
}

TEST(ScreenTextMenu, TextPagesHighlightOnlySelectableLines) {
  struct Case {
    OverlayMenuPage page;
    ClientAppState state;
    int selected;
    std::string title;
    std::size_t lines;
    std::optional<int> highlighted;
  };
  // Only lines that can be acted on get the highlight. Equipment index 4 is the closing hint and
  // sound index 3 is the audio pack status line, so neither highlights. In Practice the equipment
  // rows are locked and lose their highlight, while sound rows keep it. Controls and help never
  // highlight.
  const Case cases[] = {
      {OverlayMenuPage::Equipment, ClientAppState::Title, 3, "equipment", 5, 3},
      {OverlayMenuPage::Equipment, ClientAppState::Title, 4, "equipment", 5, std::nullopt},
      {OverlayMenuPage::Equipment, ClientAppState::Practice, 1, "equipment", 5, std::nullopt},
      {OverlayMenuPage::Sound, ClientAppState::Practice, 2, "sound", 5, 2},
      {OverlayMenuPage::Sound, ClientAppState::Title, 3, "sound", 5, std::nullopt},
      {OverlayMenuPage::Controls, ClientAppState::Title, 0, "controls", 12, std::nullopt},
      {OverlayMenuPage::Help, ClientAppState::Lobby, 0, "help", 4, std::nullopt},
      {OverlayMenuPage::SelectionModal, ClientAppState::Title, 0, "choose equipment", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    OverlayMenuInputs inputs;
    inputs.top = {c.page, c.selected};
    inputs.state = c.state;
    // With inputs.picker left unset, the SelectionModal page becomes an empty text page titled
    // "choose equipment".
    const OverlayMenuContent content = overlayMenuContent(inputs);
    SCOPED_TRACE(c.title + " " + std::to_string(c.selected));
    EXPECT_EQ(content.title, c.title);
    EXPECT_EQ(content.body, OverlayMenuBody::TextPage);
    EXPECT_EQ(content.lines.size(), c.lines);
    // For text pages, rowCount equals the line count whether or not a line is highlighted.
    EXPECT_EQ(content.rowCount(), static_cast<int>(c.lines));
    EXPECT_EQ(content.highlighted, c.highlighted);
  }
}

// When a picker model is supplied, the content holds a pointer to that same model, so the model
// must outlive the content. Title, row count and highlight all come from the model.
TEST(ScreenTextMenu, PickerPageTakesTitleAndRowsFromItsModel) {
  const SelectionModalModel picker =
      buildEquipmentSelectionModal(3, PlayerPrimaryShotKind::Straight, kDefaultPlayerAbilityLoadout);
  OverlayMenuInputs inputs;
  inputs.top = {OverlayMenuPage::SelectionModal, 0};
  inputs.picker = &picker;
  const OverlayMenuContent content = overlayMenuContent(inputs);
  EXPECT_EQ(content.body, OverlayMenuBody::Picker);
  EXPECT_EQ(content.title, picker.title);
  EXPECT_EQ(content.picker, &picker);
  EXPECT_EQ(content.rowCount(), static_cast<int>(picker.options.size()));
  EXPECT_EQ(content.highlighted, picker.selected_index);
}

// Gains become whole percents rounded to the nearest: 0.345 gives 35 and 0.3449 gives 34. The
// float product 0.05f * 3 must still read 15.
TEST(ScreenTextMenu, SoundLinesRoundGainsToWholePercent) {
  struct Case {
    float gain;
    const char* line;
  };
  for (const Case c : {Case{1.0f, "master: 100%"},
                       {0.95f, "master: 95%"},
                       {0.0f, "master: 0%"},
                       {0.345f, "master: 35%"},
                       {0.3449f, "master: 34%"},
                       {0.05f * 3, "master: 15%"}}) {
    EXPECT_EQ(soundGainLine("master", c.gain), c.line) << c.gain;
  }
  // The flag chooses the fourth line. True reports the placeholder pack as active, and false
  // reports it missing.
  EXPECT_EQ(
      soundPageLines({0.95f, 0.5f, 0.25f}, true),
      (Lines{"master: 95%", "music: 50%", "sfx: 25%", "placeholder pack active: bgm + countdown + basic ui/sfx slots",
             "left/right adjust, enter or esc backs out"}));
  EXPECT_EQ(soundPageLines({1, 1, 1}, false)[3], "audio asset pack missing: using silent placeholders");
}

TEST(ScreenTextMatch, ScoreLinesAndEndOfRound) {
  LiveGameStats stats;
  stats.score = 12345;
  stats.rank = 13;
  stats.enemy_kills = 7;
  stats.grazed_projectiles = 40;
  stats.hit_count = 2;
  // The flag adds graze and hit counts to the score line. An empty label still leaves the leading
  // space before "score".
  EXPECT_EQ(scoreLine("P1", stats, false), "P1 score 12345   rank 13   kills 7");
  EXPECT_EQ(scoreLine("", stats, true), " score 12345   rank 13   kills 7   graze 40   hits 2");

  EXPECT_EQ(practiceEndTitle(PracticeRoundWinner::PlayerOne), "TIME UP - P1 WINS");
  EXPECT_EQ(practiceEndTitle(PracticeRoundWinner::PlayerTwo), "TIME UP - P2 WINS");
  EXPECT_EQ(practiceEndTitle(PracticeRoundWinner::Tie), "TIME UP - DRAW");
  // A round without a recorded winner gets the bare "TIME UP".
  EXPECT_EQ(practiceEndTitle(PracticeRoundWinner::None), "TIME UP");
  EXPECT_EQ(practiceEndScores(800, 1200), "P1 800   P2 1200");
}

TEST(ScreenTextMatch, NetworkPanelLines) {
  EXPECT_EQ(networkSeedLine(42, 900, "fan_vortex"), "seed 42   frame 900   pattern fan_vortex");
  EXPECT_EQ(networkReplayLine(120, 600, false), "replay 120/600 playing");
  // The replay position is clamped to the total, so 700 of 600 reads "600/600". The flag picks
  // "complete" over "playing".
  EXPECT_EQ(networkReplayLine(700, 600, true), "replay 600/600 complete");
  EXPECT_EQ(networkRecordingLine("/tmp/a.qvr"), "recording replay: /tmp/a.qvr");
  EXPECT_EQ(networkPrimaryArenaLine("pilot", 3, false), "primary pilot   arena 3");
  EXPECT_EQ(networkPrimaryArenaLine("pilot", 3, true), "primary pilot   arena 3   spectator");
  EXPECT_EQ(networkLocalLine(77, 2, true, 160), "local frame 77   controlled 2   overlay on   recv 160");
  EXPECT_EQ(networkLocalLine(0, 0, false, 0), "local frame 0   controlled 0   overlay off   recv 0");
  // The help line depends on its flag. Only the false form is pinned to exact text.
  EXPECT_NE(networkHelpLine(true), networkHelpLine(false));
  EXPECT_EQ(networkHelpLine(false), "Tab cycles the primary arena view; console spectate <id> also works");

  // With no arenas there is no views line at all. Otherwise numbering starts at 1 and the current
  // arena gets a star. Only the first nine arenas are listed, so arenas 10 and 11 are left out
  // even when 11 is the current one.
  EXPECT_EQ(networkViewsLine({}, 0), std::nullopt);
  const std::vector<std::uint32_t> two = {7, 9};
  EXPECT_EQ(networkViewsLine(two, 9), "views   [1] arena 7   [2] arena 9*");
  const std::vector<std::uint32_t> eleven = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(networkViewsLine(eleven, 11),
            "views   [1] arena 1   [2] arena 2   [3] arena 3   [4] arena 4   [5] arena 5   [6] arena 6   [7] arena 7"
            "   [8] arena 8   [9] arena 9");
}

}  // namespace
}  // namespace quorvantile

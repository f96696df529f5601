/*
 * Checks the text table behind tr. Selected ids, and then every id, must map to their exact
 * English strings. The numeric values of some ids are pinned, some different ids must share text,
 * and values outside 0 to kTextIdCount - 1 give an empty string. The full-table test lists every
 * shown string in enum order.
 */
#include "localization.h"

#include <gtest/gtest.h>

#include <iterator>

namespace quorvantile {
namespace {

// A sample across title, menu, sound, lobby, live-game, HUD and shot texts.
TEST(Localization, TextsOfSelectedIds) {
  struct Case {
    TextId id;
    const char* text;
  };
  for (auto [id, text] : {
           Case{TextId::TitleGameName, "QUORVANTILE"},
           {TextId::TitleFooterConsole, "press ` for console, then nick <name> and connect <host> [port]"},
           {TextId::MenuHint, "up/down to select, enter to confirm, esc to back"},
           {TextId::SoundMasterVolume, "master volume: 100%"},
           {TextId::LobbyNetworkPrefix, "network: "},
           {TextId::LiveGameMoveHint, "move with arrows, hold Z to fire, hold Shift to focus, press C for ability"},
           {TextId::LiveGameInitializing, "initializing..."},
           {TextId::HudHits, "hits"},
           {TextId::ShotWide, "wide"},
           {TextId::ReturnToLobby, "returned to lobby"},
       }) {
    // On failure the id is printed as its number.
    EXPECT_EQ(tr(id), text) << static_cast<int>(id);
  }
}

// Casting fixed integers pins the enum order: TitleGameName is 0, LobbyNetworkPrefix 38 and
// ReturnToLobby 55, so reordering the enum fails here.
TEST(Localization, IdentifiersKeepTheirNumbers) {
  EXPECT_EQ(tr(static_cast<TextId>(0)), "QUORVANTILE");
  EXPECT_EQ(tr(static_cast<TextId>(38)), "network: ");
  EXPECT_EQ(tr(static_cast<TextId>(55)), "returned to lobby");
}

// Different ids that must show the same words, such as a menu entry and the title of the page it
// opens.
TEST(Localization, SharedTextsAreEqual) {
  struct Case {
    TextId a;
    TextId b;
  };
  for (auto [a, b] : {Case{TextId::MenuEquipment, TextId::EquipmentTitle},
                      {TextId::MenuControls, TextId::ControlsTitle},
                      {TextId::MenuSound, TextId::SoundTitle},
                      {TextId::MenuHelp, TextId::HelpTitle},
                      {TextId::PracticeBackHint, TextId::LiveGameBackHint}}) {
    EXPECT_EQ(tr(a), tr(b));
    // Non-empty, so the equality is not just two missing texts.
    EXPECT_FALSE(tr(a).empty());
  }
}

TEST(Localization, EveryIdHasTextAndValuesOutsideHaveNone) {
  for (int i = 0; i < kTextIdCount; ++i) {
    EXPECT_FALSE(tr(static_cast<TextId>(i)).empty()) << i;
  }
  // 56 is the first value past ReturnToLobby (55); the others are far out or negative, and each
  // gives an empty string.
  for (int i : {56, 57, 1000, -1}) {
    EXPECT_TRUE(tr(static_cast<TextId>(i)).empty()) << i;
  }
}

// Every text the screens show, as the player reads it, from one table.
TEST(Localization, EveryUiText) {
  struct Case {
    TextId id;
    const char* text;
  };
  const Case cases[] = {
      {TextId::TitleGameName, "QUORVANTILE"},
      {TextId::TitleSubtitle, "title state"},
      {TextId::TitleFooterConsole, "press ` for console, then nick <name> and connect <host> [port]"},
      {TextId::TitleFooterPractice, "continue starts local practice for now"},
      {TextId::FooterExitDesktop, "choose exit game to quit on desktop"},
      {TextId::MenuTitle, "MENU"},
      {TextId::MenuHint, "up/down to select, enter to confirm, esc to back"},
      {TextId::MenuContinue, "continue"},
      {TextId::MenuEquipment, "equipment"},
      {TextId::MenuControls, "controls"},
      {TextId::MenuSound, "sound"},
      {TextId::MenuHelp, "help"},
      {TextId::MenuExitGame, "exit game"},
      {TextId::ControlsTitle, "controls"},
      {TextId::ControlsMove, "move:"},
      {TextId::ControlsFire, "fire:"},
      {TextId::ControlsFocus, "focus:"},
      {TextId::ControlsAbility, "ability:"},
      {TextId::ControlsBack, "back:"},
      {TextId::EquipmentTitle, "equipment"},
      {TextId::EquipmentPrimaryShot, "primary shot:"},
      {TextId::EquipmentLocked, "editing locked during gameplay"},
      {TextId::EquipmentHint, "enter cycles equipment"},
      {TextId::SoundTitle, "sound"},
      {TextId::SoundMasterVolume, "master volume: 100%"},
      {TextId::SoundMusicVolume, "music volume: 100%"},
      {TextId::SoundSfxVolume, "sfx volume: 100%"},
      {TextId::SoundPlaceholder, "sound settings are placeholders for now"},
      {TextId::HelpTitle, "help"},
      {TextId::HelpPractice, "continue starts local practice from the title screen"},
      {TextId::HelpLobby, "networked live game still starts from the lobby"},
      {TextId::HelpMenu, "this menu is designed to overlay other app states later"},
      {TextId::HelpPlaceholder, "more help topics can be added here"},
      {TextId::LobbyTitle, "LOBBY"},
      {TextId::LobbyConnectedPlayers, "connected players"},
      {TextId::LobbyEmptySlot, "(empty slot)"},
      {TextId::LobbyStartGame, "START GAME"},
      {TextId::LobbyStartHint, "click START GAME to send a lobby start request"},
      {TextId::LobbyNetworkPrefix, "network: "},
      {TextId::PracticeTitle, "PRACTICE"},
      {TextId::LiveGameTitle, "LIVE GAME"},
      {TextId::LiveGameMoveHint, "move with arrows, hold Z to fire, hold Shift to focus, press C for ability"},
      {TextId::PracticeBackHint, "press ESC for the menu"},
      {TextId::LiveGameBackHint, "press ESC for the menu"},
      {TextId::LiveGameInitializing, "initializing..."},
      {TextId::LiveGameWarning, "WARNING"},
      {TextId::HudScore, "score"},
      {TextId::HudRank, "rank"},
      {TextId::HudKills, "kills"},
      {TextId::HudGraze, "graze"},
      {TextId::HudHits, "hits"},
      {TextId::ShotStraight, "straight"},
      {TextId::ShotHoming, "homing"},
      {TextId::ShotWide, "wide"},
      {TextId::ReturnToTitle, "returned to title"},
      {TextId::ReturnToLobby, "returned to lobby"},
  };
  // The table must hold one row per id, so an id added to the enum without a row here fails.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kTextIdCount));
  for (int i = 0; i < kTextIdCount; ++i) {
    // Rows are in enum order, so row i must be id i; a row placed out of order fails here.
    EXPECT_EQ(static_cast<int>(cases[i].id), i);
    EXPECT_EQ(tr(cases[i].id), cases[i].text) << i;
  }
}

}  // namespace
}  // namespace quorvantile

/*
 * Checks that `tr` maps each `TextId` to its English text. One test covers selected ids, and one
 * pins raw numbers to texts so the enum's order can't shift unnoticed. Another checks that ids
 * sharing a text agree, and the last that every id in range has text while values outside it give
 * an empty string.
 */
#include "localization.h"

#include <gtest/gtest.h>

namespace quorvantile {
namespace {

TEST(Localization, TextsOfSelectedIds) {
  struct Case { TextId id; const char* text; };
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
    EXPECT_EQ(tr(id), text) << static_cast<int>(id);
  }
}

TEST(Localization, IdentifiersKeepTheirNumbers) {
  // 0, 38 and 55 are the first, a middle and the last id the other tests name, so an insertion
  // anywhere before them shifts a number here.
  EXPECT_EQ(tr(static_cast<TextId>(0)), "QUORVANTILE");
  EXPECT_EQ(tr(static_cast<TextId>(38)), "network: ");
  EXPECT_EQ(tr(static_cast<TextId>(55)), "returned to lobby");
}

TEST(Localization, SharedTextsAreEqual) {
  struct Case { TextId a; TextId b; };
  for (auto [a, b] : {Case{TextId::MenuEquipment, TextId::EquipmentTitle}, {TextId::MenuControls, TextId::ControlsTitle},
                      {TextId::MenuSound, TextId::SoundTitle}, {TextId::MenuHelp, TextId::HelpTitle},
                      {TextId::PracticeBackHint, TextId::LiveGameBackHint}}) {
    EXPECT_EQ(tr(a), tr(b));
    // Two empty strings would also compare equal, so emptiness is ruled out separately.
    EXPECT_FALSE(tr(a).empty());
  }
}

TEST(Localization, EveryIdHasTextAndValuesOutsideHaveNone) {
  for (int i = 0; i < kTextIdCount; ++i) {
    EXPECT_FALSE(tr(static_cast<TextId>(i)).empty()) << i;
  }
  // 56 and 57 sit just past the last id, and 1000 and -1 far outside; none may read out of the
  // table.
  for (int i : {56, 57, 1000, -1}) {
    EXPECT_TRUE(tr(static_cast<TextId>(i)).empty()) << i;
  }
}

}  // namespace
}  // namespace quorvantile

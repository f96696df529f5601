// Parts of the application that need no window: its start values, the asset root, session seeds and the
// menu's page stack.

#include "client_app.h"

#include <gtest/gtest.h>

#include "common/temp_directory.h"

namespace quorvantile {
namespace {

using testing_support::TempDirectory;
using testing_support::writeWholeFile;

// This checks a default-built application without any frame or window. It starts on the title with
// a single Main page, nothing started and the default loadout.
TEST(ClientAppDefaults, ANewApplicationIsOnTheTitleWithTheMenuOpenAndNothingStarted) {
  const ClientApp app;
  EXPECT_EQ(app.appState(), ClientAppState::Title);
  EXPECT_TRUE(app.overlayMenuVisible());
  ASSERT_EQ(app.overlayMenuStack().size(), 1u);
  EXPECT_EQ(app.overlayMenuStack()[0].page, OverlayMenuPage::Main);
  EXPECT_FALSE(app.exitRequested());
  EXPECT_FALSE(app.liveGameInitialized());
  EXPECT_FALSE(app.secondLiveGameInitialized());
  EXPECT_EQ(app.liveGameSeed(), 1u);
  EXPECT_EQ(app.practiceRoundFramesRemaining(), 5940u);
  EXPECT_EQ(app.practiceRoundWinner(), PracticeRoundWinner::None);
  EXPECT_EQ(app.equippedPrimaryShot(), PlayerPrimaryShotKind::Straight);
  EXPECT_EQ(app.equippedPlayerAbilities(),
            (ClientApp::AbilityLoadout{PlayerAbilityKind::DodgeRoll, PlayerAbilityKind::Bomb,
                                       PlayerAbilityKind::AttackBoost}));
  EXPECT_EQ(app.clientProfile().nickname(), "pilot");
  EXPECT_EQ(app.console(), nullptr);
  // Player two has its own keys.
  EXPECT_NE(app.controls().keyFor(ControlAction::Primary), app.controlsPlayerTwo().keyFor(ControlAction::Primary));
}

TEST(AssetRoot, PrefersTheExecutableDirectoryThenTheWorkingDirectory) {
  struct Case {
    bool beside_executable;
    bool in_working_directory;
    bool executable_candidate_is_file;
    const char* expected;
  };
  // Read together, the cases say three things. The executable's assets path wins whenever it is a
  // directory. The working directory's path is taken only when nothing named assets sits beside
  // the executable. With neither present, the executable's path is still returned. The last case
  // shows that a plain file named assets beside the executable also keeps the executable's path.
  for (const Case c :
       {Case{true, true, false, "exe"}, Case{false, true, false, "cwd"}, Case{false, false, false, "exe"},
        Case{true, false, false, "exe"}, Case{false, true, true, "exe"}}) {
    // A fresh temporary root for each case keeps earlier cases' folders from leaking into later
    // ones.
    TempDirectory root;
    const std::filesystem::path exe = root.path() / "exe";
    const std::filesystem::path cwd = root.path() / "cwd";
    std::filesystem::create_directories(exe);
    std::filesystem::create_directories(cwd);
    if (c.beside_executable) {
      std::filesystem::create_directories(exe / "assets");
    }
    if (c.executable_candidate_is_file) {
      // This writes a plain file where the executable's assets folder would be.
      writeWholeFile(exe / "assets", "not a directory");
    }
    if (c.in_working_directory) {
      std::filesystem::create_directories(cwd / "assets");
    }
    // The three flags are streamed so that a failure names its case.
    EXPECT_EQ(resolveAssetRoot(exe, cwd), root.path() / c.expected / "assets")
        << c.beside_executable << c.in_working_directory << c.executable_candidate_is_file;
  }
}

TEST(SessionSeed, HighHalfFirstAndNeverZero) {
  struct Case {
    std::uint32_t high;
    std::uint32_t low;
    std::uint64_t seed;
  };
  // The seed is the high half shifted up 32 bits and joined with the low half, so high 1 and low 0
  // give 0x1'0000'0000. A combined zero becomes 1.
  for (const Case c : {Case{0, 0, 1}, Case{0, 1, 1}, Case{0, 7, 7}, Case{1, 0, 0x1'0000'0000ull},
                       Case{0x12345678u, 0x9abcdef0u, 0x12345678'9abcdef0ull},
                       Case{0xffffffffu, 0xffffffffu, 0xffffffff'ffffffffull}}) {
    EXPECT_EQ(combineSessionSeed(c.high, c.low), c.seed) << c.high << " " << c.low;
  }
  const ClientApp app;
  const std::uint64_t first = app.generateSessionSeed();
  const std::uint64_t second = app.generateSessionSeed();
  // Two successive calls on the same const application must give different nonzero seeds.
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
}

TEST(ClientAppMenuStack, TheTitleKeepsItsLastPageOtherStatesCloseOnIt) {
  ClientApp app;
  // On the title, popping the only Main page keeps the menu open with that page in place.
  app.popOverlayMenuPage();
  EXPECT_TRUE(app.overlayMenuVisible());
  EXPECT_EQ(app.overlayMenuStack().size(), 1u);

  app.pushOverlayMenuPage(OverlayMenuPage::Help);
  app.pushOverlayMenuPage(OverlayMenuPage::Sound);
  // The stack holds Main plus the two pushed pages.
  ASSERT_EQ(app.overlayMenuStack().size(), 3u);
  app.popOverlayMenuPage();
  EXPECT_EQ(app.overlayMenuStack().back().page, OverlayMenuPage::Help);
  app.popOverlayMenuPage();
  app.popOverlayMenuPage();
  EXPECT_TRUE(app.overlayMenuVisible());

  // Row 0 of the title enters practice, which closes the menu.
  app.activateSelectedMenuItem();
  EXPECT_EQ(app.appState(), ClientAppState::Practice);
  EXPECT_FALSE(app.overlayMenuVisible());
  app.openOverlayMenu();
  app.pushOverlayMenuPage(OverlayMenuPage::Controls);
  app.openOverlayMenu();  // opening always starts from a fresh stack
  EXPECT_EQ(app.overlayMenuStack().size(), 1u);
  // Outside the title, popping Main closes the menu, yet the stack keeps its one page for the next
  // opening.
  app.popOverlayMenuPage();
  EXPECT_FALSE(app.overlayMenuVisible());
  EXPECT_EQ(app.overlayMenuStack().size(), 1u);
}

TEST(ClientAppMenuStack, ThePickerLivesExactlyAsLongAsItsPage) {
  ClientApp app;
  app.pushOverlayMenuPage(OverlayMenuPage::Equipment);
  // Row 2 is ability slot 2, which holds Bomb in the default loadout. Opening the picker pushes
  // its own page above Equipment.
  app.openEquipmentSelectionModal(2);
  ASSERT_TRUE(app.activeSelectionModal().has_value());
  EXPECT_EQ(app.activeSelectionModal()->title, "choose bomb gear");
  EXPECT_EQ(app.overlayMenuStack().back().page, OverlayMenuPage::SelectionModal);
  // The picker's page lists one item while the picker is open and none once its page is popped.
  // Popping that page also forgets the edited row.
  EXPECT_EQ(app.menuItemCount(OverlayMenuPage::SelectionModal), 1);
  app.popOverlayMenuPage();
  EXPECT_FALSE(app.activeSelectionModal().has_value());
  EXPECT_FALSE(app.activeEquipmentSelectionRow().has_value());
  EXPECT_EQ(app.menuItemCount(OverlayMenuPage::SelectionModal), 0);

  // Confirming the highlighted option (the equipped one) keeps the loadout and returns to the list.
  app.openEquipmentSelectionModal(1);
  app.confirmEquipmentSelectionModal();
  EXPECT_EQ(app.equippedPlayerAbilities()[0], PlayerAbilityKind::DodgeRoll);
  EXPECT_EQ(app.overlayMenuStack().back().page, OverlayMenuPage::Equipment);
  EXPECT_FALSE(app.activeSelectionModal().has_value());

  // Gear held by another slot cannot be confirmed: the picker stays open and nothing changes.
  app.initializeLiveGameSession(7, 1,
                                {PlayerAbilityKind::Bomb, PlayerAbilityKind::Bomb, PlayerAbilityKind::AttackBoost});
  app.openEquipmentSelectionModal(2);
  ASSERT_TRUE(app.activeSelectionModal()->options[0].disabled);
  // Confirming here is refused: the picker, its row, its page and slot 1's Bomb all stay as they
  // were.
  app.confirmEquipmentSelectionModal();
  EXPECT_TRUE(app.activeSelectionModal().has_value());
  EXPECT_EQ(app.activeEquipmentSelectionRow(), 2u);
  EXPECT_EQ(app.overlayMenuStack().back().page, OverlayMenuPage::SelectionModal);
  EXPECT_EQ(app.equippedPlayerAbilities()[0], PlayerAbilityKind::Bomb);
  app.popOverlayMenuPage();

  // Closing the menu drops an open picker.
  app.openEquipmentSelectionModal(0);
  // Closing drops the picker and leaves only the Main page on the stack.
  app.closeOverlayMenu();
  EXPECT_FALSE(app.activeSelectionModal().has_value());
  EXPECT_EQ(app.overlayMenuStack().size(), 1u);
}

}  // namespace
}  // namespace quorvantile

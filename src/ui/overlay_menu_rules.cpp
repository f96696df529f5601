/*
 * Holds the menu's fixed rules as plain functions that need no window. They cover which actions
 * the main page lists in each application state, how many rows each page has, how a highlight
 * wraps, and when equipment is locked. The component calls them with the stack top's page and
 * index. The row lists are static arrays, so the spans handed out stay valid after each call
 * returns.
 */
#include "overlay_menu_rules.h"

#include <algorithm>
#include <span>

namespace quorvantile {

namespace {

// What each main-page row does, top to bottom, in a state.
std::span<const MainMenuAction> mainMenuRows(ClientAppState state, bool networked_live_game) {
  // Checked first: a networked live game gets only three rows.
  if (state == ClientAppState::LiveGame && networked_live_game) {
    static constexpr MainMenuAction kNetworkedRows[] = {MainMenuAction::CloseMenu, MainMenuAction::DisconnectFromMatch,
                                                        MainMenuAction::ExitGame};
    return kNetworkedRows;
  }
  if (state == ClientAppState::Practice || state == ClientAppState::LiveGame) {
    // Row 2 is the equipment entry, shown locked while a game runs.
    static constexpr MainMenuAction kGameRows[] = {
        MainMenuAction::CloseMenu, MainMenuAction::LeaveGame, MainMenuAction::None,    MainMenuAction::PushControls,
        MainMenuAction::PushSound, MainMenuAction::PushHelp,  MainMenuAction::ExitGame};
    return kGameRows;
  }
  // Title and lobby share the list; only the first row differs (see mainMenuAction).
  static constexpr MainMenuAction kTitleAndLobbyRows[] = {MainMenuAction::CloseMenu,    MainMenuAction::PushEquipment,
                                                          MainMenuAction::PushControls, MainMenuAction::PushSound,
                                                          MainMenuAction::PushHelp,     MainMenuAction::ExitGame};
  return kTitleAndLobbyRows;
}

}  // namespace

int mainMenuItemCount(ClientAppState state, bool networked_live_game) {
  return static_cast<int>(mainMenuRows(state, networked_live_game).size());
}

MainMenuAction mainMenuAction(ClientAppState state, bool networked_live_game, int index) {
  const std::span<const MainMenuAction> rows = mainMenuRows(state, networked_live_game);
  // Out-of-range indexes, negative or past the end, map to None instead of reading outside the
  // span.
  if (index < 0 || index >= static_cast<int>(rows.size())) {
    return MainMenuAction::None;
  }
  // The title and the lobby share one list. Its first row enters practice on the title and closes
  // the menu in the lobby.
  if (index == 0 && state == ClientAppState::Title) {
    return MainMenuAction::EnterPractice;
  }
  return rows[static_cast<std::size_t>(index)];
}

int overlayMenuItemCount(OverlayMenuPage page, ClientAppState state, bool networked_live_game, int modal_option_count) {
  switch (page) {
    case OverlayMenuPage::Main:
      return mainMenuItemCount(state, networked_live_game);
    case OverlayMenuPage::Equipment:
      return 4;
    case OverlayMenuPage::SelectionModal:
      // A negative count is clamped, so callers never get a negative row count.
      return std::max(0, modal_option_count);
    case OverlayMenuPage::Sound:
      return 3;
    case OverlayMenuPage::Controls:
    case OverlayMenuPage::Help:
      return 0;
  }
  // Reached only for values outside the enum.
  return 0;
}

int wrapMenuIndex(int index, int count, int delta) {
  if (count <= 0) {
    return index;
  }
  // A stale index (the page shrank) is brought back into range before it moves.
  const int base = ((index % count) + count) % count;
  // Example: index 7, count 6, delta +1 gives base 1, then (1 + 6 + 1) % 6 = 2. Index -1, count 3
  // gives base 2. delta % count is above -count, so adding count keeps the sum non-negative for
  // any delta.
  return (base + count + delta % count) % count;
}

std::vector<OverlayMenuState> freshOverlayMenuStack() { return {OverlayMenuState{OverlayMenuPage::Main, 0}}; }

bool equipmentEditingLocked(ClientAppState state) {
  // The title and the lobby allow editing.
  return state == ClientAppState::Practice || state == ClientAppState::LiveGame;
}

}  // namespace quorvantile

#pragma once

// Window-free rules of the overlay menu: the application states it depends on, its pages, the rows of
// the main page and what each does. The menu component drives them; tests call them directly.

#include <cstdint>
#include <vector>

namespace quorvantile {

enum class ClientAppState : std::int32_t {
  Title = 0,
  Lobby = 1,
  Practice = 2,
  LiveGame = 3,
};

// ---- Overlay menu ----

enum class OverlayMenuPage : std::int32_t {
  Main = 0,
  Equipment = 1,
  SelectionModal = 2,
  Controls = 3,
  Sound = 4,
  Help = 5,
};

struct OverlayMenuState {
  OverlayMenuPage page = OverlayMenuPage::Main;
  std::int32_t selected_index = 0;
};

// What activating a main-page row does.
enum class MainMenuAction {
  None,
  CloseMenu,
  DisconnectFromMatch,
  EnterPractice,
  LeaveGame,
  PushEquipment,
  PushControls,
  PushSound,
  PushHelp,
  ExitGame,
};

int mainMenuItemCount(ClientAppState state, bool networked_live_game);
MainMenuAction mainMenuAction(ClientAppState state, bool networked_live_game, int index);

// Rows of a page; `modal_option_count` is the option count of the open picker (0 without one).
int overlayMenuItemCount(OverlayMenuPage page, ClientAppState state, bool networked_live_game, int modal_option_count);

// Moves a highlight by `delta` with wrap-around at both ends; a page without rows keeps its index.
int wrapMenuIndex(int index, int count, int delta);

// The stack every open and close starts from: the main page with its first row highlighted.
std::vector<OverlayMenuState> freshOverlayMenuStack();

// The equipment list is read-only while a game is running.
bool equipmentEditingLocked(ClientAppState state);

}  // namespace quorvantile

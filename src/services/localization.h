#pragma once

#include <cstdint>
#include <string_view>

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// Every fixed text of the screens, menus and HUD, fetched by identifier so that drawing code holds
// no English literals. Several identifiers share one text.
enum class TextId : std::int32_t {
  TitleGameName = 0,
  TitleSubtitle,
  TitleFooterConsole,
  TitleFooterPractice,
  FooterExitDesktop,
  MenuTitle,
  MenuHint,
  MenuContinue,
  MenuEquipment,
  MenuControls,
  MenuSound,
  MenuHelp,
  MenuExitGame,
  ControlsTitle,
  ControlsMove,
  ControlsFire,
  ControlsFocus,
  ControlsAbility,
  ControlsBack,
  EquipmentTitle,
  EquipmentPrimaryShot,
  EquipmentLocked,
  EquipmentHint,
  SoundTitle,
  SoundMasterVolume,
  SoundMusicVolume,
  SoundSfxVolume,
  SoundPlaceholder,
  HelpTitle,
  HelpPractice,
  HelpLobby,
  HelpMenu,
  HelpPlaceholder,
  LobbyTitle,
  LobbyConnectedPlayers,
  LobbyEmptySlot,
  LobbyStartGame,
  LobbyStartHint,
  LobbyNetworkPrefix,
  PracticeTitle,
  LiveGameTitle,
  LiveGameMoveHint,
  PracticeBackHint,
  LiveGameBackHint,
  LiveGameInitializing,
  LiveGameWarning,
  HudScore,
  HudRank,
  HudKills,
  HudGraze,
  HudHits,
  ShotStraight,
  ShotHoming,
  ShotWide,
  ReturnToTitle,
  ReturnToLobby,
};

inline constexpr int kTextIdCount = 56;

// The English text of an identifier, a view into static storage; the empty text for a value
// outside the enumeration.
std::string_view tr(TextId id);

// The text the menus and the console show for a primary shot.
std::string_view primaryShotDisplayName(PlayerPrimaryShotKind shot);

}  // namespace quorvantile

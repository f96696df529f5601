/*
 * Gives each TextId its English text and each primary shot its display name.
 */
#include "localization.h"

#include <array>

namespace quorvantile {
namespace {

// Entries match TextId values by position only, so a new id needs its text at the same position.
// Some texts, such as "controls" and "press ESC for the menu", appear twice because different ids
// share the same wording.
constexpr std::array<std::string_view, kTextIdCount> kEnglish = {
    "QUORVANTILE",
    "title state",
    "press ` for console, then nick <name> and connect <host> [port]",
    "continue starts local practice for now",
    "choose exit game to quit on desktop",
    "MENU",
    "up/down to select, enter to confirm, esc to back",
    "continue",
    "equipment",
    "controls",
    "sound",
    "help",
    "exit game",
    "controls",
    "move:",
    "fire:",
    "focus:",
    "ability:",
    "back:",
    "equipment",
    "primary shot:",
    "editing locked during gameplay",
    "enter cycles equipment",
    "sound",
    "master volume: 100%",
    "music volume: 100%",
    "sfx volume: 100%",
    "sound settings are placeholders for now",
    "help",
    "continue starts local practice from the title screen",
    "networked live game still starts from the lobby",
    "this menu is designed to overlay other app states later",
    "more help topics can be added here",
    "LOBBY",
    "connected players",
    "(empty slot)",
    "START GAME",
    "click START GAME to send a lobby start request",
    "network: ",
    "PRACTICE",
    "LIVE GAME",
    "move with arrows, hold Z to fire, hold Shift to focus, press C for ability",
    "press ESC for the menu",
    "press ESC for the menu",
    "initializing...",
    "WARNING",
    "score",
    "rank",
    "kills",
    "graze",
    "hits",
    "straight",
    "homing",
    "wide",
    "returned to title",
    "returned to lobby",
};

// Requires kTextIdCount to be exactly one past ReturnToLobby, so the count and the last id cannot
// drift apart.
static_assert(static_cast<int>(TextId::ReturnToLobby) + 1 == kTextIdCount);

}  // namespace

std::string_view tr(TextId id) {
  const auto index = static_cast<std::int32_t>(id);
  // An id outside 0 to kTextIdCount - 1, such as one cast from an integer, gives an empty view
  // instead of reading past the table.
  if (index < 0 || index >= kTextIdCount) {
    return {};
  }
  return kEnglish[static_cast<std::size_t>(index)];
}

std::string_view primaryShotDisplayName(PlayerPrimaryShotKind shot) {
  switch (shot) {
    case PlayerPrimaryShotKind::Straight:
      return tr(TextId::ShotStraight);
    case PlayerPrimaryShotKind::Homing:
      return tr(TextId::ShotHoming);
    case PlayerPrimaryShotKind::Wide:
      return tr(TextId::ShotWide);
  }
  // A shot value outside the enum is shown as straight.
  return tr(TextId::ShotStraight);
}

}  // namespace quorvantile

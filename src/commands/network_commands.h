#pragma once

// The network console commands: the only way to reach a server. nick; connect, say, disconnect,
// net_status; arenadump, debug_desync; spectate, add_bot, registered in that order by four groups.
// They act on the network client (its session and its match) through its controls, and on the profile.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "local_match.h"
#include "network_client.h"
#include "network_match.h"
#include "profile_settings.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

inline constexpr int kDefaultServerPort = 40123;

struct NetworkCommandTargets {
  // The session (connecting builds it) and the networked match.
  NetworkControl* network = nullptr;
  // The player's profile with its file, which nick changes and saves.
  ProfileSettings* profile = nullptr;
  // The local arenas: player one's, once started, is the controlled arena's simulation in a match.
  const LocalMatch* local_match = nullptr;
};

// "controlled", "primary" or a decimal arena id (leading spaces skipped, the digits up to the first
// other character read). A text that is no number, a negative one or one past the 32-bit range is
// "arena id must be an integer"; a target that resolves to 0 is "arena id is not available". False with
// that error text when the text names no arena.
bool parseArenaConsoleTarget(std::string_view text, const NetworkMatch& match, shared::ArenaId& arena_id,
                             std::string& error);

// A decimal unsigned 32-bit number read as the console reads counts and ids: leading spaces skipped,
// the digits up to the first other character; none for no digits, a sign, or a value past 32 bits.
std::optional<std::uint32_t> parseConsoleUnsigned(std::string_view text);

void registerNetworkProfileConsoleCommands(InGameConsole& console, const NetworkCommandTargets& targets);
void registerNetworkSessionConsoleCommands(InGameConsole& console, const NetworkCommandTargets& targets);
void registerNetworkArenaConsoleCommands(InGameConsole& console, const NetworkCommandTargets& targets);
void registerNetworkSpectateConsoleCommands(InGameConsole& console, const NetworkCommandTargets& targets);

}  // namespace quorvantile

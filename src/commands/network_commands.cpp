/*
 * Registers the network console commands in four groups, each handler a lambda that holds its own
 * copy of the targets and answers with an ok or fail result. Small helpers parse ports, counts and
 * arena words, refuse chat and bot requests until the server has accepted the session, and turn an
 * arena word into a simulation plus its frame on the server's count. arenadump and debug_desync
 * share that path: dumpTarget resolves the arena, then writeDump writes the file into the match's
 * dump directory. Handlers dereference network and profile without checks, so both must be set
 * before any command runs.
 */
#include "network_commands.h"

#include <cctype>
#include <charconv>
#include <utility>
#include <vector>

#include "client_profile.h"
#include "command_usage.h"
#include "state_dump_files.h"
#include "text_rules.h"

namespace quorvantile {

namespace {

using Tokens = std::vector<std::string>;

// Wraps the registration record so each group passes only name, usage and handler; the fourth
// field is left value-initialised.
void addCommand(InGameConsole& console, std::string_view name, std::string_view usage, ConsoleCommandHandler handler) {
  console.registerCommand({std::string(name), std::string(usage), std::move(handler), {}});
}

// The first field is the success flag the console reports; the text is the reply either way.
CommandResult ok(std::string text) { return {true, std::move(text)}; }
CommandResult fail(std::string text) { return {false, std::move(text)}; }

// The cast to unsigned char keeps std::isspace defined for bytes above 127.
std::string_view skipLeadingSpaces(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return text;
}

// A port read as the standard string-to-int conversion reads it: leading spaces, an optional sign,
// the digits up to the first other character; none for no digits or a value past int.
std::optional<int> parsePort(std::string_view text) {
  // from_chars neither skips spaces nor accepts '+', so both are stripped here; a '-' is left for
  // from_chars to read, so negative values pass. Example: " +8080x" gives 8080, "x80" gives none.
  text = skipLeadingSpaces(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end == text.data()) return std::nullopt;
  return value;
}

// Chat and bot requests need a session that the server has accepted; one still connecting would
// only turn them into an error later, after the command had said it worked. False with the refusal.
bool sessionReady(const NetworkControl& network, std::string& error) {
  // An empty optional (no session built yet) and any state other than Connecting both fall through
  // to "not connected".
  const std::optional<net::SessionState> state = network.sessionState();
  if (state == net::SessionState::Connected) {
    error.clear();
    return true;
  }
  error = state == net::SessionState::Connecting ? "session is still connecting" : "not connected";
  return false;
}

// The arena a dump command names, with the simulation to dump and its frame on the server's count.
struct DumpTarget {
  // 0 is the value parseArenaConsoleTarget refuses, so a filled target never carries it.
  shared::ArenaId arena_id = 0;
  const LiveGameState* sim = nullptr;
  std::uint32_t wire_frame = 0;
};

// False with the error text when the word names no arena, or one without a simulation to dump.
bool dumpTarget(std::string_view word, const NetworkCommandTargets& targets, DumpTarget& target, std::string& error) {
  const NetworkMatch& match = targets.network->match();
  shared::ArenaId arena_id = 0;
  if (!parseArenaConsoleTarget(word, match, arena_id, error)) return false;
  // Player one's local simulation is offered only once started; the match decides whether it
  // stands for the requested arena.
  const LiveGameState* local = targets.local_match ? targets.local_match->startedPlayerOneArena() : nullptr;
  const LiveGameState* sim = match.arenaState(arena_id, local);
  if (sim == nullptr) {
    error = "arena playback not initialized";
    return false;
  }
  const ArenaPlaybackState* record = match.findArenaPlaybackState(arena_id);
  // The dumped simulation counts frames from its own start; the playback record's start frame
  // turns that into the server's frame. Example: start 120 and simulation frame 30 give wire frame
  // 150; with no record the start counts as 0.
  const std::uint32_t start = record != nullptr ? record->startFrame() : 0;
  target = DumpTarget{arena_id, sim, start + static_cast<std::uint32_t>(sim->simulationFrame())};
  return true;
}

// Writes the target's dump; false with the error text when the file could not be written.
bool writeDump(const DumpTarget& target, std::string_view prefix, const NetworkCommandTargets& targets,
               std::string& path, std::string& error) {
  error.clear();
  // The file is tagged "client" and named from the prefix, arena and the current timestamp.
  const DumpFileResult dump = writeStateDumpFile(targets.network->match().dumpDirectory(), dumpTimestampString(),
                                                 prefix, target.arena_id, *target.sim, "client");
  // The path is filled even on failure so the error text can name the file that was attempted.
  path = dump.path.string();
  if (!dump.error.empty()) {
    error = "failed to write " + path + ": " + dump.error;
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::uint32_t> parseConsoleUnsigned(std::string_view text) {
  // Same reading as parsePort but unsigned: from_chars for an unsigned type rejects '-', so "-3"
  // yields none while "+3" and " 3abc" yield 3; a value past 32 bits is out of range and yields
  // none.
  text = skipLeadingSpaces(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end == text.data()) return std::nullopt;
  return value;
}

bool parseArenaConsoleTarget(std::string_view text, const NetworkMatch& match, shared::ArenaId& arena_id,
                             std::string& error) {
  error.clear();
  // The keywords must match exactly, in lower case and without surrounding spaces; anything else
  // is read as a number.
  if (text == "controlled") {
    arena_id = match.views().controlledArenaId();
  } else if (text == "primary") {
    arena_id = match.selectedPrimaryArenaId();
  } else if (const std::optional<std::uint32_t> number = parseConsoleUnsigned(text)) {
    arena_id = *number;
  } else {
    error = "arena id must be an integer";
    return false;
  }
  // Covers both a literal 0 and a keyword whose arena is not known yet, such as no controlled
  // arena.
  if (arena_id == 0) {
    error = "arena id is not available";
    return false;
  }
  return true;
}

void registerNetworkProfileConsoleCommands(InGameConsole& console, const NetworkCommandTargets& targets) {
  static constexpr std::string_view kNickUsage = "nick [name]";
  addCommand(console, "nick", kNickUsage, [targets](const Tokens& tokens) {
    // The protocol check runs on the trimmed text while setNickname gets the raw token; its false
    // result is reported as an empty name, and the profile file is written only after the name was
    // accepted.
    if (tokens.size() == 1) return ok("nickname: " + targets.profile->profile().nickname());
    if (tokens.size() != 2) return usageFailure(kNickUsage);
    if (std::string error; !nicknameFitsProtocol(trimmedView(tokens[1]), error)) return fail(error);
    if (!targets.profile->profile().setNickname(tokens[1])) return fail("nickname must not be empty");
    if (std::string error; !targets.profile->persist(error)) return fail(error);
    return ok("nickname saved: " + targets.profile->profile().nickname());
  });
}

void registerNetworkSessionConsoleCommands(InGameConsole& console, const NetworkCommandTargets& targets) {
  static constexpr std::string_view kConnectUsage = "connect <host> [port]";
  addCommand(console, "connect", kConnectUsage, [targets](const Tokens& tokens) {
    if (tokens.size() != 2 && tokens.size() != 3) return usageFailure(kConnectUsage);
    const std::optional<net::SessionState> state = targets.network->sessionState();
    // A session that exists but is Disconnected may be replaced; Connecting or Connected is
    // refused.
    if (state && *state != net::SessionState::Disconnected) return fail("network session already active");
    int port = kDefaultServerPort;
    if (tokens.size() == 3) {
      // Any value that fits an int is passed on as the port; no narrower range is checked here.
      const std::optional<int> parsed = parsePort(tokens[2]);
      if (!parsed) return fail("invalid port");
      port = *parsed;
    }
    std::string error;
    if (!targets.network->connect(tokens[1], port, targets.profile->profile().nickname(), error)) return fail(error);
    return ok("connecting as " + targets.profile->profile().nickname() + " on port " + std::to_string(port));
  });

  static constexpr std::string_view kSayUsage = "say <message>";
  addCommand(console, "say", kSayUsage, [targets](const Tokens& tokens) {
    if (tokens.size() < 2) return usageFailure(kSayUsage);
    if (std::string refusal; !sessionReady(*targets.network, refusal)) {
      return fail(refusal);
    }
    std::string message = tokens[1];
    // Words after the command are rejoined with one space each, and the length limit applies to
    // the joined bytes.
    for (std::size_t i = 2; i < tokens.size(); ++i) message += " " + tokens[i];
    if (message.size() > shared::kMaxChatBytes) {
      return fail("message must be at most " + std::to_string(shared::kMaxChatBytes) + " bytes");
    }
    targets.network->sendChat(message);
    return ok("sent");
  });

  addCommand(console, "disconnect", "Disconnect the active network session.", [targets](const Tokens&) {
    // disconnect returns false when there is no session to close.
    if (!targets.network->disconnect("console disconnect")) return fail("no active session");
    return ok("disconnect requested");
  });

  addCommand(console, "net_status", "Show current network session state.", [targets](const Tokens&) {
    // sessionStateName is given the optional itself, so the no-session case has a name too.
    return ok("network: " + std::string(net::sessionStateName(targets.network->sessionState())));
  });
}

void registerNetworkArenaConsoleCommands(InGameConsole& console, const NetworkCommandTargets& targets) {
  static constexpr std::string_view kArenaDumpUsage = "arenadump <arena_id|controlled|primary>";
  addCommand(console, "arenadump", kArenaDumpUsage, [targets](const Tokens& tokens) {
    if (tokens.size() != 2) return usageFailure(kArenaDumpUsage);
    DumpTarget target;
    std::string path;
    std::string error;
    // The short-circuit means writeDump runs only for a resolved target, and either step's error
    // text is the reply.
    if (!dumpTarget(tokens[1], targets, target, error) || !writeDump(target, "arena", targets, path, error)) {
      return fail(error);
    }
    return ok("wrote " + path);
  });

  static constexpr std::string_view kDebugDesyncUsage = "debug_desync [on|off|now <arena_id|controlled|primary>]";
  addCommand(console, "debug_desync", kDebugDesyncUsage, [targets](const Tokens& tokens) {
    NetworkControl& network = *targets.network;
    if (tokens.size() == 1) {
      return ok(std::string("debug_desync: ") + (network.match().debugDesyncEnabled() ? "on" : "off"));
    }
    if (tokens.size() == 2 && (tokens[1] == "on" || tokens[1] == "off")) {
      // The toggle is accepted with or without a connection.
      network.setDebugDesyncEnabled(tokens[1] == "on");
      return ok(tokens[1] == "on" ? "debug_desync enabled" : "debug_desync disabled");
    }
    if (tokens.size() != 3 || tokens[1] != "now") return usageFailure(kDebugDesyncUsage);
    DumpTarget target;
    std::string path;
    std::string error;
    if (!dumpTarget(tokens[2], targets, target, error) || !writeDump(target, "desync_manual", targets, path, error)) {
      return fail(error);
    }
    // With no session at all only the local file is written; any existing session, whatever its
    // state, also asks the server to dump the same arena at the same wire frame for comparison.
    if (!network.sessionState()) return ok("wrote " + path);
    network.requestDebugArenaDump(target.arena_id, target.wire_frame);
    return ok("wrote " + path + " and requested server dump");
  });
}

void registerNetworkSpectateConsoleCommands(InGameConsole& console, const NetworkCommandTargets& targets) {
  static constexpr std::string_view kSpectateUsage = "spectate <arena_id>";
  addCommand(console, "spectate", kSpectateUsage, [targets](const Tokens& tokens) {
    // The session check comes before the word count, so a malformed command while disconnected
    // still answers "not connected".
    if (!targets.network->sessionState()) return fail("not connected");
    if (tokens.size() != 2) return usageFailure(kSpectateUsage);
    const std::optional<std::uint32_t> arena_id = parseConsoleUnsigned(tokens[1]);
    if (!arena_id) return fail("arena_id must be an integer");
    targets.network->spectate(*arena_id);
    return ok("spectate requested for arena " + std::to_string(*arena_id));
  });

  static constexpr std::string_view kAddBotUsage = "add_bot [count]";
  addCommand(console, "add_bot", kAddBotUsage, [targets](const Tokens& tokens) {
    if (!targets.network->sessionState()) return fail("not connected");
    if (tokens.size() > 2) return usageFailure(kAddBotUsage);
    std::uint32_t count = 1;
    if (tokens.size() == 2) {
      const std::optional<std::uint32_t> parsed = parseConsoleUnsigned(tokens[1]);
      if (!parsed) return fail("count must be an integer");
      // The 1 to 8 bound is checked before sessionReady, so a bad count is reported even while
      // connecting; it also keeps the cast to uint8_t below lossless.
      if (*parsed < 1 || *parsed > 8) return fail("count must be between 1 and 8");
      count = *parsed;
    }
    if (std::string refusal; !sessionReady(*targets.network, refusal)) {
      return fail(refusal);
    }
    targets.network->requestAddBot(static_cast<std::uint8_t>(count));
    return ok("requested " + std::to_string(count) + " bot" + (count == 1 ? "" : "s"));
  });
}

}  // namespace quorvantile

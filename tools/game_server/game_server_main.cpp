// game_server: the test suite's game server, started by hand, so that a person can try a networked
// match on one machine: start it, then start two clients and connect both to it from the console.
//
//   game_server [--port N] [--bots N] [--start-frame F] [--hash-interval N] [--spectator NAME]...
//
// It listens on 127.0.0.1 only, prints every packet the clients send except their input frames, and
// runs until interrupted.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <charconv>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include <quorvantile/shared/protocol.h>

#include "test_game_server.h"

namespace {

using quorvantile::net::testing::TestGameServer;

// Used when --port is absent; printUsage shows the same value.
constexpr std::uint16_t kDefaultPort = 40123;

// Set only by requestStop; the main loop polls it every 50 ms and leaves once it is nonzero.
volatile std::sig_atomic_t stop_requested = 0;

void requestStop(int) { stop_requested = 1; }

// Accepts only when the whole text is decimal digits with a value of at most max, leaving out
// untouched otherwise: with max 65535, "70000", "12x", "-1" and "" all fail.
bool parseNumber(std::string_view text, std::uint32_t max, std::uint32_t& out) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > max) return false;
  out = value;
  return true;
}

void printUsage() {
  std::printf(
      "usage: game_server [--port N] [--bots N] [--start-frame F] [--hash-interval N] [--spectator NAME]...\n"
      "  --port N           listen on 127.0.0.1:N (default %u)\n"
      "  --bots N           bots in the lobby from the start, 0 to 64 (default 0)\n"
      "  --start-frame F    every arena's first frame (default 0)\n"
      "  --hash-interval N  a hash sample every N frames of each arena, 0 for none (default 60)\n"
      "  --spectator NAME   a client joining under NAME watches instead of playing\n",
      static_cast<unsigned>(kDefaultPort));
}

// Bots are not part of the server options: main adds them after the server is made.
struct Settings {
  TestGameServer::Options options;
  std::uint32_t bots = 0;
};

// False after printing what is wrong.
bool parseArguments(int argc, char** argv, Settings& settings) {
  // Set before the loop so that a run without --port keeps the default.
  settings.options.sockets.port = kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    // Help exits with status 0 at once, whatever other flags came before it.
    if (flag == "--help" || flag == "-h") {
      printUsage();
      std::exit(0);
    }
    // Every flag but help takes a value, so a last flag with nothing after it is an error.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "game_server: %s needs a value\n", argv[i]);
      return false;
    }
    // From here on argv[i - 1] is the flag and argv[i] its value, as the messages below use them.
    const std::string_view value = argv[++i];
    std::uint32_t number = 0;
    bool ok = true;
    if (flag == "--port") {
      // Port 0 is refused too; the cast stores the number even when ok is false, but the parse
      // then fails.
      ok = parseNumber(value, 65535, number) && number > 0;
      settings.options.sockets.port = static_cast<std::uint16_t>(number);
    } else if (flag == "--bots") {
      ok = parseNumber(value, 64, settings.bots);
    } else if (flag == "--start-frame") {
      ok = parseNumber(value, 0xffffffffu, settings.options.match.start_frame);
    } else if (flag == "--hash-interval") {
      ok = parseNumber(value, 0xffffffffu, settings.options.match.hash_interval_frames);
    } else if (flag == "--spectator") {
      // Repeatable: each --spectator appends one more name.
      settings.options.match.spectator_names.emplace_back(value);
    } else {
      std::fprintf(stderr, "game_server: unknown option %s\n", argv[i - 1]);
      printUsage();
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "game_server: invalid value for %s: %s\n", argv[i - 1], argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  // Status 2 for bad arguments, 1 for a failure inside the server, 0 after a stop.
  if (!parseArguments(argc, argv, settings)) return 2;
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  try {
    TestGameServer server(settings.options);
    // Bots go in at most 8 per call: 20 bots gives calls for 8, 8 and 4.
    for (std::uint32_t added = 0; added < settings.bots; added += 8) {
      server.addBots(static_cast<std::uint8_t>(std::min<std::uint32_t>(8, settings.bots - added)));
    }
    std::printf("game server on ws://127.0.0.1:%u/ with %u bots; in each client's console: connect 127.0.0.1 %u\n",
                static_cast<unsigned>(server.port()), static_cast<unsigned>(settings.bots),
                static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    // Kept across polls, so each poll prints only the entries from this index on.
    std::size_t printed = 0;
    while (stop_requested == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto received = server.received();
      for (; printed < received.size(); ++printed) {
        const auto& packet = received[printed].packet;
        // Input frames are skipped; every other packet gets one summary line.
        if (packet.header.type == quorvantile::shared::PacketType::ArenaInputFrame) continue;
        std::printf("connection %d: %s\n", received[printed].connection,
                    quorvantile::shared::packetSummary(packet).c_str());
      }
      std::fflush(stdout);
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "game_server: %s\n", failure.what());
    return 1;
  }
  std::printf("game server stopped\n");
  return 0;
}

#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "match_host.h"
#include "test_websocket_server.h"

namespace quorvantile::net::testing {

// The game server the client tests play against: MatchHost's rules on TestWebSocketServer's
// sockets (127.0.0.1, a free port), with a clock thread that ticks 60 times a second for the bots
// and the hostile traffic. Every call may come from any thread. Tests can also send anything
// (hash samples, bytes that are not packets, dropped links) on demand.
class TestGameServer {
 public:
  struct Options {
    TestWebSocketServer::Options sockets;
    MatchHost::Options match;
  };

  struct Received {
    int connection = 0;
    shared::Packet packet;
    // The match running when it arrived (MatchHost::matchNumber()), 0 before the first.
    std::uint32_t match_number = 0;
  };

  static constexpr const char* kMotd = MatchHost::kMotd;
  static constexpr shared::ArenaId kFirstArenaId = MatchHost::kFirstArenaId;
  static constexpr std::chrono::microseconds kTickInterval{16667};

  TestGameServer();
  explicit TestGameServer(Options options);
  explicit TestGameServer(TestWebSocketServer::Options sockets);
  ~TestGameServer();
  TestGameServer(const TestGameServer&) = delete;
  TestGameServer& operator=(const TestGameServer&) = delete;

  std::uint16_t port() const { return sockets_.port(); }
  TestWebSocketServer& sockets() { return sockets_; }

  // Every packet decoded from the clients, in arrival order.
  std::vector<Received> received() const;
  std::vector<Received> received(shared::PacketType type) const;
  bool waitForPackets(shared::PacketType type, std::size_t count, std::chrono::milliseconds timeout = kWaitTimeout);

  // Sends a packet to every connected client, or to one connection (as received() names them).
  void broadcast(const shared::PacketPayload& payload);
  void sendTo(int connection, const shared::PacketPayload& payload);
  void sendHashSample(const shared::ArenaHashSample& sample) { broadcast(sample); }

  // Test hooks: the next hash sample of an arena carries a wrong hash; the server dies (every link
  // dropped without a close frame, new connections refused, nothing more sent); hostile traffic on
  // every tick (see MatchHost).
  void corruptNextHashSample(shared::ArenaId arena_id);
  void kill();
  // A bot plays a player's arena from its next input frame, and the player watches it (see MatchHost).
  void botTakesOver(shared::ArenaId arena_id);
  // The owner's inputs of an arena are no longer applied, as if still on their way, so that a bot
  // taking it over goes on from the server's frame, behind the owner's (see MatchHost).
  void holdInputsOf(shared::ArenaId arena_id);
  // A garbage attack of the server's own on an arena, sent to every client at once (see MatchHost).
  void sendGarbage(const shared::ArenaEvent& event);
  // Another match on the same links, as if the first connected player asked again (see MatchHost).
  void startNextMatch();
  // Bots joining the lobby, as a client's AddBotRequest adds them.
  void addBots(std::uint8_t count);
  void setHostile(bool hostile);
  // Frames each bot plays per tick from now on (see MatchHost::Options).
  void setBotFramesPerTick(std::uint32_t frames);
  // How the matches started from now on are set up (see MatchHost::Options).
  void setSetUpOrder(bool bootstraps_before_notice, bool assignment_after_bootstraps,
                     std::uint32_t assignment_delay_ticks);

  // What the match host knows and sent; see MatchHost.
  std::vector<shared::ArenaId> arenaIds() const;
  std::uint32_t matchNumber() const;
  std::vector<shared::ArenaHashSample> sentHashSamples() const;
  std::vector<shared::ArenaEvent> scheduledGarbage() const;
  std::vector<ServerDump> dumps() const;
  std::optional<std::uint64_t> arenaHashAt(shared::ArenaId arena_id, std::uint32_t frame) const;
  // The server's own copy of an arena of the running match as it was at `frame` (see HostedArena::replayTo).
  std::optional<LiveGameState> arenaAt(shared::ArenaId arena_id, std::uint32_t frame) const;
  // The frame an arena is at on the server (its next input frame), if the arena exists.
  std::optional<std::uint32_t> arenaFrame(shared::ArenaId arena_id) const;

 private:
  void onMessage(const TestWebSocketServer::Message& message);
  void onClosed(int connection);
  void deliverLocked(const std::vector<Outgoing>& packets);
  void sendLocked(int connection, const shared::PacketPayload& payload);
  void runClock();

  mutable std::mutex mutex_;
  MatchHost host_;                                 // guarded by mutex_
  std::vector<Received> received_;                 // guarded by mutex_
  std::map<int, shared::Sequence> next_sequence_;  // guarded by mutex_
  std::vector<int> connections_;                   // guarded by mutex_: every connection that sent a packet and is open
  bool killed_ = false;                            // guarded by mutex_
  std::atomic<bool> stopping_{false};
  // Its thread ends before the state its handlers touch goes away; the clock thread is joined first.
  TestWebSocketServer sockets_;
  std::thread clock_;
};

}  // namespace quorvantile::net::testing

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "test_websocket_server.h"

namespace quorvantile::net::testing {

// A small game server for tests, speaking the protocol from the server's side on top of
// TestWebSocketServer: it accepts every ConnectRequest, keeps a lobby of players and bots, starts
// a game with one arena per lobby member, relays input frames, schedules garbage attacks, answers
// spectate requests, pings and disconnects, and takes a player whose link ends out of the lobby.
// Tests send anything else (hash samples, garbage bytes, dropped links) on demand.
class TestGameServer {
 public:
  struct Received {
    int connection = 0;
    shared::Packet packet;
  };

  static constexpr const char* kMotd = "welcome to the test server";
  static constexpr shared::ArenaId kFirstArenaId = 100;
  // A scheduled garbage attack lands this many frames after the requesting client's frame.
  static constexpr std::uint32_t kGarbageDelayFrames = 30;
  static constexpr std::uint32_t kGarbagePattern = 2;
  static constexpr std::uint32_t kGarbageBonus = 1;

  TestGameServer();
  explicit TestGameServer(TestWebSocketServer::Options options);
  TestGameServer(const TestGameServer&) = delete;
  TestGameServer& operator=(const TestGameServer&) = delete;

  std::uint16_t port() const { return sockets_.port(); }
  TestWebSocketServer& sockets() { return sockets_; }

  // Every packet decoded from the clients, in arrival order.
  std::vector<Received> received() const;
  std::vector<Received> received(shared::PacketType type) const;
  bool waitForPackets(shared::PacketType type, std::size_t count, std::chrono::milliseconds timeout = kWaitTimeout);

  void broadcast(const shared::PacketPayload& payload);
  void sendHashSample(const shared::ArenaHashSample& sample) { broadcast(sample); }

 private:
  struct Member {
    std::string name;
    int connection = 0;  // 0 for a bot
    shared::ClientId client_id = 0;
    shared::ArenaId arena_id = 0;
  };

  void onMessage(const TestWebSocketServer::Message& message);
  // A player whose connection ended leaves the lobby, whether or not it said goodbye.
  void onClosed(int connection);
  void handle(int connection, const shared::Packet& packet);
  void sendLocked(int connection, const shared::PacketPayload& payload);
  void broadcastLocked(const shared::PacketPayload& payload, int except = 0);
  void sendLobbyLocked();
  void startGameLocked(int connection, const shared::StartGameRequest& request);
  Member* memberOf(int connection);

  mutable std::mutex mutex_;
  std::vector<Received> received_;
  std::vector<Member> members_;
  std::map<int, shared::Sequence> next_sequence_;
  shared::ClientId next_client_id_ = 1;
  int bots_added_ = 0;
  // Last, so that its thread has ended before the state its handler touches goes away.
  TestWebSocketServer sockets_;
};

}  // namespace quorvantile::net::testing

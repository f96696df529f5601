#include "test_game_server.h"

#include <algorithm>
#include <span>
#include <utility>

namespace quorvantile::net::testing {

using shared::PacketType;

TestGameServer::TestGameServer() : TestGameServer(TestWebSocketServer::Options{}) {}

TestGameServer::TestGameServer(TestWebSocketServer::Options options) : sockets_(std::move(options)) {
  sockets_.setMessageHandler([this](const TestWebSocketServer::Message& message) { onMessage(message); });
  sockets_.setClosureHandler([this](const TestWebSocketServer::Closure& closure) { onClosed(closure.connection); });
}

std::vector<TestGameServer::Received> TestGameServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<TestGameServer::Received> TestGameServer::received(PacketType type) const {
  std::vector<Received> result;
  for (Received& item : received()) {
    if (item.packet.header.type == type) result.push_back(std::move(item));
  }
  return result;
}

bool TestGameServer::waitForPackets(PacketType type, std::size_t count, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return received(type).size() >= count; }, timeout);
}

void TestGameServer::broadcast(const shared::PacketPayload& payload) {
  std::lock_guard lock(mutex_);
  broadcastLocked(payload);
}

void TestGameServer::onMessage(const TestWebSocketServer::Message& message) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data.data());
  shared::DecodeResult decoded = shared::decodePacket(std::span(bytes, message.data.size()));
  if (!decoded.packet) return;
  handle(message.connection, *decoded.packet);
}

void TestGameServer::onClosed(int connection) {
  std::lock_guard lock(mutex_);
  if (std::erase_if(members_, [connection](const Member& member) { return member.connection == connection; }) > 0) {
    sendLobbyLocked();
  }
}

void TestGameServer::handle(int connection, const shared::Packet& packet) {
  std::lock_guard lock(mutex_);
  received_.push_back({connection, packet});
  const auto& payload = packet.payload;
  if (const auto* request = std::get_if<shared::ConnectRequest>(&payload)) {
    members_.push_back({request->requested_name, connection, next_client_id_++, 0});
    sendLocked(connection, shared::ConnectAccept{members_.back().client_id, kMotd});
    sendLobbyLocked();
  } else if (const auto* chat = std::get_if<shared::ChatMessage>(&payload)) {
    const Member* sender = memberOf(connection);
    broadcastLocked(shared::ChatMessage{sender ? sender->name : chat->sender_name, chat->message});
  } else if (const auto* bots = std::get_if<shared::AddBotRequest>(&payload)) {
    for (int i = 0; i < std::min<int>(bots->count, 8); ++i) {
      members_.push_back({"bot " + std::to_string(++bots_added_), 0, 0, 0});
    }
    sendLobbyLocked();
  } else if (const auto* start = std::get_if<shared::StartGameRequest>(&payload)) {
    startGameLocked(connection, *start);
  } else if (const auto* input = std::get_if<shared::ArenaInputFrame>(&payload)) {
    broadcastLocked(*input, connection);
  } else if (const auto* garbage = std::get_if<shared::GarbageAttackRequest>(&payload)) {
    // The attack goes to the next arena after the sender's, wrapping round.
    std::vector<shared::ArenaId> arenas;
    for (const Member& member : members_) {
      if (member.arena_id != 0) arenas.push_back(member.arena_id);
    }
    const auto source = std::find(arenas.begin(), arenas.end(), garbage->source_arena_id);
    if (arenas.size() < 2 || source == arenas.end()) return;
    const shared::ArenaId target = std::next(source) == arenas.end() ? arenas.front() : *std::next(source);
    broadcastLocked(shared::ArenaEvent{target, garbage->client_frame + kGarbageDelayFrames,
                                       shared::ArenaEventKind::GarbageAttackScheduled, garbage->source_arena_id,
                                       kGarbagePattern | (kGarbageBonus << shared::kGarbageAttackAuxBonusShift)});
  } else if (const auto* spectate = std::get_if<shared::SpectateRequest>(&payload)) {
    shared::SpectateNotice notice{spectate->primary_view_arena_id, {}};
    for (const Member& member : members_) {
      if (member.arena_id != 0) notice.visible_arena_ids.push_back(member.arena_id);
    }
    sendLocked(connection, notice);
  } else if (const auto* ping = std::get_if<shared::Ping>(&payload)) {
    sendLocked(connection, shared::Pong{ping->client_time_ms, 0});
  } else if (std::holds_alternative<shared::DisconnectNotice>(payload)) {
    std::erase_if(members_, [connection](const Member& member) { return member.connection == connection; });
    sockets_.close(connection, 1000, "client left");
    sendLobbyLocked();
  }
}

void TestGameServer::startGameLocked(int connection, const shared::StartGameRequest& request) {
  const Member* starter = memberOf(connection);
  broadcastLocked(shared::StartGameNotice{starter ? starter->name : ""});
  std::vector<shared::ArenaBootstrap> bootstraps;
  shared::ArenaId next_arena = kFirstArenaId;
  for (Member& member : members_) {
    member.arena_id = next_arena++;
    shared::ArenaBootstrap bootstrap;
    bootstrap.arena_id = member.arena_id;
    bootstrap.owner_client_id = member.client_id;
    bootstrap.controller_kind =
        member.connection != 0 ? shared::ArenaControllerKind::Human : shared::ArenaControllerKind::Bot;
    bootstrap.random_seed = 1000 + member.arena_id;
    bootstrap.equipped_primary_shot = request.equipped_primary_shot;
    bootstrap.equipped_player_abilities = request.equipped_player_abilities;
    bootstrap.label = member.name.substr(0, shared::kMaxNameBytes);
    bootstraps.push_back(bootstrap);
  }
  for (const Member& member : members_) {
    if (member.connection != 0) {
      sendLocked(member.connection, shared::ArenaAssignment{member.arena_id, member.arena_id});
    }
  }
  for (const auto& bootstrap : bootstraps) broadcastLocked(bootstrap);
}

void TestGameServer::sendLocked(int connection, const shared::PacketPayload& payload) {
  shared::Packet packet;
  packet.header.type = shared::packetTypeForPayload(payload);
  const Member* member = memberOf(connection);
  packet.header.client_id = member ? member->client_id : 0;
  packet.header.sequence = ++next_sequence_[connection];
  packet.payload = payload;
  const std::vector<std::uint8_t> bytes = shared::encodePacket(packet);
  sockets_.send(connection, std::string(bytes.begin(), bytes.end()), true);
}

void TestGameServer::broadcastLocked(const shared::PacketPayload& payload, int except) {
  std::vector<int> connections;
  for (const Member& member : members_) {
    if (member.connection != 0 && member.connection != except) connections.push_back(member.connection);
  }
  for (int connection : connections) sendLocked(connection, payload);
}

void TestGameServer::sendLobbyLocked() {
  shared::LobbyStateSnapshot snapshot;
  for (const Member& member : members_) {
    if (snapshot.player_names.size() < shared::kMaxLobbyPlayersPerSnapshot) {
      snapshot.player_names.push_back(member.name.substr(0, shared::kMaxNameBytes));
    }
  }
  broadcastLocked(snapshot);
}

TestGameServer::Member* TestGameServer::memberOf(int connection) {
  for (Member& member : members_) {
    if (member.connection == connection) return &member;
  }
  return nullptr;
}

}  // namespace quorvantile::net::testing

#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "net/client_transport.h"

namespace quorvantile::net {

enum class SessionState : std::int32_t {
  Disconnected = 0,
  Connecting = 1,
  Connected = 2,
  Disconnecting = 3,
};

// The word the console and the lobby show for a session's state; no session at all is "disconnected".
std::string_view sessionStateName(std::optional<SessionState> state);

enum class SessionEventType : std::int32_t {
  Info = 0,
  Connected = 1,
  Chat = 2,
  LobbySnapshot = 3,
  StartGame = 4,
  ArenaBootstrap = 5,
  ArenaInputFrame = 6,
  ArenaEvent = 7,
  ArenaHashSample = 8,
  ArenaAssignment = 9,
  SpectateNotice = 10,
  Disconnected = 11,
  Error = 12,
};

struct SessionEvent {
  SessionEventType type = SessionEventType::Info;
  std::string text;
  std::vector<std::string> player_names;  // LobbySnapshot only
  std::optional<shared::ArenaBootstrap> arena_bootstrap;
  std::optional<shared::ArenaInputFrame> arena_input_frame;
  std::optional<shared::ArenaEvent> arena_event;
  std::optional<shared::ArenaHashSample> arena_hash_sample;
  std::optional<shared::ArenaAssignment> arena_assignment;
  std::optional<shared::SpectateNotice> spectate_notice;
};

// The client's half of the game protocol, on the main thread: owns the transport, turns received
// packets into queued events and the application's requests into packets. A request made while not
// connected, or one the protocol cannot carry, becomes an Error event; nothing here throws.
//
// Each link ends once, with one Disconnected or Error event, and nothing the link delivers after that
// is handed on until it reopens. A server that sends a match before accepting the connection, or never
// accepts it, ends the link with an Error. Every link the transport opens, the ones it reopens on its
// own after a loss included, asks again and waits for the acceptance afresh.
class ClientSession {
 public:
  // How long a link waits for the server's ConnectAccept before the attempt ends with an Error,
  // counted from `connect` until the first link opens, then from each link's ConnectRequest.
  static constexpr std::chrono::milliseconds kDefaultAcceptTimeout{10000};

  explicit ClientSession(std::unique_ptr<ClientTransport> transport);

  // Takes effect at the next `connect` or opening of a link.
  void setAcceptTimeout(std::chrono::milliseconds timeout) { accept_timeout_ = timeout; }

  bool connect(const std::string& host, int port, const std::string& path, const std::string& name, std::string& error);
  void disconnect(const std::string& reason);
  void poll(int timeout_ms);
  std::vector<SessionEvent> drainEvents();

  void sendChat(const std::string& message);
  void requestStartGame(std::uint8_t equipped_primary_shot,
                        const std::array<std::uint8_t, shared::kPlayerAbilitySlotCount>& equipped_player_abilities);
  void requestAddBot(std::uint8_t count);
  void requestGarbageAttack(shared::ArenaId source_arena_id, std::uint32_t client_frame);
  void requestDebugArenaDump(shared::ArenaId arena_id, std::uint32_t frame_index);
  void sendArenaInputFrame(const shared::ArenaInputFrame& frame);
  void requestSpectate(shared::ArenaId primary_view_arena_id);

  SessionState state() const { return state_; }
  bool isConnected() const { return state_ == SessionState::Connected; }
  shared::ClientId clientId() const { return client_id_; }
  const std::string& requestedName() const { return requested_name_; }

 private:
  void handlePacket(const shared::Packet& packet);
  // The transport's link closed or failed: Disconnected, reported once per link.
  void endOfLink(const TransportEvent& event);
  // This side ends the link: the transport is closed and one Error event says why.
  void endLinkWithError(std::string text);
  // The link's one reported end: Disconnected, nothing more heard from it, nothing more awaited.
  void reportEndOfLink(SessionEventType type, std::string text);
  void startAcceptDeadline();
  // Ends an attempt still waiting for ConnectAccept past its deadline.
  void checkAcceptDeadline();
  void emit(SessionEventType type, std::string text);
  shared::PacketHeader nextHeader(shared::PacketType type);
  // Builds the header and hands the packet to the transport; a failure becomes an Error event.
  void sendPayload(shared::PacketPayload payload);
  // True in Connected; otherwise queues "cannot <action> while disconnected".
  bool requireConnected(const char* action);

  std::unique_ptr<ClientTransport> transport_;
  SessionState state_ = SessionState::Disconnected;
  shared::ClientId client_id_ = 0;
  shared::Sequence next_sequence_ = 1;
  std::string requested_name_;
  std::vector<SessionEvent> events_;
  // The end of the current link has been reported; set until the link opens again. Packets that the
  // link still delivers meanwhile are dropped.
  bool link_end_reported_ = false;
  // The server accepted this client on the current link.
  bool link_accepted_ = false;
  std::chrono::milliseconds accept_timeout_ = kDefaultAcceptTimeout;
  // When the current link gives up waiting for ConnectAccept; none once it was accepted or ended.
  std::optional<std::chrono::steady_clock::time_point> accept_deadline_;
};

}  // namespace quorvantile::net

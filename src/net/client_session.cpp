/*
 * Runs the client side of the protocol over a ClientTransport. connect checks the target and name
 * and opens the transport; poll feeds transport events into packet handling and end-of-link
 * reporting; and each request method wraps a payload in a numbered header. Received packets become
 * SessionEvents queued in events_ until drainEvents hands them over, with typed payloads attached
 * to the event just emitted. Per link, link_end_reported_, link_accepted_ and the accept deadline
 * decide which packets are handled, and they keep each link to at most one reported end.
 */
#include "net/client_session.h"

#include <exception>
#include <utility>
#include <variant>

#include "net/server_text.h"

namespace quorvantile::net {

namespace {

// The payload when it holds the alternative the header's type names, else null.
template <typename Record>
const Record* payloadAs(const shared::Packet& packet) {
  // get_if yields null when the variant holds another alternative, so the callers skip a payload
  // that disagrees with the header's type.
  return std::get_if<Record>(&packet.payload);
}

std::string decimal(std::uint64_t value) { return std::to_string(value); }

// A number of seconds with no trailing zeros: "10", "0.6".
std::string shortDecimal(double value) {
  // to_string prints six decimals: 0.6 gives "0.600000", which becomes "0.6", and 10 gives
  // "10.000000", then "10.", then "10".
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// True for the packets of a match, which only an accepted connection may receive.
bool needsAcceptedConnection(shared::PacketType type) {
  using shared::PacketType;
  // Connection-level packets (accept, chat, lobby snapshot, error, disconnect) fall to the default
  // case and may arrive before acceptance.
  switch (type) {
    case PacketType::StartGameNotice:
    case PacketType::ArenaAssignment:
    case PacketType::ArenaBootstrap:
    case PacketType::ArenaInputFrame:
    case PacketType::ArenaEvent:
    case PacketType::ArenaHashSample:
    case PacketType::SpectateNotice:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string_view sessionStateName(std::optional<SessionState> state) {
  if (!state) return "disconnected";
  switch (*state) {
    case SessionState::Disconnected:
      return "disconnected";
    case SessionState::Connecting:
      return "connecting";
    case SessionState::Connected:
      return "connected";
    case SessionState::Disconnecting:
      return "disconnecting";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

ClientSession::ClientSession(std::unique_ptr<ClientTransport> transport) : transport_(std::move(transport)) {}

bool ClientSession::connect(const std::string& host, int port, const std::string& path, const std::string& name,
                            std::string& error) {
  error.clear();
  if (!checkConnectTarget(host, port, error)) return false;
  if (name.empty()) {
    error = "name must not be empty";
    return false;
  }
  // Every reopening of the link sends this name; one the protocol cannot carry is refused here.
  if (name.size() > shared::kMaxNameBytes) {
    error = "name must be at most " + decimal(shared::kMaxNameBytes) + " bytes";
    return false;
  }
  // Stored before the transport opens, because the ConnectRequest carrying it is sent on each
  // Opened event, not here.
  requested_name_ = name;
  if (!transport_->connect(host, port, path, error)) return false;
  // Both flags are reset here as well, since a previous link may have left link_end_reported_ set.
  state_ = SessionState::Connecting;
  link_end_reported_ = false;
  link_accepted_ = false;
  // Also covers a first link that never opens: a server that takes the connection and never
  // answers the handshake.
  startAcceptDeadline();
  emit(SessionEventType::Info, "connecting to ws://" + host + ":" + decimal(static_cast<std::uint64_t>(port)) + path);
  return true;
}

void ClientSession::disconnect(const std::string& reason) {
  // When already disconnected, nothing is sent and the transport is not closed again.
  if (state_ == SessionState::Disconnected) return;
  state_ = SessionState::Disconnecting;
  if (transport_->isOpen()) {
    sendPayload(shared::DisconnectNotice{truncatedUtf8(reason, shared::kMaxChatBytes)});
  }
  // close alone leaves the state Disconnecting; only endOfLink or reportEndOfLink set
  // Disconnected.
  transport_->close();
}

void ClientSession::poll(int timeout_ms) {
  transport_->poll(timeout_ms);
  // Events are handled in the order the transport queued them, so a Packet after a Closed in the
  // same batch is dropped once the end was reported.
  for (TransportEvent& event : transport_->drainEvents()) {
    switch (event.type) {
      case TransportEventType::Opened:
        link_end_reported_ = false;
        link_accepted_ = false;
        // Sent on every opening, and the header carries whatever client id an earlier acceptance
        // assigned, since client_id_ is never cleared.
        sendPayload(shared::ConnectRequest{requested_name_});
        // A link the transport reopened on its own is waited for as the first one was: a server that
        // takes it and never accepts it must not leave the session waiting without a word.
        startAcceptDeadline();
        emit(SessionEventType::Info, "transport opened");
        break;
      case TransportEventType::Packet:
        // A link whose end was reported has nothing more to say until it reopens.
        if (event.packet && !link_end_reported_) handlePacket(*event.packet);
        break;
      case TransportEventType::Closed:
      case TransportEventType::Error:
        endOfLink(event);
        break;
    }
  }
  // Checked after the whole batch, so a ConnectAccept that arrived in it clears the deadline
  // first.
  checkAcceptDeadline();
}

void ClientSession::startAcceptDeadline() { accept_deadline_ = std::chrono::steady_clock::now() + accept_timeout_; }

void ClientSession::checkAcceptDeadline() {
  // A link this side is closing waits for its end, not for the server.
  if (!accept_deadline_ || state_ == SessionState::Disconnecting ||
      std::chrono::steady_clock::now() < *accept_deadline_) {
    return;
  }
  // With the default timeout of 10000 ms, this reads "10 s".
  const auto seconds = std::chrono::duration<double>(accept_timeout_).count();
  endLinkWithError("the server did not accept the connection within " + shortDecimal(seconds) + " s");
}

std::vector<SessionEvent> ClientSession::drainEvents() {
  std::vector<SessionEvent> drained;
  // Swapping hands the whole queue over and leaves events_ empty in one step.
  drained.swap(events_);
  return drained;
}

void ClientSession::sendChat(const std::string& message) {
  if (!requireConnected("send chat")) return;
  // Too long a chat message is refused outright, whereas the disconnect reason is truncated
  // instead.
  if (message.size() > shared::kMaxChatBytes) {
    emit(SessionEventType::Error, "cannot send chat: message exceeds " + decimal(shared::kMaxChatBytes) + " bytes");
    return;
  }
  sendPayload(shared::ChatMessage{requested_name_, message});
}

void ClientSession::requestStartGame(
    std::uint8_t equipped_primary_shot,
    const std::array<std::uint8_t, shared::kPlayerAbilitySlotCount>& equipped_player_abilities) {
  if (!requireConnected("start game")) return;
  sendPayload(shared::StartGameRequest{equipped_primary_shot, equipped_player_abilities});
}

void ClientSession::requestAddBot(std::uint8_t count) {
  if (!requireConnected("add bot")) return;
  sendPayload(shared::AddBotRequest{count});
}

void ClientSession::requestGarbageAttack(shared::ArenaId source_arena_id, std::uint32_t client_frame) {
  if (!requireConnected("request garbage attack")) return;
  sendPayload(shared::GarbageAttackRequest{source_arena_id, client_frame});
}

void ClientSession::requestDebugArenaDump(shared::ArenaId arena_id, std::uint32_t frame_index) {
  if (!requireConnected("request arena dump")) return;
  sendPayload(shared::DebugArenaDumpRequest{arena_id, frame_index});
}

void ClientSession::sendArenaInputFrame(const shared::ArenaInputFrame& frame) {
  if (!requireConnected("send arena input")) return;
  sendPayload(frame);
}

void ClientSession::requestSpectate(shared::ArenaId primary_view_arena_id) {
  if (!requireConnected("request spectate")) return;
  sendPayload(shared::SpectateRequest{primary_view_arena_id});
}

void ClientSession::endOfLink(const TransportEvent& event) {
  // The state becomes Disconnected even for a repeated end, but no second event is queued.
  state_ = SessionState::Disconnected;
  // A link that goes on delivering after its end was reported (every further message of a server
  // that sends what cannot be decoded is another error) has nothing more to say until it reopens.
  if (link_end_reported_) return;
  if (event.type == TransportEventType::Error) {
    reportEndOfLink(SessionEventType::Error, "transport error: " + withoutControlCharacters(event.message));
  } else {
    // The reason comes from the server's close frame, or says how the link was lost.
    reportEndOfLink(SessionEventType::Disconnected,
                    event.message.empty() ? std::string("transport closed")
                                          : "transport closed: " + withoutControlCharacters(event.message));
  }
}

void ClientSession::endLinkWithError(std::string text) {
  // The link is marked as ended right after closing, so whatever the transport still delivers is
  // ignored until it reopens.
  transport_->close();
  reportEndOfLink(SessionEventType::Error, std::move(text));
}

void ClientSession::reportEndOfLink(SessionEventType type, std::string text) {
  state_ = SessionState::Disconnected;
  link_end_reported_ = true;
  // Clearing the deadline keeps checkAcceptDeadline from reporting a second end for the same link.
  accept_deadline_.reset();
  emit(type, std::move(text));
}

void ClientSession::handlePacket(const shared::Packet& packet) {
  using shared::PacketType;
  // A match on a connection the server has not accepted would be played with every input refused
  // for sending: the link ends instead.
  if (!link_accepted_ && needsAcceptedConnection(packet.header.type)) {
    endLinkWithError(std::string("the server sent ") + shared::packetTypeName(packet.header.type) +
                     " before accepting the connection");
    return;
  }
  switch (packet.header.type) {
    case PacketType::ConnectAccept:
      if (const auto* accept = payloadAs<shared::ConnectAccept>(packet)) {
        // A repeated ConnectAccept on the same link simply overwrites the client id and emits
        // another Connected.
        state_ = SessionState::Connected;
        link_accepted_ = true;
        accept_deadline_.reset();
        client_id_ = accept->assigned_client_id;
        emit(SessionEventType::Connected, "connected as client_id=" + decimal(accept->assigned_client_id) + " motd=\"" +
                                              withoutControlCharacters(accept->motd) + "\"");
      }
      break;
    case PacketType::ChatMessage:
      if (const auto* chat = payloadAs<shared::ChatMessage>(packet)) {
        emit(SessionEventType::Chat,
             withoutControlCharacters(chat->sender_name) + ": " + withoutControlCharacters(chat->message));
      }
      break;
    case PacketType::DisconnectNotice: {
      // The server ended the session: this is the link's one reported end.
      const auto* notice = payloadAs<shared::DisconnectNotice>(packet);
      // The transport is not closed here; anything it still delivers is dropped through
      // link_end_reported_.
      reportEndOfLink(SessionEventType::Disconnected,
                      notice ? "disconnect: " + withoutControlCharacters(notice->reason) : std::string("disconnect"));
      break;
    }
    case PacketType::ErrorNotice: {
      const auto* notice = payloadAs<shared::ErrorNotice>(packet);
      emit(SessionEventType::Error,
           notice ? "server error: " + withoutControlCharacters(notice->message) : std::string("server error"));
      break;
    }
    case PacketType::Pong:
      emit(SessionEventType::Info, "pong");
      break;
    case PacketType::LobbyStateSnapshot:
      if (const auto* snapshot = payloadAs<shared::LobbyStateSnapshot>(packet)) {
        emit(SessionEventType::LobbySnapshot, "lobby snapshot updated");
        for (const std::string& name : snapshot->player_names) {
          // emit has just appended the event, so back() is the snapshot event these names belong
          // to.
          events_.back().player_names.push_back(withoutControlCharacters(name));
        }
      }
      break;
    case PacketType::StartGameNotice: {
      const auto* notice = payloadAs<shared::StartGameNotice>(packet);
      emit(SessionEventType::StartGame,
           notice ? "game started by " + withoutControlCharacters(notice->started_by) : std::string("game started"));
      break;
    }
    case PacketType::ArenaBootstrap:
      if (const auto* bootstrap = payloadAs<shared::ArenaBootstrap>(packet)) {
        emit(SessionEventType::ArenaBootstrap, "arena bootstrap " + decimal(bootstrap->arena_id));
        // The payload is copied onto the event emit just queued; the arena packets below follow
        // the same pattern.
        events_.back().arena_bootstrap = *bootstrap;
      }
      break;
    case PacketType::ArenaInputFrame:
      if (const auto* frame = payloadAs<shared::ArenaInputFrame>(packet)) {
        emit(SessionEventType::ArenaInputFrame,
             "arena input frame " + decimal(frame->arena_id) + ":" + decimal(frame->frame_index));
        events_.back().arena_input_frame = *frame;
      }
      break;
    case PacketType::ArenaEvent:
      if (const auto* event = payloadAs<shared::ArenaEvent>(packet)) {
        emit(SessionEventType::ArenaEvent,
             "arena event " + decimal(event->arena_id) + ":" + decimal(event->frame_index));
        events_.back().arena_event = *event;
      }
      break;
    case PacketType::ArenaHashSample:
      if (const auto* sample = payloadAs<shared::ArenaHashSample>(packet)) {
        emit(SessionEventType::ArenaHashSample,
             "arena hash " + decimal(sample->arena_id) + ":" + decimal(sample->frame_index));
        events_.back().arena_hash_sample = *sample;
      }
      break;
    case PacketType::ArenaAssignment:
      if (const auto* assignment = payloadAs<shared::ArenaAssignment>(packet)) {
        emit(SessionEventType::ArenaAssignment,
             "arena assignment controlled=" + decimal(assignment->controlled_arena_id) +
                 " primary=" + decimal(assignment->primary_view_arena_id));
        events_.back().arena_assignment = *assignment;
      }
      break;
    case PacketType::SpectateNotice:
      if (const auto* notice = payloadAs<shared::SpectateNotice>(packet)) {
        emit(SessionEventType::SpectateNotice, "spectating arena " + decimal(notice->primary_view_arena_id));
        events_.back().spectate_notice = *notice;
      }
      break;
    default:
      // Requests of the client's own side and Ping: the client answers none of them.
      break;
  }
}

void ClientSession::emit(SessionEventType type, std::string text) {
  SessionEvent event;
  event.type = type;
  event.text = std::move(text);
  events_.push_back(std::move(event));
}

shared::PacketHeader ClientSession::nextHeader(shared::PacketType type) {
  shared::PacketHeader header;
  header.magic = shared::kProtocolMagic;
  header.version = shared::kProtocolVersion;
  header.type = type;
  header.client_id = client_id_;
  // Sequence numbers keep rising across links, since nothing here resets them, and ack is always
  // sent as 0.
  header.sequence = next_sequence_++;
  header.ack = 0;
  return header;
}

void ClientSession::sendPayload(shared::PacketPayload payload) {
  shared::Packet packet;
  // The header's type is derived from the payload itself, so the two cannot disagree.
  packet.header = nextHeader(shared::packetTypeForPayload(payload));
  packet.payload = std::move(payload);
  // A send that throws has still used up a sequence number; any std::exception becomes an Error
  // event instead of escaping.
  try {
    transport_->send(packet);
  } catch (const std::exception& failure) {
    emit(SessionEventType::Error,
         std::string("cannot send ") + shared::packetTypeName(packet.header.type) + ": " + failure.what());
  }
}

bool ClientSession::requireConnected(const char* action) {
  if (state_ == SessionState::Connected) return true;
  // Connecting and Disconnecting also count as disconnected here, so requests made in those states
  // are refused.
  emit(SessionEventType::Error, std::string("cannot ") + action + " while disconnected");
  return false;
}

}  // namespace quorvantile::net

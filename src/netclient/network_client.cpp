#include "network_client.h"

#include <utility>

#include "match_request_sending.h"
#include "net/native_websocket_transport.h"

namespace quorvantile {

NetworkClient::NetworkClient(NetworkClientHost& host, TransportFactory make_transport)
    : host_(host), make_transport_(std::move(make_transport)) {
  if (!make_transport_) make_transport_ = [] { return std::make_unique<net::NativeWebSocketTransport>(); };
}

// ---- The session ----

std::optional<net::SessionState> NetworkClient::sessionState() const {
  return session_ ? std::optional(session_->state()) : std::nullopt;
}

bool NetworkClient::connect(const std::string& host, int port, const std::string& name, std::string& error) {
  auto session = std::make_unique<net::ClientSession>(make_transport_());
  if (!session->connect(host, port, "/", name, error)) return false;
  // An old session, disconnected by now, goes with its transport.
  session_ = std::move(session);
  return true;
}

bool NetworkClient::disconnect(const std::string& reason) {
  if (!session_) return false;
  session_->disconnect(reason);
  return true;
}

void NetworkClient::closeSession(const std::string& reason) {
  if (!disconnect(reason)) return;
  pump();
  session_.reset();
}

void NetworkClient::pump() {
  if (!session_) return;
  session_->poll(0);
  for (const net::SessionEvent& event : session_->drainEvents()) {
    handleEvent(event);
    flush();
  }
  if (session_->state() == net::SessionState::Disconnected) session_.reset();
}

void NetworkClient::sendChat(const std::string& message) { session_->sendChat(message); }

void NetworkClient::requestAddBot(std::uint8_t count) { session_->requestAddBot(count); }

void NetworkClient::requestStartGame(PlayerPrimaryShotKind shot,
                                     const std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>& abilities) {
  std::array<std::uint8_t, shared::kPlayerAbilitySlotCount> wire_abilities{};
  for (std::size_t slot = 0; slot < wire_abilities.size(); ++slot) {
    wire_abilities[slot] = static_cast<std::uint8_t>(abilities[slot]);
  }
  session_->requestStartGame(static_cast<std::uint8_t>(shot), wire_abilities);
}

void NetworkClient::requestDebugArenaDump(shared::ArenaId arena_id, std::uint32_t frame_index) {
  session_->requestDebugArenaDump(arena_id, frame_index);
}

void NetworkClient::spectate(shared::ArenaId arena_id) {
  match_.requestSpectate(arena_id);
  flush();
}

// ---- The session's events ----

void NetworkClient::handleEvent(const net::SessionEvent& event) {
  switch (event.type) {
    case net::SessionEventType::Info:
    case net::SessionEventType::Chat:
      echo(event.text);
      break;
    case net::SessionEventType::Connected:
      // Every acceptance brings the player to the lobby, one repeated in a running match included: it
      // is how a server calls its players back. The match behind it is left as it stands, and the
      // next start notice enters it again with the player's chosen view.
      host_.enterLobby();
      echo(event.text);
      break;
    case net::SessionEventType::LobbySnapshot:
      lobby_players_ = event.player_names;
      echo(event.text);
      break;
    case net::SessionEventType::StartGame:
      handleStartGame(event);
      break;
    case net::SessionEventType::ArenaBootstrap:
      handleArenaBootstrap(event);
      break;
    case net::SessionEventType::ArenaInputFrame:
      if (event.arena_input_frame) match_.handleArenaInputFrame(*event.arena_input_frame);
      break;
    case net::SessionEventType::ArenaEvent:
      if (event.arena_event) match_.handleArenaEvent(*event.arena_event);
      echo(event.text);
      break;
    case net::SessionEventType::ArenaHashSample:
      if (event.arena_hash_sample) match_.handleArenaHashSample(*event.arena_hash_sample);
      break;
    case net::SessionEventType::ArenaAssignment:
      handleArenaAssignment(event);
      break;
    case net::SessionEventType::SpectateNotice:
      if (event.spectate_notice) match_.handleSpectateNotice(*event.spectate_notice);
      echo(event.text);
      break;
    case net::SessionEventType::Disconnected:
      handleDisconnected(event);
      break;
    case net::SessionEventType::Error:
      handleError(event);
      break;
  }
}

void NetworkClient::handleStartGame(const net::SessionEvent& event) {
  // A new match starts from nothing of the previous one; the player's chosen view survives. A local
  // replay recording or playback ends here.
  host_.endLocalReplay();
  match_.startMatch(host_.localArenaFrame());
  host_.enterNetworkedMatch();
  echo(event.text);
}

void NetworkClient::handleArenaBootstrap(const net::SessionEvent& event) {
  if (event.arena_bootstrap) match_.handleArenaBootstrap(*event.arena_bootstrap, &host_);
  echo(event.text);
}

void NetworkClient::handleArenaAssignment(const net::SessionEvent& event) {
  if (event.arena_assignment) match_.handleArenaAssignment(*event.arena_assignment, &host_);
  // What the assignment changes is told before the server's own line.
  flush();
  echo(event.text);
}

void NetworkClient::handleDisconnected(const net::SessionEvent& event) {
  // The link is gone: a recording made while connected is written, a playback stops.
  host_.endLocalReplay();
  echo(event.text, MatchNoticeLevel::Warning);
  resetSessionState();
}

void NetworkClient::handleError(const net::SessionEvent& event) {
  echo(event.text, MatchNoticeLevel::Error);
  // Errors of a live session (a refused request, a server notice) only print; an error that ended the
  // link ends a replay as a disconnection does.
  if (session_ && session_->state() == net::SessionState::Disconnected) {
    host_.endLocalReplay();
    resetSessionState();
  }
}

void NetworkClient::resetSessionState() {
  match_.reset();
  lobby_players_.clear();
  host_.returnToTitle();
}

void NetworkClient::echo(std::string text, MatchNoticeLevel level) {
  host_.notice(MatchNotice{MatchNoticeRoute::ConsoleEcho, level, std::move(text)});
}

void NetworkClient::flush() {
  for (const MatchRequest& request : match_.takeRequests()) {
    if (session_) sendMatchRequest(*session_, request);
  }
  for (MatchNotice& notice : match_.takeNotices()) host_.notice(std::move(notice));
}

// ---- The match's own steps ----

void NetworkClient::stepControlledArena(LiveGameState& local, const LiveGameInput& input) {
  match_.stepControlledArena(local, input, session_ != nullptr);
  flush();
}

void NetworkClient::runPlaybackPass(const LiveGameState* local) {
  match_.runPlaybackPass(local);
  flush();
}

void NetworkClient::emitDiagnostics(float dt, const MatchDiagnosticsContext& context) {
  match_.emitDiagnostics(dt, context);
  flush();
}

void NetworkClient::cyclePrimaryArenaView(int direction) {
  match_.cyclePrimaryArenaView(direction);
  flush();
}

void NetworkClient::selectPrimaryArenaViewSlot(std::size_t slot) {
  match_.selectPrimaryArenaViewSlot(slot);
  flush();
}

}  // namespace quorvantile

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/client_session.h"
#include "net/native_websocket_transport.h"

namespace quorvantile::net::testing {

// One packet as the bytes of the WebSocket message that carries it (header type from the payload,
// the other header fields 0), for scripting a server by hand.
std::string messageBytes(const shared::PacketPayload& payload);

// A client session on the real WebSocket transport that keeps every event it reports, for tests
// that play against the test servers over loopback.
class LiveSession {
 public:
  explicit LiveSession(NativeWebSocketTransport::Limits limits = {});

  // Connects to 127.0.0.1 on `port`, path "/"; false with the session's error text otherwise.
  bool connect(std::uint16_t port, const std::string& name, std::string* error = nullptr);

  // Polls until an event of `type` whose text is `text` (any text when empty) has arrived.
  bool waitFor(SessionEventType type, const std::string& text = {});

  const SessionEvent* find(SessionEventType type, const std::string& text = {}) const;
  const SessionEvent* last(SessionEventType type) const;
  std::vector<const SessionEvent*> all(SessionEventType type) const;
  std::vector<std::string> texts() const;
  const std::vector<SessionEvent>& events() const { return events_; }

  // One poll of the session; its events are kept.
  void pump();

  ClientSession& operator*() { return session_; }
  ClientSession* operator->() { return &session_; }

 private:
  ClientSession session_;
  std::vector<SessionEvent> events_;
};

}  // namespace quorvantile::net::testing

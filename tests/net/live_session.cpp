/*
 * Wraps a ClientSession on the native WebSocket transport and moves every event it drains into
 * events_, so tests can search the whole history. pump is the only place events are collected. The
 * lookups see only what has been pumped so far.
 */
#include "live_session.h"

#include <memory>
#include <utility>

#include "test_websocket_server.h"

namespace quorvantile::net::testing {

std::string messageBytes(const shared::PacketPayload& payload) {
  // Only the header type and the payload are set before encoding; the bytes are then copied one
  // for one into a string.
  shared::Packet packet;
  packet.header.type = shared::packetTypeForPayload(payload);
  packet.payload = payload;
  const std::vector<std::uint8_t> bytes = shared::encodePacket(packet);
  return {bytes.begin(), bytes.end()};
}

LiveSession::LiveSession(NativeWebSocketTransport::Limits limits)
    : session_(std::make_unique<NativeWebSocketTransport>(limits)) {}

bool LiveSession::connect(std::uint16_t port, const std::string& name, std::string* error) {
  std::string text;
  // Always loopback. The error text is copied out whether or not the connect succeeded.
  const bool connected = session_.connect("127.0.0.1", port, "/", name, text);
  if (error != nullptr) *error = text;
  return connected;
}

bool LiveSession::waitFor(SessionEventType type, const std::string& text) {
  // Each check pumps once before searching, so events from every poll so far are considered.
  return waitUntil([&] {
    pump();
    return find(type, text) != nullptr;
  });
}

const SessionEvent* LiveSession::find(SessionEventType type, const std::string& text) const {
  for (const SessionEvent& event : events_) {
    // An empty text matches any event of the type; the first match in arrival order is returned.
    if (event.type == type && (text.empty() || event.text == text)) return &event;
  }
  return nullptr;
}

const SessionEvent* LiveSession::last(SessionEventType type) const {
  // Walking from the back returns the most recent event of the type.
  for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
    if (it->type == type) return &*it;
  }
  return nullptr;
}

std::vector<const SessionEvent*> LiveSession::all(SessionEventType type) const {
  std::vector<const SessionEvent*> result;
  for (const SessionEvent& event : events_) {
    if (event.type == type) result.push_back(&event);
  }
  return result;
}

std::vector<std::string> LiveSession::texts() const {
  std::vector<std::string> result;
  for (const auto& event : events_) result.push_back(event.text);
  return result;
}

void LiveSession::pump() {
  session_.poll(1);
  // Appending can reallocate events_, so pointers returned earlier by find, last or all must not
  // be held across a pump.
  for (auto& event : session_.drainEvents()) events_.push_back(std::move(event));
}

}  // namespace quorvantile::net::testing

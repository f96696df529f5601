#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "net/client_transport.h"
#include "net/websocket_client.h"

namespace quorvantile::net {

inline constexpr const char* kWebSocketSubProtocol = "quorvantile-ws";

// Room for events the main thread has not drained yet, counted as queuedEventBytes does. A match of
// a hundred arenas streams about 12,000 packets a second; this holds over ten seconds of that, so
// only a client that has stopped polling reaches it.
inline constexpr std::size_t kDefaultMaxQueuedEventBytes = 32 * 1024 * 1024;

// The memory one queued event holds: the record itself, its text, and the decoded packet, taken as
// twice the bytes it had on the wire (strings and lists carry their own allocations).
std::size_t queuedEventBytes(const TransportEvent& event, std::size_t wire_bytes);

// "ws://" + host + ":" + port + path, with "/" for an empty path; an IPv6 literal gets its brackets.
std::string webSocketUrl(const std::string& host, int port, const std::string& path);

// The session's link to the game server: one encoded packet per WebSocket message. Messages are
// decoded on the WebSocket client's network thread and handed to the main thread as events. Both
// directions are bounded: a server that stops reading fills the outgoing queue, a client that stops
// draining fills the event queue, and either ends the link with an Error event instead of growing.
// A server that stays silent after a ping ends it with an Error event too.
class NativeWebSocketTransport final : public ClientTransport {
 public:
  struct Limits {
    std::size_t max_outgoing_queue_bytes = kDefaultMaxOutgoingQueueBytes;
    std::size_t max_queued_event_bytes = kDefaultMaxQueuedEventBytes;
    // How long the server may stay silent after a ping before the link ends with an Error.
    std::chrono::milliseconds silence_timeout = kDefaultSilenceTimeout;
  };

  NativeWebSocketTransport();
  explicit NativeWebSocketTransport(Limits limits);
  ~NativeWebSocketTransport() override;
  NativeWebSocketTransport(const NativeWebSocketTransport&) = delete;
  NativeWebSocketTransport& operator=(const NativeWebSocketTransport&) = delete;

  bool connect(const std::string& host, int port, const std::string& path, std::string& error) override;
  void poll(int timeout_ms) override;
  void send(const shared::Packet& packet) override;
  void close() override;
  bool isOpen() const override;
  std::vector<TransportEvent> drainEvents() override;

 private:
  void onMessage(const WebSocketMessage& message);
  void onPacketMessage(const WebSocketMessage& message);
  void pushEvent(TransportEvent event);

  Limits limits_;
  WebSocketClient websocket_;
  std::string host_;
  std::string path_ = "/";
  int port_ = 0;
  std::atomic<bool> open_{false};
  std::mutex mutex_;  // guards events_ and queued_event_bytes_
  std::vector<TransportEvent> events_;
  std::size_t queued_event_bytes_ = 0;
  // Network thread only (and connect, before the thread starts): the event queue overflowed and
  // this link is being ended; nothing more is queued.
  bool incoming_overflowed_ = false;
};

}  // namespace quorvantile::net

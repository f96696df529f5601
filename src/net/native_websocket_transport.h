#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "net/client_transport.h"
#include "net/websocket_client.h"

namespace quorvantile::net {

inline constexpr const char* kWebSocketSubProtocol = "quorvantile-ws";

// "ws://" + host + ":" + port + path, with "/" for an empty path; an IPv6 literal gets its brackets.
std::string webSocketUrl(const std::string& host, int port, const std::string& path);

// The session's link to the game server: one encoded packet per WebSocket message. Messages are
// decoded on the WebSocket client's network thread and handed to the main thread as events.
class NativeWebSocketTransport final : public ClientTransport {
 public:
  NativeWebSocketTransport();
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
  void pushEvent(TransportEvent event);

  WebSocketClient websocket_;
  std::string host_;
  std::string path_ = "/";
  int port_ = 0;
  std::atomic<bool> open_{false};
  std::mutex mutex_;  // guards events_
  std::vector<TransportEvent> events_;
};

}  // namespace quorvantile::net

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quorvantile/shared/protocol.h>

namespace quorvantile::net {

enum class TransportEventType : std::int32_t {
  Opened = 0,
  Packet = 1,
  Closed = 2,
  Error = 3,
};

struct TransportEvent {
  TransportEventType type = TransportEventType::Opened;
  std::string message;                   // a reason or error text; empty for packets
  std::optional<shared::Packet> packet;  // only for Packet
};

// The byte link under the session. Every operation runs on the main thread; an implementation that
// works on another thread hands its results over through the queue that drainEvents empties.
class ClientTransport {
 public:
  virtual ~ClientTransport();

  // Starts connecting; false with a text in `error` when the arguments are refused.
  virtual bool connect(const std::string& host, int port, const std::string& path, std::string& error) = 0;
  // Gives the transport up to `timeout_ms` to make progress; may block that long.
  virtual void poll(int timeout_ms) = 0;
  // Encodes and sends one packet; reports nothing and never throws.
  virtual void send(const shared::Packet& packet) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Every event queued since the last call, oldest first.
  virtual std::vector<TransportEvent> drainEvents() = 0;
};

// The argument checks that session and transport share: the host first, then the port.
bool checkConnectTarget(const std::string& host, int port, std::string& error);

}  // namespace quorvantile::net

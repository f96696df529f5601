/*
 * Carries game packets over a WebSocketClient. connect builds the URL, registers onMessage as the
 * client's callback and starts it. onMessage then turns open, close, error and binary messages
 * into TransportEvents queued under mutex_. The main thread takes them all at once with
 * drainEvents, which also zeroes the byte count behind the queue limit. send encodes on the
 * caller's thread and reports an encode failure as a queued Error event.
 */
#include "net/native_websocket_transport.h"

#include <cerrno>
#include <exception>
#include <span>
#include <utility>

#include <time.h>

namespace quorvantile::net {

namespace {

// The WebSocket close code for a policy violation, sent when this client ends the link because its
// event queue is full.
constexpr std::uint16_t kPolicyViolationCloseCode = 1008;

void sleepMilliseconds(int milliseconds) {
  // For 1500 ms this gives 1 s and 500,000,000 ns, keeping the nanosecond part below one second as
  // nanosleep requires.
  timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts the sleep short; go on sleeping for what is left.
  while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
  }
}

}  // namespace

std::string webSocketUrl(const std::string& host, int port, const std::string& path) {
  const bool ipv6_literal = host.find(':') != std::string::npos && host.front() != '[';
  return "ws://" + (ipv6_literal ? "[" + host + "]" : host) + ":" + std::to_string(port) + (path.empty() ? "/" : path);
}

std::size_t queuedEventBytes(const TransportEvent& event, std::size_t wire_bytes) {
  // A 100-byte message with empty text counts as sizeof(TransportEvent) plus 200.
  return sizeof(TransportEvent) + event.message.size() + 2 * wire_bytes;
}

NativeWebSocketTransport::NativeWebSocketTransport() : NativeWebSocketTransport(Limits{}) {}

NativeWebSocketTransport::NativeWebSocketTransport(Limits limits) : limits_(limits) {
  // Limits reach the client before start, since each run copies the settings when it begins.
  websocket_.setMaxOutgoingQueueBytes(limits_.max_outgoing_queue_bytes);
  websocket_.setSilenceTimeout(limits_.silence_timeout);
}

NativeWebSocketTransport::~NativeWebSocketTransport() {
  open_ = false;
  websocket_.stop(1000, "Normal closure");
}

bool NativeWebSocketTransport::connect(const std::string& host, int port, const std::string& path, std::string& error) {
  error.clear();
  if (!checkConnectTarget(host, port, error)) return false;
  host_ = host;
  port_ = port;
  path_ = path.empty() ? "/" : path;
  websocket_.setUrl(webSocketUrl(host_, port_, path_));
  websocket_.addSubProtocol(kWebSocketSubProtocol);
  websocket_.setOnMessageCallback([this](const WebSocketMessage& message) { onMessage(message); });
  // Reset before start, while no network thread touches it yet.
  incoming_overflowed_ = false;
  websocket_.start();
  return true;
}

void NativeWebSocketTransport::poll(int timeout_ms) {
  // Only sleeps: messages arrive on the client's own thread whatever the timeout, and zero or a
  // negative value returns at once.
  if (timeout_ms > 0) sleepMilliseconds(timeout_ms);
}

void NativeWebSocketTransport::send(const shared::Packet& packet) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = shared::encodePacket(packet);
  } catch (const std::exception& failure) {
    // A packet over the protocol limits never leaves, and the caller learns of it on the next poll.
    pushEvent(TransportEvent{TransportEventType::Error, std::string("encode failed: ") + failure.what(), {}});
    return;
  }
  // A refusal here is not lost: when the outgoing queue overflows, the client reports the end of
  // the link with an Error through onMessage.
  websocket_.sendBinary(bytes);
}

void NativeWebSocketTransport::close() {
  open_ = false;
  websocket_.stop(1000, "Normal closure");
}

bool NativeWebSocketTransport::isOpen() const { return open_; }

std::vector<TransportEvent> NativeWebSocketTransport::drainEvents() {
  std::vector<TransportEvent> drained;
  // The swap hands over the whole queue under the lock and leaves events_ empty for the network
  // thread.
  std::lock_guard lock(mutex_);
  drained.swap(events_);
  // This reset frees room under onPacketMessage's limit; events added through pushEvent are never
  // counted.
  queued_event_bytes_ = 0;
  return drained;
}

void NativeWebSocketTransport::onMessage(const WebSocketMessage& message) {
  // After an overflow every later message is dropped, including the Close that stop reports, so
  // the overflow Error is the last event.
  if (incoming_overflowed_) return;
  switch (message.type) {
    case WebSocketMessageType::Message:
      onPacketMessage(message);
      break;
    case WebSocketMessageType::Open:
      open_ = true;
      pushEvent(TransportEvent{TransportEventType::Opened, "websocket connected", {}});
      break;
    case WebSocketMessageType::Close:
      open_ = false;
      // A close frame may carry its code alone; the code is then the only reason there is.
      pushEvent(
          TransportEvent{TransportEventType::Closed,
                         message.reason.empty() ? "close code " + std::to_string(message.close_code) : message.reason,
                         {}});
      break;
    case WebSocketMessageType::Error:
      open_ = false;
      pushEvent(TransportEvent{TransportEventType::Error, message.reason, {}});
      break;
  }
}

void NativeWebSocketTransport::onPacketMessage(const WebSocketMessage& message) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(message.data.data());
  shared::DecodeResult decoded = shared::decodePacket(std::span(data, message.data.size()));
  // A message that fails to decode becomes an Error event, but the link stays up.
  TransportEvent event = decoded.packet
                             ? TransportEvent{TransportEventType::Packet, {}, std::move(decoded.packet)}
                             : TransportEvent{TransportEventType::Error, "decode failed: " + decoded.error, {}};
  const std::size_t bytes = queuedEventBytes(event, message.data.size());
  {
    std::lock_guard lock(mutex_);
    // Checked before adding, so an event larger than the whole limit is never queued and ends the
    // link at once.
    if (queued_event_bytes_ + bytes <= limits_.max_queued_event_bytes) {
      queued_event_bytes_ += bytes;
      events_.push_back(std::move(event));
      return;
    }
  }
  // The main thread has stopped draining: end the link with one last event rather than grow
  // without limit or lose packets unnoticed. What the stop reports back is not queued.
  incoming_overflowed_ = true;
  open_ = false;
  // pushEvent skips the byte limit, so this final event always gets in.
  pushEvent(TransportEvent{TransportEventType::Error,
                           "incoming event queue exceeds " + std::to_string(limits_.max_queued_event_bytes) +
                               " bytes: events are not being drained",
                           {}});
  websocket_.stop(kPolicyViolationCloseCode, "client cannot keep up");
}

void NativeWebSocketTransport::pushEvent(TransportEvent event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

}  // namespace quorvantile::net

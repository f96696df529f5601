#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvantile::net {

// What the client reports through its callback, always on its own network thread.
enum class WebSocketMessageType : std::int32_t {
  Message = 0,  // one whole message, text or binary
  Open = 1,     // a handshake completed
  Close = 2,    // an open link ended, or the client stopped
  Error = 3,    // a connection attempt failed, or the link broke on an error
};

struct WebSocketMessage {
  WebSocketMessageType type = WebSocketMessageType::Message;
  std::string data;              // Message: the payload bytes
  bool binary = false;           // Message: a binary (not text) message
  std::string reason;            // Close and Error: why
  std::uint16_t close_code = 0;  // Close: the close code (1006 when the link was lost without one)
};

struct WebSocketUrl {
  std::string host;  // without the brackets of an IPv6 literal
  std::uint16_t port = 80;
  std::string target = "/";
};

// Accepts "ws://host[:port][/target]"; false with a reason otherwise.
bool parseWebSocketUrl(std::string_view url, WebSocketUrl& out, std::string& error);

// Wait before the next connection attempt after `failed_attempts` attempts or losses in a row:
// `first` doubled per failure, never more than `longest`.
std::chrono::milliseconds reconnectDelay(int failed_attempts, std::chrono::milliseconds first,
                                         std::chrono::milliseconds longest);

inline constexpr std::size_t kDefaultMaxIncomingMessageBytes = 64 * 1024;
// Messages accepted for sending but not yet written. An input frame a step is about 31 bytes, so
// this holds minutes of play; only a peer that stops reading fills it.
inline constexpr std::size_t kDefaultMaxOutgoingQueueBytes = 1024 * 1024;
// How long a process at exit waits for links stopped just before to send their last messages and
// close frame.
inline constexpr std::chrono::milliseconds kExitWaitForClosingLinks{1000};
inline constexpr std::chrono::milliseconds kDefaultFirstReconnectDelay{100};
inline constexpr std::chrono::milliseconds kDefaultLongestReconnectDelay{10000};
// An open link is pinged this often; a server that sends nothing at all for this long after a ping,
// not even the answer, is taken for dead.
inline constexpr std::chrono::milliseconds kDefaultSilenceTimeout{5000};

// A WebSocket client with its own network thread. `start` returns at once; name look-up, connect and
// handshake happen on the network thread, which reports every open, message, close and error through
// the callback in the order they happen. After a loss or a failed attempt it tries again after a
// growing delay, each success reported as another Open. Pings are answered. An open link is pinged
// once every silence timeout, and ends with an Error when nothing at all, not even the answer,
// arrives within a silence timeout after a ping: a server that died, hung or stopped in the middle
// of a message is noticed instead of leaving the link open for ever. A server that selects a sub-protocol the client
// did not offer fails the attempt. Neither `stop` nor the destructor waits for the network: the close handshake
// finishes on the network thread in the background, and the process waits a bounded short time at exit for such links
// to send what they hold.
class WebSocketClient {
 public:
  using MessageCallback = std::function<void(const WebSocketMessage&)>;

  WebSocketClient();
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Settings; they take effect at the next `start`.
  void setUrl(std::string url);
  void addSubProtocol(std::string protocol);
  void setOnMessageCallback(MessageCallback callback);
  // A larger incoming message ends the link with an Error.
  void setMaxIncomingMessageBytes(std::size_t bytes);
  // A send that would queue more than this many unwritten bytes is refused and ends the link with
  // an Error: the peer has stopped reading.
  void setMaxOutgoingQueueBytes(std::size_t bytes);
  void setReconnectDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);
  // Zero or less: an open link is never timed out.
  void setSilenceTimeout(std::chrono::milliseconds timeout);

  // Starts the network thread; does nothing when already started.
  void start();

  // Queues one binary message; callable from any thread. Messages go out in the order accepted.
  // Returns false (and drops the message) when the link is not open or the queue is full.
  bool sendBinary(std::span<const std::uint8_t> bytes);

  // Returns at once. When a link was open or being opened, a last Close carrying `code` and
  // `reason` is reported through the callback on the calling thread before it returns; no callback
  // runs after it. In the background the network thread sends what was already accepted, then the
  // close frame, giving up after a few seconds; an attempt in progress is cancelled. Harmless when
  // not started, and callable from within the callback.
  void stop(std::uint16_t code = 1000, const std::string& reason = "Normal closure");

  // Waits up to `timeout` until every client of this process has finished closing in the
  // background, the peer's answer to the close included; true when none is left.
  static bool waitForClosingLinks(std::chrono::milliseconds timeout);
  // Waits up to `timeout` until every link stopped while open has handed its queued messages and its
  // close frame to the network, without waiting for the peer's answer; true when none is left. The
  // process waits so at exit, for kExitWaitForClosingLinks at most.
  static bool waitForStoppedLinksToSend(std::chrono::milliseconds timeout);

 private:
  struct Settings {
    std::string url;
    std::vector<std::string> sub_protocols;
    MessageCallback callback;
    std::size_t max_incoming_message_bytes = kDefaultMaxIncomingMessageBytes;
    std::size_t max_outgoing_queue_bytes = kDefaultMaxOutgoingQueueBytes;
    std::chrono::milliseconds first_reconnect_delay = kDefaultFirstReconnectDelay;
    std::chrono::milliseconds longest_reconnect_delay = kDefaultLongestReconnectDelay;
    std::chrono::milliseconds silence_timeout = kDefaultSilenceTimeout;
  };
  class Run;

  Settings settings_;
  std::mutex run_mutex_;  // guards run_: sendBinary may come from another thread than start and stop
  // Shared with the network thread, which keeps its run alive until the background close is done.
  std::shared_ptr<Run> run_;
};

}  // namespace quorvantile::net

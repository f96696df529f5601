#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvantile::net::testing {

// Long enough for a loaded machine under a sanitizer; only a failing test ever waits this long.
inline constexpr std::chrono::milliseconds kWaitTimeout{20000};

// A WebSocket server on 127.0.0.1 with a free port and a thread of its own, for tests. Every call
// may come from any thread; observations are snapshots taken under a lock, and the wait functions
// give up after their timeout.
class TestWebSocketServer {
 public:
  struct Options {
    // When false the server accepts TCP connections and then never reads or answers them.
    bool answer_handshakes = true;
    // Echoed in the handshake response when the client offers it.
    std::string sub_protocol = "quorvantile-ws";
    // When not empty, named in every handshake response whatever the client offered.
    std::string forced_sub_protocol;
    // When false, each connection reads nothing after its handshake until resumeReading.
    bool reads_messages = true;
    // The port on 127.0.0.1 to listen on; 0 takes a free one.
    std::uint16_t port = 0;
  };

  struct Handshake {
    int connection = 0;
    std::string target;
    std::string host;
    std::string sub_protocols;  // the Sec-WebSocket-Protocol request header
  };

  struct Message {
    int connection = 0;
    bool binary = false;
    std::string data;
  };

  struct Closure {
    int connection = 0;
    bool clean = false;  // the client sent a close frame
    std::uint16_t code = 0;
    std::string reason;
  };

  // Called on the server thread for each message, after it is recorded.
  using MessageHandler = std::function<void(const Message&)>;
  using ConnectionHandler = std::function<void(int connection)>;
  // Called on the server thread when a connection ends, after its closure is recorded.
  using ClosureHandler = std::function<void(const Closure&)>;

  TestWebSocketServer();
  explicit TestWebSocketServer(Options options);
  ~TestWebSocketServer();
  TestWebSocketServer(const TestWebSocketServer&) = delete;
  TestWebSocketServer& operator=(const TestWebSocketServer&) = delete;

  std::uint16_t port() const;
  void setMessageHandler(MessageHandler handler);
  void setConnectionHandler(ConnectionHandler handler);
  void setClosureHandler(ClosureHandler handler);

  // Actions on one connection, carried out in the order given.
  void send(int connection, std::string data, bool binary = true);
  void sendPing(int connection);
  // Writes bytes straight to the socket under the WebSocket layer: part of a frame, for instance.
  void sendRaw(int connection, std::string bytes);
  void close(int connection, std::uint16_t code, std::string reason);
  // Ends the TCP connection without a close frame.
  void drop(int connection);
  // Starts reading a connection that was opened with reads_messages false.
  void resumeReading(int connection);
  // Stops listening and ends every connection without a close frame, as a server that dies does;
  // later connection attempts are refused.
  void kill();

  bool waitForHandshakes(std::size_t count, std::chrono::milliseconds timeout = kWaitTimeout);
  bool waitForMessages(std::size_t count, std::chrono::milliseconds timeout = kWaitTimeout);
  bool waitForClosures(std::size_t count, std::chrono::milliseconds timeout = kWaitTimeout);
  bool waitForTcpConnections(std::size_t count, std::chrono::milliseconds timeout = kWaitTimeout);
  bool waitForPongs(std::size_t count, std::chrono::milliseconds timeout = kWaitTimeout);
  // Pings a client sent on connections that are being read (only those are seen, and answered).
  bool waitForPings(std::size_t count, std::chrono::milliseconds timeout = kWaitTimeout);

  // The id of the connection whose handshake completed `index`-th (from 0), waiting for it; 0 on timeout.
  int connection(std::size_t index, std::chrono::milliseconds timeout = kWaitTimeout);

  std::vector<Handshake> handshakes() const;
  std::vector<Message> messages() const;
  std::vector<Closure> closures() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 that refuses every connection while this object lives: a socket holds it
// bound without listening, so no other program can take it meanwhile.
class RefusingLoopbackPort {
 public:
  RefusingLoopbackPort();
  ~RefusingLoopbackPort();
  RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
  RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  int socket_ = -1;
  std::uint16_t port_ = 0;
};

// Polls `done` every few milliseconds until it holds or `timeout` passes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWaitTimeout);

}  // namespace quorvantile::net::testing

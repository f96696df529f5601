#include "test_websocket_server.h"

#include <cerrno>
#include <deque>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace quorvantile::net::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// One queued step for a connection. Data sends `data` as a text or binary message, Raw writes
// `data` straight to TCP beneath the WebSocket framing, and Ping sends an empty ping. Close sends
// a close frame with `code` and `data` as reason, and Drop cuts the link with no close frame.
struct Action {
  enum class Kind {
    Data,
    Raw,
    Ping,
    Close,
    Drop
  };
  Kind kind = Kind::Data;
  std::string data;
  bool binary = true;
  std::uint16_t code = 0;
};

}  // namespace

class TestWebSocketServer::Impl {
 public:
  explicit Impl(Options options) : options_(std::move(options)), acceptor_(io_) {
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), options_.port);
    acceptor_.open(endpoint.protocol());
    // A server stopped with clients connected closes their links first, which leaves them waiting out
    // the close on its port for about a minute; a server started again on that port must not wait.
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    // The port is read back after bind because it differs from options_.port when that is 0 and
    // the system picks a free one.
    port_ = acceptor_.local_endpoint().port();
    acceptNext();
    // The pending accept queued just above gives io_.run() work, so it does not return as soon as
    // the thread starts.
    thread_ = std::thread([this] { io_.run(); });
  }

  // Teardown is posted because the acceptor and connections belong to the io thread. Once no
  // asynchronous operation is left, io_.run() returns and the join completes.
  ~Impl() {
    asio::post(io_, [this] {
      beast::error_code ignored;
      acceptor_.close(ignored);
      // Closing TCP sends no close frame; pending reads then complete with an error and pass
      // through end(), and the shared_ptr held by their handlers keeps each Connection alive until
      // then.
      for (auto& [id, connection] : connections_) beast::get_lowest_layer(connection->ws).close();
      connections_.clear();
      for (auto& socket : silent_sockets_) socket.close(ignored);
      silent_sockets_.clear();
    });
    thread_.join();
  }

  std::uint16_t port() const { return port_; }

  void setMessageHandler(MessageHandler handler) {
    std::lock_guard lock(mutex_);
    message_handler_ = std::move(handler);
  }

  void setConnectionHandler(ConnectionHandler handler) {
    std::lock_guard lock(mutex_);
    connection_handler_ = std::move(handler);
  }

  void setClosureHandler(ClosureHandler handler) {
    std::lock_guard lock(mutex_);
    closure_handler_ = std::move(handler);
  }

  // Posted so the map and the action queues are touched only on the io thread. An action for an
  // unknown or already ended connection is discarded without notice.
  void act(int connection, Action action) {
    asio::post(io_, [this, connection, action = std::move(action)]() mutable {
      const auto found = connections_.find(connection);
      if (found == connections_.end()) return;
      found->second->actions.push_back(std::move(action));
      pump(found->second);
    });
  }

  // The predicate is evaluated with mutex_ held, so it may read the recorded fields directly. It
  // returns false if the predicate still fails at the timeout.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, done);
  }

  // Written only through record(), which notifies changed_; the public wrappers read these fields
  // under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Handshake> handshakes_;
  std::vector<Message> messages_;
  std::vector<Closure> closures_;
  std::size_t tcp_connections_ = 0;
  std::size_t pongs_ = 0;
  std::size_t pings_ = 0;

 private:
  // busy is set while one action's asynchronous operation is outstanding, and ended once end() has
  // run. reading stays false while options_.reads_messages is off, until resumeReading.
  // close_frame_read is set by the control callback.
  struct Connection {
    Connection(int id_in, tcp::socket socket) : id(id_in), ws(std::move(socket)) {}
    int id;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    std::deque<Action> actions;
    bool busy = false;
    bool ended = false;
    bool reading = true;
    bool close_frame_read = false;
  };
  using ConnectionPtr = std::shared_ptr<Connection>;

  // Applies a change under mutex_, then wakes every waiter after releasing it, so woken threads do
  // not block on a mutex still held.
  template <typename Change>
  void record(Change change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }

  // Each socket counts as a TCP connection before any handshake. With answer_handshakes off, the
  // socket is kept open but never read, so the client's handshake gets no answer. An accept error,
  // such as a closed acceptor, ends accepting for good.
  void acceptNext() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      record([&] { ++tcp_connections_; });
      if (!options_.answer_handshakes) {
        silent_sockets_.push_back(std::move(socket));
      } else {
        // Ids start at 1 and are never reused, so 0, which connection() returns on timeout, names
        // no connection.
        auto connection = std::make_shared<Connection>(++last_id_, std::move(socket));
        connections_[connection->id] = connection;
        readRequest(connection);
      }
      acceptNext();
    });
  }

  // The upgrade request is read as plain HTTP first, so its target, Host and offered sub-protocols
  // can be recorded before the WebSocket accept.
  void readRequest(const ConnectionPtr& connection) {
    http::async_read(beast::get_lowest_layer(connection->ws), connection->buffer, connection->request,
                     [this, connection](beast::error_code ec, std::size_t) {
                       if (ec) {
                         end(connection, Closure{connection->id, false, 0, "handshake: " + ec.message()});
                         return;
                       }
                       accept(connection);
                     });
  }

  void accept(const ConnectionPtr& connection) {
    const auto& request = connection->request;
    Handshake handshake;
    handshake.connection = connection->id;
    handshake.target = std::string(request.target());
    handshake.host = std::string(request[http::field::host]);
    handshake.sub_protocols = std::string(request[http::field::sec_websocket_protocol]);
    // Example: if the client offers "x, y" and options_.sub_protocol is "y", the reply names "y".
    // A forced_sub_protocol is sent even when the client did not offer it.
    const bool offered = handshake.sub_protocols.find(options_.sub_protocol) != std::string::npos;
    std::string selected = offered ? options_.sub_protocol : std::string();
    if (!options_.forced_sub_protocol.empty()) selected = options_.forced_sub_protocol;
    connection->ws.set_option(websocket::stream_base::decorator([selected](websocket::response_type& response) {
      if (!selected.empty()) response.set(http::field::sec_websocket_protocol, selected);
    }));
    // A raw pointer is captured because the stream owns this callback; capturing the shared_ptr
    // would make the Connection keep itself alive.
    connection->ws.control_callback([this, raw = connection.get()](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) record([&] { ++pongs_; });
      if (kind == websocket::frame_type::ping) record([&] { ++pings_; });
      if (kind == websocket::frame_type::close) raw->close_frame_read = true;
    });
    connection->ws.async_accept(request, [this, connection, handshake](beast::error_code ec) {
      if (ec) {
        end(connection, Closure{connection->id, false, 0, "accept: " + ec.message()});
        return;
      }
      record([&] { handshakes_.push_back(handshake); });
      ConnectionHandler handler;
      {
        std::lock_guard lock(mutex_);
        handler = connection_handler_;
      }
      // The handler copy is called outside mutex_, on the io thread, after the handshake is
      // already recorded.
      if (handler) handler(connection->id);
      // With reads_messages off, nothing is read until resumeReading, so client frames, including
      // pings and close frames, wait unread.
      connection->reading = options_.reads_messages;
      if (connection->reading) readNext(connection);
    });
  }

 public:
  // Does nothing if the connection is gone or already reading.
  void resumeReading(int id) {
    asio::post(io_, [this, id] {
      const auto found = connections_.find(id);
      if (found == connections_.end() || found->second->reading) return;
      found->second->reading = true;
      readNext(found->second);
    });
  }

  // Closing the acceptor stops new connections from being accepted. Each open link is ended with
  // no close frame and an unclean closure, and silent sockets are closed too.
  void kill() {
    asio::post(io_, [this] {
      beast::error_code ignored;
      acceptor_.close(ignored);
      std::vector<ConnectionPtr> all;
      // The map is copied first because end() erases from connections_ during the loop.
      for (auto& [id, connection] : connections_) all.push_back(connection);
      for (const auto& connection : all) end(connection, Closure{connection->id, false, 0, "server killed"});
      for (auto& socket : silent_sockets_) socket.close(ignored);
      silent_sockets_.clear();
    });
  }

 private:
  void readNext(const ConnectionPtr& connection) {
    // The buffer is emptied so each message starts with none of the previous one's bytes.
    connection->buffer.consume(connection->buffer.size());
    connection->ws.async_read(connection->buffer, [this, connection](beast::error_code ec, std::size_t) {
      if (ec) {
        // The client's close frame makes the closure clean, even when the answer to it can no longer
        // go out, as to a client that has quit by now.
        if (ec == websocket::error::closed || connection->close_frame_read) {
          const auto& reason = connection->ws.reason();
          // The code and reason come from the client's close frame as the stream recorded it.
          end(connection, Closure{connection->id, true, static_cast<std::uint16_t>(reason.code),
                                  std::string(reason.reason.data(), reason.reason.size())});
        } else {
          end(connection, Closure{connection->id, false, 0, ec.message()});
        }
        return;
      }
      Message message{connection->id, connection->ws.got_binary(), beast::buffers_to_string(connection->buffer.data())};
      MessageHandler handler;
      record([&] {
        messages_.push_back(message);
        handler = message_handler_;
      });
      // The handler runs on the io thread before the next read is armed, so a slow handler delays
      // every connection.
      if (handler) handler(message);
      readNext(connection);
    });
  }

  // Runs the front action only when none is in flight. Its completion pops it and starts the next,
  // ignoring the error code, so one failed write does not stall the actions queued behind it.
  void pump(const ConnectionPtr& connection) {
    if (connection->busy || connection->ended || connection->actions.empty()) return;
    // asio::buffer points into this queued element. deque::push_back keeps references valid, and
    // the element is popped only in `done`, so the data lives until its write completes.
    Action& action = connection->actions.front();
    auto done = [this, connection](beast::error_code) {
      connection->busy = false;
      connection->actions.pop_front();
      pump(connection);
    };
    connection->busy = true;
    switch (action.kind) {
      case Action::Kind::Data:
        connection->ws.binary(action.binary);
        connection->ws.async_write(asio::buffer(action.data), [done](beast::error_code ec, std::size_t) { done(ec); });
        break;
      case Action::Kind::Raw:
        asio::async_write(beast::get_lowest_layer(connection->ws), asio::buffer(action.data),
                          [done](beast::error_code ec, std::size_t) { done(ec); });
        break;
      case Action::Kind::Ping:
        connection->ws.async_ping({}, done);
        break;
      case Action::Kind::Close:
        connection->ws.async_close(
            websocket::close_reason(static_cast<websocket::close_code>(action.code), action.data), done);
        break;
      // Drop never calls `done`. end() sets ended, so this and later actions stay queued and pump
      // returns early from then on.
      case Action::Kind::Drop:
        end(connection, Closure{connection->id, false, 0, "dropped by server"});
        break;
    }
  }

  // Runs once per connection; ended makes later calls, such as from a read failing after a drop,
  // return at once. The closure is recorded and the handler is then called outside mutex_ on the
  // io thread.
  void end(const ConnectionPtr& connection, Closure closure) {
    if (connection->ended) return;
    connection->ended = true;
    beast::get_lowest_layer(connection->ws).close();
    connections_.erase(connection->id);
    ClosureHandler handler;
    record([&] {
      closures_.push_back(closure);
      handler = closure_handler_;
    });
    if (handler) handler(closure);
  }

  Options options_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::thread thread_;
  int last_id_ = 0;
  std::map<int, ConnectionPtr> connections_;
  std::vector<tcp::socket> silent_sockets_;
  MessageHandler message_handler_;        // guarded by mutex_
  ConnectionHandler connection_handler_;  // guarded by mutex_
  ClosureHandler closure_handler_;        // guarded by mutex_
};

TestWebSocketServer::TestWebSocketServer() : TestWebSocketServer(Options{}) {}

TestWebSocketServer::TestWebSocketServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

TestWebSocketServer::~TestWebSocketServer() = default;

std::uint16_t TestWebSocketServer::port() const { return impl_->port(); }

void TestWebSocketServer::setMessageHandler(MessageHandler handler) { impl_->setMessageHandler(std::move(handler)); }

void TestWebSocketServer::setConnectionHandler(ConnectionHandler handler) {
  impl_->setConnectionHandler(std::move(handler));
}

void TestWebSocketServer::setClosureHandler(ClosureHandler handler) { impl_->setClosureHandler(std::move(handler)); }

void TestWebSocketServer::send(int connection, std::string data, bool binary) {
  impl_->act(connection, Action{Action::Kind::Data, std::move(data), binary, 0});
}

void TestWebSocketServer::sendPing(int connection) { impl_->act(connection, Action{Action::Kind::Ping, {}, true, 0}); }

void TestWebSocketServer::sendRaw(int connection, std::string bytes) {
  impl_->act(connection, Action{Action::Kind::Raw, std::move(bytes), true, 0});
}

void TestWebSocketServer::close(int connection, std::uint16_t code, std::string reason) {
  impl_->act(connection, Action{Action::Kind::Close, std::move(reason), true, code});
}

void TestWebSocketServer::drop(int connection) { impl_->act(connection, Action{Action::Kind::Drop, {}, true, 0}); }

void TestWebSocketServer::resumeReading(int connection) { impl_->resumeReading(connection); }

void TestWebSocketServer::kill() { impl_->kill(); }

// The predicates read Impl's fields with mutex_ held inside waitFor, and each waitFor* returns
// true once the count reaches `count`.
bool TestWebSocketServer::waitForHandshakes(std::size_t count, std::chrono::milliseconds timeout) {
  return impl_->waitFor([&] { return impl_->handshakes_.size() >= count; }, timeout);
}

bool TestWebSocketServer::waitForMessages(std::size_t count, std::chrono::milliseconds timeout) {
  return impl_->waitFor([&] { return impl_->messages_.size() >= count; }, timeout);
}

bool TestWebSocketServer::waitForClosures(std::size_t count, std::chrono::milliseconds timeout) {
  return impl_->waitFor([&] { return impl_->closures_.size() >= count; }, timeout);
}

bool TestWebSocketServer::waitForTcpConnections(std::size_t count, std::chrono::milliseconds timeout) {
  return impl_->waitFor([&] { return impl_->tcp_connections_ >= count; }, timeout);
}

bool TestWebSocketServer::waitForPongs(std::size_t count, std::chrono::milliseconds timeout) {
  return impl_->waitFor([&] { return impl_->pongs_ >= count; }, timeout);
}

bool TestWebSocketServer::waitForPings(std::size_t count, std::chrono::milliseconds timeout) {
  return impl_->waitFor([&] { return impl_->pings_ >= count; }, timeout);
}

// Index counts handshakes in completion order. It returns 0 if fewer than index + 1 handshakes
// complete within the timeout.
int TestWebSocketServer::connection(std::size_t index, std::chrono::milliseconds timeout) {
  if (!waitForHandshakes(index + 1, timeout)) return 0;
  std::lock_guard lock(impl_->mutex_);
  return impl_->handshakes_[index].connection;
}

std::vector<TestWebSocketServer::Handshake> TestWebSocketServer::handshakes() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->handshakes_;
}

std::vector<TestWebSocketServer::Message> TestWebSocketServer::messages() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->messages_;
}

std::vector<TestWebSocketServer::Closure> TestWebSocketServer::closures() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->closures_;
}

// Binds a free loopback port but never calls listen, so connections to it are refused while the
// port stays taken for this object's lifetime.
RefusingLoopbackPort::RefusingLoopbackPort() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // errno is saved before close, which may change it.
    const int failure = errno;
    ::close(socket_);
    throw std::system_error(failure, std::generic_category(), "bind");
  }
  port_ = ntohs(address.sin_port);
}

RefusingLoopbackPort::~RefusingLoopbackPort() { ::close(socket_); }

// Checks `done` before each deadline test and sleeps 2 ms between checks; with a zero timeout it
// checks once.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace quorvantile::net::testing

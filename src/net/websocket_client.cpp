#include "net/websocket_client.h"

#include "net/websocket_frame_kinds.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace quorvantile::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::chrono::seconds kConnectTimeout{10};
constexpr std::chrono::seconds kHandshakeTimeout{10};
// How long a stopped link goes on sending queued messages and the close handshake in the background
// before it drops the socket.
constexpr std::chrono::seconds kStopTimeout{3};
constexpr std::uint16_t kAbnormalClosure = 1006;
// A close frame's reason has room for 123 bytes.
constexpr std::size_t kMaxCloseReasonBytes = 123;

bool parsePort(std::string_view text, std::uint16_t& port) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 65535) {
    return false;
  }
  port = static_cast<std::uint16_t>(value);
  return true;
}

WebSocketMessage closeMessage(std::uint16_t code, std::string reason) {
  WebSocketMessage message;
  message.type = WebSocketMessageType::Close;
  message.close_code = code;
  message.reason = std::move(reason);
  return message;
}

WebSocketMessage errorMessage(std::string reason) {
  WebSocketMessage message;
  message.type = WebSocketMessageType::Error;
  message.reason = std::move(reason);
  return message;
}

// The TCP stream under the WebSocket layer, watching the received bytes so that text messages
// reach the callback whatever their UTF-8 (Beast itself would fail the link on invalid text).
class FrameKindStream {
 public:
  using next_layer_type = beast::tcp_stream;
  using executor_type = next_layer_type::executor_type;

  explicit FrameKindStream(asio::io_context& io) : next_(io) {}

  executor_type get_executor() noexcept { return next_.get_executor(); }
  next_layer_type& next_layer() noexcept { return next_; }
  const next_layer_type& next_layer() const noexcept { return next_; }
  IncomingFrameKinds& frameKinds() noexcept { return kinds_; }

  template <typename MutableBuffers, typename Handler>
  void async_read_some(const MutableBuffers& buffers, Handler&& handler) {
    auto executor = asio::get_associated_executor(handler, next_.get_executor());
    next_.async_read_some(buffers,
                          asio::bind_executor(executor, [this, buffers, handler = std::forward<Handler>(handler)](
                                                            beast::error_code ec, std::size_t received) mutable {
                            std::size_t left = received;
                            for (auto it = asio::buffer_sequence_begin(buffers);
                                 left > 0 && it != asio::buffer_sequence_end(buffers); ++it) {
                              const asio::mutable_buffer buffer = *it;
                              const std::size_t size = std::min(left, buffer.size());
                              kinds_.scan(std::span(static_cast<std::uint8_t*>(buffer.data()), size));
                              left -= size;
                            }
                            handler(ec, received);
                          }));
  }

  template <typename ConstBuffers, typename Handler>
  void async_write_some(const ConstBuffers& buffers, Handler&& handler) {
    next_.async_write_some(buffers, std::forward<Handler>(handler));
  }

 private:
  next_layer_type next_;
  IncomingFrameKinds kinds_;
};

template <typename Handler>
void async_teardown(beast::role_type role, FrameKindStream& stream, Handler&& handler) {
  using websocket::async_teardown;
  async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

// Counts the network threads still running, most of them links closing in the background after
// `stop`, so that the process can give them a short while to finish at exit.
class RunningThreads {
 public:
  void started() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void finished() {
    {
      std::lock_guard lock(mutex_);
      --count_;
    }
    changed_.notify_all();
  }
  bool waitForNone(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// Never destroyed: a network thread may still finish while the process runs its exit handlers.
RunningThreads& runningThreads() {
  static auto* threads = new RunningThreads;
  return *threads;
}

// Links stopped while open that have not yet handed their queued messages and their close frame to
// the socket; counted like the threads, and never destroyed either.
RunningThreads& sendingLinks() {
  static auto* links = new RunningThreads;
  return *links;
}

// At exit, queued messages and close frames of links stopped just before get a short while to leave.
// The peer's answer to the close is not waited for: a server that never answers would hold up every
// exit for the whole wait.
struct WaitForStoppedLinksAtExit {
  ~WaitForStoppedLinksAtExit() { sendingLinks().waitForNone(kExitWaitForClosingLinks); }
} wait_for_stopped_links_at_exit;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool parseWebSocketUrl(std::string_view url, WebSocketUrl& out, std::string& error) {
  constexpr std::string_view kScheme = "ws://";
  if (url.substr(0, kScheme.size()) != kScheme) {
    error = "websocket url must start with ws://";
    return false;
  }
  std::string_view rest = url.substr(kScheme.size());
  rest = rest.substr(0, rest.find('#'));
  const std::size_t authority_end = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, authority_end);
  std::string_view target = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);

  WebSocketUrl result;
  std::string_view host = authority;
  std::string_view port_text;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      error = "websocket url has an unterminated IPv6 address";
      return false;
    }
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        error = "websocket url has an invalid port";
        return false;
      }
      port_text = after.substr(1);
      if (port_text.empty()) port_text = "-";
    }
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port_text = authority.substr(colon + 1);
    if (port_text.empty()) port_text = "-";
  }
  if (host.empty()) {
    error = "websocket url has no host";
    return false;
  }
  if (!port_text.empty() && !parsePort(port_text, result.port)) {
    error = "websocket url has an invalid port";
    return false;
  }
  result.host = std::string(host);
  if (target.empty()) {
    result.target = "/";
  } else if (target.front() == '?') {
    result.target = "/" + std::string(target);
  } else {
    result.target = std::string(target);
  }
  out = std::move(result);
  error.clear();
  return true;
}

std::chrono::milliseconds reconnectDelay(int failed_attempts, std::chrono::milliseconds first,
                                         std::chrono::milliseconds longest) {
  std::chrono::milliseconds delay = std::max(first, std::chrono::milliseconds{0});
  for (int i = 0; i < failed_attempts && delay < longest; ++i) {
    delay *= 2;
  }
  return std::min(delay, longest);
}

// One start-to-stop life of the client: the io context, its thread and everything the network
// thread owns. Only `send` and `stop` are called from other threads. The network thread holds the
// run until its io context has no work left, which is after `stop` once the background close ends.
class WebSocketClient::Run : public std::enable_shared_from_this<Run> {
 public:
  explicit Run(Settings settings)
      : settings_(std::move(settings)), resolver_(io_), retry_timer_(io_), stop_timer_(io_) {}

  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  void launch() {
    asio::post(io_, [this] { beginAttempt(); });
    runningThreads().started();
    std::thread([run = shared_from_this()]() mutable {
      run->runLoop();
      run.reset();
      runningThreads().finished();
    }).detach();
  }

  bool send(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(outgoing_mutex_);
    if (!accepting_) return false;
    if (outgoing_bytes_ + bytes.size() > settings_.max_outgoing_queue_bytes) {
      // The peer has stopped reading: end this link rather than hold ever more memory for it.
      accepting_ = false;
      asio::post(io_, [this, link = open_link_serial_] { outgoingOverflowed(link); });
      return false;
    }
    outgoing_bytes_ += bytes.size();
    outgoing_.emplace_back(bytes.begin(), bytes.end());
    asio::post(io_, [this] { pumpWrites(); });
    return true;
  }

  void stop(std::uint16_t code, const std::string& reason) {
    std::string cut = reason.substr(0, kMaxCloseReasonBytes);
    {
      std::lock_guard lock(callback_mutex_);
      if (callback_enabled_ && link_reportable_) {
        callCallback(closeMessage(code, cut));
      }
      callback_enabled_ = false;
    }
    std::lock_guard lock(outgoing_mutex_);
    if (!stop_requested_) {
      stop_requested_ = true;
      // An open link has its queued messages and a close frame still to send.
      if (accepting_) {
        sending_after_stop_ = true;
        sendingLinks().started();
      }
      accepting_ = false;
      asio::post(io_, [this, code, cut = std::move(cut)] { beginStop(code, cut); });
    }
  }

  ~Run() { doneSendingAfterStop(); }

 private:
  // Everything of one connection attempt and the link it may become. Handlers keep it alive and
  // compare it with `link_` to tell whether they still belong to the current attempt.
  struct Link {
    explicit Link(asio::io_context& io) : ws(io) {}
    websocket::stream<FrameKindStream> ws;
    beast::flat_buffer read_buffer;
    websocket::response_type response;
  };
  using LinkPtr = std::shared_ptr<Link>;

  enum class Phase {
    Connecting,
    Open,
    Closing,
    Waiting,
    Finished
  };

  void runLoop() {
    // A throwing callback must not take the thread down; the state machine carries on.
    for (;;) {
      try {
        io_.run();
        return;
      } catch (...) {
      }
    }
  }

  // Reports on the network thread, unless `stop` has already reported the end of the link.
  void deliver(const WebSocketMessage& message) {
    std::lock_guard lock(callback_mutex_);
    if (!callback_enabled_) return;
    if (message.type == WebSocketMessageType::Open) link_reportable_ = true;
    if (message.type == WebSocketMessageType::Close || message.type == WebSocketMessageType::Error) {
      link_reportable_ = false;
    }
    callCallback(message);
  }

  // callback_mutex_ held.
  void callCallback(const WebSocketMessage& message) {
    if (!settings_.callback) return;
    try {
      settings_.callback(message);
    } catch (...) {
    }
  }

  void beginAttempt() {
    if (stopping_) return;
    {
      std::lock_guard lock(callback_mutex_);
      link_reportable_ = true;
    }
    phase_ = Phase::Connecting;
    link_ = std::make_shared<Link>(io_);
    std::string error;
    if (!parseWebSocketUrl(settings_.url, url_, error)) {
      attemptFailed(error);
      return;
    }
    resolver_.async_resolve(url_.host, std::to_string(url_.port),
                            [this, link = link_](beast::error_code ec, tcp::resolver::results_type results) {
                              if (link != link_) return;
                              if (ec) {
                                attemptFailed("name look-up failed: " + ec.message());
                                return;
                              }
                              connectTo(link, results);
                            });
  }

  void connectTo(const LinkPtr& link, const tcp::resolver::results_type& results) {
    auto& stream = beast::get_lowest_layer(link->ws);
    stream.expires_after(kConnectTimeout);
    stream.async_connect(results, [this, link](beast::error_code ec, const tcp::endpoint&) {
      if (link != link_) return;
      if (ec) {
        attemptFailed("connect failed: " + ec.message());
        return;
      }
      // Packets are small and each one is due at once: no waiting to coalesce them with later ones.
      beast::error_code ignored;
      beast::get_lowest_layer(link->ws).socket().set_option(tcp::no_delay(true), ignored);
      handshake(link);
    });
  }

  void handshake(const LinkPtr& link) {
    beast::get_lowest_layer(link->ws).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kHandshakeTimeout;
    // The stream's idle timer ticks every half idle timeout. A tick sends a ping, unless nothing at
    // all has arrived since the previous tick's ping: then the link fails with a timeout. So a live
    // server is pinged once a silence timeout, and one that sends nothing for a whole silence timeout
    // after a ping is given up.
    if (settings_.silence_timeout > std::chrono::milliseconds::zero()) {
      timeouts.idle_timeout = 2 * settings_.silence_timeout;
      timeouts.keep_alive_pings = true;
    } else {
      timeouts.idle_timeout = websocket::stream_base::none();
      timeouts.keep_alive_pings = false;
    }
    link->ws.set_option(timeouts);
    std::string protocols;
    for (const std::string& protocol : settings_.sub_protocols) {
      if (!protocols.empty()) protocols += ", ";
      protocols += protocol;
    }
    link->ws.set_option(websocket::stream_base::decorator([protocols](websocket::request_type& request) {
      request.set(http::field::user_agent, "quorvantile");
      if (!protocols.empty()) request.set(http::field::sec_websocket_protocol, protocols);
    }));
    link->ws.read_message_max(settings_.max_incoming_message_bytes);
    const bool ipv6 = url_.host.find(':') != std::string::npos;
    const std::string host_header = (ipv6 ? "[" + url_.host + "]" : url_.host) + ":" + std::to_string(url_.port);
    link->ws.async_handshake(link->response, host_header, url_.target, [this, link](beast::error_code ec) {
      if (link != link_) return;
      if (ec) {
        attemptFailed("handshake failed: " + ec.message());
        return;
      }
      // The client must fail a connection whose server chose a sub-protocol it never offered.
      const auto selected = link->response[http::field::sec_websocket_protocol];
      if (!selected.empty() &&
          std::find(settings_.sub_protocols.begin(), settings_.sub_protocols.end(),
                    std::string_view(selected.data(), selected.size())) == settings_.sub_protocols.end()) {
        attemptFailed("handshake failed: server selected sub-protocol " +
                      quoted(std::string_view(selected.data(), selected.size())) + " which the client did not offer");
        return;
      }
      opened(link);
    });
  }

  void opened(const LinkPtr& link) {
    failed_attempts_ = 0;
    phase_ = Phase::Open;
    {
      std::lock_guard lock(outgoing_mutex_);
      accepting_ = !stop_requested_;
      ++open_link_serial_;
    }
    WebSocketMessage message;
    message.type = WebSocketMessageType::Open;
    deliver(message);
    readNext(link);
  }

  void readNext(const LinkPtr& link) {
    link->ws.async_read(link->read_buffer, [this, link](beast::error_code ec, std::size_t) {
      if (link != link_) return;
      if (ec) {
        readFailed(link, ec);
        return;
      }
      WebSocketMessage message;
      message.type = WebSocketMessageType::Message;
      message.binary = !link->ws.next_layer().frameKinds().takeMessageWasText();
      message.data = beast::buffers_to_string(link->read_buffer.data());
      link->read_buffer.consume(link->read_buffer.size());
      deliver(message);
      readNext(link);
    });
  }

  void readFailed(const LinkPtr& link, beast::error_code ec) {
    // While our own close handshake runs, its completion reports the end of the link.
    if (phase_ == Phase::Closing) return;
    if (ec == websocket::error::closed) {
      const websocket::close_reason& reason = link->ws.reason();
      linkEnded(closeMessage(static_cast<std::uint16_t>(reason.code),
                             std::string(reason.reason.data(), reason.reason.size())));
    } else if (ec == websocket::error::message_too_big) {
      linkEnded(
          errorMessage("incoming message exceeds " + std::to_string(settings_.max_incoming_message_bytes) + " bytes"));
    } else {
      linkEnded(lostLinkReport(ec));
    }
  }

  // A link that failed under a read or a write. The silence timeout reaches whichever of the two
  // was waiting first.
  WebSocketMessage lostLinkReport(beast::error_code ec) const {
    if (ec == beast::error::timeout) {
      return errorMessage("server silent: nothing received for " + std::to_string(settings_.silence_timeout.count()) +
                          " ms, not even the answer to a ping");
    }
    return closeMessage(kAbnormalClosure, "connection lost: " + ec.message());
  }

  void pumpWrites() {
    if (writing_ || phase_ != Phase::Open) return;
    std::shared_ptr<std::vector<std::uint8_t>> next;
    {
      std::lock_guard lock(outgoing_mutex_);
      if (!outgoing_.empty()) {
        next = std::make_shared<std::vector<std::uint8_t>>(std::move(outgoing_.front()));
        outgoing_.pop_front();
        outgoing_bytes_ -= next->size();
      }
    }
    if (!next) {
      if (close_requested_) beginClose();
      return;
    }
    writing_ = true;
    link_->ws.binary(true);
    link_->ws.async_write(asio::buffer(*next), [this, link = link_, next](beast::error_code ec, std::size_t) {
      if (link != link_) return;
      writing_ = false;
      if (ec) {
        if (phase_ == Phase::Open) linkEnded(lostLinkReport(ec));
        return;
      }
      pumpWrites();
    });
  }

  void outgoingOverflowed(std::uint64_t link_serial) {
    {
      std::lock_guard lock(outgoing_mutex_);
      if (link_serial != open_link_serial_) return;
    }
    if (phase_ != Phase::Open) return;
    linkEnded(errorMessage("outgoing queue exceeds " + std::to_string(settings_.max_outgoing_queue_bytes) +
                           " bytes: the server is not reading"));
  }

  void attemptFailed(const std::string& reason) {
    dropLink();
    phase_ = Phase::Waiting;
    deliver(errorMessage(reason));
    scheduleRetry();
  }

  void linkEnded(const WebSocketMessage& report) {
    dropLink();
    phase_ = Phase::Waiting;
    deliver(report);
    if (stopping_) {
      finish();
      return;
    }
    scheduleRetry();
  }

  // Forgets the current link: its pending handlers see a different `link_` and do nothing.
  void dropLink() {
    {
      std::lock_guard lock(outgoing_mutex_);
      accepting_ = false;
      outgoing_.clear();
      outgoing_bytes_ = 0;
    }
    writing_ = false;
    if (link_) {
      beast::get_lowest_layer(link_->ws).close();
      link_.reset();
    }
  }

  void scheduleRetry() {
    if (stopping_) return;
    const auto delay =
        reconnectDelay(failed_attempts_, settings_.first_reconnect_delay, settings_.longest_reconnect_delay);
    ++failed_attempts_;
    retry_timer_.expires_after(delay);
    retry_timer_.async_wait([this](beast::error_code ec) {
      if (ec || stopping_) return;
      beginAttempt();
    });
  }

  void beginStop(std::uint16_t code, const std::string& reason) {
    if (stopping_) return;
    stopping_ = true;
    close_code_ = code;
    close_reason_ = reason;
    retry_timer_.cancel();
    resolver_.cancel();
    switch (phase_) {
      case Phase::Open:
        close_requested_ = true;
        stop_timer_.expires_after(kStopTimeout);
        stop_timer_.async_wait([this](beast::error_code ec) {
          if (ec || phase_ == Phase::Finished) return;
          finish();
        });
        pumpWrites();
        break;
      case Phase::Connecting:
        dropLink();
        finish();
        break;
      case Phase::Closing:
      case Phase::Waiting:
      case Phase::Finished:
        finish();
        break;
    }
  }

  void beginClose() {
    phase_ = Phase::Closing;
    link_->ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(close_code_), close_reason_),
                          [this, link = link_](beast::error_code) {
                            if (link != link_) return;
                            finish();
                          });
    // Asio writes at once when it can, so the close frame is on its way; what remains is the peer's answer.
    doneSendingAfterStop();
  }

  void doneSendingAfterStop() {
    {
      std::lock_guard lock(outgoing_mutex_);
      if (!sending_after_stop_) return;
      sending_after_stop_ = false;
    }
    sendingLinks().finished();
  }

  void finish() {
    doneSendingAfterStop();
    dropLink();
    phase_ = Phase::Finished;
    retry_timer_.cancel();
    stop_timer_.cancel();
    resolver_.cancel();
  }

  Settings settings_;
  asio::io_context io_;
  tcp::resolver resolver_;
  asio::steady_timer retry_timer_;
  asio::steady_timer stop_timer_;

  // Held while the callback runs; recursive, since the callback may call stop.
  std::recursive_mutex callback_mutex_;
  bool callback_enabled_ = true;  // guarded by callback_mutex_; false once stop has reported
  bool link_reportable_ = true;   // guarded by callback_mutex_: a link is open or being opened (the first from launch)

  std::mutex outgoing_mutex_;
  bool accepting_ = false;                          // guarded by outgoing_mutex_
  bool stop_requested_ = false;                     // guarded by outgoing_mutex_
  bool sending_after_stop_ = false;                 // guarded by outgoing_mutex_; counted in sendingLinks()
  std::deque<std::vector<std::uint8_t>> outgoing_;  // guarded by outgoing_mutex_
  std::size_t outgoing_bytes_ = 0;                  // guarded by outgoing_mutex_
  std::uint64_t open_link_serial_ = 0;              // guarded by outgoing_mutex_; counts opened links

  // Network thread only.
  Phase phase_ = Phase::Connecting;
  LinkPtr link_;
  WebSocketUrl url_;
  bool writing_ = false;
  bool stopping_ = false;
  bool close_requested_ = false;
  int failed_attempts_ = 0;
  std::uint16_t close_code_ = 1000;
  std::string close_reason_;
};

WebSocketClient::WebSocketClient() = default;

WebSocketClient::~WebSocketClient() { stop(); }

void WebSocketClient::setUrl(std::string url) { settings_.url = std::move(url); }

void WebSocketClient::addSubProtocol(std::string protocol) { settings_.sub_protocols.push_back(std::move(protocol)); }

void WebSocketClient::setOnMessageCallback(MessageCallback callback) { settings_.callback = std::move(callback); }

void WebSocketClient::setMaxIncomingMessageBytes(std::size_t bytes) { settings_.max_incoming_message_bytes = bytes; }

void WebSocketClient::setMaxOutgoingQueueBytes(std::size_t bytes) { settings_.max_outgoing_queue_bytes = bytes; }

void WebSocketClient::setReconnectDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest) {
  settings_.first_reconnect_delay = first;
  settings_.longest_reconnect_delay = longest;
}

void WebSocketClient::setSilenceTimeout(std::chrono::milliseconds timeout) { settings_.silence_timeout = timeout; }

void WebSocketClient::start() {
  std::lock_guard lock(run_mutex_);
  if (run_) return;
  run_ = std::make_shared<Run>(settings_);
  run_->launch();
}

bool WebSocketClient::sendBinary(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(run_mutex_);
  return run_ && run_->send(bytes);
}

void WebSocketClient::stop(std::uint16_t code, const std::string& reason) {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(run_mutex_);
    run = std::move(run_);
  }
  if (run) run->stop(code, reason);
}

bool WebSocketClient::waitForStoppedLinksToSend(std::chrono::milliseconds timeout) {
  return sendingLinks().waitForNone(timeout);
}

bool WebSocketClient::waitForClosingLinks(std::chrono::milliseconds timeout) {
  return runningThreads().waitForNone(timeout);
}

}  // namespace quorvantile::net

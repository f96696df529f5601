#include "net/websocket_client.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "test_websocket_server.h"

namespace quorvantile::net {
namespace {

using namespace std::chrono_literals;
using testing::TestWebSocketServer;
using testing::waitUntil;
using Type = WebSocketMessageType;
using shared::PacketType;

// Collects what the client reports, from its network thread.
class Recorder {
 public:
  WebSocketClient::MessageCallback callback() {
    return [this](const WebSocketMessage& message) {
      std::lock_guard lock(mutex_);
      messages_.push_back(message);
    };
  }
  std::vector<WebSocketMessage> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::size_t count(Type type) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& message : messages_) n += message.type == type ? 1 : 0;
    return n;
  }
  bool waitFor(Type type, std::size_t n) {
    return waitUntil([&] { return count(type) >= n; });
  }
  std::vector<Type> types() const {
    std::vector<Type> result;
    for (const auto& message : messages()) result.push_back(message.type);
    return result;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<WebSocketMessage> messages_;
};

std::string loopbackUrl(std::uint16_t port, const std::string& target = "/") {
  return "ws://127.0.0.1:" + std::to_string(port) + target;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

void configure(WebSocketClient& client, Recorder& recorder, const std::string& url) {
  client.setUrl(url);
  client.addSubProtocol("quorvantile-ws");
  client.setOnMessageCallback(recorder.callback());
  client.setReconnectDelays(10ms, 40ms);
}

// Configures the client for the test server's root, starts it and waits until its link is open.
bool startOpen(WebSocketClient& client, Recorder& recorder, std::uint16_t port) {
  configure(client, recorder, loopbackUrl(port));
  client.start();
  return recorder.waitFor(Type::Open, 1);
}

TEST(WebSocketUrlTest, ParsesHostPortAndTarget) {
  struct Case {
    const char* url;
    const char* host;
    std::uint16_t port;
    const char* target;
  };
  for (const Case& c :
       {Case{"ws://h:9000/", "h", 9000, "/"}, Case{"ws://h:9000", "h", 9000, "/"},
        Case{"ws://example.org/game?x=1", "example.org", 80, "/game?x=1"}, Case{"ws://h:1?x", "h", 1, "/?x"},
        Case{"ws://[::1]:65535/a#frag", "::1", 65535, "/a"}, Case{"ws://[::1]/", "::1", 80, "/"}}) {
    WebSocketUrl url;
    std::string error = "stale";
    ASSERT_TRUE(parseWebSocketUrl(c.url, url, error)) << c.url << ": " << error;
    EXPECT_EQ(url.host, c.host) << c.url;
    EXPECT_EQ(url.port, c.port) << c.url;
    EXPECT_EQ(url.target, c.target) << c.url;
    EXPECT_TRUE(error.empty()) << c.url;
  }
}

TEST(WebSocketUrlTest, RefusesMalformedUrls) {
  for (const char* text : {"", "http://h:1/", "wss://h:1/", "ws://", "ws://:80/", "ws://h:/", "ws://h:0/",
                           "ws://h:65536/", "ws://h:12x/", "ws://[::1/", "ws://[::1]x/"}) {
    WebSocketUrl url;
    std::string error;
    EXPECT_FALSE(parseWebSocketUrl(text, url, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(WebSocketReconnectDelayTest, DoublesUpToTheLongest) {
  struct Case {
    int failures;
    long long expected_ms;
  };
  for (auto [failures, expected] : {Case{0, 100}, {1, 200}, {2, 400}, {5, 3200}, {7, 10000}, {60, 10000}}) {
    EXPECT_EQ(reconnectDelay(failures, 100ms, 10000ms).count(), expected) << failures;
  }
}

TEST(WebSocketClientTest, HandshakeCarriesSubProtocolHostAndTarget) {
  TestWebSocketServer server;
  Recorder recorder;
  WebSocketClient client;
  configure(client, recorder, loopbackUrl(server.port(), "/lobby?room=2"));
  client.start();
  ASSERT_TRUE(server.waitForHandshakes(1));
  const auto handshake = server.handshakes().front();
  EXPECT_EQ(handshake.target, "/lobby?room=2");
  EXPECT_EQ(handshake.host, "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(handshake.sub_protocols, "quorvantile-ws");
  ASSERT_TRUE(recorder.waitFor(Type::Open, 1));
}

TEST(WebSocketClientTest, ReportsOpenMessagesAndCloseInOrder) {
  TestWebSocketServer server;
  Recorder recorder;
  WebSocketClient client;
  ASSERT_TRUE(startOpen(client, recorder, server.port()));
  const int connection = server.connection(0);
  server.send(connection, std::string("\x00\x01\xff", 3), true);
  server.send(connection, "hello \xc3\xa9", false);
  server.send(connection, "\xff\xfe not utf-8", false);
  server.send(connection, std::string(300, '\xc0'), false);
  server.close(connection, 4000, "bye");
  ASSERT_TRUE(recorder.waitFor(Type::Close, 1));
  client.stop();

  const auto messages = recorder.messages();
  ASSERT_GE(messages.size(), 6u);
  EXPECT_EQ(messages[0].type, Type::Open);
  EXPECT_EQ(messages[1].type, Type::Message);
  EXPECT_EQ(messages[1].data, std::string("\x00\x01\xff", 3));
  EXPECT_TRUE(messages[1].binary);
  EXPECT_EQ(messages[2].type, Type::Message);
  EXPECT_EQ(messages[2].data, "hello \xc3\xa9");
  EXPECT_FALSE(messages[2].binary);
  EXPECT_EQ(messages[3].type, Type::Message);
  EXPECT_EQ(messages[3].data, "\xff\xfe not utf-8");
  EXPECT_FALSE(messages[3].binary);
  EXPECT_EQ(messages[4].data, std::string(300, '\xc0'));
  EXPECT_FALSE(messages[4].binary);
  EXPECT_EQ(messages[5].type, Type::Close);
  EXPECT_EQ(messages[5].close_code, 4000);
  EXPECT_EQ(messages[5].reason, "bye");
}

TEST(WebSocketClientTest, ReceivesAMessageSentRightAfterTheHandshake) {
  TestWebSocketServer server;
  server.setConnectionHandler([&server](int connection) { server.send(connection, "\x80 at once", false); });
  Recorder recorder;
  WebSocketClient client;
  configure(client, recorder, loopbackUrl(server.port()));
  client.start();
  ASSERT_TRUE(recorder.waitFor(Type::Message, 1));
  const auto messages = recorder.messages();
  EXPECT_EQ(messages.at(0).type, Type::Open);
  EXPECT_EQ(messages.at(1).data, "\x80 at once");
  EXPECT_FALSE(messages.at(1).binary);
}

TEST(WebSocketClientTest, SendsBinaryMessagesInOrder) {
  TestWebSocketServer server;
  Recorder recorder;
  WebSocketClient client;
  ASSERT_TRUE(startOpen(client, recorder, server.port()));
  constexpr int kCount = 300;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(client.sendBinary(bytesOf("message " + std::to_string(i))));
  }
  ASSERT_TRUE(server.waitForMessages(kCount));
  const auto received = server.messages();
  ASSERT_EQ(received.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(received[i].data, "message " + std::to_string(i));
    EXPECT_TRUE(received[i].binary);
  }
}

TEST(WebSocketClientTest, KeepsEachSendingThreadsOrder) {
  TestWebSocketServer server;
  Recorder recorder;
  WebSocketClient client;
  ASSERT_TRUE(startOpen(client, recorder, server.port()));
  constexpr int kThreads = 4;
  constexpr int kPerThread = 100;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&client, t] {
      for (int i = 0; i < kPerThread; ++i) {
        client.sendBinary(std::vector<std::uint8_t>{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i)});
      }
    });
  }
  for (auto& sender : senders) sender.join();
  ASSERT_TRUE(server.waitForMessages(kThreads * kPerThread));
  std::vector<int> next(kThreads, 0);
  for (const auto& message : server.messages()) {
    ASSERT_EQ(message.data.size(), 2u);
    const int t = static_cast<std::uint8_t>(message.data[0]);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(static_cast<std::uint8_t>(message.data[1]), next[t]);
    ++next[t];
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPerThread);
}

TEST(WebSocketClientTest, DropsMessagesWhileNotOpen) {
  testing::TestWebSocketServer::Options options;
  options.answer_handshakes = false;
  TestWebSocketServer silent(options);
  Recorder recorder;
  WebSocketClient client;
  EXPECT_FALSE(client.sendBinary(bytesOf("before start")));
  configure(client, recorder, loopbackUrl(silent.port()));
  client.start();
  ASSERT_TRUE(silent.waitForTcpConnections(1));
  EXPECT_FALSE(client.sendBinary(bytesOf("while connecting")));
  client.stop();
  EXPECT_FALSE(client.sendBinary(bytesOf("after stop")));
}

TEST(WebSocketClientTest, StopSendsQueuedMessagesThenTheCloseFrame) {
  TestWebSocketServer server;
  Recorder recorder;
  WebSocketClient client;
  ASSERT_TRUE(startOpen(client, recorder, server.port()));
  constexpr int kCount = 50;
  const std::string big(8000, 'x');
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(client.sendBinary(bytesOf(std::to_string(i) + big)));
  client.stop(1000, "Normal closure");

  const std::size_t reported = recorder.messages().size();
  ASSERT_EQ(recorder.types().back(), Type::Close);
  EXPECT_EQ(recorder.messages().back().reason, "Normal closure");
  ASSERT_TRUE(server.waitForClosures(1));
  const auto received = server.messages();
  ASSERT_EQ(received.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(received[i].data, std::to_string(i) + big);
  const auto closure = server.closures().front();
  EXPECT_TRUE(closure.clean);
  EXPECT_EQ(closure.code, 1000);
  EXPECT_EQ(closure.reason, "Normal closure");
  // The network thread is gone: nothing more is reported.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(recorder.messages().size(), reported);
}

TEST(WebSocketClientTest, StopWhileConnectingReportsCloseAndReturns) {
  TestWebSocketServer::Options options;
  options.answer_handshakes = false;
  TestWebSocketServer silent(options);
  Recorder recorder;
  WebSocketClient client;
  configure(client, recorder, loopbackUrl(silent.port()));
  client.start();
  ASSERT_TRUE(silent.waitForTcpConnections(1));
  const auto before = std::chrono::steady_clock::now();
  client.stop(1000, "Normal closure");
  // The attempt is cancelled, not waited out: its handshake would time out only after 10 s.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 8s);
  ASSERT_EQ(recorder.types(), std::vector<Type>{Type::Close});
  EXPECT_EQ(recorder.messages().front().reason, "Normal closure");
}

TEST(WebSocketClientTest, RefusedConnectionReportsErrorsAndRetries) {
  const testing::RefusingLoopbackPort refusing;
  Recorder recorder;
  WebSocketClient client;
  configure(client, recorder, loopbackUrl(refusing.port()));
  client.start();
  ASSERT_TRUE(recorder.waitFor(Type::Error, 3));
  client.stop();
  for (const auto& message : recorder.messages()) {
    EXPECT_EQ(message.type, Type::Error);
    EXPECT_NE(message.reason.find("connect failed"), std::string::npos) << message.reason;
  }
}

TEST(WebSocketClientTest, ReconnectsAfterEachKindOfLoss) {
  enum class Loss {
    Drop,
    CloseFrame,
    Oversized
  };
  struct Case {
    Loss loss;
    Type reported;
  };
  for (auto [loss, reported] :
       {Case{Loss::Drop, Type::Close}, Case{Loss::CloseFrame, Type::Close}, Case{Loss::Oversized, Type::Error}}) {
    TestWebSocketServer server;
    Recorder recorder;
    WebSocketClient client;
    client.setMaxIncomingMessageBytes(1024);
    ASSERT_TRUE(startOpen(client, recorder, server.port()));
    const int first = server.connection(0);
    switch (loss) {
      case Loss::Drop:
        server.drop(first);
        break;
      case Loss::CloseFrame:
        server.close(first, 1001, "going away");
        break;
      case Loss::Oversized:
        server.send(first, std::string(1024, 'a'));
        server.send(first, std::string(1025, 'b'));
        break;
    }
    ASSERT_TRUE(recorder.waitFor(Type::Open, 2)) << static_cast<int>(loss);
    ASSERT_TRUE(server.waitForHandshakes(2));
    client.stop();
    auto types = recorder.types();
    if (loss == Loss::Oversized) {
      ASSERT_EQ(types.at(1), Type::Message);
      EXPECT_EQ(recorder.messages().at(1).data.size(), 1024u);
      types.erase(types.begin() + 1);
    }
    const std::vector<Type> expected{Type::Open, reported, Type::Open, Type::Close};
    EXPECT_EQ(types, expected) << static_cast<int>(loss);
    if (loss == Loss::Oversized) {
      EXPECT_NE(recorder.messages().at(2).reason.find("exceeds 1024 bytes"), std::string::npos);
    }
  }
}

TEST(WebSocketClientTest, FailsWhenTheServerSelectsASubProtocolItDidNotOffer) {
  struct Case {
    std::vector<std::string> offered;
    std::string forced;  // what the server names whatever was offered; empty: echo an offered one
    bool opens;
  };
  for (const Case& c :
       {Case{{"quorvantile-ws"}, "", true}, Case{{"quorvantile-ws"}, "quorvantile-ws", true}, Case{{}, "", true},
        Case{{"quorvantile-ws"}, "chat", false}, Case{{}, "quorvantile-ws", false}}) {
    TestWebSocketServer::Options options;
    options.forced_sub_protocol = c.forced;
    TestWebSocketServer server(options);
    Recorder recorder;
    WebSocketClient client;
    client.setUrl(loopbackUrl(server.port()));
    for (const std::string& protocol : c.offered) client.addSubProtocol(protocol);
    client.setOnMessageCallback(recorder.callback());
    client.start();
    ASSERT_TRUE(waitUntil([&] { return !recorder.messages().empty(); })) << c.forced;
    client.stop();
    const WebSocketMessage first = recorder.messages().front();
    if (c.opens) {
      EXPECT_EQ(first.type, Type::Open) << c.forced;
    } else {
      EXPECT_EQ(first.type, Type::Error) << c.forced;
      EXPECT_EQ(first.reason,
                "handshake failed: server selected sub-protocol \"" + c.forced + "\" which the client did not offer");
      EXPECT_EQ(recorder.count(Type::Open), 0u) << c.forced;
    }
  }
}

TEST(WebSocketClientTest, AServerThatStopsReadingOverflowsTheOutgoingQueueIntoAnError) {
  TestWebSocketServer::Options options;
  options.reads_messages = false;
  TestWebSocketServer server(options);
  Recorder recorder;
  WebSocketClient client;
  constexpr std::size_t kQueueBytes = 64 * 1024;
  client.setMaxOutgoingQueueBytes(kQueueBytes);
  configure(client, recorder, loopbackUrl(server.port()));
  // The link that overflowed is the one checked below; a reconnect in the meantime would accept sends
  // again, so none comes within the test however slowly it runs.
  client.setReconnectDelays(std::chrono::minutes(10), std::chrono::minutes(10));
  client.start();
  ASSERT_TRUE(recorder.waitFor(Type::Open, 1));
  // The kernel's socket buffers take some megabytes first; past them every message waits in the queue.
  const std::vector<std::uint8_t> message(8000, 0x5a);
  int accepted = 0;
  while (accepted < 100000 && client.sendBinary(message)) ++accepted;
  EXPECT_LT(accepted, 100000);
  ASSERT_TRUE(recorder.waitFor(Type::Error, 1));
  const auto messages = recorder.messages();
  EXPECT_EQ(messages.at(0).type, Type::Open);
  EXPECT_EQ(messages.at(1).type, Type::Error);
  EXPECT_EQ(messages.at(1).reason, "outgoing queue exceeds 65536 bytes: the server is not reading");
  // The link is over: nothing more is accepted for it.
  EXPECT_FALSE(client.sendBinary(message));
}

TEST(WebSocketClientTest, StopAndDestructionLeaveTheCloseToTheNetworkThread) {
  // The server reads nothing until the client has let go. Far more is queued than the socket buffers
  // hold, so a client that waited for its close to finish could not return before its own stop timeout
  // dropped the link, and the server would then miss messages and the close frame.
  enum class Ending {
    Stop,
    Destruction
  };
  for (const Ending ending : {Ending::Stop, Ending::Destruction}) {
    TestWebSocketServer::Options options;
    options.reads_messages = false;
    TestWebSocketServer server(options);
    Recorder recorder;
    auto client = std::make_unique<WebSocketClient>();
    client->setMaxOutgoingQueueBytes(64 * 1024 * 1024);
    ASSERT_TRUE(startOpen(*client, recorder, server.port()));
    constexpr int kCount = 256;
    const std::string body(64 * 1024, 'q');
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(client->sendBinary(bytesOf(std::to_string(i) + body)));
    if (ending == Ending::Stop) {
      client->stop(1000, "Normal closure");
      EXPECT_EQ(recorder.types(), (std::vector<Type>{Type::Open, Type::Close}));
      EXPECT_FALSE(client->sendBinary(bytesOf("after stop")));
    }
    client.reset();
    server.resumeReading(server.connection(0));
    ASSERT_TRUE(server.waitForClosures(1)) << static_cast<int>(ending);
    const auto received = server.messages();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kCount)) << static_cast<int>(ending);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(received[i].data, std::to_string(i) + body);
    const auto closure = server.closures().front();
    EXPECT_TRUE(closure.clean) << closure.reason;
    EXPECT_EQ(closure.code, 1000);
    EXPECT_TRUE(WebSocketClient::waitForClosingLinks(testing::kWaitTimeout));
    EXPECT_EQ(recorder.types(), (std::vector<Type>{Type::Open, Type::Close}));
  }
}

// A process at exit waits for stopped links to send their last messages and close frame, never for a
// peer to answer the close: against a server that does not answer, that would hold up every exit.
TEST(WebSocketClientTest, StoppedLinksHaveSentTheirCloseWithoutWaitingForTheAnswer) {
  using namespace std::chrono_literals;
  TestWebSocketServer::Options options;
  options.reads_messages = false;  // the close frame goes unanswered until the server reads again
  TestWebSocketServer server(options);
  Recorder recorder;
  WebSocketClient client;
  ASSERT_TRUE(startOpen(client, recorder, server.port()));
  ASSERT_TRUE(client.sendBinary(bytesOf("goodbye")));
  client.stop(1000, "Normal closure");
  EXPECT_TRUE(WebSocketClient::waitForStoppedLinksToSend(testing::kWaitTimeout));
  EXPECT_FALSE(WebSocketClient::waitForClosingLinks(300ms));  // the close handshake is still open

  server.resumeReading(server.connection(0));
  ASSERT_TRUE(server.waitForClosures(1));
  ASSERT_EQ(server.messages().size(), 1u);
  EXPECT_EQ(server.messages()[0].data, "goodbye");
  EXPECT_TRUE(server.closures().front().clean);
  EXPECT_TRUE(WebSocketClient::waitForClosingLinks(testing::kWaitTimeout));
}

// The process waits so at its real exit: a program that says goodbye to a server that never answers
// the close frame and returns from main quits once its DisconnectNotice and close frame are on the
// socket, not after the whole wait for the answer. Its exit is timed from its last line: how long it
// takes does not matter, only that it does not wait out kExitWaitForClosingLinks, which a process
// waiting for the answer does (half of it is far more than the exit of a program this small takes,
// under a sanitizer too).
TEST(WebSocketClientTest, AProgramQuitsWithoutWaitingForThePeersAnswerToItsClose) {
  TestWebSocketServer::Options options;
  options.reads_messages = false;  // the close frame goes unanswered while the program runs
  TestWebSocketServer server(options);

  // The probe is started with its output on a pipe; posix_spawn runs nothing of this process's between
  // the fork and the exec, which is what a process with threads of its own needs.
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  std::string program = QV_QUIT_PROBE;
  std::string port = std::to_string(server.port());
  char* arguments[] = {program.data(), port.data(), nullptr};
  // ThreadSanitizer sleeps a second at every exit by default, for races there to show; the probe is
  // told not to, so that its exit takes what the program waits for and no more, under it too.
  std::vector<std::string> environment{"TSAN_OPTIONS=atexit_sleep_ms=0"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    if (variable.starts_with("TSAN_OPTIONS=")) {
      environment.front() = std::string(variable) + ":atexit_sleep_ms=0";
    } else {
      environment.emplace_back(variable);
    }
  }
  std::vector<char*> variables;
  for (std::string& variable : environment) variables.push_back(variable.data());
  variables.push_back(nullptr);
  pid_t probe = 0;
  const int spawned = posix_spawn(&probe, program.c_str(), &actions, nullptr, arguments, variables.data());
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  ASSERT_EQ(spawned, 0) << program;

  // Its last line, then its end.
  std::string said;
  char buffer[256];
  ssize_t got = 0;
  while (said.find("stopped\n") == std::string::npos && (got = read(output[0], buffer, sizeof buffer)) > 0) {
    said.append(buffer, static_cast<std::size_t>(got));
  }
  const auto stopped = std::chrono::steady_clock::now();
  int status = 0;
  ASSERT_EQ(waitpid(probe, &status, 0), probe);
  const auto quit_after = std::chrono::steady_clock::now() - stopped;
  close(output[0]);
  ASSERT_EQ(said, "stopped\n");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(quit_after, kExitWaitForClosingLinks / 2)
      << std::chrono::duration_cast<std::chrono::milliseconds>(quit_after).count() << " ms";

  // Everything the program said reached the server: its request, its goodbye and its close frame.
  server.resumeReading(server.connection(0));
  ASSERT_TRUE(server.waitForClosures(1));
  std::vector<PacketType> types;
  for (const TestWebSocketServer::Message& message : server.messages()) {
    const shared::DecodeResult decoded = shared::decodePacket(bytesOf(message.data));
    ASSERT_TRUE(decoded.packet) << decoded.error;
    types.push_back(decoded.packet->header.type);
    if (const auto* notice = std::get_if<shared::DisconnectNotice>(&decoded.packet->payload)) {
      EXPECT_EQ(notice->reason, "client shutdown");
    }
  }
  EXPECT_EQ(types, (std::vector<PacketType>{PacketType::ConnectRequest, PacketType::DisconnectNotice}));
  const TestWebSocketServer::Closure closure = server.closures().front();
  EXPECT_TRUE(closure.clean) << closure.reason;
  EXPECT_EQ(closure.code, 1000);
}

TEST(WebSocketClientTest, AnswersPings) {
  TestWebSocketServer server;
  Recorder recorder;
  WebSocketClient client;
  ASSERT_TRUE(startOpen(client, recorder, server.port()));
  server.sendPing(server.connection(0));
  EXPECT_TRUE(server.waitForPongs(1));
  EXPECT_EQ(recorder.count(Type::Message), 0u);
}

TEST(WebSocketClientTest, StopIsHarmlessBeforeStartAndTwice) {
  TestWebSocketServer server;
  Recorder recorder;
  WebSocketClient client;
  configure(client, recorder, loopbackUrl(server.port()));
  client.stop();
  EXPECT_TRUE(recorder.messages().empty());
  client.start();
  ASSERT_TRUE(recorder.waitFor(Type::Open, 1));
  client.stop();
  client.stop();
  EXPECT_EQ(recorder.types(), (std::vector<Type>{Type::Open, Type::Close}));
  // A stopped client can start again.
  client.start();
  ASSERT_TRUE(recorder.waitFor(Type::Open, 2));
  ASSERT_TRUE(server.waitForHandshakes(2));
}

TEST(WebSocketClientTest, ConnectSendCloseAndDestroyInALoop) {
  TestWebSocketServer server;
  std::atomic<int> opens{0};
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    auto client = std::make_unique<WebSocketClient>();
    client->setUrl(loopbackUrl(server.port()));
    client->setOnMessageCallback([&opens](const WebSocketMessage& message) {
      if (message.type == Type::Open) ++opens;
    });
    client->start();
    ASSERT_TRUE(waitUntil([&] { return opens.load() == round + 1; }));
    ASSERT_TRUE(client->sendBinary(bytesOf("round " + std::to_string(round))));
    if (round % 2 == 0) client->stop();
    client.reset();
  }
  ASSERT_TRUE(server.waitForMessages(kRounds));
  // Each client finishes its close in the background, so the rounds' links may overlap.
  std::vector<std::string> received;
  for (const auto& message : server.messages()) received.push_back(message.data);
  std::sort(received.begin(), received.end());
  std::vector<std::string> expected;
  for (int round = 0; round < kRounds; ++round) expected.push_back("round " + std::to_string(round));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(received, expected);
}

}  // namespace
}  // namespace quorvantile::net

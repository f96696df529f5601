/*
 * Runs the native WebSocket transport end to end against in-process loopback servers. It covers
 * URL building and argument checks, the handshake it sends, how incoming messages become Packet or
 * Error events, and how it closes, reconnects or gives up. Each test connects, then reads results
 * by draining the transport's event queue, mostly through collect. Outgoing packets are built with
 * clientPacket and compared byte for byte through encodedPacket. Two tests narrow Limits so that a
 * queue bound is reached quickly.
 */
#include "net/native_websocket_transport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "test_game_server.h"
#include "test_websocket_server.h"

namespace quorvantile::net {
namespace {

using testing::TestGameServer;
using testing::TestWebSocketServer;
using testing::waitUntil;

// Drains the transport into `events` until `count` events have arrived or the wait times out.
bool collect(NativeWebSocketTransport& transport, std::vector<TransportEvent>& events, std::size_t count) {
  // Each call of the lambda appends whatever arrived since the previous drain, so events pile up
  // across polls and none is dropped between them. The result is true once at least count are
  // held, and the vector may then hold more than count.
  return waitUntil([&] {
    for (auto& event : transport.drainEvents()) events.push_back(std::move(event));
    return events.size() >= count;
  });
}

// The header type is taken from the payload's alternative, so header and body cannot disagree.
// Only type and sequence are set; the other header fields stay as Packet constructs them.
shared::Packet clientPacket(shared::PacketPayload payload, shared::Sequence sequence) {
  shared::Packet packet;
  packet.header.type = shared::packetTypeForPayload(payload);
  packet.header.sequence = sequence;
  packet.payload = std::move(payload);
  return packet;
}

// Copies the encoded bytes into a std::string so they compare directly with what the test servers
// record or send.
std::string encodedPacket(const shared::Packet& packet) {
  const auto bytes = shared::encodePacket(packet);
  return {bytes.begin(), bytes.end()};
}

// Wraps a payload with sequence 0 for bytes the server sends, where only the payload matters to
// the tests.
std::string encoded(const shared::PacketPayload& payload) { return encodedPacket(clientPacket(payload, 0)); }

TEST(WebSocketTransportUrlTest, BuildsTheUrlFromHostPortAndPath) {
  struct Case {
    std::string host;
    int port;
    std::string path;
    std::string url;
  };
  // An empty path becomes "/", and a host containing colons, as ::1, is put in square brackets.
  for (const Case& c :
       {Case{"h", 9000, "", "ws://h:9000/"}, Case{"h", 9000, "/", "ws://h:9000/"},
        Case{"game.example", 1, "/play", "ws://game.example:1/play"}, Case{"::1", 65535, "", "ws://[::1]:65535/"}}) {
    EXPECT_EQ(webSocketUrl(c.host, c.port, c.path), c.url);
  }
}

TEST(NativeWebSocketTransportTest, RefusesConnectArguments) {
  struct Case {
    std::string host;
    int port;
    std::string error;
  };
  // Each bad host or port must fail at once: connect returns false, stays closed and queues no
  // event. An empty host is reported before the port, as the case with both host and port wrong
  // shows.
  for (const Case& c :
       {Case{"", 0, "host must not be empty"}, Case{"", 9000, "host must not be empty"},
        Case{"h", 0, "port must be between 1 and 65535"}, Case{"h", 65536, "port must be between 1 and 65535"}}) {
    NativeWebSocketTransport transport;
    // Pre-filled so that the check below proves connect overwrites the error.
    std::string error = "stale";
    EXPECT_FALSE(transport.connect(c.host, c.port, "", error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(transport.isOpen());
    EXPECT_TRUE(transport.drainEvents().empty());
  }
}

TEST(NativeWebSocketTransportTest, OpensWithTheSubProtocolOnThePath) {
  struct Case {
    std::string host;  // a name is looked up, and every address it has is tried
    std::string path;
    std::string target;
  };
  // The second case connects by name: the Host header must echo that name with the port, and the
  // given path is sent unchanged, while an empty path goes out as "/".
  for (const Case& c : {Case{"127.0.0.1", "", "/"}, Case{"localhost", "/game", "/game"}}) {
    TestWebSocketServer server;
    NativeWebSocketTransport transport;
    std::string error = "stale";
    ASSERT_TRUE(transport.connect(c.host, server.port(), c.path, error));
    EXPECT_EQ(error, "");
    std::vector<TransportEvent> events;
    ASSERT_TRUE(collect(transport, events, 1)) << c.host;
    EXPECT_EQ(events[0].type, TransportEventType::Opened);
    EXPECT_EQ(events[0].message, "websocket connected");
    EXPECT_TRUE(transport.isOpen());
    ASSERT_TRUE(server.waitForHandshakes(1));
    const auto handshake = server.handshakes().at(0);
    EXPECT_EQ(handshake.target, c.target);
    EXPECT_EQ(handshake.sub_protocols, "quorvantile-ws");
    EXPECT_EQ(handshake.host, c.host + ":" + std::to_string(server.port()));
  }
}

TEST(NativeWebSocketTransportTest, TurnsMessagesIntoPacketsOrDecodeErrors) {
  struct Case {
    std::string bytes;
    bool binary;
    TransportEventType type;
    std::string message;
  };
  // One valid encoding reused for both good cases and, with a byte appended, for the
  // trailing-bytes failure.
  const std::string chat = encoded(shared::ChatMessage{"ann", "hi"});
  const std::vector<Case> cases{
      {chat, true, TransportEventType::Packet, ""},
      {chat, false, TransportEventType::Packet, ""},  // a text message is decoded like a binary one
      {"QVT", true, TransportEventType::Error, "decode failed: packet truncated"},
      {"garbage!", true, TransportEventType::Error, "decode failed: invalid magic"},
      {chat + "x", true, TransportEventType::Error, "decode failed: unexpected trailing bytes"},
  };
  TestWebSocketServer server;
  NativeWebSocketTransport transport;
  std::string error;
  ASSERT_TRUE(transport.connect("127.0.0.1", server.port(), "/", error));
  ASSERT_TRUE(server.waitForHandshakes(1));
  const int connection = server.connection(0);
  // All messages are sent before anything is read. Their events must come back in the same order
  // after the Opened event, hence the offset of one below.
  for (const Case& c : cases) server.send(connection, c.bytes, c.binary);
  std::vector<TransportEvent> events;
  ASSERT_TRUE(collect(transport, events, cases.size() + 1));
  ASSERT_EQ(events.size(), cases.size() + 1);
  EXPECT_EQ(events[0].type, TransportEventType::Opened);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TransportEvent& event = events[i + 1];
    EXPECT_EQ(event.type, cases[i].type) << i;
    EXPECT_EQ(event.message, cases[i].message) << i;
    EXPECT_EQ(event.packet.has_value(), cases[i].type == TransportEventType::Packet) << i;
  }
  EXPECT_EQ(std::get<shared::ChatMessage>(events[1].packet->payload).message, "hi");
  // A decode failure does not close the link by itself.
  EXPECT_TRUE(transport.isOpen());
}

TEST(NativeWebSocketTransportTest, OversizedMessageIsAnErrorAndTheLinkReopens) {
  TestWebSocketServer server;
  NativeWebSocketTransport transport;
  std::string error;
  ASSERT_TRUE(transport.connect("127.0.0.1", server.port(), "/", error));
  ASSERT_TRUE(server.waitForHandshakes(1));
  // One byte over the default incoming limit, which the expected text shows as 65536. Unlike a
  // decode failure, this ends the link, and the transport reopens it itself: a second Opened event
  // and a second handshake.
  server.send(server.connection(0), std::string(kDefaultMaxIncomingMessageBytes + 1, 'x'));
  std::vector<TransportEvent> events;
  ASSERT_TRUE(collect(transport, events, 3));
  EXPECT_EQ(events[1].type, TransportEventType::Error);
  EXPECT_EQ(events[1].message, "incoming message exceeds 65536 bytes");
  EXPECT_EQ(events[2].type, TransportEventType::Opened);
  EXPECT_TRUE(server.waitForHandshakes(2));
}

TEST(NativeWebSocketTransportTest, CloseDeliversWhatWasSentFirst) {
  TestWebSocketServer server;
  NativeWebSocketTransport transport;
  std::string error;
  ASSERT_TRUE(transport.connect("127.0.0.1", server.port(), "/", error));
  std::vector<TransportEvent> events;
  ASSERT_TRUE(collect(transport, events, 1));
  ASSERT_TRUE(transport.isOpen());
  // Both sends are still queued when close is called, and both must reach the server in order
  // before the close frame with code 1000.
  transport.send(clientPacket(shared::ConnectRequest{"pilot"}, 1));
  transport.send(clientPacket(shared::DisconnectNotice{"client shutdown"}, 2));
  transport.close();
  // isOpen is false as soon as close returns, though the Closed event is only drained afterwards.
  EXPECT_FALSE(transport.isOpen());
  ASSERT_TRUE(server.waitForClosures(1));
  const auto received = server.messages();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].data, encodedPacket(clientPacket(shared::ConnectRequest{"pilot"}, 1)));
  EXPECT_EQ(received[1].data, encodedPacket(clientPacket(shared::DisconnectNotice{"client shutdown"}, 2)));
  EXPECT_TRUE(received[1].binary);
  const auto closure = server.closures().at(0);
  EXPECT_TRUE(closure.clean);
  EXPECT_EQ(closure.code, 1000);
  EXPECT_EQ(closure.reason, "Normal closure");
  ASSERT_TRUE(collect(transport, events, 2));
  EXPECT_EQ(events.back().type, TransportEventType::Closed);
  EXPECT_EQ(events.back().message, "Normal closure");
  // Nothing more comes after close() has returned.
  transport.close();
  EXPECT_TRUE(transport.drainEvents().empty());
}

TEST(NativeWebSocketTransportTest, ALostLinkIsReportedAndReopened) {
  TestWebSocketServer server;
  NativeWebSocketTransport transport;
  std::string error;
  ASSERT_TRUE(transport.connect("127.0.0.1", server.port(), "/", error));
  ASSERT_TRUE(server.waitForHandshakes(1));
  // The server closes with code 1001. The transport reports Closed with the server's reason and
  // then reconnects, giving Opened, Closed, Opened.
  server.close(server.connection(0), 1001, "restarting");
  std::vector<TransportEvent> events;
  ASSERT_TRUE(collect(transport, events, 3));
  EXPECT_EQ(events[0].type, TransportEventType::Opened);
  EXPECT_EQ(events[1].type, TransportEventType::Closed);
  EXPECT_EQ(events[1].message, "restarting");
  EXPECT_EQ(events[2].type, TransportEventType::Opened);
  EXPECT_TRUE(transport.isOpen());
}

TEST(NativeWebSocketTransportTest, RefusedPortIsAnError) {
  const testing::RefusingLoopbackPort refusing;
  NativeWebSocketTransport transport;
  std::string error;
  // connect only starts the attempt, so it returns true even against a refusing port. The refusal
  // arrives later as an Error whose text begins with "connect failed: ", checked with rfind at
  // position 0.
  ASSERT_TRUE(transport.connect("127.0.0.1", refusing.port(), "/", error));
  std::vector<TransportEvent> events;
  ASSERT_TRUE(collect(transport, events, 1));
  EXPECT_EQ(events[0].type, TransportEventType::Error);
  EXPECT_EQ(events[0].message.rfind("connect failed: ", 0), 0u) << events[0].message;
  EXPECT_FALSE(transport.isOpen());
}

TEST(NativeWebSocketTransportTest, APacketOverTheLimitsIsReportedAndNotSent) {
  TestGameServer server;
  NativeWebSocketTransport transport;
  std::string error;
  ASSERT_TRUE(transport.connect("127.0.0.1", server.port(), "/", error));
  std::vector<TransportEvent> events;
  ASSERT_TRUE(collect(transport, events, 1));
  // 241 characters of chat text are over the encoding's string limit. send must not throw but
  // queue an Error, and the Ping that follows must be the only packet the server receives.
  EXPECT_NO_THROW(transport.send(clientPacket(shared::ChatMessage{"pilot", std::string(241, 'c')}, 1)));
  transport.send(clientPacket(shared::Ping{5}, 2));
  ASSERT_TRUE(collect(transport, events, 2));
  EXPECT_EQ(events[1].type, TransportEventType::Error);
  EXPECT_EQ(events[1].message, "encode failed: string payload exceeds protocol limit");
  ASSERT_TRUE(server.waitForPackets(shared::PacketType::Ping, 1));
  EXPECT_EQ(server.received().size(), 1u);
}

TEST(NativeWebSocketTransportTest, AnEventQueueThatIsNotDrainedEndsTheLinkAtItsBound) {
  TestWebSocketServer server;
  NativeWebSocketTransport::Limits limits;
  // A small bound so the flood below reaches it well within kSent messages.
  limits.max_queued_event_bytes = 64 * 1024;
  NativeWebSocketTransport transport(limits);
  std::string error;
  ASSERT_TRUE(transport.connect("127.0.0.1", server.port(), "/", error));
  ASSERT_TRUE(waitUntil([&] { return transport.isOpen(); }));
  const std::string chat = encoded(shared::ChatMessage{"server", std::string(200, 'm')});
  constexpr int kSent = 2000;  // far more than the bound holds
  // Nothing is drained during the flood, so queued events grow until the bound trips.
  for (int i = 0; i < kSent; ++i) server.send(server.connection(0), chat);
  // The transport ends the link itself, with a close frame the server sees.
  ASSERT_TRUE(server.waitForClosures(1));
  const auto closure = server.closures().front();
  EXPECT_TRUE(closure.clean);
  EXPECT_EQ(closure.code, 1008);
  EXPECT_EQ(closure.reason, "client cannot keep up");
  EXPECT_FALSE(transport.isOpen());

  const std::vector<TransportEvent> events = transport.drainEvents();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().type, TransportEventType::Opened);
  EXPECT_EQ(events.back().type, TransportEventType::Error);
  EXPECT_EQ(events.back().message, "incoming event queue exceeds 65536 bytes: events are not being drained");
  std::size_t held = 0;
  // Everything between the first event (Opened) and the last (Error) must be a packet held when
  // the bound tripped.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i].type, TransportEventType::Packet) << i;
    held += queuedEventBytes(events[i], chat.size());
  }
  // The held bytes fit the bound, yet one more packet of the same size would exceed it, so the
  // queue filled right up to the bound before the link was ended.
  EXPECT_LE(held, limits.max_queued_event_bytes);
  EXPECT_GT(held + queuedEventBytes(events[1], chat.size()), limits.max_queued_event_bytes);
  // Nothing follows the error: no reconnection, no packet that was still on its way.
  EXPECT_FALSE(waitUntil([&] { return !transport.drainEvents().empty(); }, std::chrono::milliseconds(200)));
  EXPECT_EQ(server.handshakes().size(), 1u);
}

TEST(NativeWebSocketTransportTest, AServerThatStopsReadingEndsTheLinkWithAnError) {
  TestWebSocketServer::Options options;
  // The server never reads, so the client's outgoing queue can only grow.
  options.reads_messages = false;
  TestWebSocketServer server(options);
  NativeWebSocketTransport::Limits limits;
  limits.max_outgoing_queue_bytes = 64 * 1024;
  NativeWebSocketTransport transport(limits);
  std::string error;
  ASSERT_TRUE(transport.connect("127.0.0.1", server.port(), "/", error));
  std::vector<TransportEvent> events;
  ASSERT_TRUE(collect(transport, events, 1));
  const shared::Packet chat = clientPacket(shared::ChatMessage{"pilot", std::string(240, 'c')}, 1);
  bool reported = false;
  // Sends up to 200000 times, draining each round, so the loop stops as soon as an Error is
  // queued.
  for (int i = 0; i < 200000 && !reported; ++i) {
    transport.send(chat);
    for (auto& event : transport.drainEvents()) {
      reported = reported || event.type == TransportEventType::Error;
      events.push_back(std::move(event));
    }
  }
  // If the loop ran out without seeing the error, one more collect gives it a last chance.
  ASSERT_TRUE(reported || collect(transport, events, 2));
  // events[0] is Opened, so the error must be the very next event.
  EXPECT_EQ(events.at(1).type, TransportEventType::Error);
  EXPECT_EQ(events.at(1).message, "outgoing queue exceeds 65536 bytes: the server is not reading");
  EXPECT_FALSE(transport.isOpen());
}

TEST(NativeWebSocketTransportTest, ConnectSendCloseAndDestroyInALoop) {
  TestGameServer server;
  constexpr int kRounds = 20;
  // Each round creates, uses and destroys a transport. Even rounds call close first; odd ones rely
  // on destruction alone.
  for (int round = 0; round < kRounds; ++round) {
    auto transport = std::make_unique<NativeWebSocketTransport>();
    std::string error;
    ASSERT_TRUE(transport->connect("127.0.0.1", server.port(), "", error));
    ASSERT_TRUE(waitUntil([&] { return transport->isOpen(); }));
    transport->send(clientPacket(shared::Ping{static_cast<std::uint64_t>(round)}, 1));
    if (round % 2 == 0) transport->close();
    transport.reset();
  }
  ASSERT_TRUE(server.waitForPackets(shared::PacketType::Ping, kRounds));
  // Each transport finishes its close in the background, so the rounds' links may overlap.
  std::set<std::uint64_t> rounds;
  for (const auto& ping : server.received(shared::PacketType::Ping)) {
    rounds.insert(std::get<shared::Ping>(ping.packet.payload).client_time_ms);
  }
  // Each Ping carries its round number, so 20 distinct values with the largest being 19 show that
  // every round's Ping arrived, whether or not that round called close.
  EXPECT_EQ(rounds.size(), static_cast<std::size_t>(kRounds));
  EXPECT_EQ(*rounds.rbegin(), static_cast<std::uint64_t>(kRounds - 1));
}

}  // namespace
}  // namespace quorvantile::net

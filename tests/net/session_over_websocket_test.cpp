// The session on the real WebSocket transport against the test game server, over loopback sockets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/client_session.h"
#include "net/native_websocket_transport.h"
#include "live_session.h"
#include "test_game_server.h"

namespace quorvantile::net {
namespace {

using shared::PacketType;
using testing::LiveSession;
using testing::TestGameServer;
using testing::TestWebSocketServer;
using testing::waitUntil;
using Type = SessionEventType;

TEST(SessionOverWebSocketTest, PlaysALobbyAndAMatchWithTheTestServer) {
  TestGameServer server;
  LiveSession ann;
  LiveSession bob;
  ASSERT_TRUE(ann.connect(server.port(), "ann"));
  ASSERT_TRUE(ann.waitFor(Type::Connected));
  ASSERT_TRUE(bob.connect(server.port(), "bob"));
  ASSERT_TRUE(bob.waitFor(Type::Connected));
  const std::string motd = std::string(" motd=\"") + TestGameServer::kMotd + "\"";
  EXPECT_EQ(ann.texts().at(0), "connecting to ws://127.0.0.1:" + std::to_string(server.port()) + "/");
  EXPECT_EQ(ann.texts().at(1), "transport opened");
  EXPECT_EQ(ann.texts().at(2), "connected as client_id=1" + motd);
  EXPECT_EQ(bob.find(Type::Connected)->text, "connected as client_id=2" + motd);
  EXPECT_EQ(bob->clientId(), 2u);

  ann->sendChat("hello");
  ASSERT_TRUE(bob.waitFor(Type::Chat, "ann: hello"));
  ann->requestAddBot(1);
  ASSERT_TRUE(waitUntil([&] {
    bob.pump();
    const SessionEvent* snapshot = bob.last(Type::LobbySnapshot);
    return snapshot != nullptr && snapshot->player_names.size() == 3;
  }));
  EXPECT_EQ(bob.last(Type::LobbySnapshot)->player_names, (std::vector<std::string>{"ann", "bob", "bot 1"}));

  ann->requestStartGame(1, {1, 2, 3});
  ASSERT_TRUE(ann.waitFor(Type::ArenaBootstrap, "arena bootstrap 102"));
  ASSERT_TRUE(bob.waitFor(Type::ArenaBootstrap, "arena bootstrap 102"));
  EXPECT_NE(bob.find(Type::StartGame, "game started by ann"), nullptr);
  EXPECT_NE(ann.find(Type::ArenaAssignment, "arena assignment controlled=100 primary=100"), nullptr);
  EXPECT_NE(bob.find(Type::ArenaAssignment, "arena assignment controlled=101 primary=101"), nullptr);
  const auto* bot_arena = bob.find(Type::ArenaBootstrap, "arena bootstrap 102");
  EXPECT_EQ(bot_arena->arena_bootstrap->controller_kind, shared::ArenaControllerKind::Bot);
  EXPECT_EQ(bot_arena->arena_bootstrap->label, "bot 1");
  EXPECT_EQ(bot_arena->arena_bootstrap->equipped_player_abilities, (std::array<std::uint8_t, 3>{1, 2, 3}));

  const shared::ArenaInputFrame input{100, 0, 1, -1, true, false, {false, false, true}};
  ann->requestGarbageAttack(100, 10);
  ann->sendArenaInputFrame(input);
  ASSERT_TRUE(bob.waitFor(Type::ArenaInputFrame, "arena input frame 100:0"));
  EXPECT_EQ(bob.find(Type::ArenaInputFrame, "arena input frame 100:0")->arena_input_frame, input);
  // Bob's arena is the next one after ann's; bob has sent no input yet, so the attack is due after
  // the lead, and bob, its owner, hears of it at once.
  ASSERT_TRUE(bob.waitFor(Type::ArenaEvent, "arena event 101:78"));
  const shared::ArenaEvent& attack = *bob.find(Type::ArenaEvent, "arena event 101:78")->arena_event;
  EXPECT_EQ(attack.kind, shared::ArenaEventKind::GarbageAttackScheduled);
  EXPECT_EQ(attack.value, 100u);
  EXPECT_EQ(attack.aux_value & shared::kGarbageAttackAuxPatternMask, 100u % 6);
  // The sender's own input is not echoed back to it (the bot's inputs do reach it).
  EXPECT_EQ(ann.find(Type::ArenaInputFrame, "arena input frame 100:0"), nullptr);

  server.sendHashSample({100, 60, 0xABCDEFull, 59});
  ASSERT_TRUE(ann.waitFor(Type::ArenaHashSample, "arena hash 100:60"));
  EXPECT_EQ(ann.find(Type::ArenaHashSample, "arena hash 100:60")->arena_hash_sample->state_hash, 0xABCDEFull);

  const int ann_connection = server.received(PacketType::ConnectRequest).at(0).connection;
  server.sendTo(ann_connection, shared::ErrorNotice{"for ann only"});
  ASSERT_TRUE(ann.waitFor(Type::Error, "server error: for ann only"));

  bob->requestSpectate(102);
  ASSERT_TRUE(bob.waitFor(Type::SpectateNotice, "spectating arena 102"));
  EXPECT_EQ(bob.find(Type::Error), nullptr);
  EXPECT_EQ(bob.find(Type::SpectateNotice)->spectate_notice->visible_arena_ids,
            (std::vector<shared::ArenaId>{100, 101, 102}));

  ann->disconnect("client shutdown");
  EXPECT_EQ(ann->state(), SessionState::Disconnecting);
  ASSERT_TRUE(ann.waitFor(Type::Disconnected));
  // The client's own close, or the server's answer to the notice when that came first.
  EXPECT_THAT(ann.find(Type::Disconnected)->text,
              ::testing::AnyOf("transport closed: Normal closure", "transport closed: client left"));
  EXPECT_EQ(ann->state(), SessionState::Disconnected);
  // The close goes on in the background; the notice reaches the server soon after.
  ASSERT_TRUE(server.waitForPackets(PacketType::DisconnectNotice, 1));
  const auto notices = server.received(PacketType::DisconnectNotice);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(std::get<shared::DisconnectNotice>(notices[0].packet.payload).reason, "client shutdown");
  ASSERT_TRUE(waitUntil([&] {
    bob.pump();
    return bob.last(Type::LobbySnapshot)->player_names == std::vector<std::string>{"bob", "bot 1"};
  }));

  // Everything ann sent carried consecutive sequence numbers from 1, ack 0, and its id once assigned.
  std::vector<shared::Packet> from_ann;
  for (const auto& item : server.received()) {
    if (item.connection == notices[0].connection) from_ann.push_back(item.packet);
  }
  ASSERT_EQ(from_ann.size(), 7u);
  for (std::size_t i = 0; i < from_ann.size(); ++i) {
    EXPECT_EQ(from_ann[i].header.sequence, i + 1);
    EXPECT_EQ(from_ann[i].header.ack, 0u);
    EXPECT_EQ(from_ann[i].header.client_id, i == 0 ? 0u : 1u);
  }
}

TEST(SessionOverWebSocketTest, ADroppedConnectionReconnectsWithANewConnectRequest) {
  TestGameServer server;
  LiveSession session;
  ASSERT_TRUE(session.connect(server.port(), "pilot"));
  ASSERT_TRUE(session.waitFor(Type::Connected));
  const int first = server.received(PacketType::ConnectRequest).at(0).connection;
  server.sockets().drop(first);
  ASSERT_TRUE(session.waitFor(Type::Disconnected));
  ASSERT_TRUE(
      session.waitFor(Type::Connected, std::string("connected as client_id=2 motd=\"") + TestGameServer::kMotd + "\""));
  EXPECT_EQ(session->state(), SessionState::Connected);
  const auto requests = server.received(PacketType::ConnectRequest);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].connection, first);
  EXPECT_EQ(requests[1].packet.header.sequence, 2u);
  EXPECT_EQ(std::get<shared::ConnectRequest>(requests[1].packet.payload).requested_name, "pilot");
  // The lost link took the first player out of the server's lobby: the second one is alone in it.
  ASSERT_TRUE(waitUntil([&] {
    session.pump();
    return session.all(Type::LobbySnapshot).size() >= 2;
  }));
  for (const SessionEvent* snapshot : session.all(Type::LobbySnapshot)) {
    EXPECT_EQ(snapshot->player_names, std::vector<std::string>{"pilot"});
  }
}

TEST(SessionOverWebSocketTest, TheEndOfTheLinkSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(TestWebSocketServer&, int)> end;
    std::string text;  // the Disconnected event's text, or its beginning when it ends in "..."
  };
  const std::vector<Case> cases = {
      {"closed with a reason",
       [](TestWebSocketServer& server, int connection) { server.close(connection, 1001, "restarting"); },
       "transport closed: restarting"},
      {"closed with a code alone",
       [](TestWebSocketServer& server, int connection) { server.close(connection, 4000, ""); },
       "transport closed: close code 4000"},
      {"closed with text that would steer a terminal",
       [](TestWebSocketServer& server, int connection) { server.close(connection, 1001, "bye\x1b[2J"); },
       "transport closed: bye?[2J"},
      {"dropped", [](TestWebSocketServer& server, int connection) { server.drop(connection); },
       "transport closed: connection lost: ..."},
  };
  for (const Case& c : cases) {
    TestGameServer server;
    LiveSession session;
    ASSERT_TRUE(session.connect(server.port(), "pilot"));
    ASSERT_TRUE(session.waitFor(Type::Connected)) << c.name;
    c.end(server.sockets(), server.received(PacketType::ConnectRequest).at(0).connection);
    ASSERT_TRUE(session.waitFor(Type::Disconnected)) << c.name;
    const std::string text = session.find(Type::Disconnected)->text;
    if (c.text.ends_with("...")) {
      EXPECT_TRUE(text.starts_with(c.text.substr(0, c.text.size() - 3))) << c.name << ": " << text;
    } else {
      EXPECT_EQ(text, c.text) << c.name;
    }
  }
}

TEST(SessionOverWebSocketTest, MessagesThatCannotBeReadEndTheSession) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  for (const Case& c : {Case{"not a packet", "transport error: decode failed: invalid magic"},
                        Case{std::string(kDefaultMaxIncomingMessageBytes + 1, 'L'),
                             "transport error: incoming message exceeds 65536 bytes"}}) {
    TestGameServer server;
    LiveSession session;
    ASSERT_TRUE(session.connect(server.port(), "pilot"));
    ASSERT_TRUE(session.waitFor(Type::Connected));
    server.sockets().send(server.received().at(0).connection, c.bytes);
    ASSERT_TRUE(session.waitFor(Type::Error, c.text)) << c.text;
    EXPECT_EQ(session->state(), SessionState::Disconnected);
  }
}

// A server that hangs, or stops in the middle of a message, keeps its sockets open: only the silence
// tells. Such a server reads nothing, so the client's pings go unanswered and the session ends.
TEST(SessionOverWebSocketTest, AServerThatFallsSilentMidMatchEndsTheSessionWithAnError) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    std::function<void(TestWebSocketServer&, int)> stall;
  };
  const std::string input = testing::messageBytes(shared::ArenaInputFrame{100, 0, 1, 0, true, false, {}});
  const std::vector<Case> cases = {
      {"silent after a whole message", [](TestWebSocketServer&, int) {}},
      // A binary frame of 31 bytes of which only the header and 10 bytes ever come.
      {"stopped in the middle of a frame",
       [&](TestWebSocketServer& server, int connection) {
         server.sendRaw(connection, std::string("\x82\x1f", 2) + input.substr(0, 10));
       }},
  };
  for (const Case& c : cases) {
    TestWebSocketServer::Options options;
    options.reads_messages = false;
    TestWebSocketServer server(options);
    NativeWebSocketTransport::Limits limits;
    limits.silence_timeout = 300ms;
    LiveSession session(limits);
    ASSERT_TRUE(session.connect(server.port(), "pilot"));
    const int connection = server.connection(0);
    server.send(connection, testing::messageBytes(shared::ConnectAccept{7, "hi"}));
    server.send(connection, testing::messageBytes(shared::StartGameNotice{"ann"}));
    server.send(connection, input);
    ASSERT_TRUE(session.waitFor(Type::ArenaInputFrame)) << c.name;
    c.stall(server, connection);
    ASSERT_TRUE(session.waitFor(Type::Error)) << c.name;
    EXPECT_EQ(session.find(Type::Error)->text,
              "transport error: server silent: nothing received for 300 ms, not even the answer to a ping")
        << c.name;
    EXPECT_EQ(session->state(), SessionState::Disconnected) << c.name;
  }
}

// A server that has nothing to say but is alive answers the pings, and the session stays.
TEST(SessionOverWebSocketTest, AQuietServerThatAnswersPingsKeepsTheSession) {
  using namespace std::chrono_literals;
  TestWebSocketServer server;
  NativeWebSocketTransport::Limits limits;
  limits.silence_timeout = 500ms;
  LiveSession session(limits);
  ASSERT_TRUE(session.connect(server.port(), "pilot"));
  server.send(server.connection(0), testing::messageBytes(shared::ConnectAccept{7, "hi"}));
  ASSERT_TRUE(session.waitFor(Type::Connected));
  // Three pings: the link was quiet for three silence timeouts.
  ASSERT_TRUE(server.waitForPings(3));
  session.pump();
  EXPECT_EQ(session->state(), SessionState::Connected);
  EXPECT_EQ(session.find(Type::Error), nullptr);
  EXPECT_EQ(session.find(Type::Disconnected), nullptr);
  EXPECT_EQ(server.handshakes().size(), 1u);
}

// The link stays open after a message that cannot be read, so a server that keeps sending such
// messages would report the same end of the session again and again: it is reported once.
TEST(SessionOverWebSocketTest, AStreamOfMessagesThatCannotBeReadIsOneErrorWithItsReason) {
  TestGameServer server;
  LiveSession session;
  ASSERT_TRUE(session.connect(server.port(), "pilot"));
  ASSERT_TRUE(session.waitFor(Type::Connected));
  const int connection = server.received(PacketType::ConnectRequest).at(0).connection;
  for (int i = 0; i < 300; ++i) server.sockets().send(connection, "not a packet");
  // What the link delivers after its end was reported is not handed on.
  server.sendTo(connection, shared::ChatMessage{"server", "still here"});
  ASSERT_TRUE(session.waitFor(Type::Error));
  EXPECT_EQ(session->state(), SessionState::Disconnected);
  // Once the link opens again its end is news again.
  server.sockets().drop(connection);
  ASSERT_TRUE(
      session.waitFor(Type::Connected, std::string("connected as client_id=2 motd=\"") + TestGameServer::kMotd + "\""));
  ASSERT_EQ(session.all(Type::Error).size(), 1u);
  EXPECT_EQ(session.find(Type::Error)->text, "transport error: decode failed: invalid magic");
  EXPECT_EQ(session.find(Type::Chat), nullptr);
  const int second = server.received(PacketType::ConnectRequest).at(1).connection;
  server.sockets().send(second, "QVT");
  ASSERT_TRUE(session.waitFor(Type::Error, "transport error: decode failed: packet truncated"));
  EXPECT_EQ(session.all(Type::Error).size(), 2u);
}

TEST(SessionOverWebSocketTest, DisconnectWhileStillConnectingEndsTheSession) {
  TestWebSocketServer::Options options;
  options.answer_handshakes = false;
  TestWebSocketServer silent(options);
  LiveSession session;
  ASSERT_TRUE(session.connect(silent.port(), "pilot"));
  ASSERT_TRUE(silent.waitForTcpConnections(1));
  session->disconnect("changed my mind");
  EXPECT_EQ(session->state(), SessionState::Disconnecting);
  ASSERT_TRUE(session.waitFor(Type::Disconnected, "transport closed: Normal closure"));
  EXPECT_EQ(session->state(), SessionState::Disconnected);
}

// A server that answers pings but never accepts the connection: the attempt ends after the accept
// timeout with an Error, and the server sees the link close.
TEST(SessionOverWebSocketTest, AnAttemptTheServerNeverAcceptsEnds) {
  using namespace std::chrono_literals;
  TestWebSocketServer server;
  NativeWebSocketTransport::Limits limits;
  limits.silence_timeout = 100ms;
  LiveSession session(limits);
  session->setAcceptTimeout(600ms);
  ASSERT_TRUE(session.connect(server.port(), "pilot"));
  ASSERT_TRUE(session.waitFor(Type::Error, "the server did not accept the connection within 0.6 s"));
  EXPECT_EQ(session->state(), SessionState::Disconnected);
  EXPECT_GE(server.messages().size(), 1u);  // the ConnectRequest
  EXPECT_TRUE(server.waitForPings(1));      // the server stayed alive throughout
  EXPECT_TRUE(server.waitForClosures(1));
}

// The transport reopens a dropped link on its own and the session asks again. A server that takes the
// reopened link and never accepts it ends the attempt once the accept timeout has passed since that
// link's request, as the first link's would: one Error, the link closed by the client, no further
// link, and nothing more said however long the session is polled. A reopened link that is accepted is
// not timed.
TEST(SessionOverWebSocketTest, AReopenedLinkTheServerNeverAcceptsEndsAfterTheAcceptTimeout) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  constexpr auto kAcceptTimeout = 600ms;
  struct Case {
    const char* name;
    int links_accepted;  // the server accepts the request of this many links, the first ones
    SessionState state;  // once the second link's deadline has passed
    std::vector<std::string> errors;
    std::size_t closures;  // links the server saw end
  };
  const std::vector<Case> cases = {
      {"accepted again", 2, SessionState::Connected, {}, 1},
      {"never accepted again",
       1,
       SessionState::Disconnected,
       {"the server did not accept the connection within 0.6 s"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> requests = 0;
    TestWebSocketServer server;
    // The client sends nothing but its ConnectRequests here; the server answers them on its thread.
    server.setMessageHandler([&](const TestWebSocketServer::Message& message) {
      const int request = ++requests;
      if (request <= c.links_accepted) {
        server.send(message.connection,
                    testing::messageBytes(shared::ConnectAccept{static_cast<shared::ClientId>(request), "hi"}));
      }
    });
    LiveSession session;
    session->setAcceptTimeout(kAcceptTimeout);
    ASSERT_TRUE(session.connect(server.port(), "pilot"));
    ASSERT_TRUE(session.waitFor(Type::Connected));
    const auto dropped = Clock::now();
    server.drop(server.connection(0));
    ASSERT_TRUE(session.waitFor(Type::Disconnected));

    // The second link is settled: accepted, or given up on.
    ASSERT_TRUE(waitUntil([&] {
      session.pump();
      return session.all(Type::Connected).size() == 2 || session.find(Type::Error) != nullptr;
    }));
    const auto settled = Clock::now();
    if (!c.errors.empty()) {
      EXPECT_GE(settled - dropped, kAcceptTimeout) << "the reopened link got the whole timeout";
    }
    // Past any deadline of the second link, which opened before it was settled.
    ASSERT_TRUE(waitUntil([&] {
      session.pump();
      return Clock::now() > settled + kAcceptTimeout + 200ms;
    }));

    std::vector<std::string> errors;
    for (const SessionEvent* error : session.all(Type::Error)) errors.push_back(error->text);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(session.all(Type::Disconnected).size(), 1u);  // the dropped first link
    EXPECT_EQ(session.events().back().type, c.errors.empty() ? Type::Connected : Type::Error);
    EXPECT_EQ(session->state(), c.state);
    EXPECT_EQ(server.handshakes().size(), 2u);
    EXPECT_EQ(requests.load(), 2);
    ASSERT_TRUE(server.waitForClosures(c.closures));
    const auto closures = server.closures();
    ASSERT_EQ(closures.size(), c.closures);
    if (c.closures == 2) {
      EXPECT_TRUE(closures[1].clean);
      EXPECT_EQ(closures[1].code, 1000);
    }
  }
}

TEST(SessionOverWebSocketTest, DisconnectBeforeTheLinkOpensEndsTheSessionWhateverTheAttemptIsDoing) {
  // Against a refusing port the transport is looking up, connecting, or waiting to retry after a
  // reported failure: whichever it is when the request comes, the session reaches Disconnected.
  const testing::RefusingLoopbackPort refusing;
  for (int pumps_first = 0; pumps_first < 12; ++pumps_first) {
    LiveSession session;
    ASSERT_TRUE(session.connect(refusing.port(), "pilot"));
    for (int i = 0; i < pumps_first; ++i) session.pump();
    session->disconnect("never mind");
    ASSERT_TRUE(waitUntil([&] {
      session.pump();
      return session->state() == SessionState::Disconnected;
    })) << pumps_first;
    const bool ended = session.find(Type::Disconnected, "transport closed: Normal closure") != nullptr ||
                       session.find(Type::Error) != nullptr;
    EXPECT_TRUE(ended) << pumps_first;
  }
}

TEST(SessionOverWebSocketTest, AServerSpeakingAnotherSubProtocolIsRefused) {
  TestWebSocketServer::Options options;
  options.forced_sub_protocol = "chat";
  TestWebSocketServer server(options);
  LiveSession session;
  ASSERT_TRUE(session.connect(server.port(), "pilot"));
  ASSERT_TRUE(session.waitFor(Type::Error));
  EXPECT_EQ(session.find(Type::Error)->text,
            "transport error: handshake failed: server selected sub-protocol \"chat\" which the client did not offer");
  EXPECT_EQ(session->state(), SessionState::Disconnected);
  EXPECT_EQ(session.find(Type::Connected), nullptr);
  EXPECT_TRUE(server.messages().empty());
}

TEST(SessionOverWebSocketTest, ARefusedPortIsAnErrorEvent) {
  const testing::RefusingLoopbackPort refusing;
  LiveSession session;
  ASSERT_TRUE(session.connect(refusing.port(), "pilot"));
  ASSERT_TRUE(session.waitFor(Type::Error));
  EXPECT_EQ(session.find(Type::Error)->text.rfind("transport error: connect failed: ", 0), 0u);
  EXPECT_EQ(session->state(), SessionState::Disconnected);
}

}  // namespace
}  // namespace quorvantile::net

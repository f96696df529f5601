// The session on the real WebSocket transport against the test game server, over loopback sockets.

#include <gtest/gtest.h>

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
  ASSERT_TRUE(ann.waitFor(Type::Disconnected, "transport closed"));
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
  ASSERT_TRUE(session.waitFor(Type::Disconnected, "transport closed"));
  ASSERT_TRUE(session.waitFor(Type::Connected, std::string("connected as client_id=2 motd=\"") +
                                                   TestGameServer::kMotd + "\""));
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

TEST(SessionOverWebSocketTest, DisconnectWhileStillConnectingEndsTheSession) {
  TestWebSocketServer::Options options;
  options.answer_handshakes = false;
  TestWebSocketServer silent(options);
  LiveSession session;
  ASSERT_TRUE(session.connect(silent.port(), "pilot"));
  ASSERT_TRUE(silent.waitForTcpConnections(1));
  session->disconnect("changed my mind");
  EXPECT_EQ(session->state(), SessionState::Disconnecting);
  ASSERT_TRUE(session.waitFor(Type::Disconnected, "transport closed"));
  EXPECT_EQ(session->state(), SessionState::Disconnected);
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
    const bool ended = session.find(Type::Disconnected, "transport closed") != nullptr ||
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

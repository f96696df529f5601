/*
 * Tests ClientSession against a FakeTransport whose state sits in a FakeLink that the test also
 * holds. A test queues transport events in the link, calls poll so the session consumes them, then
 * reads the SessionEvents from drainEvents along with what the session sent, polled and closed.
 * The session answers each Opened with a ConnectRequest, maps server packets to events by header
 * type, and reports the end of each link once. The checks also cover connect arguments, the accept
 * timeout that every reopened link restarts, gating requests by state with per-packet sequence
 * numbers, disconnecting, and cleaning up server texts.
 */
#include "net/client_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvantile::net {
namespace {

using shared::Packet;
using shared::PacketType;

// What the fake transport was asked to do and what it will report; shared with the test so it
// stays visible after the session takes the transport.
struct FakeLink {
  // Returned by connect. When false, refusal is also written into connect's error argument.
  bool accept_connect = true;
  std::string refusal;
  struct Connect {
    std::string host;
    int port = 0;
    std::string path;
  };
  // Arguments of every connect call, recorded before the refusal check, so a refused attempt still
  // appears here.
  std::vector<Connect> connects;
  // Packets passed to send, in order. A send that throws records nothing.
  std::vector<Packet> sent;
  // Events the next drainEvents hands over. Tests fill this and then poll the session.
  std::vector<TransportEvent> pending;
  // Timeout argument of each poll call.
  std::vector<int> polls;
  // Reported by isOpen. connect never sets it, so tests set it themselves to mimic an open socket,
  // and close clears it.
  bool open = false;
  // Counts close calls. Tests use it to tell whether the session itself closed the transport.
  int closes = 0;
  // When set, send throws std::length_error with what() "boom" instead of recording the packet.
  bool throw_on_send = false;
};

// A ClientTransport that does no I/O. Each call records its arguments in the shared FakeLink or
// answers from it, so the link stays readable while the session owns the transport.
class FakeTransport : public ClientTransport {
 public:
  explicit FakeTransport(std::shared_ptr<FakeLink> link) : link_(std::move(link)) {}
  bool connect(const std::string& host, int port, const std::string& path, std::string& error) override {
    link_->connects.push_back({host, port, path});
    if (!link_->accept_connect) error = link_->refusal;
    return link_->accept_connect;
  }
  void poll(int timeout_ms) override { link_->polls.push_back(timeout_ms); }
  void send(const Packet& packet) override {
    if (link_->throw_on_send) throw std::length_error("boom");
    link_->sent.push_back(packet);
  }
  void close() override {
    link_->open = false;
    ++link_->closes;
  }
  bool isOpen() const override { return link_->open; }
  // std::exchange returns the queued events and leaves pending empty, so each event reaches the
  // session in exactly one poll.
  std::vector<TransportEvent> drainEvents() override { return std::exchange(link_->pending, {}); }

 private:
  std::shared_ptr<FakeLink> link_;
};

// The header values differ from anything the session produces. Later tests see client id 7 from a
// ConnectAccept{7} payload despite header 99, and outgoing sequences starting at 1 with ack 0, so
// the session takes none of these header fields from the server.
Packet serverPacket(shared::PacketPayload payload) {
  Packet packet;
  packet.header.type = shared::packetTypeForPayload(payload);
  packet.header.client_id = 99;
  packet.header.sequence = 1234;
  packet.header.ack = 77;
  packet.payload = std::move(payload);
  return packet;
}

// A packet whose header names one type while the payload holds another record.
Packet mismatched(PacketType type, shared::PacketPayload payload) {
  Packet packet = serverPacket(std::move(payload));
  // Overwriting after serverPacket keeps the rest of the header, so the type is the only thing
  // that differs from a well-formed server packet.
  packet.header.type = type;
  return packet;
}

// A Packet event carries empty text and the packet in its third member. The Opened, Closed and
// Error events below carry text and no packet.
TransportEvent packetEvent(Packet packet) { return {TransportEventType::Packet, {}, std::move(packet)}; }

class ClientSessionTest : public ::testing::Test {
 protected:
  // The session owns the transport. The fixture keeps link_ to inspect what the transport saw.
  ClientSessionTest() : link_(std::make_shared<FakeLink>()), session_(std::make_unique<FakeTransport>(link_)) {}

  // All events are queued before the single poll(0), so the session handles them as one batch in
  // queue order.
  void deliver(std::vector<TransportEvent> events) {
    for (auto& event : events) link_->pending.push_back(std::move(event));
    session_.poll(0);
  }

  // Afterwards the session has sent one ConnectRequest with sequence 1 and queued two Info events,
  // "connecting to ..." and "transport opened". The link is marked open before Opened so that a
  // later disconnect finds an open transport.
  void startConnecting() {
    std::string error;
    ASSERT_TRUE(session_.connect("h", 9000, "/", "pilot", error)) << error;
    link_->open = true;
    deliver({{TransportEventType::Opened, "websocket connected", {}}});
  }

  // Leaves the session Connected under id, with an empty event queue. link_->sent holds exactly
  // one packet, the ConnectRequest, which later tests count from.
  void connectAs(shared::ClientId id) {
    startConnecting();
    deliver({packetEvent(serverPacket(shared::ConnectAccept{id, "welcome"}))});
    ASSERT_EQ(session_.state(), SessionState::Connected);
    session_.drainEvents();
  }

  // Declared before session_ because members are initialised in declaration order, and session_'s
  // transport is built from link_.
  std::shared_ptr<FakeLink> link_;
  ClientSession session_;
};

// An empty optional, and a value that matches none of the four states, each get a fixed word
// instead of failing.
TEST(SessionStateName, OneWordPerStateAndNoSessionIsDisconnected) {
  EXPECT_EQ(sessionStateName(std::nullopt), "disconnected");
  EXPECT_EQ(sessionStateName(SessionState::Disconnected), "disconnected");
  EXPECT_EQ(sessionStateName(SessionState::Connecting), "connecting");
  EXPECT_EQ(sessionStateName(SessionState::Connected), "connected");
  EXPECT_EQ(sessionStateName(SessionState::Disconnecting), "disconnecting");
  EXPECT_EQ(sessionStateName(static_cast<SessionState>(9)), "unknown");
}

// Each case trips the earliest check. An empty host wins over port 0 and an empty name, and port
// -1 wins over the empty name, so host is checked before port and port before name.
TEST_F(ClientSessionTest, RefusesConnectArguments) {
  struct Case {
    std::string host;
    int port;
    std::string name;
    std::string error;
  };
  // One byte over kMaxNameBytes. The expected text gives that limit as 24 bytes.
  const std::string too_long_name(shared::kMaxNameBytes + 1, 'n');
  for (const Case& c :
       {Case{"", 0, "", "host must not be empty"}, Case{"h", 0, "p", "port must be between 1 and 65535"},
        Case{"h", 65536, "p", "port must be between 1 and 65535"},
        Case{"h", -1, "", "port must be between 1 and 65535"}, Case{"h", 1, "", "name must not be empty"},
        Case{"h", 1, too_long_name, "name must be at most 24 bytes"}}) {
    // Starts non-empty so the check proves connect replaces error rather than appending to it or
    // leaving it.
    std::string error = "stale";
    EXPECT_FALSE(session_.connect(c.host, c.port, "/", c.name, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  // No refused call reached the transport, recorded the name or queued an event.
  EXPECT_TRUE(link_->connects.empty());
  EXPECT_EQ(session_.requestedName(), "");
  EXPECT_EQ(session_.state(), SessionState::Disconnected);
  EXPECT_TRUE(session_.drainEvents().empty());
}

// Besides calling the transport, a successful connect clears error, moves to Connecting and queues
// exactly one Info event. That event's URL joins host and port, and appends the path only when the
// path is not empty.
TEST_F(ClientSessionTest, ConnectStartsTheTransportAndReportsTheUrl) {
  struct Case {
    std::string path;
    std::string text;
  };
  for (const Case& c : {Case{"", "connecting to ws://h:9000"}, Case{"/game", "connecting to ws://h:9000/game"}}) {
    auto link = std::make_shared<FakeLink>();
    ClientSession session(std::make_unique<FakeTransport>(link));
    std::string error = "stale";
    // Exactly kMaxNameBytes is still accepted, the boundary next to the case refused in
    // RefusesConnectArguments.
    const std::string name(shared::kMaxNameBytes, 'p');
    ASSERT_TRUE(session.connect("h", 9000, c.path, name, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(session.state(), SessionState::Connecting);
    EXPECT_EQ(session.requestedName(), name);
    ASSERT_EQ(link->connects.size(), 1u);
    EXPECT_EQ(link->connects[0].host, "h");
    EXPECT_EQ(link->connects[0].port, 9000);
    EXPECT_EQ(link->connects[0].path, c.path);
    const auto events = session.drainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SessionEventType::Info);
    EXPECT_EQ(events[0].text, c.text);
    EXPECT_TRUE(session.drainEvents().empty());
  }
}

// The name is recorded even when the transport refuses, while the state stays Disconnected and no
// event is queued. The caller learns of the refusal only through error.
TEST_F(ClientSessionTest, TransportRefusalLeavesTheStateAndKeepsTheName) {
  link_->accept_connect = false;
  link_->refusal = "no route";
  std::string error;
  EXPECT_FALSE(session_.connect("h", 1, "/", "pilot", error));
  EXPECT_EQ(error, "no route");
  EXPECT_EQ(session_.state(), SessionState::Disconnected);
  EXPECT_EQ(session_.requestedName(), "pilot");
  EXPECT_TRUE(session_.drainEvents().empty());
}

TEST_F(ClientSessionTest, EveryOpenedSendsAConnectRequestWithTheNextSequence) {
  startConnecting();
  // startConnecting's deliver made the only poll, with a zero timeout, so connect itself does not
  // poll.
  EXPECT_EQ(link_->polls, std::vector<int>{0});
  ASSERT_EQ(link_->sent.size(), 1u);
  const Packet& first = link_->sent[0];
  EXPECT_EQ(first.header.magic, shared::kProtocolMagic);
  // The first request goes out with no client id yet, the first sequence number and no ack.
  EXPECT_EQ(first.header.version, 3);
  EXPECT_EQ(first.header.type, PacketType::ConnectRequest);
  EXPECT_EQ(first.header.client_id, 0u);
  EXPECT_EQ(first.header.sequence, 1u);
  EXPECT_EQ(first.header.ack, 0u);
  EXPECT_EQ(std::get<shared::ConnectRequest>(first.payload).requested_name, "pilot");
  const auto events = session_.drainEvents();
  // events[0] is connect's "connecting to" Info, and the Opened adds the second.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].type, SessionEventType::Info);
  EXPECT_EQ(events[1].text, "transport opened");

  // Accepted, lost, and reopened by the transport on its own: a new request even while Disconnected.
  deliver({packetEvent(serverPacket(shared::ConnectAccept{7, ""})), {TransportEventType::Closed, "gone", {}}});
  // The Closed in the same batch as the acceptance ends the session.
  EXPECT_EQ(session_.state(), SessionState::Disconnected);
  // An Opened while Disconnected still triggers a request. It carries sequence 2, continuing the
  // session's counter, and client id 7 kept from the earlier acceptance. The state does not move
  // back to Connecting.
  deliver({{TransportEventType::Opened, "websocket connected", {}}});
  ASSERT_EQ(link_->sent.size(), 2u);
  EXPECT_EQ(link_->sent[1].header.type, PacketType::ConnectRequest);
  EXPECT_EQ(link_->sent[1].header.sequence, 2u);
  EXPECT_EQ(link_->sent[1].header.client_id, 7u);
  EXPECT_EQ(session_.state(), SessionState::Disconnected);
}

// Each case uses a fresh session that has called connect but received no Opened, so it is
// Connecting and has sent nothing. It then checks the single event and the state that one server
// packet produces.
TEST_F(ClientSessionTest, TurnsEveryServerPacketIntoItsEvent) {
  shared::ArenaBootstrap bootstrap;
  bootstrap.arena_id = 4;
  bootstrap.random_seed = 99;
  bootstrap.label = "four";
  // Frame 120 of arena 4. The event text quotes only these two fields, as "4:120".
  const shared::ArenaInputFrame input{4, 120, -1, 1, true, false, {false, true, false}};
  const shared::ArenaEvent arena_event{4, 300, shared::ArenaEventKind::GarbageAttackScheduled, 2, 0x0103};
  // Frame 600 of arena 4 with a hash. The text quotes only arena and frame.
  const shared::ArenaHashSample sample{4, 600, 0xDEADBEEFCAFEull, 599};
  const shared::ArenaAssignment assignment{4, 5};
  const shared::SpectateNotice spectate{5, {4, 5, 6}};

  struct Case {
    Packet packet;
    SessionEventType type;
    std::string text;
    SessionState state;
    std::function<void(const SessionEvent&)> check;
  };
  // The check for events whose packet carries no names and no arena record to pass on.
  const auto none = [](const SessionEvent& event) {
    EXPECT_TRUE(event.player_names.empty());
    EXPECT_FALSE(event.arena_bootstrap || event.arena_input_frame || event.arena_event || event.arena_hash_sample ||
                 event.arena_assignment || event.spectate_notice);
  };
  const std::vector<Case> cases{
      {serverPacket(shared::ConnectAccept{7, "hi"}), SessionEventType::Connected,
       "connected as client_id=7 motd=\"hi\"", SessionState::Connected, none},
      {serverPacket(shared::ChatMessage{"ann", "hello there"}), SessionEventType::Chat, "ann: hello there",
       SessionState::Connecting, none},
      {serverPacket(shared::DisconnectNotice{"server restart"}), SessionEventType::Disconnected,
       "disconnect: server restart", SessionState::Disconnected, none},
      {mismatched(PacketType::DisconnectNotice, shared::Ping{}), SessionEventType::Disconnected, "disconnect",
       SessionState::Disconnected, none},
      {serverPacket(shared::ErrorNotice{"lobby full"}), SessionEventType::Error, "server error: lobby full",
       SessionState::Connecting, none},
      {mismatched(PacketType::ErrorNotice, shared::Ping{}), SessionEventType::Error, "server error",
       SessionState::Connecting, none},
      {serverPacket(shared::Pong{1, 2}), SessionEventType::Info, "pong", SessionState::Connecting, none},
      {mismatched(PacketType::Pong, shared::Ping{}), SessionEventType::Info, "pong", SessionState::Connecting, none},
      {serverPacket(shared::LobbyStateSnapshot{{"ann", "bob", ""}}), SessionEventType::LobbySnapshot,
       "lobby snapshot updated", SessionState::Connecting,
       [](const SessionEvent& event) {
         EXPECT_EQ(event.player_names, (std::vector<std::string>{"ann", "bob", ""}));
       }},
      {serverPacket(shared::StartGameNotice{"ann"}), SessionEventType::StartGame, "game started by ann",
       SessionState::Connected, none},
      {mismatched(PacketType::StartGameNotice, shared::Ping{}), SessionEventType::StartGame, "game started",
       SessionState::Connected, none},
      {serverPacket(bootstrap), SessionEventType::ArenaBootstrap, "arena bootstrap 4", SessionState::Connected,
       [&](const SessionEvent& event) { EXPECT_EQ(event.arena_bootstrap, bootstrap); }},
      {serverPacket(input), SessionEventType::ArenaInputFrame, "arena input frame 4:120", SessionState::Connected,
       [&](const SessionEvent& event) { EXPECT_EQ(event.arena_input_frame, input); }},
      {serverPacket(arena_event), SessionEventType::ArenaEvent, "arena event 4:300", SessionState::Connected,
       [&](const SessionEvent& event) { EXPECT_EQ(event.arena_event, arena_event); }},
      {serverPacket(sample), SessionEventType::ArenaHashSample, "arena hash 4:600", SessionState::Connected,
       [&](const SessionEvent& event) { EXPECT_EQ(event.arena_hash_sample, sample); }},
      {serverPacket(assignment), SessionEventType::ArenaAssignment, "arena assignment controlled=4 primary=5",
       SessionState::Connected, [&](const SessionEvent& event) { EXPECT_EQ(event.arena_assignment, assignment); }},
      {serverPacket(spectate), SessionEventType::SpectateNotice, "spectating arena 5", SessionState::Connected,
       [&](const SessionEvent& event) { EXPECT_EQ(event.spectate_notice, spectate); }},
  };
  for (const Case& c : cases) {
    auto link = std::make_shared<FakeLink>();
    ClientSession session(std::make_unique<FakeTransport>(link));
    std::string error;
    ASSERT_TRUE(session.connect("h", 1, "/", "pilot", error));
    // A match's packets come to a session the server has accepted.
    if (c.state == SessionState::Connected && c.type != SessionEventType::Connected) {
      link->pending.push_back(packetEvent(serverPacket(shared::ConnectAccept{7, "hi"})));
      session.poll(0);
    }
    // Drops the "connecting to" Info and any Connected event, so only the tested packet's event
    // remains.
    session.drainEvents();
    link->pending.push_back(packetEvent(c.packet));
    session.poll(0);
    const auto events = session.drainEvents();
    // Mismatched DisconnectNotice, ErrorNotice, Pong and StartGameNotice headers still yield their
    // event, only without the payload's text.
    ASSERT_EQ(events.size(), 1u) << c.text;
    EXPECT_EQ(events[0].type, c.type) << c.text;
    EXPECT_EQ(events[0].text, c.text);
    EXPECT_EQ(session.state(), c.state) << c.text;
    c.check(events[0]);
    // No Opened was delivered, so not even a ConnectRequest went out. No server packet, a Pong
    // included, makes the session send a reply.
    EXPECT_TRUE(link->sent.empty()) << c.text;
  }
}

// After an acceptance, none of these produce an event, a send or a state change: a server-sent
// Ping, the client-side request types, mismatched headers of types with no fallback, an unknown
// type value, and a Packet event with no packet.
TEST_F(ClientSessionTest, IgnoresClientSidePacketsAndMismatchedPayloads) {
  connectAs(5);
  // Baseline: connectAs left only the ConnectRequest.
  const std::size_t sent = link_->sent.size();
  deliver({packetEvent(serverPacket(shared::Ping{5})),
           packetEvent(serverPacket(shared::ConnectRequest{"x"})),
           packetEvent(serverPacket(shared::SpectateRequest{3})),
           packetEvent(serverPacket(shared::StartGameRequest{})),
           packetEvent(serverPacket(shared::AddBotRequest{1})),
           packetEvent(serverPacket(shared::GarbageAttackRequest{})),
           packetEvent(serverPacket(shared::DebugArenaDumpRequest{})),
           packetEvent(mismatched(PacketType::ConnectAccept, shared::Ping{})),
           packetEvent(mismatched(PacketType::ChatMessage, shared::ErrorNotice{"x"})),
           packetEvent(mismatched(PacketType::LobbyStateSnapshot, shared::Ping{})),
           packetEvent(mismatched(PacketType::ArenaBootstrap, shared::ArenaEvent{})),
           packetEvent(mismatched(PacketType::ArenaInputFrame, shared::ArenaHashSample{})),
           packetEvent(mismatched(PacketType::ArenaEvent, shared::ArenaInputFrame{})),
           packetEvent(mismatched(PacketType::ArenaHashSample, shared::ArenaEvent{})),
           packetEvent(mismatched(PacketType::ArenaAssignment, shared::SpectateNotice{})),
           packetEvent(mismatched(PacketType::SpectateNotice, shared::ArenaAssignment{})),
           packetEvent(mismatched(static_cast<PacketType>(42), shared::Ping{})),
           {TransportEventType::Packet, {}, std::nullopt}});
  EXPECT_TRUE(session_.drainEvents().empty());
  EXPECT_EQ(link_->sent.size(), sent);
  EXPECT_EQ(session_.state(), SessionState::Connected);
  // The id from the acceptance survives all of them.
  EXPECT_EQ(session_.clientId(), 5u);
}

// Four events from one poll come out in queue order. The Closed after the acceptance ends the
// session but keeps the client id 3 that the acceptance assigned.
TEST_F(ClientSessionTest, KeepsArrivalOrderWithinOnePoll) {
  startConnecting();
  session_.drainEvents();
  deliver({packetEvent(serverPacket(shared::ConnectAccept{3, ""})),
           packetEvent(serverPacket(shared::Pong{})),
           packetEvent(serverPacket(shared::ChatMessage{"a", "b"})),
           {TransportEventType::Closed, "x", {}}});
  const auto events = session_.drainEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].type, SessionEventType::Connected);
  EXPECT_EQ(events[1].text, "pong");
  EXPECT_EQ(events[2].text, "a: b");
  EXPECT_EQ(events[3].type, SessionEventType::Disconnected);
  EXPECT_EQ(events[3].text, "transport closed: x");
  EXPECT_EQ(session_.state(), SessionState::Disconnected);
  EXPECT_EQ(session_.clientId(), 3u);
}

// A transport Error ends an accepted session with one Error event whose text prefixes the
// transport's message. The client id is kept.
TEST_F(ClientSessionTest, TransportErrorsEndTheSession) {
  connectAs(2);
  deliver({{TransportEventType::Error, "decode failed: invalid magic", {}}});
  const auto events = session_.drainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, SessionEventType::Error);
  EXPECT_EQ(events[0].text, "transport error: decode failed: invalid magic");
  EXPECT_EQ(session_.state(), SessionState::Disconnected);
  EXPECT_EQ(session_.clientId(), 2u);
}

// Each link ends once: whatever it still delivers after its end was reported (a match, an acceptance,
// another end) is not handed on, until the link reopens.
TEST_F(ClientSessionTest, NothingALinkDeliversAfterItsReportedEndIsHandedOn) {
  // Queued right after each ending in the same poll. None of them may produce an event, not even
  // the second acceptance or the second end.
  const std::vector<TransportEvent> later = {
      packetEvent(serverPacket(shared::StartGameNotice{"ann"})),
      packetEvent(serverPacket(shared::ArenaAssignment{7, 7})),
      packetEvent(serverPacket(shared::ConnectAccept{9, "again"})),
      packetEvent(serverPacket(shared::DisconnectNotice{"twice"})),
      {TransportEventType::Closed, "gone", {}},
  };
  struct Case {
    const char* name;
    bool accepted_first;
    TransportEvent ending;
    SessionEventType type;
    std::string text;
  };
  // Two transport errors, one after and one before an acceptance, and one server DisconnectNotice
  // after an acceptance.
  for (const Case& c : {Case{"unreadable message",
                             true,
                             {TransportEventType::Error, "decode failed: invalid magic", {}},
                             SessionEventType::Error,
                             "transport error: decode failed: invalid magic"},
                        Case{"unknown type before the acceptance",
                             false,
                             {TransportEventType::Error, "decode failed: unknown packet type", {}},
                             SessionEventType::Error,
                             "transport error: decode failed: unknown packet type"},
                        Case{"disconnect notice", true, packetEvent(serverPacket(shared::DisconnectNotice{"bye"})),
                             SessionEventType::Disconnected, "disconnect: bye"}}) {
    SCOPED_TRACE(c.name);
    auto link = std::make_shared<FakeLink>();
    ClientSession session(std::make_unique<FakeTransport>(link));
    std::string error;
    ASSERT_TRUE(session.connect("h", 9000, "/", "pilot", error));
    // The Opened makes the session send its ConnectRequest before any ending arrives.
    link->pending = {{TransportEventType::Opened, "websocket connected", {}}};
    if (c.accepted_first) link->pending.push_back(packetEvent(serverPacket(shared::ConnectAccept{2, ""})));
    session.poll(0);
    session.drainEvents();
    // The ending and everything after it arrive in one batch, so the session has to stop handing
    // events on partway through a poll.
    link->pending = {c.ending};
    link->pending.insert(link->pending.end(), later.begin(), later.end());
    session.poll(0);
    const auto events = session.drainEvents();
    // Only the ending itself is reported.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, c.type);
    EXPECT_EQ(events[0].text, c.text);
    EXPECT_EQ(session.state(), SessionState::Disconnected);

    // The link reopens on its own: it is heard again.
    link->pending = {{TransportEventType::Opened, "websocket connected", {}},
                     packetEvent(serverPacket(shared::ConnectAccept{9, "again"}))};
    session.poll(0);
    // A fresh acceptance on the reopened link makes the session Connected, even though the ended
    // link's late acceptance was ignored.
    EXPECT_EQ(session.state(), SessionState::Connected);
  }
}

// Only an accepted connection receives a match: a match packet before the ConnectAccept ends the link
// with one Error event, and nothing after it is handed on.
TEST_F(ClientSessionTest, AMatchBeforeTheAcceptanceEndsTheLink) {
  struct Case {
    shared::PacketPayload payload;
    const char* name;
  };
  // Only the arena id is set, and the other fields keep their defaults.
  shared::ArenaBootstrap bootstrap;
  bootstrap.arena_id = 7;
  // One case per match packet kind. Each name is the wire name that the Error text quotes.
  for (const auto& [payload, name] : {Case{shared::StartGameNotice{"ann"}, "start_game_notice"},
                                      {shared::ArenaAssignment{7, 7}, "arena_assignment"},
                                      {bootstrap, "arena_bootstrap"},
                                      {shared::ArenaInputFrame{7, 0}, "arena_input_frame"},
                                      {shared::ArenaEvent{7, 0}, "arena_event"},
                                      {shared::ArenaHashSample{7, 0, 0, 0}, "arena_hash_sample"},
                                      {shared::SpectateNotice{7, {7}}, "spectate_notice"}}) {
    SCOPED_TRACE(name);
    auto link = std::make_shared<FakeLink>();
    ClientSession session(std::make_unique<FakeTransport>(link));
    std::string error;
    ASSERT_TRUE(session.connect("h", 9000, "/", "pilot", error));
    link->open = true;
    // The lobby snapshot before the match shows that only match packets are refused before
    // acceptance, not every server packet. The ConnectAccept queued last is never acted on.
    link->pending = {{TransportEventType::Opened, "websocket connected", {}},
                     packetEvent(serverPacket(shared::LobbyStateSnapshot{{"pilot"}})),
                     packetEvent(serverPacket(payload)),
                     packetEvent(serverPacket(shared::ConnectAccept{2, ""}))};
    session.poll(0);
    const auto events = session.drainEvents();
    ASSERT_EQ(events.size(), 4u);  // connecting, transport opened, the lobby (harmless before), the end
    EXPECT_EQ(events[2].type, SessionEventType::LobbySnapshot);
    EXPECT_EQ(events[3].type, SessionEventType::Error);
    EXPECT_EQ(events[3].text, std::string("the server sent ") + name + " before accepting the connection");
    EXPECT_EQ(session.state(), SessionState::Disconnected);
    // The session closed the transport itself, since the fake never closes on its own.
    EXPECT_EQ(link->closes, 1);
  }
  // Accepted first, the same packet is the match's.
  connectAs(2);
  deliver({packetEvent(serverPacket(shared::StartGameNotice{"ann"}))});
  const auto events = session_.drainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, SessionEventType::StartGame);
}

// The acceptance belongs to the link it came on. An accepted link ends, the transport reopens on its
// own and the session asks again: a match before the new ConnectAccept ends the new link as it would
// have ended the first.
TEST_F(ClientSessionTest, AnAcceptanceHoldsForItsOwnLinkOnly) {
  connectAs(2);
  // The accepted link is lost, and its Closed yields the only event.
  link_->open = false;
  deliver({{TransportEventType::Closed, "gone", {}}});
  ASSERT_EQ(session_.drainEvents().size(), 1u);  // the end of the accepted link

  // On the reopened link the session sends a second ConnectRequest on Opened. The StartGameNotice
  // arrives before the new ConnectAccept, so the earlier acceptance does not cover it.
  link_->open = true;
  deliver({{TransportEventType::Opened, "websocket connected", {}},
           packetEvent(serverPacket(shared::StartGameNotice{"ann"})),
           packetEvent(serverPacket(shared::ConnectAccept{2, ""}))});
  ASSERT_EQ(link_->sent.size(), 2u);
  EXPECT_EQ(link_->sent[1].header.type, PacketType::ConnectRequest);
  const auto events = session_.drainEvents();
  ASSERT_EQ(events.size(), 2u);  // transport opened, the end
  EXPECT_EQ(events[0].text, "transport opened");
  EXPECT_EQ(events[1].type, SessionEventType::Error);
  EXPECT_EQ(events[1].text, "the server sent start_game_notice before accepting the connection");
  EXPECT_EQ(session_.state(), SessionState::Disconnected);
  // The first link's Closed did not close the transport. This single close comes from ending the
  // reopened link.
  EXPECT_EQ(link_->closes, 1);
}

// The one Error that ends a link the server did not accept in time, the transport closed by it.
void expectEndedByTheAcceptTimeout(const SessionEvent& event, const std::string& seconds, const ClientSession& session,
                                   const FakeLink& link) {
  // seconds is the timeout as printed in the text: "0" for 0 ms and "0.06" for 60 ms in the tests
  // below.
  EXPECT_EQ(event.type, SessionEventType::Error);
  EXPECT_EQ(event.text, "the server did not accept the connection within " + seconds + " s");
  EXPECT_EQ(session.state(), SessionState::Disconnected);
  EXPECT_EQ(link.closes, 1);
}

// An attempt the server never accepts ends after the accept timeout, with one Error event; an accepted
// one is not timed.
TEST_F(ClientSessionTest, AnAttemptNeverAcceptedEndsAfterTheAcceptTimeout) {
  EXPECT_EQ(ClientSession::kDefaultAcceptTimeout, std::chrono::seconds(10));
  // With a zero timeout, the link ends in the same poll that delivered Opened, right after the
  // "transport opened" Info.
  session_.setAcceptTimeout(std::chrono::milliseconds(0));
  startConnecting();
  const auto events = session_.drainEvents();
  ASSERT_EQ(events.size(), 3u);
  expectEndedByTheAcceptTimeout(events[2], "0", session_, *link_);
  // A further poll adds nothing, so the attempt ends only once.
  session_.poll(0);
  EXPECT_TRUE(session_.drainEvents().empty());

  auto link = std::make_shared<FakeLink>();
  ClientSession accepted(std::make_unique<FakeTransport>(link));
  // Twice this timeout passes after the acceptance, yet the session stays Connected and does not
  // close the transport.
  accepted.setAcceptTimeout(std::chrono::milliseconds(20));
  std::string error;
  ASSERT_TRUE(accepted.connect("h", 9000, "/", "pilot", error));
  link->pending = {{TransportEventType::Opened, "websocket connected", {}},
                   packetEvent(serverPacket(shared::ConnectAccept{2, ""}))};
  accepted.poll(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  accepted.poll(0);
  EXPECT_EQ(accepted.state(), SessionState::Connected);
  EXPECT_EQ(link->closes, 0);
}

// An attempt that ended before its accept deadline, its link lost or failed or this side having
// disconnected, has nothing left to time: polled past the deadline, it reports no second end and does
// not close the transport again.
TEST(ClientSessionAcceptDeadline, AnAttemptThatEndedReportsNothingMorePastItsDeadline) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    std::function<void(ClientSession&, FakeLink&)> end;
    std::vector<SessionEventType> reported;  // what the end itself reports
    int closes;                              // of the transport, by the end itself
  };
  // Builds an ending that marks the link closed and delivers one transport event in one poll.
  const auto lose = [](TransportEvent event) {
    return [event](ClientSession& session, FakeLink& link) {
      link.open = false;
      link.pending = {event};
      session.poll(0);
    };
  };
  // A link that closed or failed reports one event and is not closed by the session. A local
  // disconnect reports nothing and closes the transport once.
  const Case cases[] = {
      {"link closed", lose({TransportEventType::Closed, "gone", {}}), {SessionEventType::Disconnected}, 0},
      {"link failed", lose({TransportEventType::Error, "connection reset", {}}), {SessionEventType::Error}, 0},
      {"disconnected", [](ClientSession& session, FakeLink&) { session.disconnect("bye"); }, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = std::make_shared<FakeLink>();
    ClientSession session(std::make_unique<FakeTransport>(link));
    session.setAcceptTimeout(100ms);
    std::string error;
    ASSERT_TRUE(session.connect("h", 9000, "/", "pilot", error));
    // Taken after connect, so the request sent on Opened has a deadline no earlier than this.
    // Sleeping to 50 ms past it is sure to cross the real deadline.
    const auto deadline = std::chrono::steady_clock::now() + 100ms;
    link->open = true;
    link->pending = {{TransportEventType::Opened, "websocket connected", {}}};
    session.poll(0);
    session.drainEvents();
    c.end(session, *link);
    // If the ending itself ran past the deadline, the later polls would prove nothing.
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the attempt had to end before its deadline";
    std::vector<SessionEventType> reported;
    for (const SessionEvent& event : session.drainEvents()) reported.push_back(event.type);
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(link->closes, c.closes);

    std::this_thread::sleep_until(deadline + 50ms);
    // Two polls past the deadline, so neither a first check nor a repeated one may report a
    // timeout.
    session.poll(0);
    session.poll(0);
    EXPECT_TRUE(session.drainEvents().empty());
    EXPECT_EQ(link->closes, c.closes);
  }
}

// The transport reopens a lost link on its own and the session asks again: however the last link
// ended, the new one waits for the acceptance for the whole timeout from its own request, however long
// the session has lived, and then ends as the first link would, with one Error and the transport closed.
TEST(ClientSessionAcceptDeadline, EveryReopenedLinkWaitsForTheAcceptanceForTheTimeout) {
  using namespace std::chrono_literals;
  // 60 ms prints as "0.06" in the timeout message.
  constexpr auto kTimeout = 60ms;
  const TransportEvent opened{TransportEventType::Opened, "websocket connected", {}};
  const TransportEvent accepted = packetEvent(serverPacket(shared::ConnectAccept{2, ""}));
  const TransportEvent closed{TransportEventType::Closed, "gone", {}};
  struct Case {
    const char* name;
    std::vector<TransportEvent> first_link;  // from its opening to its end
  };
  // Every way a first link can end: lost after or before acceptance, failed before acceptance, or
  // ended by the server's notice followed by the close.
  const Case cases[] = {
      {"accepted, then lost", {opened, accepted, closed}},
      {"lost before the acceptance", {opened, closed}},
      {"failed before the acceptance", {opened, {TransportEventType::Error, "connection reset", {}}}},
      {"ended by the server", {opened, accepted, packetEvent(serverPacket(shared::DisconnectNotice{"bye"})), closed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = std::make_shared<FakeLink>();
    ClientSession session(std::make_unique<FakeTransport>(link));
    session.setAcceptTimeout(kTimeout);
    std::string error;
    ASSERT_TRUE(session.connect("h", 9000, "/", "pilot", error));
    link->pending = c.first_link;
    session.poll(0);
    // Longer than the timeout since `connect` and since the first link's request.
    std::this_thread::sleep_for(kTimeout + 20ms);
    session.poll(0);
    session.drainEvents();
    // An accepted link and a link that has already ended are both left untimed, so nothing closed
    // the transport.
    EXPECT_EQ(link->closes, 0) << "an ended link is not timed";

    // The reopened link makes the session send a second ConnectRequest, which starts a new
    // deadline.
    link->pending = {opened};
    session.poll(0);
    const auto reopened = std::chrono::steady_clock::now();
    std::vector<std::string> texts;
    for (const SessionEvent& event : session.drainEvents()) texts.push_back(event.text);
    // Reopening after the old deadline has passed reports only the opening, not an immediate
    // timeout.
    ASSERT_EQ(texts, std::vector<std::string>{"transport opened"});
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(link->sent[1].header.type, PacketType::ConnectRequest);

    // 5 ms past the new link's own deadline, counted from its own request.
    std::this_thread::sleep_until(reopened + kTimeout + 5ms);
    session.poll(0);
    session.poll(0);
    const auto events = session.drainEvents();
    // One Error with the transport closed, the same end as a first link that is never accepted.
    ASSERT_EQ(events.size(), 1u);
    expectEndedByTheAcceptTimeout(events[0], "0.06", session, *link);
  }
}

// text is the Error a request gets when not connected. payload is the packet it sends when
// connected.
struct RequestCase {
  std::string text;
  std::function<void(ClientSession&)> request;
  shared::PacketPayload payload;
};

// The two tests below match events and packets to these cases by index, so their order matters.
std::vector<RequestCase> requestCases() {
  // Arena 9, frame 41. The connected test expects this frame to be sent unchanged.
  const shared::ArenaInputFrame frame{9, 41, 1, -1, true, true, {true, false, true}};
  // The chat packet's sender is "pilot", the name given to connect, because sendChat takes only
  // the text.
  return {
      {"cannot send chat while disconnected", [](ClientSession& s) { s.sendChat("gl hf"); },
       shared::ChatMessage{"pilot", "gl hf"}},
      {"cannot start game while disconnected",
       [](ClientSession& s) {
         s.requestStartGame(2, {3, 1, 4});
       },
       shared::StartGameRequest{2, {3, 1, 4}}},
      {"cannot add bot while disconnected", [](ClientSession& s) { s.requestAddBot(8); }, shared::AddBotRequest{8}},
      {"cannot request garbage attack while disconnected", [](ClientSession& s) { s.requestGarbageAttack(9, 40); },
       shared::GarbageAttackRequest{9, 40}},
      {"cannot request arena dump while disconnected", [](ClientSession& s) { s.requestDebugArenaDump(9, 600); },
       shared::DebugArenaDumpRequest{9, 600}},
      {"cannot send arena input while disconnected", [frame](ClientSession& s) { s.sendArenaInputFrame(frame); },
       frame},
      {"cannot request spectate while disconnected", [](ClientSession& s) { s.requestSpectate(6); },
       shared::SpectateRequest{6}},
  };
}

TEST_F(ClientSessionTest, RequestsWhileNotConnectedBecomeErrors) {
  const auto cases = requestCases();
  // These Disconnected errors are queued but dropped by the drainEvents after startConnecting, so
  // only the Connecting round is checked below.
  for (const RequestCase& c : cases) c.request(session_);  // Disconnected
  startConnecting();
  session_.drainEvents();
  for (const RequestCase& c : cases) c.request(session_);  // Connecting
  const auto events = session_.drainEvents();
  // Each request yields exactly one Error, in call order, and none reaches the transport.
  ASSERT_EQ(events.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(events[i].type, SessionEventType::Error);
    EXPECT_EQ(events[i].text, cases[i].text);
  }
  // Only the ConnectRequest went out, and no sequence number was used by the refused requests.
  ASSERT_EQ(link_->sent.size(), 1u);
  // Accepting now lets the same kind of request go out.
  deliver({packetEvent(serverPacket(shared::ConnectAccept{5, ""}))});
  session_.sendChat("now");
  ASSERT_EQ(link_->sent.size(), 2u);
  EXPECT_EQ(link_->sent[1].header.sequence, 2u);
}

TEST_F(ClientSessionTest, RequestsWhileConnectedSendTheirPacketsInSequence) {
  connectAs(11);
  const auto cases = requestCases();
  for (const RequestCase& c : cases) c.request(session_);
  EXPECT_TRUE(session_.drainEvents().empty());
  // One more than the cases, because connectAs's ConnectRequest comes first.
  ASSERT_EQ(link_->sent.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Packet& packet = link_->sent[i + 1];
    EXPECT_EQ(packet.payload, cases[i].payload) << cases[i].text;
    EXPECT_EQ(packet.header.type, shared::packetTypeForPayload(cases[i].payload));
    // Sequence i + 2: the ConnectRequest took 1 and each request takes the next, so the seventh
    // request gets 8.
    EXPECT_EQ(packet.header.sequence, i + 2);
    // The client id comes from the acceptance, 11, and ack stays 0 whatever the server's headers
    // carried.
    EXPECT_EQ(packet.header.client_id, 11u);
    EXPECT_EQ(packet.header.ack, 0u);
  }
}

TEST_F(ClientSessionTest, DisconnectSendsTheNoticeOnlyWhileOpenAndWaitsForTheTransport) {
  connectAs(1);
  // With the transport open, disconnect sends a DisconnectNotice with the next sequence, 2, closes
  // the transport and moves to Disconnecting without queueing an event.
  session_.disconnect("client shutdown");
  EXPECT_EQ(session_.state(), SessionState::Disconnecting);
  ASSERT_EQ(link_->sent.size(), 2u);
  EXPECT_EQ(std::get<shared::DisconnectNotice>(link_->sent[1].payload).reason, "client shutdown");
  EXPECT_EQ(link_->sent[1].header.sequence, 2u);
  EXPECT_EQ(link_->closes, 1);
  EXPECT_TRUE(session_.drainEvents().empty());

  session_.disconnect("again");  // the transport is no longer open: close only
  EXPECT_EQ(link_->sent.size(), 2u);
  // The first close cleared open in the fake, so this call closes again without sending.
  EXPECT_EQ(link_->closes, 2);
  EXPECT_EQ(session_.state(), SessionState::Disconnecting);

  // Only the transport's Closed completes the move to Disconnected.
  deliver({{TransportEventType::Closed, "Normal closure", {}}});
  EXPECT_EQ(session_.state(), SessionState::Disconnected);
  // Once Disconnected, disconnect neither sends nor closes.
  session_.disconnect("third");
  EXPECT_EQ(link_->closes, 2);
}

TEST_F(ClientSessionTest, DisconnectWhileConnectingClosesWithoutANotice) {
  std::string error;
  ASSERT_TRUE(session_.connect("h", 1, "/", "pilot", error));
  // No Opened arrived and the link was never marked open, so disconnect only closes.
  session_.disconnect("bye");
  EXPECT_EQ(session_.state(), SessionState::Disconnecting);
  EXPECT_TRUE(link_->sent.empty());
  EXPECT_EQ(link_->closes, 1);
}

TEST_F(ClientSessionTest, TextsTheProtocolCannotCarryNeverThrow) {
  connectAs(1);
  const std::string longest_chat(shared::kMaxChatBytes, 'c');
  // One byte over kMaxChatBytes, which the error text gives as 240. The chat is refused with an
  // Error and nothing is sent.
  session_.sendChat(longest_chat + "c");
  auto events = session_.drainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, SessionEventType::Error);
  EXPECT_EQ(events[0].text, "cannot send chat: message exceeds 240 bytes");
  EXPECT_EQ(link_->sent.size(), 1u);
  // Exactly the limit goes out with sequence 2, so the refused chat used no sequence number.
  session_.sendChat(longest_chat);
  ASSERT_EQ(link_->sent.size(), 2u);
  EXPECT_EQ(link_->sent[1].header.sequence, 2u);

  // A transport that throws on send is reported, never passed on.
  link_->throw_on_send = true;
  EXPECT_NO_THROW(session_.requestAddBot(1));
  events = session_.drainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, SessionEventType::Error);
  // The text names the packet's wire type and the exception's what().
  EXPECT_EQ(events[0].text, "cannot send add_bot_request: boom");
  link_->throw_on_send = false;

  // An over-long disconnect reason is cut to the limit, before a UTF-8 sequence that would not fit.
  session_.disconnect(std::string(shared::kMaxChatBytes - 1, 'r') + "\xc3\xa9" + "tail");
  const auto& reason = std::get<shared::DisconnectNotice>(link_->sent.back().payload).reason;
  // kMaxChatBytes - 1 plain bytes plus a two-byte sequence is one byte over the limit. The cut
  // therefore falls before the whole sequence, leaving kMaxChatBytes - 1 bytes rather than half a
  // character.
  EXPECT_EQ(reason, std::string(shared::kMaxChatBytes - 1, 'r'));
  // The shortened reason encodes without throwing.
  EXPECT_NO_THROW(shared::encodePacket(link_->sent.back()));
}

TEST_F(ClientSessionTest, ReplacesControlCharactersInServerTexts) {
  startConnecting();
  session_.drainEvents();
  // The chat literal is split after \xc2\x9b because a following c would otherwise be read as part
  // of that hex escape.
  deliver({packetEvent(serverPacket(shared::ConnectAccept{1, "line\nbreak"})),
           packetEvent(serverPacket(shared::ChatMessage{"e\x1b[2J",
                                                        "bell\a and \xc2\x9b"
                                                        "c"})),
           packetEvent(serverPacket(shared::ErrorNotice{"tab\there\x7f"})),
           packetEvent(serverPacket(shared::LobbyStateSnapshot{{"a\rb"}})),
           packetEvent(serverPacket(shared::StartGameNotice{"\x01x"})),
           packetEvent(serverPacket(shared::DisconnectNotice{std::string("bye\0now", 7)}))});
  const auto events = session_.drainEvents();
  ASSERT_EQ(events.size(), 6u);
  // Every control character becomes one '?', here a newline.
  EXPECT_EQ(events[0].text, "connected as client_id=1 motd=\"line?break\"");
  // ESC and BEL become '?', and the two-byte sequence \xc2\x9b becomes a single '?' rather than
  // two.
  EXPECT_EQ(events[1].text, "e?[2J: bell? and ?c");
  // Tab and DEL count as control characters too.
  EXPECT_EQ(events[2].text, "server error: tab?here?");
  EXPECT_EQ(events[3].player_names, std::vector<std::string>{"a?b"});
  EXPECT_EQ(events[4].text, "game started by ?x");
  // Built with length 7 so the embedded NUL is kept, and it becomes '?' like the others.
  EXPECT_EQ(events[5].text, "disconnect: bye?now");
}

}  // namespace
}  // namespace quorvantile::net

// The network client against the test game server over loopback, with a host that writes down what the
// client asks of the application, in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "live_session.h"
#include "net/native_websocket_transport.h"
#include "network_client.h"
#include "quorvantile/sim/match_rules.h"
#include "test_game_server.h"
#include "test_websocket_server.h"

namespace quorvantile {
namespace {

using net::testing::messageBytes;
using net::testing::TestGameServer;
using net::testing::TestWebSocketServer;
using net::testing::waitUntil;

const char* levelWord(MatchNoticeLevel level) {
  switch (level) {
    case MatchNoticeLevel::Info:
      return "info";
    case MatchNoticeLevel::Warning:
      return "warning";
    case MatchNoticeLevel::Error:
      return "error";
  }
  return "?";
}

// Each call as a word; each console line as its level and text. The arena log's lines are left out.
class RecordingHost final : public NetworkClientHost {
 public:
  void enterLobby() override { calls.push_back("lobby"); }
  void endLocalReplay() override { calls.push_back("end replay"); }
  std::uint64_t localArenaFrame() const override { return arena_ ? arena_->simulationFrame() : 0; }
  void enterNetworkedMatch() override { calls.push_back("match"); }
  LiveGameState& startLocalArena(const shared::ArenaBootstrap& bootstrap) override {
    calls.push_back("arena " + std::to_string(bootstrap.arena_id));
    arena_.emplace(startArena(netplay::arenaStartOf(bootstrap)));
    arena_stopped_ = false;
    return *arena_;
  }
  LiveGameState* localArena() override { return arena(); }
  void stopLocalArena() override {
    calls.push_back("stop arena");
    arena_stopped_ = true;
  }
  void returnToTitle() override { calls.push_back("title"); }
  void notice(MatchNotice notice) override {
    if (notice.route == MatchNoticeRoute::ConsoleEcho) calls.push_back(levelWord(notice.level) + (": " + notice.text));
  }

  // The calls that are no console line.
  std::vector<std::string> reactions() const {
    std::vector<std::string> result;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(result),
                 [](const std::string& call) { return call.find(": ") == std::string::npos; });
    return result;
  }
  // The call right after the first one equal to `call`; empty when there is none.
  std::string after(const std::string& call) const {
    const auto found = std::find(calls.begin(), calls.end(), call);
    return found == calls.end() || found + 1 == calls.end() ? std::string() : *(found + 1);
  }

  std::vector<std::string> calls;
  // The local arena the controlled arena's bootstrap started; none before.
  LiveGameState* arena() { return arena_ && !arena_stopped_ ? &*arena_ : nullptr; }

 private:
  std::optional<LiveGameState> arena_;
  bool arena_stopped_ = false;
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class NetworkClientTest : public ::testing::Test {
 protected:
  void connect() {
    std::string error;
    ASSERT_TRUE(client_.connect("127.0.0.1", server_.port(), "pilot", error)) << error;
    ASSERT_TRUE(pumpUntil([&] { return client_.lobbyPlayers().size() == 1; }));
  }

  bool pumpUntil(const std::function<bool()>& done) {
    return waitUntil([&] {
      client_.pump();
      return done();
    });
  }

  TestGameServer server_;
  RecordingHost host_;
  NetworkClient client_{host_};
};

TEST_F(NetworkClientTest, TheHostIsAskedAtEachEventsTurnFromTheLobbyThroughAMatchBackToTheTitle) {
  connect();
  // The lobby is shown before the server's welcome is printed.
  EXPECT_EQ(host_.reactions(), (std::vector<std::string>{"lobby"}));
  EXPECT_TRUE(startsWith(host_.after("lobby"), "info: connected as client_id=")) << host_.after("lobby");

  client_.requestAddBot(1);
  ASSERT_TRUE(pumpUntil([&] { return client_.lobbyPlayers().size() == 2; }));
  client_.requestStartGame(PlayerPrimaryShotKind::Straight, kDefaultPlayerAbilityLoadout);
  ASSERT_TRUE(pumpUntil([&] { return client_.match().controlledArenaReady(); }));
  EXPECT_TRUE(client_.liveGameActive());
  // A replay ends before the live game is shown, and the local arena starts from its bootstrap once
  // the match runs; the bot's arena asks nothing of the application.
  const std::string own = "arena " + std::to_string(client_.match().views().controlledArenaId());
  EXPECT_EQ(host_.reactions(), (std::vector<std::string>{"lobby", "end replay", "match", own}));
  EXPECT_TRUE(startsWith(host_.after("match"), "info: ")) << host_.after("match");

  ASSERT_TRUE(client_.disconnect("done"));
  ASSERT_TRUE(pumpUntil([&] { return client_.session() == nullptr; }));
  // The link's end: the replay is closed, the line printed, and then the title shown.
  ASSERT_GE(host_.calls.size(), 3u);
  const std::vector<std::string> last(host_.calls.end() - 3, host_.calls.end());
  EXPECT_EQ(last[0], "end replay");
  EXPECT_TRUE(startsWith(last[1], "warning: transport closed")) << last[1];
  EXPECT_EQ(last[2], "title");
  EXPECT_FALSE(client_.liveGameActive());
  EXPECT_TRUE(client_.lobbyPlayers().empty());
  EXPECT_EQ(client_.match().views().controlledArenaId(), 0u);
  EXPECT_TRUE(client_.match().playbacks().empty());
  EXPECT_FALSE(client_.disconnect("again"));
}

TEST_F(NetworkClientTest, ClosingTellsTheServerWhyAndDropsTheSession) {
  connect();
  client_.closeSession("client shutdown");
  EXPECT_EQ(client_.session(), nullptr);
  EXPECT_EQ(client_.sessionState(), std::nullopt);
  ASSERT_TRUE(server_.waitForPackets(shared::PacketType::DisconnectNotice, 1));
  EXPECT_EQ(std::get<shared::DisconnectNotice>(server_.received(shared::PacketType::DisconnectNotice)[0].packet.payload)
                .reason,
            "client shutdown");
}

TEST_F(NetworkClientTest, SpectatingAsksTheServerEvenForAPlayerWhoControlsAnArena) {
  connect();
  client_.requestAddBot(1);
  ASSERT_TRUE(pumpUntil([&] { return client_.lobbyPlayers().size() == 2; }));
  client_.requestStartGame(PlayerPrimaryShotKind::Straight, kDefaultPlayerAbilityLoadout);
  ASSERT_TRUE(pumpUntil([&] { return client_.match().controlledArenaReady(); }));
  const shared::ArenaId own = client_.match().views().controlledArenaId();
  const shared::ArenaId other = own == TestGameServer::kFirstArenaId ? own + 1 : TestGameServer::kFirstArenaId;

  client_.spectate(other);
  EXPECT_EQ(client_.match().views().playerPrimaryViewArenaId(), other);
  ASSERT_TRUE(server_.waitForPackets(shared::PacketType::SpectateRequest, 1));
  EXPECT_EQ(std::get<shared::SpectateRequest>(server_.received(shared::PacketType::SpectateRequest)[0].packet.payload)
                .primary_view_arena_id,
            other);
}

// The real WebSocket transport, holding what it receives while `held` is set and then handing it all
// over in one poll: a burst of messages reaches the session in one pump however the network thread
// and the test thread happen to interleave.
class BurstTransport final : public net::ClientTransport {
 public:
  struct Gate {
    std::atomic<bool> held{false};
    std::atomic<std::size_t> waiting{0};
  };

  explicit BurstTransport(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  bool connect(const std::string& host, int port, const std::string& path, std::string& error) override {
    return link_.connect(host, port, path, error);
  }
  void poll(int timeout_ms) override { link_.poll(timeout_ms); }
  void send(const shared::Packet& packet) override { link_.send(packet); }
  void close() override { link_.close(); }
  bool isOpen() const override { return link_.isOpen(); }
  std::vector<net::TransportEvent> drainEvents() override {
    for (net::TransportEvent& event : link_.drainEvents()) held_.push_back(std::move(event));
    if (gate_->held) {
      gate_->waiting = held_.size();
      return {};
    }
    gate_->waiting = 0;
    return std::exchange(held_, {});
  }

 private:
  std::shared_ptr<Gate> gate_;
  net::NativeWebSocketTransport link_;
  std::vector<net::TransportEvent> held_;
};

// A client against a server that plays a script instead of a game: the test sends each message itself.
class ScriptedLink {
 public:
  // Connects and waits until the server has the client's ConnectRequest; `accept` answers it.
  void connect(bool accept) {
    std::string error;
    ASSERT_TRUE(client_.connect("127.0.0.1", server_.port(), "pilot", error)) << error;
    connection_ = server_.connection(0);
    ASSERT_NE(connection_, 0);
    ASSERT_TRUE(pumpUntil([&] { return !server_.messages().empty(); }));  // the ConnectRequest
    if (!accept) return;
    server_.send(connection_, messageBytes(shared::ConnectAccept{4, "hi"}));
    ASSERT_TRUE(pumpUntil([&] { return client_.sessionState() == net::SessionState::Connected; }));
  }

  // The server's messages reach the client in one poll.
  void sendBurst(const std::vector<std::string>& messages) {
    gate_->held = true;
    for (const std::string& message : messages) server_.send(connection_, message);
    ASSERT_TRUE(pumpUntil([&] { return gate_->waiting >= messages.size(); }));
    gate_->held = false;
    client_.pump();
  }

  bool pumpUntil(const std::function<bool()>& done) {
    return waitUntil([&] {
      client_.pump();
      return done();
    });
  }

  // `steps` frames of the match: the local arena steps while it flies an arena, then the views replay.
  void play(int steps) {
    for (int step = 0; step < steps; ++step) {
      if (LiveGameState* local = host_.arena()) client_.stepControlledArena(*local, LiveGameInput{});
      client_.runPlaybackPass(host_.arena());
    }
  }

  // Console lines of level warning or error, and every reaction, from the call at `from` on.
  std::vector<std::string> callsFrom(std::size_t from) const {
    std::vector<std::string> result(host_.calls.begin() + static_cast<std::ptrdiff_t>(from), host_.calls.end());
    std::erase_if(result, [](const std::string& call) { return startsWith(call, "info: "); });
    return result;
  }

  TestWebSocketServer server_;
  int connection_ = 0;
  std::shared_ptr<BurstTransport::Gate> gate_ = std::make_shared<BurstTransport::Gate>();
  RecordingHost host_;
  NetworkClient client_{host_, [gate = gate_] { return std::make_unique<BurstTransport>(gate); }};
};

shared::ArenaBootstrap scriptedBootstrap(shared::ArenaId arena_id, std::uint32_t start_frame = 0,
                                         std::uint64_t seed = 3) {
  shared::ArenaBootstrap bootstrap;
  bootstrap.arena_id = arena_id;
  bootstrap.random_seed = seed;
  bootstrap.arena_width = 480;
  bootstrap.arena_height = 640;
  bootstrap.start_frame = start_frame;
  return bootstrap;
}

std::string arenaBootstrapMessage(shared::ArenaId arena_id, std::uint32_t start_frame = 0, std::uint64_t seed = 3) {
  return messageBytes(scriptedBootstrap(arena_id, start_frame, seed));
}

// However a link ends, nothing it delivers after its end is applied: the player is on the title with
// one line saying why, with no session, no match and no lobby behind it.
TEST(ScriptedServerTest, NothingALinkDeliversAfterItsEndIsApplied) {
  const std::vector<std::string> match = {messageBytes(shared::StartGameNotice{"ann"}),
                                          messageBytes(shared::ArenaAssignment{7, 7}), arenaBootstrapMessage(7)};
  struct Case {
    const char* name;
    bool accepted_first;
    std::string ending;
    std::vector<std::string> after;
    std::vector<std::string> calls;
  };
  std::string unknown_type = messageBytes(shared::Pong{});
  unknown_type[6] = 99;  // the header's type field, after the magic and the version
  for (const Case& c : {
           Case{"unreadable message, then a match",
                true,
                "not a packet",
                match,
                {"error: transport error: decode failed: invalid magic", "end replay", "title"}},
           Case{"disconnect notice, then a match",
                true,
                messageBytes(shared::DisconnectNotice{"bye"}),
                match,
                {"end replay", "warning: disconnect: bye", "title"}},
           Case{"unknown packet type, then the acceptance",
                false,
                unknown_type,
                {messageBytes(shared::ConnectAccept{4, "hi"}), messageBytes(shared::LobbyStateSnapshot{{"pilot"}})},
                {"error: transport error: decode failed: unknown packet type", "end replay", "title"}},
       }) {
    SCOPED_TRACE(c.name);
    ScriptedLink link;
    link.connect(c.accepted_first);
    const std::size_t from = link.host_.calls.size();
    std::vector<std::string> burst = {c.ending};
    burst.insert(burst.end(), c.after.begin(), c.after.end());
    link.sendBurst(burst);
    EXPECT_EQ(link.callsFrom(from), c.calls);
    EXPECT_EQ(link.client_.session(), nullptr);
    EXPECT_FALSE(link.client_.liveGameActive());
    EXPECT_TRUE(link.client_.match().playbacks().empty());
    EXPECT_TRUE(link.client_.lobbyPlayers().empty());
  }
}

// A start notice, assignment and bootstrap before the server accepted the connection: the arena would
// step with every input refused for sending, so the link ends at once with one line, and the
// acceptance that follows changes nothing.
TEST(ScriptedServerTest, AMatchBeforeTheConnectionIsAcceptedEndsTheLinkWithOneLine) {
  ScriptedLink link;
  link.connect(false);
  const std::size_t from = link.host_.calls.size();
  link.sendBurst({messageBytes(shared::StartGameNotice{"ann"}), messageBytes(shared::ArenaAssignment{7, 7}),
                  arenaBootstrapMessage(7), messageBytes(shared::ConnectAccept{4, "hi"})});
  EXPECT_EQ(link.callsFrom(from),
            (std::vector<std::string>{"error: the server sent start_game_notice before accepting the connection",
                                      "end replay", "title"}));
  EXPECT_EQ(link.client_.session(), nullptr);
  EXPECT_FALSE(link.client_.liveGameActive());
  // The server learns that the client left.
  EXPECT_TRUE(link.server_.waitForClosures(1));
}

}  // namespace
}  // namespace quorvantile

namespace quorvantile {
namespace {

// The input frames the server received for an arena, in order.
std::vector<std::uint32_t> inputFramesReceived(const TestWebSocketServer& server, shared::ArenaId arena_id) {
  std::vector<std::uint32_t> frames;
  for (const TestWebSocketServer::Message& message : server.messages()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data.data());
    const shared::DecodeResult decoded = shared::decodePacket({bytes, message.data.size()});
    if (!decoded.packet) continue;
    if (const auto* frame = std::get_if<shared::ArenaInputFrame>(&decoded.packet->payload)) {
      if (frame->arena_id == arena_id) frames.push_back(frame->frame_index);
    }
  }
  return frames;
}

shared::ArenaInputFrame scriptedInput(shared::ArenaId arena_id, std::uint32_t frame) {
  shared::ArenaInputFrame input;
  input.arena_id = arena_id;
  input.frame_index = frame;
  input.firing = frame % 3 != 0;
  input.move_x = static_cast<std::int8_t>((frame / 20) % 3) - 1;
  return input;
}

std::string scriptedInputMessage(shared::ArenaId arena_id, std::uint32_t frame) {
  return messageBytes(scriptedInput(arena_id, frame));
}

// The server's copy of an arena: started from its bootstrap and stepped on the inputs it received,
// with its hash at each wire frame.
class ServerArena {
 public:
  explicit ServerArena(const shared::ArenaBootstrap& bootstrap)
      : bootstrap_(bootstrap), sim_(startArena(netplay::arenaStartOf(bootstrap))) {}
  std::uint32_t frame() const { return bootstrap_.start_frame + static_cast<std::uint32_t>(sim_.simulationFrame()); }
  // The sample of the current frame, its hash made wrong when asked.
  std::string sampleMessage(bool wrong = false) const {
    return messageBytes(shared::ArenaHashSample{bootstrap_.arena_id, frame(),
                                                sim_.deterministicStateHash() ^ (wrong ? 1u : 0u), frame()});
  }
  void step(const shared::ArenaInputFrame& input) {
    sim_.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, netplay::decodeArenaInputFrame(input));
  }
  // A garbage attack applied now, as the server applies it before the input of its apply frame.
  void applyGarbage(const shared::ArenaEvent& event) {
    netplay::applyArenaEventToSim(sim_, event, bootstrap_.start_frame);
  }

 private:
  shared::ArenaBootstrap bootstrap_;
  LiveGameState sim_;
};

// Over a real link: a match whose first play comes before its start notice, and a second start notice
// in the middle of play. Either way the player's arena steps and sends every frame, garbage sent for
// it before the notice lands, and the other arena replays.
TEST(ScriptedServerTest, PlayBeforeTheStartNoticeAndASecondNoticeMidMatchKeepTheMatch) {
  ScriptedLink link;
  link.connect(true);
  std::vector<std::string> before_notice = {messageBytes(shared::ArenaAssignment{7, 7}),
                                            messageBytes(shared::SpectateNotice{7, {7, 8}}), arenaBootstrapMessage(7),
                                            arenaBootstrapMessage(8)};
  for (std::uint32_t frame = 0; frame < 120; ++frame) before_notice.push_back(scriptedInputMessage(8, frame));
  before_notice.push_back(
      messageBytes(shared::ArenaEvent{7, 60, shared::ArenaEventKind::GarbageAttackScheduled, 8, 0}));
  before_notice.push_back(messageBytes(shared::StartGameNotice{"ann"}));
  link.sendBurst(before_notice);
  NetworkClient& client = link.client_;
  ASSERT_TRUE(client.liveGameActive());
  ASSERT_TRUE(client.match().controlledArenaReady());
  LiveGameState& local = *link.host_.arena();

  const auto play = [&](int steps) {
    for (int step = 0; step < steps; ++step) {
      client.stepControlledArena(local, LiveGameInput{});
      client.runPlaybackPass(&local);
    }
  };
  play(30);
  EXPECT_EQ(local.nextScheduledGarbageAttackSourceArenaId(), 8u);
  link.sendBurst({messageBytes(shared::StartGameNotice{"ann"})});
  ASSERT_TRUE(client.match().controlledArenaReady());
  play(30);

  std::vector<std::uint32_t> expected(60);
  std::iota(expected.begin(), expected.end(), 0u);
  ASSERT_TRUE(link.pumpUntil([&] { return inputFramesReceived(link.server_, 7).size() >= 60; }));
  EXPECT_EQ(inputFramesReceived(link.server_, 7), expected);
  EXPECT_EQ(client.match().findArenaPlaybackState(8)->next_frame_to_simulate, 31u);  // 90 frames behind its newest
  for (const std::string& call : link.host_.calls) EXPECT_FALSE(startsWith(call, "warning: ")) << call;
  for (const std::string& call : link.host_.calls) EXPECT_FALSE(startsWith(call, "error: ")) << call;
}

// A ConnectAccept, even one repeated in a running match, brings the player to the lobby: it is how a
// server calls its players back. The match behind the lobby is left as it stands, and the next start
// notice enters it again with the view the player chose, shown again once its arena plays on (the
// notice alone does not say whether a new match follows).
TEST(ScriptedServerTest, EveryAcceptanceBringsThePlayerToTheLobbyAndTheNextNoticeBackToTheMatch) {
  ScriptedLink link;
  link.connect(true);
  EXPECT_EQ(link.host_.reactions(), (std::vector<std::string>{"lobby"}));
  std::vector<std::string> match = {messageBytes(shared::StartGameNotice{"ann"}),
                                    messageBytes(shared::ArenaAssignment{7, 7}),
                                    messageBytes(shared::SpectateNotice{7, {7, 8, 9}}),
                                    arenaBootstrapMessage(7),
                                    arenaBootstrapMessage(8),
                                    arenaBootstrapMessage(9)};
  for (std::uint32_t frame = 0; frame < 100; ++frame) match.push_back(scriptedInputMessage(8, frame));
  link.sendBurst(match);
  NetworkClient& client = link.client_;
  ASSERT_TRUE(client.match().controlledArenaReady());
  client.cyclePrimaryArenaView(+1);  // the player looks at arena 8
  client.runPlaybackPass(link.host_.arena());
  ASSERT_EQ(client.match().findArenaPlaybackState(8)->next_frame_to_simulate, 4u);

  const std::size_t from = link.host_.calls.size();
  link.sendBurst({messageBytes(shared::ConnectAccept{4, "again"})});
  EXPECT_EQ(
      std::vector<std::string>(link.host_.calls.begin() + static_cast<std::ptrdiff_t>(from), link.host_.calls.end()),
      (std::vector<std::string>{"lobby", "info: connected as client_id=4 motd=\"again\""}));
  // The match behind the lobby: still running, its records and views as they were.
  EXPECT_TRUE(client.liveGameActive());
  EXPECT_EQ(client.match().playbacks().size(), 3u);
  EXPECT_EQ(client.match().findArenaPlaybackState(8)->next_frame_to_simulate, 4u);
  EXPECT_EQ(client.match().findArenaPlaybackState(8)->pending_inputs.size(), 96u);

  link.sendBurst({messageBytes(shared::StartGameNotice{"ann"})});
  EXPECT_EQ(link.host_.reactions().back(), "match");
  EXPECT_EQ(client.match().views().playerPrimaryViewArenaId(), 8u);
  link.sendBurst({scriptedInputMessage(8, 100)});
  EXPECT_EQ(client.match().selectedPrimaryArenaId(), 8u);
  EXPECT_TRUE(client.match().controlledArenaReady());
}

}  // namespace
}  // namespace quorvantile

namespace quorvantile {
namespace {

// Over a real link, control moved in the middle of play: arena 7, flown here for 30 frames, goes to a
// bot, and this client is given arena 8, which the server has streamed all along. Arena 7 goes on from
// where the client left it, replaying the server's inputs with its samples compared; the local arena
// waits, with one line and without sending anything, for arena 8's next bootstrap, and from there
// flies arena 8 from the frame the bootstrap names.
TEST(ScriptedServerTest, ControlMovedMidPlayLeavesTheArenaGoingOnAndWaitsForTheNextBootstrap) {
  ScriptedLink link;
  link.connect(true);
  link.sendBurst({messageBytes(shared::ArenaAssignment{7, 7}), messageBytes(shared::SpectateNotice{7, {7, 8}}),
                  arenaBootstrapMessage(7), arenaBootstrapMessage(8), messageBytes(shared::StartGameNotice{"ann"})});
  NetworkClient& client = link.client_;
  ASSERT_TRUE(client.match().controlledArenaReady());
  link.play(30);

  // The server's copy of arena 7: the client's 30 frames, then the bot's scripted ones.
  LiveGameState reference = startArena(netplay::arenaStartOf(scriptedBootstrap(7)));
  for (std::uint32_t frame = 0; frame < 30; ++frame) {
    reference.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, LiveGameInput{});
  }
  std::vector<std::string> takeover;
  for (std::uint32_t frame = 0; frame < 120; ++frame) takeover.push_back(scriptedInputMessage(8, frame));
  takeover.push_back(messageBytes(shared::ArenaAssignment{8, 7}));
  for (std::uint32_t frame = 30; frame < 200; ++frame) {
    if (frame % 20 == 0) {
      takeover.push_back(messageBytes(shared::ArenaHashSample{7, frame, reference.deterministicStateHash(), frame}));
    }
    takeover.push_back(scriptedInputMessage(7, frame));
    reference.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight,
                     netplay::decodeArenaInputFrame(scriptedInput(7, frame)));
  }
  const std::size_t from = link.host_.calls.size();
  link.sendBurst(takeover);
  EXPECT_EQ(link.callsFrom(from), (std::vector<std::string>{"stop arena"}));
  const std::vector<std::string> all_from(link.host_.calls.begin() + static_cast<std::ptrdiff_t>(from),
                                          link.host_.calls.end());
  EXPECT_EQ(std::count(all_from.begin(), all_from.end(),
                       "info: arena 8 is already in play; this client takes it over from its next bootstrap"),
            1);
  link.play(30);  // nothing to fly until arena 8's next bootstrap
  link.sendBurst({arenaBootstrapMessage(8, 120)});
  EXPECT_EQ(link.host_.reactions().back(), "arena 8");
  link.play(10);

  std::vector<std::uint32_t> own(30);
  std::iota(own.begin(), own.end(), 0u);
  std::vector<std::uint32_t> taken_over(10);
  std::iota(taken_over.begin(), taken_over.end(), 120u);
  ASSERT_TRUE(link.pumpUntil([&] { return inputFramesReceived(link.server_, 8).size() >= 10; }));
  EXPECT_EQ(inputFramesReceived(link.server_, 7), own);
  EXPECT_EQ(inputFramesReceived(link.server_, 8), taken_over);
  // Arena 7, still in the player's view, went on from frame 30 with every sample it reached matching.
  const ArenaPlaybackState& left = *client.match().findArenaPlaybackState(7);
  EXPECT_EQ(client.match().selectedPrimaryArenaId(), 7u);
  EXPECT_EQ(left.next_frame_to_simulate, 111u);  // the input 90 frames behind the newest played
  EXPECT_EQ(left.hash_samples_compared, 4u);     // frames 40, 60, 80 and 100
  EXPECT_EQ(left.hash_samples_mismatched, 0u);
  for (const std::string& call : link.host_.calls) EXPECT_FALSE(startsWith(call, "warning: ")) << call;
}

// Over a real link, two matches that reuse their arena ids with the owners swapped: the first sets up
// notice first, the second sends its bootstraps, then its assignment, then its notice, with no notice
// between the two matches' bootstraps. The second match plays from its own bootstraps: the player
// flies arena 2 from its start frame (the first match's bot arena, whose last inputs the record held),
// and arena 1 replays the bot from its bootstrap, never the player's first-match frames, its right
// samples matching and its wrong one reported once.
TEST(ScriptedServerTest, ASecondMatchThatReusesTheArenaIdsPlaysFromItsOwnBootstraps) {
  ScriptedLink link;
  link.connect(true);
  NetworkClient& client = link.client_;
  std::vector<std::string> first = {messageBytes(shared::StartGameNotice{"ann"}),
                                    messageBytes(shared::ArenaAssignment{1, 1}),
                                    messageBytes(shared::SpectateNotice{1, {1, 2}}), arenaBootstrapMessage(1, 0, 11),
                                    arenaBootstrapMessage(2, 0, 12)};
  for (std::uint32_t frame = 0; frame < 150; ++frame) first.push_back(scriptedInputMessage(2, frame));
  link.sendBurst(first);
  link.play(60);
  ASSERT_TRUE(link.pumpUntil([&] { return inputFramesReceived(link.server_, 1).size() >= 60; }));

  const shared::ArenaBootstrap bot_arena = scriptedBootstrap(1, 0, 21);
  ServerArena server_copy(bot_arena);
  std::vector<std::string> second = {
      messageBytes(bot_arena), arenaBootstrapMessage(2, 0, 22), messageBytes(shared::ArenaAssignment{2, 2}),
      messageBytes(shared::SpectateNotice{2, {2, 1}}), messageBytes(shared::StartGameNotice{"ann"})};
  for (std::uint32_t frame = 0; frame < 200; ++frame) {
    if (frame % 20 == 0) second.push_back(server_copy.sampleMessage(frame == 60));
    second.push_back(scriptedInputMessage(1, frame));
    server_copy.step(scriptedInput(1, frame));
  }
  const std::size_t from = link.host_.calls.size();
  link.sendBurst(second);
  ASSERT_EQ(client.match().flownArenaId(), 2u);
  client.cyclePrimaryArenaView(+1);  // the player looks at arena 1
  link.play(40);

  std::vector<std::uint32_t> flown(40);
  std::iota(flown.begin(), flown.end(), 0u);
  ASSERT_TRUE(link.pumpUntil([&] { return inputFramesReceived(link.server_, 2).size() >= 40; }));
  EXPECT_EQ(inputFramesReceived(link.server_, 2), flown);
  const ArenaPlaybackState& replay = *client.match().findArenaPlaybackState(1);
  EXPECT_EQ(replay.next_frame_to_simulate, 111u);
  EXPECT_EQ(replay.hash_samples_compared, 6u);  // frames 0 to 100
  EXPECT_EQ(replay.hash_samples_mismatched, 1u);
  // Under the first match's assignment, arena 1's new bootstrap restarts the local arena on it; the
  // assignment then hands it over, before any step, and starts the local arena on arena 2.
  EXPECT_EQ(link.callsFrom(from),
            (std::vector<std::string>{"arena 1", "stop arena", "arena 2", "end replay", "match"}));
}

// Over a real link, a server that numbers each match's arenas afresh and sends spectate notices only to
// spectators: the player's view still names arena 1, flown in the first match. In each order of setting
// the second match up, from its start notice on neither panel shows an arena of the first match, and
// once it is set up the primary panel shows the player's new arena 21, flown by the local arena.
// Wrong change this catches: views that do not skip an arena of an earlier match (the primary panel on
// arena 1, stopped at frame 60, for the whole match).
TEST(ScriptedServerTest, ASecondMatchWithFreshArenaIdsShowsThePlayersNewArenaInThePrimaryPanel) {
  const std::string notice = messageBytes(shared::StartGameNotice{"ann"});
  const std::string assignment = messageBytes(shared::ArenaAssignment{21, 21});
  const std::string own = arenaBootstrapMessage(21, 0, 31);
  const std::string bot = arenaBootstrapMessage(22, 0, 32);
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> bursts;
  };
  for (const Case& c : {Case{"notice first", {{notice}, {assignment, own, bot}}},
                        Case{"bootstraps first", {{own, bot}, {notice}, {assignment}}},
                        Case{"assignment first", {{assignment}, {own, bot}, {notice}}}}) {
    SCOPED_TRACE(c.name);
    ScriptedLink link;
    link.connect(true);
    NetworkClient& client = link.client_;
    std::vector<std::string> first = {notice, messageBytes(shared::ArenaAssignment{1, 1}),
                                      arenaBootstrapMessage(1, 0, 11), arenaBootstrapMessage(2, 0, 12)};
    for (std::uint32_t frame = 0; frame < 150; ++frame) first.push_back(scriptedInputMessage(2, frame));
    link.sendBurst(first);
    link.play(60);
    ASSERT_EQ(client.match().selectedPrimaryArenaId(), 1u);

    bool noticed = false;
    for (const std::vector<std::string>& burst : c.bursts) {
      link.sendBurst(burst);
      noticed = noticed || std::find(burst.begin(), burst.end(), notice) != burst.end();
      if (!noticed) continue;
      const shared::ArenaId primary = client.match().selectedPrimaryArenaId();
      for (const shared::ArenaId shown : {primary, client.match().selectedSecondaryArenaId(primary)}) {
        EXPECT_TRUE(shown != 1 && shown != 2) << "arena " << shown << " shown";
      }
    }
    std::vector<std::string> second;
    for (std::uint32_t frame = 0; frame < 120; ++frame) second.push_back(scriptedInputMessage(22, frame));
    link.sendBurst(second);
    link.play(40);

    const shared::ArenaId primary = client.match().selectedPrimaryArenaId();
    EXPECT_EQ(primary, 21u);
    const ArenaPanel panel = client.match().arenaPanel(primary, link.host_.arena());
    ASSERT_NE(panel.state, nullptr);
    EXPECT_EQ(panel.state, link.host_.arena());
    ASSERT_NE(panel.bootstrap, nullptr);
    EXPECT_EQ(panel.bootstrap->arena_id, 21u);
    EXPECT_EQ(panel.state->simulationFrame(), 40u);
    EXPECT_EQ(client.match().selectedSecondaryArenaId(primary), 0u);
  }
}

// The garbage emitters in an arena whose attack came from `source`.
std::size_t garbageEmittersFrom(const LiveGameState& arena, shared::ArenaId source) {
  const auto emitters = arena.garbageEmitters();
  return static_cast<std::size_t>(std::count_if(
      emitters.begin(), emitters.end(), [source](const auto& emitter) { return emitter.source_arena_id == source; }));
}

// The warning and error lines from the call at `from` on, but those that an arena's play came before its
// bootstrap.
std::vector<std::string> troubles(const RecordingHost& host, std::size_t from) {
  std::vector<std::string> lines;
  for (const std::string& call :
       std::vector(host.calls.begin() + static_cast<std::ptrdiff_t>(from), host.calls.end())) {
    if ((startsWith(call, "warning: ") || startsWith(call, "error: ")) &&
        call.find("before bootstrap") == std::string::npos) {
      lines.push_back(call);
    }
  }
  return lines;
}

// A first match set up notice first: the player flies arena 1 (seed 11) and arena 2's bot (seed 12) has
// played its first `bot_frames`.
std::vector<std::string> firstMatchAgainstABot(std::uint32_t bot_frames) {
  std::vector<std::string> match = {messageBytes(shared::StartGameNotice{"ann"}),
                                    messageBytes(shared::ArenaAssignment{1, 1}),
                                    messageBytes(shared::SpectateNotice{1, {1, 2}}), arenaBootstrapMessage(1, 0, 11),
                                    arenaBootstrapMessage(2, 0, 12)};
  for (std::uint32_t frame = 0; frame < bot_frames; ++frame) match.push_back(scriptedInputMessage(2, frame));
  return match;
}

// Over a real link, a second match that reuses the first one's arena ids, set up notice first: after its
// notice and assignment, and before its bootstraps, the server sends the bot's first 30 inputs and the
// samples of their frames, and a garbage attack due at the start on each arena (a handicap). All of it
// is the new match's. The bot's arena replays from frame 0 with every sample matching, and the player's
// arena and the replay both start with their handicap, whether the ids keep their owners or cross (the
// bot then plays the arena the player flew).
TEST(ScriptedServerTest, WhatComesBetweenTheNoticeAndTheBootstrapsOfAReusedArenaIsTheNewMatchs) {
  struct Case {
    const char* name;
    shared::ArenaId own;
    shared::ArenaId bot;
  };
  for (const Case& c : {Case{"same owners", 1, 2}, Case{"crossed owners", 2, 1}}) {
    SCOPED_TRACE(c.name);
    ScriptedLink link;
    link.connect(true);
    NetworkClient& client = link.client_;
    link.sendBurst(firstMatchAgainstABot(150));
    link.play(60);
    ASSERT_TRUE(link.pumpUntil([&] { return inputFramesReceived(link.server_, 1).size() >= 60; }));

    const auto handicap = [](shared::ArenaId arena) {
      return shared::ArenaEvent{arena, 0, shared::ArenaEventKind::GarbageAttackScheduled, arena, 1};
    };
    const shared::ArenaBootstrap own_arena = scriptedBootstrap(c.own, 0, 21);
    const shared::ArenaBootstrap bot_arena = scriptedBootstrap(c.bot, 0, 22);
    ServerArena bot_copy(bot_arena);
    std::vector<std::string> second = {messageBytes(shared::StartGameNotice{"ann"}),
                                       messageBytes(shared::ArenaAssignment{c.own, c.own}),
                                       messageBytes(shared::SpectateNotice{c.own, {c.own, c.bot}}),
                                       messageBytes(handicap(c.own)), messageBytes(handicap(c.bot))};
    for (std::uint32_t frame = 0; frame < 200; ++frame) {
      if (frame == 30) {
        second.push_back(messageBytes(own_arena));
        second.push_back(messageBytes(bot_arena));
      }
      // The sample of a frame is the arena's before the garbage due at it.
      if (frame % 10 == 0) second.push_back(bot_copy.sampleMessage());
      if (frame == 0) bot_copy.applyGarbage(handicap(c.bot));
      second.push_back(scriptedInputMessage(c.bot, frame));
      bot_copy.step(scriptedInput(c.bot, frame));
    }
    const std::size_t from = link.host_.calls.size();
    link.sendBurst(second);
    ASSERT_EQ(client.match().flownArenaId(), c.own);
    link.play(40);

    // The server's copy of the player's arena, on the idle inputs the client sent, samples its first frames.
    ServerArena own_copy(own_arena);
    std::vector<std::string> own_samples;
    for (std::uint32_t frame = 0; frame <= 30; ++frame) {
      if (frame % 10 == 0) own_samples.push_back(own_copy.sampleMessage());
      if (frame == 0) own_copy.applyGarbage(handicap(c.own));
      own_copy.step(shared::ArenaInputFrame{});
    }
    link.sendBurst(own_samples);
    link.play(1);

    EXPECT_EQ(troubles(link.host_, from), std::vector<std::string>{});
    const ArenaPlaybackState& replay = *client.match().findArenaPlaybackState(c.bot);
    EXPECT_EQ(replay.next_frame_to_simulate, 111u);
    EXPECT_EQ(replay.hash_samples_compared, 12u);  // frames 0 to 110
    EXPECT_EQ(replay.hash_samples_mismatched, 0u);
    EXPECT_EQ(garbageEmittersFrom(replay.sim, c.bot), 1u);
    const ArenaPlaybackState& own = *client.match().findArenaPlaybackState(c.own);
    EXPECT_EQ(own.hash_samples_compared, 4u);
    EXPECT_EQ(own.hash_samples_mismatched, 0u);
    ASSERT_NE(link.host_.arena(), nullptr);
    EXPECT_EQ(garbageEmittersFrom(*link.host_.arena(), c.own), 1u);
  }
}

// Over a real link, a server whose frame numbers run on from match to match. The first match is set up
// notice first; arena 2's bot plays its frames 0 to 999, and at frame 990 a garbage attack on arena 2
// due at frame 1050 comes. The next match's bootstraps start at frame 1000, and the bot's first 200
// inputs of it, going on from the frames arena 2 held, come before its notice. Another seed starts a new
// arena: the attack does not land, as the server's arena has none, and every sample matches. The same
// start parameters restart the arena: the attack, which the server will not send again, lands in both.
TEST(ScriptedServerTest, GarbageHeldFromTheLastMatchLandsOnlyInAnArenaRestartedWithTheSameParameters) {
  struct Case {
    const char* name;
    std::uint64_t seed;
    bool lands;
  };
  for (const Case& c : {Case{"another seed", 22, false}, Case{"the same start parameters", 12, true}}) {
    SCOPED_TRACE(c.name);
    ScriptedLink link;
    link.connect(true);
    NetworkClient& client = link.client_;
    const shared::ArenaEvent attack{2, 1050, shared::ArenaEventKind::GarbageAttackScheduled, 1, 2};
    std::vector<std::string> first = firstMatchAgainstABot(1000);
    first.insert(first.end() - 10, messageBytes(attack));  // before frame 990
    link.sendBurst(first);
    link.play(30);

    const shared::ArenaBootstrap bot_arena = scriptedBootstrap(2, 1000, c.seed);
    ServerArena bot_copy(bot_arena);
    std::vector<std::string> second = {arenaBootstrapMessage(1, 1000, 11), messageBytes(bot_arena)};
    for (std::uint32_t frame = 1000; frame < 1200; ++frame) {
      if (frame % 20 == 0) second.push_back(bot_copy.sampleMessage());
      // The server applies the attack it keeps only in the arena it restarted, its start-up delay early.
      if (frame == 1002 && c.lands) bot_copy.applyGarbage(attack);
      second.push_back(scriptedInputMessage(2, frame));
      bot_copy.step(scriptedInput(2, frame));
    }
    second.push_back(messageBytes(shared::ArenaAssignment{1, 1}));
    second.push_back(messageBytes(shared::StartGameNotice{"ann"}));
    const std::size_t from = link.host_.calls.size();
    link.sendBurst(second);
    link.play(40);

    EXPECT_EQ(troubles(link.host_, from), std::vector<std::string>{});
    const ArenaPlaybackState& replay = *client.match().findArenaPlaybackState(2);
    EXPECT_EQ(replay.next_frame_to_simulate, 1111u);
    EXPECT_EQ(replay.hash_samples_compared, 6u);  // frames 1000 to 1100
    EXPECT_EQ(replay.hash_samples_mismatched, 0u);
    EXPECT_EQ(garbageEmittersFrom(replay.sim, 1), c.lands ? 1u : 0u);
  }
}

// Over a real link, arena 7 is taken from the client while its last inputs are still on their way: the
// server had frames 0 to 94 of the 100 the client sent when it gave the arena to a bot, which goes on
// from frame 95. The record becomes the server's arena: no stale input dropped, every sample matching,
// and the one wrong sample reported.
TEST(ScriptedServerTest, AnArenaTakenAwayWithInputsOnTheirWayBecomesTheServersArena) {
  ScriptedLink link;
  link.connect(true);
  NetworkClient& client = link.client_;
  link.sendBurst({messageBytes(shared::StartGameNotice{"ann"}), messageBytes(shared::ArenaAssignment{7, 7}),
                  messageBytes(shared::SpectateNotice{7, {7, 8}}), arenaBootstrapMessage(7), arenaBootstrapMessage(8)});
  for (int step = 0; step < 100; ++step) client.stepControlledArena(*link.host_.arena(), LiveGameInput{});
  client.runPlaybackPass(link.host_.arena());

  ServerArena server_copy(scriptedBootstrap(7));
  for (std::uint32_t frame = 0; frame < 95; ++frame) server_copy.step(shared::ArenaInputFrame{});
  std::vector<std::string> takeover = {messageBytes(shared::ArenaAssignment{0, 7})};
  for (std::uint32_t frame = 95; frame < 300; ++frame) {
    if (frame % 25 == 0) takeover.push_back(server_copy.sampleMessage(frame == 150));
    takeover.push_back(scriptedInputMessage(7, frame));
    server_copy.step(scriptedInput(7, frame));
  }
  const std::size_t from = link.host_.calls.size();
  link.sendBurst(takeover);
  for (int pass = 0; pass < 60; ++pass) client.runPlaybackPass(link.host_.arena());

  const ArenaPlaybackState& record = *client.match().findArenaPlaybackState(7);
  EXPECT_EQ(record.next_frame_to_simulate, 211u);
  EXPECT_EQ(record.hash_samples_compared, 5u);  // frames 100 to 200
  EXPECT_EQ(record.hash_samples_mismatched, 1u);
  EXPECT_EQ(link.callsFrom(from), (std::vector<std::string>{"stop arena",
                                                            "warning: server reassigned this client to spectator mode; "
                                                            "local gameplay input is now ignored"}));
}

}  // namespace
}  // namespace quorvantile

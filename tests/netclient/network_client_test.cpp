// The network client against the test game server over loopback, with a host that writes down what the
// client asks of the application, in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "network_client.h"
#include "quorvantile/sim/match_rules.h"
#include "test_game_server.h"

namespace quorvantile {
namespace {

using net::testing::TestGameServer;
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
  const LiveGameState& startControlledArena(const shared::ArenaBootstrap& bootstrap) override {
    calls.push_back("arena " + std::to_string(bootstrap.arena_id));
    arena_.emplace(startArena(netplay::arenaStartOf(bootstrap)));
    return *arena_;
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

 private:
  std::optional<LiveGameState> arena_;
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

}  // namespace
}  // namespace quorvantile

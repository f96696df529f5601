// The network console commands, typed into a real console, against the test game server over loopback.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client_profile.h"
#include "common/config_home.h"
#include "common/file_permissions_enforced.h"
#include "common/temp_directory.h"
#include "console.h"
#include "net/client_session.h"
#include "netmatch_test_support.h"
#include "network_client.h"
#include "network_commands.h"
#include "network_match.h"
#include "test_game_server.h"

namespace quorvantile {
namespace {

using net::testing::TestGameServer;
using net::testing::waitUntil;
using shared::PacketType;

// The application around the network client, as far as the commands need one: it changes no state.
class StillHost final : public NetworkClientHost {
 public:
  // Each hook does nothing or returns a fixed value (frame 0 here), so no callback from the client
  // changes what a test checks.
  void enterLobby() override {}
  void endLocalReplay() override {}
  std::uint64_t localArenaFrame() const override { return 0; }
  void enterNetworkedMatch() override {}
  // Starting and looking up the local arena both return the same arena, whatever bootstrap is
  // named, so the client always finds a started local simulation.
  LiveGameState& startLocalArena(const shared::ArenaBootstrap&) override { return arena_; }
  LiveGameState* localArena() override { return &arena_; }
  void stopLocalArena() override {}
  void returnToTitle() override {}
  void notice(MatchNotice) override {}

 private:
  // Started from seed 1 when the host is built, before the client ever asks for it.
  LiveGameState arena_ = testing_support::startedArena(1);
};

class NetworkCommandsTest : public ::testing::Test {
 protected:
  // The targets are filled in before the four registrations, which take them; the body runs after
  // every member below is built.
  NetworkCommandsTest() {
    logger_.addSink(sink_);
    // Dumps go to a temporary folder, and the dump test checks that each answer starts with "wrote
    // " and that folder's path.
    client_.setDumpDirectory(dumps_.path());
    targets_.network = &client_;
    targets_.profile = &profile_;
    targets_.local_match = &local_match_;
    registerNetworkProfileConsoleCommands(console_, targets_);
    registerNetworkSessionConsoleCommands(console_, targets_);
    registerNetworkArenaConsoleCommands(console_, targets_);
    registerNetworkSpectateConsoleCommands(console_, targets_);
    console_.toggleVisible();
  }

  // Runs one line; returns the console's answer (the last echoed line).
  std::string run(std::string_view line) {
    // The whole line goes in as one frame of typed characters with enter pressed, so one
    // handleInput call submits it; an empty string comes back if the sink holds no line yet.
    ConsoleFrameInput frame;
    for (char c : line) frame.characters.push_back(static_cast<unsigned char>(c));
    frame.enter_pressed = true;
    console_.handleInput(frame);
    return sink_->lines().empty() ? std::string() : sink_->lines().back().text;
  }

  // The answer must name the profile's nickname and the server's port; the client is then pumped
  // until its session reports connected. A failed ASSERT here only leaves this helper, so callers
  // go on.
  void connectToServer() {
    ASSERT_EQ(run("connect 127.0.0.1 " + std::to_string(server_.port())),
              "connecting as pilot on port " + std::to_string(server_.port()));
    ASSERT_TRUE(waitUntil([&] {
      client_.pump();
      return client_.session() != nullptr && client_.session()->isConnected();
    }));
  }

  // Members are built in this order: the temporary configuration home comes first so the profile's
  // file lands in it, the sink before the console that writes to it, and host_ before client_,
  // which keeps a reference to it.
  testing_support::TemporaryConfigHome config_home_;
  testing_support::TempDirectory dumps_;
  Logger logger_;
  std::shared_ptr<ConsoleBufferSink> sink_ = std::make_shared<ConsoleBufferSink>(LogLevel::Error);
  InGameConsole console_{logger_, sink_, std::make_shared<ControlMap>()};
  StillHost host_;
  NetworkClient client_{host_};
  // The profile starts as "pilot"; its file is in the test's own configuration folder.
  ProfileSettings profile_{logger_};
  // Never started: the controlled arena has no local simulation to dump.
  LocalMatch local_match_;
  NetworkCommandTargets targets_;
  // Declared last, so it is destroyed first, while the client it talks to still exists.
  TestGameServer server_;
};

// The cases run in order and some lean on earlier ones: the second "debug_desync" query sees "on"
// and the last "nick" sees "ace". 4294967296 is one past the largest 32-bit value, and the 25-byte
// nickname is one over the limit.
TEST_F(NetworkCommandsTest, WithoutASessionEveryCommandSaysWhatIsMissing) {
  struct Case {
    const char* line;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {"net_status", "network: disconnected"},
      {"say hello", "not connected"},
      {"say", "usage: say <message>"},
      {"add_bot 2", "not connected"},
      {"spectate 3", "not connected"},
      {"disconnect", "no active session"},
      {"connect", "usage: connect <host> [port]"},
      {"connect a b c", "usage: connect <host> [port]"},
      {"connect 127.0.0.1 0", "port must be between 1 and 65535"},
      {"connect 127.0.0.1 http", "invalid port"},
      {"connect 127.0.0.1 99999999999", "invalid port"},
      {"arenadump", "usage: arenadump <arena_id|controlled|primary>"},
      {"arenadump primary", "arena id is not available"},
      {"arenadump controlled", "arena id is not available"},
      {"arenadump 0", "arena id is not available"},
      {"arenadump seven", "arena id must be an integer"},
      {"arenadump -1", "arena id must be an integer"},
      {"arenadump 4294967296", "arena id must be an integer"},
      {"arenadump 7", "arena playback not initialized"},
      {"debug_desync", "debug_desync: off"},
      {"debug_desync on", "debug_desync enabled"},
      {"debug_desync", "debug_desync: on"},
      {"debug_desync off", "debug_desync disabled"},
      {"debug_desync maybe", "usage: debug_desync [on|off|now <arena_id|controlled|primary>]"},
      {"debug_desync now", "usage: debug_desync [on|off|now <arena_id|controlled|primary>]"},
      {"debug_desync now 7", "arena playback not initialized"},
      {"nick", "nickname: pilot"},
      {"nick a b", "usage: nick [name]"},
      {"nick abcdefghijklmnopqrstuvwxy", "nickname must be at most 24 bytes"},
      {"nick ace", "nickname saved: ace"},
      {"nick", "nickname: ace"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.line), c.answer) << c.line;
  // None of these lines may open a session or send a packet.
  EXPECT_EQ(client_.session(), nullptr);
  EXPECT_TRUE(server_.received().empty());
}

// The 100000-byte name fails to load, so the profile keeps "pilot" and connect's answer still
// names it.
TEST_F(NetworkCommandsTest, AProfileNameTooLongToSendIsNotLoadedSoConnectGoesThroughAsPilot) {
  std::filesystem::create_directories(profileFilePath().parent_path());
  std::ofstream(profileFilePath()) << std::string(100000, 'n') << "\n";
  std::string error;
  EXPECT_FALSE(profile_.load(error));
  connectToServer();
}

TEST_F(NetworkCommandsTest, ANickNotSavedSaysItHoldsForThisRunOnly) {
  const std::string text = "ace\n";
  std::filesystem::create_directories(profileFilePath().parent_path());
  std::ofstream(profileFilePath()) << text;
  // With no permissions the file cannot be read at start-up; the enforcement object below keeps
  // that refusal in force for the block.
  std::filesystem::permissions(profileFilePath(), std::filesystem::perms::none);
  {
    testing_support::FilePermissionsEnforced enforced;
    profile_.loadOrWarn();
    EXPECT_EQ(run("nick bob"),
              "profile.txt could not be read at start-up, so the change holds for this run only and was not saved");
  }
  // The refusal is logged at error level, yet the new name below still holds in memory.
  EXPECT_EQ(sink_->lines().back().level, LogLevel::Error);
  EXPECT_EQ(run("nick"), "nickname: bob");
  // Read access is restored only to read the file back: its unchanged text shows nothing was
  // saved.
  std::filesystem::permissions(profileFilePath(), std::filesystem::perms::owner_read);
  std::ifstream in(profileFilePath());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(NetworkCommandsTest, ASessionCarriesChatBotsSpectatingAndDumpRequestsOnlyOnceConnected) {
  ASSERT_EQ(run("connect 127.0.0.1 " + std::to_string(server_.port())),
            "connecting as pilot on port " + std::to_string(server_.port()));
  // Before the session connects, a second connect is refused and chat and bot requests are turned
  // away instead of being queued.
  EXPECT_EQ(run("net_status"), "network: connecting");
  EXPECT_EQ(run("connect 127.0.0.1 " + std::to_string(server_.port())), "network session already active");
  EXPECT_EQ(run("say too early"), "session is still connecting");
  EXPECT_EQ(run("add_bot"), "session is still connecting");
  ASSERT_TRUE(waitUntil([&] {
    client_.pump();
    return client_.session() != nullptr && client_.session()->isConnected();
  }));
  EXPECT_EQ(run("net_status"), "network: connected");

  struct Case {
    std::string line;
    std::string answer;
  };
  // Runs of spaces in a message collapse to one (the server receives "hello world"); 241 bytes is
  // one over the limit; a bare "add_bot" asks for 1 bot.
  const std::vector<Case> cases = {
      {"say hello   world", "sent"},
      {"say " + std::string(241, 'x'), "message must be at most 240 bytes"},
      {"add_bot 0", "count must be between 1 and 8"},
      {"add_bot 9", "count must be between 1 and 8"},
      {"add_bot -1", "count must be an integer"},
      {"add_bot many", "count must be an integer"},
      {"add_bot 1 2", "usage: add_bot [count]"},
      {"add_bot 3", "requested 3 bots"},
      {"add_bot", "requested 1 bot"},
      {"spectate -1", "arena_id must be an integer"},
      {"spectate 4294967296", "arena_id must be an integer"},
      {"spectate", "usage: spectate <arena_id>"},
      {"spectate 7", "spectate requested for arena 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.line), c.answer) << c.line;
  // The spectate command sets the primary arena locally as soon as it is sent.
  EXPECT_EQ(client_.match().selectedPrimaryArenaId(), 7u);

  // A manual dump of a started arena writes the file and asks the server for its own.
  server_.broadcast(testing_support::bootstrapFor(7, 9, 40));
  // A bootstrap of arena 7 with seed 9 and start frame 40, pumped until its playback record is
  // initialized.
  ASSERT_TRUE(waitUntil([&] {
    client_.pump();
    const ArenaPlaybackState* record = client_.match().findArenaPlaybackState(7);
    return record != nullptr && record->initialized;
  }));
  // File names carry frame 0, counted from the arena's start, while the request sent to the server
  // carries frame 40.
  const std::string answer = run("debug_desync now 7");
  // rfind with position 0 only matches at the start, so this checks a prefix.
  EXPECT_EQ(answer.rfind("wrote " + dumps_.path().string(), 0), 0u) << answer;
  EXPECT_NE(answer.find("_desync_manual_arena7_frame0.txt and requested server dump"), std::string::npos) << answer;
  EXPECT_NE(run("arenadump 7").find("_arena_arena7_frame0.txt"), std::string::npos);

  // Waits for the dump request before the other packets are counted.
  ASSERT_TRUE(server_.waitForPackets(PacketType::DebugArenaDumpRequest, 1));
  const auto chats = server_.received(PacketType::ChatMessage);
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(std::get<shared::ChatMessage>(chats[0].packet.payload).message, "hello world");
  std::vector<int> bots;
  for (const auto& item : server_.received(PacketType::AddBotRequest)) {
    bots.push_back(std::get<shared::AddBotRequest>(item.packet.payload).count);
  }
  // In the order sent: 3 from "add_bot 3", then 1 from the bare "add_bot".
  EXPECT_EQ(bots, (std::vector<int>{3, 1}));
  const auto spectates = server_.received(PacketType::SpectateRequest);
  ASSERT_EQ(spectates.size(), 1u);
  EXPECT_EQ(std::get<shared::SpectateRequest>(spectates[0].packet.payload).primary_view_arena_id, 7u);
  // The server counts frames from the arena's start frame.
  EXPECT_EQ(
      std::get<shared::DebugArenaDumpRequest>(server_.received(PacketType::DebugArenaDumpRequest)[0].packet.payload),
      (shared::DebugArenaDumpRequest{7, 40}));

  // The command only asks for the disconnect; the session is still there until the pump below
  // removes it.
  EXPECT_EQ(run("disconnect"), "disconnect requested");
  // The pump drops the session once it has ended.
  ASSERT_TRUE(waitUntil([&] {
    client_.pump();
    return client_.session() == nullptr;
  }));
  // A disconnected session gives way to a new one.
  EXPECT_EQ(run("connect 127.0.0.1 " + std::to_string(server_.port())),
            "connecting as pilot on port " + std::to_string(server_.port()));
}

}  // namespace
}  // namespace quorvantile

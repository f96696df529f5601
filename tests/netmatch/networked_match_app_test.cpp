// Whole applications in a networked match: two ClientApps (sharing this process's one window, each
// driven by its own injected input) play against the test game server over loopback with the real
// WebSocket transport; a spectator watches bots; the server dies or turns hostile.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/app_test_support.h"
#include "client_app.h"
#include "common/config_home.h"
#include "common/disk_audio_capture.h"
#include "common/temp_directory.h"
#include "common/wav_file.h"
#include "raylib.h"
#include "screen_draw.h"
#include "screen_layout.h"
#include "replay/replay_file.h"
#include "live_session.h"
#include "localization.h"
#include "test_game_server.h"
#include "user_paths.h"

namespace quorvantile {
namespace {

using net::testing::TestGameServer;
using net::testing::waitUntil;
using shared::PacketType;

// What one application's next frame sees besides the (idle) window.
struct InjectedInput {
  std::vector<int> pressed;
  std::vector<int> held;
  std::string typed;
  std::optional<Vector2> click;
};

// One application in the shared window, fed by its own script, one fixed step per frame.
class ScriptedClient {
 public:
  // `asset_root`, when given, replaces the asset directory the application would find itself.
  explicit ScriptedClient(std::optional<std::filesystem::path> asset_root = std::nullopt) {
    app_.setAssetRootOverride(std::move(asset_root));
    initialized_ = app_.init();
    // The tunnel backdrop costs the software rasteriser tens of milliseconds a frame: the flat fill.
    app_.backgroundShader().setPreset(BackgroundPreset::Off);
    app_.setFrameTimeOverride(kFixedStepSeconds);
    app_.setFrameInputHook([this](FrameInput& input) { inject(input); });
  }
  ~ScriptedClient() {
    if (initialized_) app_.shutdown();
  }
  ScriptedClient(const ScriptedClient&) = delete;
  ScriptedClient& operator=(const ScriptedClient&) = delete;

  bool initialized() const { return initialized_; }
  ClientApp& app() { return app_; }
  const NetworkMatch& match() const { return app_.networkMatch(); }
  // The wire frame of the local arena's next step.
  std::uint32_t controlledWireFrame() { return match().controlledWireFrame(app_.liveGame()); }
  InjectedInput& next() { return next_; }

  void frame() { app_.tickFrame(); }
  // Opens the console, runs the line, closes the console; returns the console's answer.
  std::string command(const std::string& line) {
    next_.pressed = {KEY_GRAVE};
    frame();
    next_.typed = line;
    next_.pressed = {KEY_ENTER};
    frame();
    next_.pressed = {KEY_GRAVE};
    frame();
    // The answer is the line after the echo of the command (the session may have said more since).
    const auto& lines = app_.consoleBufferSink()->lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      if (it->text == "> " + line) return it == lines.rbegin() ? std::string() : std::prev(it)->text;
    }
    return {};
  }
  void press(int key) {
    next_.pressed = {key};
    frame();
  }
  void click(float x, float y) {
    next_.click = Vector2{x, y};
    frame();
  }
  // The lobby's buttons where the lobby lays them out for the window's height.
  void clickLobbyStart() { clickInside(computeLobbyLayout(GetScreenHeight()).start_button); }
  void clickLobbyAddBot() { clickInside(computeLobbyLayout(GetScreenHeight()).add_bot_button); }
  void clickInside(const Rectangle& button) { click(button.x + 20.0f, button.y + 20.0f); }
  const ArenaPlaybackState& record(shared::ArenaId arena_id) const {
    static const ArenaPlaybackState kNone;
    const ArenaPlaybackState* found = match().findArenaPlaybackState(arena_id);
    return found != nullptr ? *found : kNone;
  }
  std::vector<std::string> consoleLinesContaining(std::string_view text) const {
    std::vector<std::string> lines;
    for (const ConsoleLine& line : app_.consoleBufferSink()->lines()) {
      if (line.text.find(text) != std::string::npos) lines.push_back(line.text);
    }
    return lines;
  }

 private:
  void inject(FrameInput& input) {
    for (int key : next_.pressed) input.press(key);
    for (int key : next_.held) input.hold(key);
    for (char c : next_.typed) input.characters.push_back(static_cast<unsigned char>(c));
    if (next_.click) {
      input.mouse_x = next_.click->x;
      input.mouse_y = next_.click->y;
      input.mouse_pressed.set(MOUSE_BUTTON_LEFT);
      input.mouse_down.set(MOUSE_BUTTON_LEFT);
    }
    next_ = {};
  }

  ClientApp app_;
  bool initialized_ = false;
  InjectedInput next_;
};

// The working directory (where dumps go) for the life of the object.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~ScopedWorkingDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// A player's scripted play for one frame: sweeping, firing most of the time, each ability now and then
// and a garbage attack whenever its cooldown may allow.
void playFrame(ScriptedClient& client, std::uint32_t frame, std::uint32_t player) {
  InjectedInput& input = client.next();
  input.held.push_back((frame / 60 + player) % 2 == 0 ? KEY_LEFT : KEY_RIGHT);
  input.held.push_back((frame / 45) % 2 == 0 ? KEY_UP : KEY_DOWN);
  if (frame % 50 < 40) input.held.push_back(KEY_Z);
  const std::uint32_t beat = (frame + 97 * player) % 420;
  if (beat == 100) input.pressed.push_back(KEY_X);
  if (beat == 200) input.pressed.push_back(KEY_C);
  if (beat == 300) input.pressed.push_back(KEY_V);
  if (frame % 360 == 40 + 90 * player) input.pressed.push_back(KEY_F);
  client.frame();
}

std::size_t countOf(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

std::map<shared::ArenaId, std::size_t> samplesSentPerArena(const TestGameServer& server) {
  std::map<shared::ArenaId, std::size_t> counts;
  for (const shared::ArenaHashSample& sample : server.sentHashSamples()) counts[sample.arena_id] += 1;
  return counts;
}

std::size_t samplesAccountedFor(const ArenaPlaybackState& record) {
  return record.hash_samples_compared + record.hash_samples_unchecked + record.pending_hashes.size();
}

// The ship is a light blue disc with a white hitbox at its centre (a few pixels across in a small window).
bool shipDrawnAt(const Image& image, Vector2 centre) {
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      const Color c = GetImageColor(image, static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
      if (c.b >= 200 && c.g >= 150 && c.r >= 90) return true;
    }
  }
  return false;
}

Vector2 playerOnScreen(const Rectangle& panel, const LiveGameState& arena) {
  const float scale = panel.width / kArenaWorldWidth;
  return {panel.x + arena.player().body.position.x * scale, panel.y + arena.player().body.position.y * scale};
}

// How a server numbers the arenas of the matches of a session with one player and one bot: the id of
// match `match` (from 1) and slot `slot` (0 the player's, 1 the bot's).
using ArenaIdPolicy = std::function<shared::ArenaId(std::uint32_t match, std::size_t slot)>;
struct ArenaIds {
  const char* name;
  ArenaIdPolicy policy;    // empty: the server's own fresh ids
  ArenaIdPolicy expected;  // the ids each match gets
};
// The server's own ids are fresh ones, kFirstArenaId and up, the player's first in each match.
const ArenaIds kFreshIds{"fresh ids", {}, [](std::uint32_t match, std::size_t slot) {
                           return static_cast<shared::ArenaId>(TestGameServer::kFirstArenaId + 2 * (match - 1) + slot);
                         }};
const ArenaIdPolicy kSameIdPolicy = [](std::uint32_t, std::size_t slot) {
  return static_cast<shared::ArenaId>(100 + slot);
};
const ArenaIds kSameIds{"same ids and owners", kSameIdPolicy, kSameIdPolicy};
const ArenaIdPolicy kSwappedIdPolicy = [](std::uint32_t match, std::size_t slot) {
  return static_cast<shared::ArenaId>(100 + (slot + match - 1) % 2);
};
const ArenaIds kSwappedIds{"swapped owners", kSwappedIdPolicy, kSwappedIdPolicy};
// The player gets a new id each match, and the bot the player's old one.
const ArenaIdPolicy kPlayerMovesOnPolicy = [](std::uint32_t match, std::size_t slot) {
  return static_cast<shared::ArenaId>(slot == 0 ? 100 + match : 99 + match);
};
const ArenaIds kPlayersOldIdToTheBot{"the player's old id to the bot", kPlayerMovesOnPolicy, kPlayerMovesOnPolicy};

// The garbage emitters in an arena whose attack came from `source`.
std::size_t garbageEmittersFrom(const LiveGameState& arena, shared::ArenaId source) {
  const auto emitters = arena.garbageEmitters();
  return static_cast<std::size_t>(std::count_if(
      emitters.begin(), emitters.end(), [source](const auto& emitter) { return emitter.source_arena_id == source; }));
}

// An arena a player flew in one match of a session, and the frame it started at.
struct FlownArena {
  shared::ArenaId arena_id = 0;
  std::uint32_t start_frame = 0;
};

// An input frame that is not the one due, described.
std::string strayInputFrame(const shared::ArenaInputFrame& input, shared::ArenaId due_arena, std::uint32_t due_frame) {
  return "arena " + std::to_string(input.arena_id) + " frame " + std::to_string(input.frame_index) + " where arena " +
         std::to_string(due_arena) + " frame " + std::to_string(due_frame) + " was due";
}

// The input frames one connection sent must be, in arrival order, those of each arena it flew, in
// the order it flew them, each from the arena's start frame on without a gap. Returns the first that
// is not where it should be, described; empty when none.
std::string firstStrayInputFrame(const TestGameServer& server, int connection, const std::vector<FlownArena>& flown) {
  auto next = flown.begin();
  std::optional<std::uint32_t> expected;
  for (const TestGameServer::Received& item : server.received(PacketType::ArenaInputFrame)) {
    if (item.connection != connection) continue;
    const auto& input = std::get<shared::ArenaInputFrame>(item.packet.payload);
    // The next arena flown begins at its start frame once the one before it has had a frame.
    if (expected && std::next(next) != flown.end() && input.arena_id == std::next(next)->arena_id) {
      ++next;
      expected.reset();
    }
    if (next == flown.end()) return "an input frame with no arena flown";
    const std::uint32_t wanted = expected.value_or(next->start_frame);
    if (input.arena_id != next->arena_id || input.frame_index != wanted) {
      return strayInputFrame(input, next->arena_id, wanted);
    }
    expected = wanted + 1;
  }
  return {};
}

// What one player sent in one match, as the server received it (by Received::match_number).
struct InputsOfMatch {
  // Inputs of the match's own arena, from its start frame on, one after the other.
  std::size_t own = 0;
  // The first input after the first of the match's own arena that is not its next frame, described;
  // empty when none.
  std::string stray;
  // Before the first input of the match's own arena: inputs under the arena the last match gave the
  // player, going on from its last frame there (sent before the client heard of the new match)...
  std::size_t going_on = 0;
  // ... and inputs under other arenas, by arena, their frames.
  std::map<shared::ArenaId, std::vector<std::uint32_t>> elsewhere;
};

InputsOfMatch inputsOfMatch(const TestGameServer& server, int connection, std::uint32_t match, const FlownArena& own) {
  InputsOfMatch result;
  // The frame after the last one the player sent of the same arena in the match before.
  std::optional<std::uint32_t> going_on;
  for (const TestGameServer::Received& item : server.received(PacketType::ArenaInputFrame)) {
    if (item.connection != connection) continue;
    const auto& input = std::get<shared::ArenaInputFrame>(item.packet.payload);
    const bool own_arena = input.arena_id == own.arena_id;
    if (item.match_number + 1 == match && own_arena) going_on = input.frame_index + 1;
    if (item.match_number != match) continue;
    if (result.own == 0 && !(own_arena && input.frame_index == own.start_frame)) {
      if (!own_arena) {
        result.elsewhere[input.arena_id].push_back(input.frame_index);
        continue;
      }
      if (input.frame_index == going_on) {
        ++result.going_on;
        going_on = input.frame_index + 1;
        continue;
      }
    }
    const std::uint32_t due = own.start_frame + static_cast<std::uint32_t>(result.own);
    if (!own_arena || input.frame_index != due) {
      result.stray = strayInputFrame(input, own.arena_id, due);
      return result;
    }
    ++result.own;
  }
  return result;
}

// Frames as their runs of consecutive frames, "150..232 0..115".
std::string frameRuns(const std::vector<std::uint32_t>& frames) {
  std::string runs;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0 && frames[i] == frames[i - 1] + 1) continue;
    std::size_t end = i;
    while (end + 1 < frames.size() && frames[end + 1] == frames[end] + 1) ++end;
    runs += (runs.empty() ? "" : " ") + std::to_string(frames[i]) + ".." + std::to_string(frames[end]);
  }
  return runs;
}

// How many samples the server sent of an arena, since the arena's latest start (its sample of the start
// frame), for the frames from `first` to `last`.
std::size_t samplesSentBetween(const TestGameServer& server, shared::ArenaId arena, std::uint32_t start,
                               std::uint32_t first, std::uint32_t last) {
  const std::vector<shared::ArenaHashSample> sent = server.sentHashSamples();
  std::size_t count = 0;
  for (const shared::ArenaHashSample& sample : sent) {
    if (sample.arena_id != arena) continue;
    if (sample.frame_index == start) count = 0;
    if (netplay::frameAtOrBefore(first, sample.frame_index) && netplay::frameAtOrBefore(sample.frame_index, last)) {
      ++count;
    }
  }
  return count;
}

// A record's sample counts at one moment; they run on over every match its arena id was in.
struct SampleCounts {
  std::uint64_t compared = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t unchecked = 0;
};

SampleCounts sampleCountsOf(const ArenaPlaybackState& record) {
  return {record.hash_samples_compared, record.hash_samples_mismatched, record.hash_samples_unchecked};
}

// The replay of an arena is the server's arena at the frame it has replayed to.
::testing::AssertionResult replayIsTheServers(const TestGameServer& server, const ArenaPlaybackState& record) {
  const std::uint32_t frame = record.wireFrame();
  const std::optional<std::uint64_t> hash = server.arenaHashAt(record.arena_id, frame);
  if (record.sim_started && hash == record.sim.deterministicStateHash()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "arena " << record.arena_id << " replayed to frame " << frame
                                       << " is not the server's arena there";
}

// The test server's options with a hash sample of every arena every `frames` frames.
TestGameServer::Options sampledEvery(std::uint32_t frames) {
  TestGameServer::Options options;
  options.match.hash_interval_frames = frames;
  return options;
}

// The test server's options for a session of matches with one player and one bot, numbered by `ids`:
// a hash sample of every arena every 10 frames, and the bot playing 16 frames a tick, so that its replay,
// checked once it is 90 frames behind, has them in a fraction of a second.
TestGameServer::Options sessionWithABot(const ArenaIds& ids) {
  TestGameServer::Options options = sampledEvery(10);
  options.match.arena_ids = ids.policy;
  options.match.bot_frames_per_tick = 16;
  return options;
}

// What the tests wait for happens within seconds; the limit is for a loaded machine under the sanitizers.
constexpr std::chrono::milliseconds kSlowWait{180000};

class NetworkedMatchTest : public ::testing::Test {
 protected:
  void connect(ScriptedClient& client, const TestGameServer& server) {
    ASSERT_TRUE(client.initialized());
    // No pacing, a small window and the flat backdrop: the software renderer draws every frame quickly.
    SetTargetFPS(0);
    testing_support::shrinkWindowForSpeed(640, 360);
    EXPECT_EQ(client.command("background off"), "background set to off");
    EXPECT_EQ(client.command("connect 127.0.0.1 " + std::to_string(server.port())),
              "connecting as " + client.app().clientProfile().nickname() + " on port " + std::to_string(server.port()));
  }

  // Connects, adds one bot from the lobby and starts the match, until the player's arena runs.
  void startWithOneBot(ScriptedClient& player, const TestGameServer& server) {
    connect(player, server);
    ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
    player.clickLobbyAddBot();
    ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().lobbyPlayers().size() == 2; }));
    player.clickLobbyStart();
    ASSERT_TRUE(tickUntil({&player}, [&] { return player.match().controlledArenaReady(); }));
  }

  // Match `match` (from 1) of a session: the first from the lobby with one bot; each later one once the
  // server holds every input the player sent of the last, so that none of them arrives in the next.
  void startMatch(ScriptedClient& player, TestGameServer& server, std::uint32_t match) {
    if (match == 1) {
      ASSERT_NO_FATAL_FAILURE(startWithOneBot(player, server));
      return;
    }
    const shared::ArenaId last = player.match().flownArenaId();
    ASSERT_TRUE(waitUntil([&] { return server.arenaFrame(last) == player.controlledWireFrame(); }));
    server.startNextMatch();
  }

  // Real clients run at 60 frames a second, at most a round trip ahead of the server; these run as fast
  // as they can, so each waits until the server holds its inputs up to a few frames back.
  void keepPace(const TestGameServer& server, const std::vector<ScriptedClient*>& clients) {
    ASSERT_TRUE(waitUntil([&] {
      return std::all_of(clients.begin(), clients.end(), [&](ScriptedClient* client) {
        return keepsPace(server, *client, client->match().views().controlledArenaId());
      });
    }));
  }
  // The server holds the client's inputs of `arena` up to a few frames behind the client's own.
  static bool keepsPace(const TestGameServer& server, ScriptedClient& client, shared::ArenaId arena) {
    return server.arenaFrame(arena).value_or(0) + 8 >= client.controlledWireFrame();
  }

  // The local arena flies `arena` within the first `frames` frames from `start`: started from that
  // arena's bootstrap, and not a last match's arena of the same id, which flew further.
  static bool fliesFromItsStart(ScriptedClient& client, shared::ArenaId arena, std::uint32_t start,
                                std::uint32_t frames) {
    return client.match().flies(arena) && netplay::frameAtOrBefore(start, client.controlledWireFrame()) &&
           netplay::frameBefore(client.controlledWireFrame(), start + frames);
  }
  // What the client said of its arenas' play that is not that an arena's play came before its bootstrap:
  // an input dropped, a replay halted or stalled, a sample it could not check, garbage come too late.
  static std::vector<std::string> playbackTroubles(const ScriptedClient& client) {
    std::vector<std::string> lines = client.consoleLinesContaining("network playback");
    std::erase_if(lines, [](const std::string& line) { return line.find("before bootstrap") != std::string::npos; });
    return lines;
  }

  // Draws the player's frames, each through `play`, until `done` holds. From the moment the local arena
  // flies `own` from its start at `start`, the player keeps pace with that arena on the server.
  void playUntil(const TestGameServer& server, ScriptedClient& player, shared::ArenaId own, std::uint32_t start,
                 const std::function<void()>& play, const std::function<bool()>& done) {
    bool paced = false;
    const auto deadline = std::chrono::steady_clock::now() + kSlowWait;
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "flown=" << player.match().flownArenaId() << " at frame " << player.controlledWireFrame();
      paced = paced || fliesFromItsStart(player, own, start, 60);
      if (paced && player.match().flies(own)) {
        ASSERT_TRUE(waitUntil([&] { return keepsPace(server, player, own); }));
      }
      play();
    }
  }

  // Ticks every client until `done` holds (or a timeout).
  bool tickUntil(std::vector<ScriptedClient*> clients, const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = kSlowWait) {
    return waitUntil(
        [&] {
          for (ScriptedClient* client : clients) client->frame();
          return done();
        },
        timeout);
  }

  testing_support::TemporaryConfigHome config_home_;
  testing_support::TempDirectory work_;
  ScopedWorkingDirectory working_directory_{work_.path()};
};

TEST_F(NetworkedMatchTest, TwoClientsPlayAMatchWithEveryHashSampleComparedReportOneWrongHashOnceThenLeave) {
  TestGameServer::Options options;
  options.match.hash_interval_frames = 1;
  options.match.start_frame = 30;
  TestGameServer server(options);
  ScriptedClient one;
  ScriptedClient two;
  connect(one, server);
  connect(two, server);
  ASSERT_TRUE(tickUntil({&one, &two}, [&] {
    return one.app().appState() == ClientAppState::Lobby && two.app().appState() == ClientAppState::Lobby &&
           two.app().lobbyPlayers().size() == 2;
  }));
  EXPECT_FALSE(one.app().overlayMenuVisible());

  // Player one presses the lobby's Start button.
  one.clickLobbyStart();
  ASSERT_TRUE(tickUntil({&one, &two},
                        [&] { return one.match().controlledArenaReady() && two.match().controlledArenaReady(); }));
  ASSERT_EQ(one.app().appState(), ClientAppState::LiveGame);
  const shared::ArenaId arena_one = one.match().views().controlledArenaId();
  const shared::ArenaId arena_two = two.match().views().controlledArenaId();
  ASSERT_NE(arena_one, arena_two);

  constexpr std::uint32_t kFrames = 1900;
  Vector2 primary_player{};
  Vector2 secondary_player{};
  MatchLayout layout{};
  for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
    if (frame == 1500) one.next().pressed.push_back(KEY_P);
    keepPace(server, {&one, &two});
    // The frame rate player one's header shows in this frame, read before the frame as the drawing
    // reads it: the end of every frame in the shared window counts into the rate, and one digit more
    // or less can move the header's texts down a row.
    const int fps_shown = GetFPS();
    playFrame(one, frame, 0);
    if (frame == 1500) {
      // What player one's screen showed in that frame: its own arena, and its replay of player two's,
      // under a header as high as its score line and frame rate need in this small window, beside an
      // information panel as high as its lines need.
      MatchScreenInputs shown;
      shown.primary = &one.app().liveGame();
      shown.fps = fps_shown;
      shown.network_panel = one.app().networkPanelText();
      layout = layoutMatchScreen(shown, GetScreenWidth(), GetScreenHeight());
      primary_player = playerOnScreen(layout.primary_panel, one.app().liveGame());
      secondary_player = playerOnScreen(layout.secondary_panel, one.record(arena_two).sim);
    }
    playFrame(two, frame, 1);
  }
  EXPECT_GE(one.app().liveGame().simulationFrame(), 1800u);
  EXPECT_GE(two.app().liveGame().simulationFrame(), 1800u);

  // The menu stops both arenas; the session goes on delivering what is in flight.
  one.press(KEY_ESCAPE);
  two.press(KEY_ESCAPE);
  ASSERT_TRUE(one.app().overlayMenuVisible());
  ASSERT_TRUE(tickUntil({&one, &two}, [&] {
    const auto sent = samplesSentPerArena(server);
    for (ScriptedClient* client : {&one, &two}) {
      for (shared::ArenaId arena : {arena_one, arena_two}) {
        if (samplesAccountedFor(client->record(arena)) != sent.at(arena)) return false;
      }
    }
    return sent.at(arena_one) >= 1800 && sent.at(arena_two) >= 1800;
  }));

  // Every sample was either compared or still waits for its frame; none was skipped, none differed.
  for (ScriptedClient* client : {&one, &two}) {
    for (shared::ArenaId arena : {arena_one, arena_two}) {
      const ArenaPlaybackState& record = client->record(arena);
      EXPECT_EQ(record.hash_samples_unchecked, 0u) << arena;
      EXPECT_EQ(record.hash_samples_mismatched, 0u) << arena;
      const bool own = client->match().views().isControlled(arena);
      // Own samples trail the arena by the round trip; a replay runs 90 frames behind its newest input.
      EXPECT_GE(record.hash_samples_compared, own ? 1800u : 1700u) << arena;
      EXPECT_LE(record.pending_hashes.size(), own ? 10u : 100u) << arena;
    }
  }

  // Every garbage attack reached its target's owner before it was due.
  for (ScriptedClient* client : {&one, &two}) EXPECT_TRUE(client->consoleLinesContaining("garbage attack due").empty());

  // Each client's replay of the other's arena reached the other's own hash at the same frames.
  for (auto [viewer, owner, arena] : {std::tuple{&one, &two, arena_two}, std::tuple{&two, &one, arena_one}}) {
    const ArenaPlaybackState& replay = viewer->record(arena);
    const ArenaPlaybackState& own = owner->record(arena);
    std::size_t matched = 0;
    for (std::uint32_t frame = replay.next_frame_to_simulate - 300; frame <= replay.next_frame_to_simulate; ++frame) {
      const std::optional<std::uint64_t> replayed = replay.hash_history.find(frame);
      const std::optional<std::uint64_t> played = own.hash_history.find(frame);
      if (!replayed || !played) continue;
      EXPECT_EQ(*replayed, *played) << "arena " << arena << " frame " << frame;
      ++matched;
    }
    EXPECT_GE(matched, 100u) << arena;
  }

  // Moving, firing, abilities and garbage both ways went through the server.
  std::set<shared::ArenaId> garbage_sources;
  for (const shared::ArenaEvent& event : server.scheduledGarbage()) garbage_sources.insert(event.value);
  EXPECT_EQ(garbage_sources, (std::set<shared::ArenaId>{arena_one, arena_two}));
  std::map<shared::ArenaId, std::set<int>> seen;  // 0 moved, 1 fired, 2..4 abilities
  for (const auto& item : server.received(PacketType::ArenaInputFrame)) {
    const auto& input = std::get<shared::ArenaInputFrame>(item.packet.payload);
    if (input.move_x != 0 || input.move_y != 0) seen[input.arena_id].insert(0);
    if (input.firing) seen[input.arena_id].insert(1);
    for (int slot = 0; slot < 3; ++slot) {
      if (input.ability_triggered[slot]) seen[input.arena_id].insert(2 + slot);
    }
  }
  EXPECT_EQ(seen[arena_one], (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(seen[arena_two], (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(server.received(PacketType::GarbageAttackRequest).size() >= 2);

  // The screenshot of player one's match screen shows both arenas: each player's ship at its place in
  // its panel (and the dark screen around the panels has nothing like it).
  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::directory_iterator(screenshotDirectoryPath()))
    shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  Image shot = LoadImage(shots[0].c_str());
  ASSERT_TRUE(IsImageValid(shot));
  EXPECT_TRUE(shipDrawnAt(shot, primary_player));
  EXPECT_TRUE(shipDrawnAt(shot, secondary_player));
  EXPECT_FALSE(shipDrawnAt(shot, {4, static_cast<float>(shot.height - 4)}));
  UnloadImage(shot);

  // One wrong hash for player one's arena: one desync line in each client (player one at once, player
  // two once its replay gets there), and with desync debugging on, player one's one dump file and one
  // dump request at the server.
  EXPECT_EQ(one.command("debug_desync on"), "debug_desync enabled");
  one.press(KEY_ESCAPE);
  two.press(KEY_ESCAPE);
  ASSERT_FALSE(one.app().overlayMenuVisible());
  testing_support::StreamCapture streams(work_.path());
  server.corruptNextHashSample(arena_one);
  for (std::uint32_t frame = kFrames; frame < kFrames + 200; ++frame) {
    keepPace(server, {&one, &two});
    playFrame(one, frame, 0);
    playFrame(two, frame, 1);
  }
  EXPECT_EQ(one.record(arena_one).hash_samples_mismatched, 1u);
  EXPECT_EQ(two.record(arena_one).hash_samples_mismatched, 1u);
  EXPECT_EQ(one.record(arena_two).hash_samples_mismatched + two.record(arena_two).hash_samples_mismatched, 0u);
  ASSERT_TRUE(server.waitForPackets(PacketType::DebugArenaDumpRequest, 1));
  const auto dump_requests = server.received(PacketType::DebugArenaDumpRequest);
  ASSERT_EQ(dump_requests.size(), 1u);
  const auto request = std::get<shared::DebugArenaDumpRequest>(dump_requests[0].packet.payload);
  EXPECT_EQ(request.arena_id, arena_one);
  std::vector<std::filesystem::path> dumps;
  for (const auto& entry : std::filesystem::directory_iterator(work_.path() / "debug_dumps"))
    dumps.push_back(entry.path());
  ASSERT_EQ(dumps.size(), 1u);
  const std::string name = dumps[0].filename().string();
  EXPECT_EQ(name.find("_desync_arena" + std::to_string(arena_one) + "_frame"), 15u) << name;
  EXPECT_EQ(testing_support::readWholeFile(dumps[0]).rfind(
                "arena_id=" + std::to_string(arena_one) + " source=client\nframe=", 0),
            0u);
  streams.stop();
  const std::string logged = streams.standardOutput() + streams.standardError();
  EXPECT_EQ(
      countOf(logged, "arena " + std::to_string(arena_one) + " desync at frame " + std::to_string(request.frame_index)),
      2u);
  EXPECT_EQ(countOf(logged, "desync at frame"), 2u);
  EXPECT_EQ(countOf(logged, "wrote client desync dump " + dumps[0].string()), 1u);

  // Player two leaves through the menu's second row: the server hears why, and player two is back on
  // the title with the menu open.
  two.press(KEY_ESCAPE);
  two.press(KEY_DOWN);
  two.press(KEY_Z);
  ASSERT_TRUE(server.waitForPackets(PacketType::DisconnectNotice, 1));
  EXPECT_EQ(std::get<shared::DisconnectNotice>(server.received(PacketType::DisconnectNotice)[0].packet.payload).reason,
            "menu disconnect");
  ASSERT_TRUE(tickUntil({&two}, [&] { return two.app().networkSession() == nullptr; }));
  EXPECT_EQ(two.app().appState(), ClientAppState::Title);
  EXPECT_TRUE(two.app().overlayMenuVisible());

  // The server dies in the middle of player one's match: back to the title with the menu open.
  ASSERT_FALSE(one.app().overlayMenuVisible());
  server.kill();
  ASSERT_TRUE(tickUntil({&one}, [&] { return one.app().networkSession() == nullptr; }));
  EXPECT_EQ(one.app().appState(), ClientAppState::Title);
  EXPECT_TRUE(one.app().overlayMenuVisible());
}

TEST_F(NetworkedMatchTest, ASpectatorCyclesViewsFollowsTheServerSurvivesAHostileOneAndReturnsToTheTitleWhenItDies) {
  TestGameServer::Options options;
  options.match.spectator_names = {"watcher"};
  options.match.hash_interval_frames = 10;
  TestGameServer server(options);
  ScriptedClient watcher;
  ASSERT_EQ(watcher.command("nick watcher"), "nickname saved: watcher");
  connect(watcher, server);
  ASSERT_TRUE(tickUntil({&watcher}, [&] { return watcher.app().appState() == ClientAppState::Lobby; }));

  // The lobby's Add-bot button twice, then Start.
  watcher.clickLobbyAddBot();
  watcher.clickLobbyAddBot();
  ASSERT_TRUE(tickUntil({&watcher}, [&] { return watcher.app().lobbyPlayers().size() == 3; }));
  watcher.clickLobbyStart();
  ASSERT_TRUE(tickUntil({&watcher}, [&] { return watcher.match().views().visibleArenaIds().size() == 2; }));
  ASSERT_EQ(watcher.app().appState(), ClientAppState::LiveGame);
  EXPECT_TRUE(watcher.match().views().spectating());
  const std::vector<std::uint32_t> visible = watcher.match().views().visibleArenaIds();
  const shared::ArenaId first = visible[0];
  const shared::ArenaId second = visible[1];
  EXPECT_EQ(watcher.app().selectedPrimaryArenaId(), first);
  EXPECT_EQ(watcher.app().selectedSecondaryArenaId(first), second);

  // Keys and the command move the view; each choice goes to the server, whose notice the view follows.
  struct Step {
    std::function<void()> act;
    shared::ArenaId viewed;
  };
  const std::vector<Step> steps = {
      {[&] { watcher.press(KEY_RIGHT); }, second},
      {[&] { watcher.press(KEY_LEFT); }, first},
      {[&] { watcher.press(KEY_TWO); }, second},
      {[&] { watcher.press(KEY_NINE); }, second},  // no ninth arena: nothing
      {[&] { watcher.press(KEY_TAB); }, first},
      {[&] {
         EXPECT_EQ(watcher.command("spectate " + std::to_string(second)),
                   "spectate requested for arena " + std::to_string(second));
       },
       second},
  };
  std::vector<shared::ArenaId> requested;
  for (const Step& step : steps) {
    step.act();
    if (requested.empty() || requested.back() != step.viewed) requested.push_back(step.viewed);
    ASSERT_TRUE(server.waitForPackets(PacketType::SpectateRequest, requested.size()));
    ASSERT_TRUE(
        tickUntil({&watcher}, [&] { return watcher.match().views().serverPrimaryViewArenaId() == step.viewed; }));
    EXPECT_EQ(watcher.app().selectedPrimaryArenaId(), step.viewed);
  }
  std::vector<shared::ArenaId> sent;
  for (const auto& item : server.received(PacketType::SpectateRequest)) {
    sent.push_back(std::get<shared::SpectateRequest>(item.packet.payload).primary_view_arena_id);
  }
  EXPECT_EQ(sent, requested);

  // The bots' arenas replay and check out against the server's hashes. The primary view takes the
  // playback budget first, so each is checked as the primary view in turn: that way the check waits
  // only on the bots' pace, however slowly a loaded machine draws the frames.
  for (shared::ArenaId arena : {second, first}) {
    EXPECT_EQ(watcher.command("spectate " + std::to_string(arena)),
              "spectate requested for arena " + std::to_string(arena));
    ASSERT_TRUE(tickUntil(
        {&watcher}, [&] { return watcher.record(arena).hash_samples_compared >= 3; }, kSlowWait))
        << "arena " << arena << " next=" << watcher.record(arena).next_frame_to_simulate
        << " recv=" << watcher.record(arena).highest_frame_received;
    EXPECT_EQ(watcher.record(arena).hash_samples_mismatched, 0u);
    EXPECT_EQ(watcher.record(arena).hash_samples_unchecked, 0u);
  }

  // Two screenshots within the same second keep a file each.
  watcher.press(KEY_P);
  watcher.press(KEY_P);
  std::set<std::string> shots;
  for (const auto& entry : std::filesystem::directory_iterator(screenshotDirectoryPath())) {
    shots.insert(entry.path().filename().string());
  }
  EXPECT_EQ(shots.size(), 2u);

  // A hostile server: disorder, floods for unknown arenas and a new arena id every tick.
  server.setHostile(true);
  const auto hostile_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < hostile_until) watcher.frame();
  server.setHostile(false);
  const std::vector<ArenaPlaybackState>& records = watcher.match().playbacks();
  EXPECT_GT(records.size(), 20u);
  EXPECT_LE(records.size(), NetworkMatch::kMaxArenaRecords);
  std::size_t inputs = 0;
  for (const ArenaPlaybackState& record : records) {
    inputs += record.pending_inputs.size();
    EXPECT_LE(record.pending_hashes.size(), NetworkMatch::kMaxPendingHashSamples);
    EXPECT_LE(record.pending_events.size(), NetworkMatch::kMaxPendingArenaEvents);
  }
  EXPECT_LE(inputs, NetworkMatch::kMaxPendingInputFramesInAll);
  std::vector<std::string> warnings = watcher.consoleLinesContaining("network playback warning");
  EXPECT_FALSE(warnings.empty());
  std::sort(warnings.begin(), warnings.end());
  EXPECT_EQ(std::adjacent_find(warnings.begin(), warnings.end()), warnings.end()) << "a warning repeated";

  // The server dies mid-match: back to the title with the menu open, the session gone.
  server.kill();
  ASSERT_TRUE(tickUntil({&watcher}, [&] { return watcher.app().networkSession() == nullptr; }));
  EXPECT_EQ(watcher.app().appState(), ClientAppState::Title);
  EXPECT_TRUE(watcher.app().overlayMenuVisible());
  EXPECT_TRUE(watcher.match().playbacks().empty());
  EXPECT_FALSE(watcher.app().networkLiveGameActive());
}

// A server that sends what cannot be read, again and again, ends the match with one error line that
// says why, however many of those messages a frame finds waiting.
TEST_F(NetworkedMatchTest, MessagesThatCannotBeReadEndTheMatchWithOneErrorLine) {
  TestGameServer server;
  ScriptedClient player;
  ASSERT_NO_FATAL_FAILURE(startWithOneBot(player, server));
  const int connection = server.received(PacketType::ConnectRequest).at(0).connection;
  for (int i = 0; i < 300; ++i) server.sockets().send(connection, "not a packet");
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().networkSession() == nullptr; }));
  for (int i = 0; i < 30; ++i) player.frame();
  EXPECT_EQ(player.consoleLinesContaining("transport"),
            (std::vector<std::string>{"transport opened", "transport error: decode failed: invalid magic"}));
  EXPECT_EQ(player.app().appState(), ClientAppState::Title);
}

// A server may start its arenas high in the frame range: within seconds their frame numbers run past
// 2^32 to 0, and the match plays on, the player's arena and the bot's replay both checked against every
// hash sample, with no warning.
TEST_F(NetworkedMatchTest, AMatchStartedHighInTheFrameRangePlaysOnPastTheLastFrameNumber) {
  constexpr std::uint32_t kStartFrame = 4294967000u;  // 296 frames before the numbers run on from 0
  TestGameServer::Options options;
  options.match.start_frame = kStartFrame;
  options.match.hash_interval_frames = 10;
  TestGameServer server(options);
  ScriptedClient player;
  ASSERT_NO_FATAL_FAILURE(startWithOneBot(player, server));
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.match().views().visibleArenaIds().size() == 2; }));
  const shared::ArenaId own = player.match().views().controlledArenaId();
  const std::vector<std::uint32_t> visible = player.match().views().visibleArenaIds();
  const shared::ArenaId bot = visible[0] == own ? visible[1] : visible[0];
  ASSERT_EQ(player.record(bot).bootstrap->start_frame, kStartFrame);

  // Both arenas well past the wrap: 40 samples of each compared lie 400 frames beyond the start.
  ASSERT_TRUE(tickUntil(
      {&player},
      [&] { return player.record(own).hash_samples_compared >= 40 && player.record(bot).hash_samples_compared >= 40; }))
      << "own next=" << player.match().controlledWireFrame(player.app().liveGame())
      << " bot next=" << player.record(bot).next_frame_to_simulate;
  EXPECT_LT(player.match().controlledWireFrame(player.app().liveGame()), kStartFrame);
  EXPECT_LT(player.record(bot).next_frame_to_simulate, kStartFrame);
  for (shared::ArenaId arena : {own, bot}) {
    EXPECT_EQ(player.record(arena).hash_samples_mismatched, 0u) << arena;
    EXPECT_EQ(player.record(arena).hash_samples_unchecked, 0u) << arena;
  }
  EXPECT_EQ(player.consoleLinesContaining("network playback"), std::vector<std::string>{});
}

TEST_F(NetworkedMatchTest, TheFlownArenaSoundsItsEnemyDeathsWhileReplayedArenasStaySilent) {
  // The mixer's output goes to a file, and the sound pack holds only the enemy-death cue: whatever is
  // heard is a death, at its constant level.
  testing_support::DiskAudioCapture capture;
  testing_support::TempDirectory assets;
  constexpr int kDeathLevel = 5000;
  testing_support::writeConstantWav(assets.path() / "audio/sfx/enemy_death.wav", 0.25, kDeathLevel);
  TestGameServer server;
  ScriptedClient one(assets.path());
  ASSERT_TRUE(one.app().audioSystem().hasCue(AudioCueSlot::EnemyDeath));
  connect(one, server);
  ASSERT_TRUE(tickUntil({&one}, [&] { return one.app().appState() == ClientAppState::Lobby; }));
  one.clickLobbyAddBot();  // add a bot
  ASSERT_TRUE(tickUntil({&one}, [&] { return one.app().lobbyPlayers().size() == 2; }));
  one.clickLobbyStart();  // start
  ASSERT_TRUE(tickUntil(
      {&one}, [&] { return one.match().controlledArenaReady() && one.match().views().visibleArenaIds().size() == 2; }));
  const shared::ArenaId own = one.match().views().controlledArenaId();
  const std::vector<std::uint32_t> visible = one.match().views().visibleArenaIds();
  const shared::ArenaId bot = visible[0] == own ? visible[1] : visible[0];

  // The player holds still and does not fire, so no enemy of its own arena dies; the bot's arena,
  // replayed from the server's inputs, destroys enemies all the while, and none of it is heard.
  const std::uintmax_t quiet_from = capture.position();
  ASSERT_TRUE(tickUntil({&one}, [&] { return one.record(bot).sim.stats().enemy_kills >= 2; }));
  ASSERT_EQ(one.app().liveGame().stats().enemy_kills, 0u);
  const testing_support::SignalLevel replayed = capture.levelBetween(quiet_from, capture.position());
  EXPECT_GT(replayed.samples, 0u);
  EXPECT_EQ(replayed.peak, 0);

  // Now it fires: the step in which one of its enemies dies sounds the death cue.
  std::uintmax_t death_position = 0;
  ASSERT_TRUE(tickUntil({&one}, [&] {
    const std::uintmax_t before = capture.position();
    one.next().held.push_back(KEY_Z);
    one.frame();
    if (one.app().liveGame().recentAudioFrame().enemy_destroyed_count > 0) {
      death_position = before;
    }
    return death_position != 0;
  }));
  const testing_support::SignalLevel death = capture.levelAfter(death_position, 0.05, 0.1, [&] { one.frame(); });
  EXPECT_TRUE(death.complete);
  EXPECT_NEAR(death.peak, kDeathLevel, 150);
}

// The only road to a live game without a networked match: the gamepad viewer opened during a match,
// the match ending under it, and the viewer closed again, which returns to the live-game state.
TEST_F(NetworkedMatchTest, TheViewerReturnsToALiveGameThatGoesOnOfflineWithTheSecondArena90StepsBehind) {
  TestGameServer server;
  ScriptedClient player;
  connect(player, server);
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
  player.clickLobbyAddBot();  // add a bot
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().lobbyPlayers().size() == 2; }));
  player.clickLobbyStart();  // start
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.match().controlledArenaReady(); }));
  ASSERT_EQ(player.app().appState(), ClientAppState::LiveGame);

  EXPECT_EQ(player.command("pad_viewer on"), "pad_viewer on");
  server.kill();
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().networkSession() == nullptr; }));
  EXPECT_EQ(player.app().appState(), ClientAppState::Title);
  EXPECT_TRUE(player.app().padViewerActive());

  // Nothing steps while the viewer is shown.
  const std::uint64_t local_start = player.app().liveGame().simulationFrame();
  const std::uint64_t second_start = player.app().secondLiveGame().simulationFrame();
  EXPECT_EQ(player.command("pad_viewer off"), "pad_viewer off");
  ASSERT_EQ(player.app().appState(), ClientAppState::LiveGame);
  ASSERT_FALSE(player.app().networkLiveGameActive());
  ASSERT_FALSE(player.app().overlayMenuVisible());

  // One fixed step a frame: the player's arena moves on at once; the second arena waits until it holds
  // 90 of the player's inputs, then replays one a step.
  const auto expectSecondArena90StepsBehind = [&] {
    const std::uint64_t local_steps = player.app().liveGame().simulationFrame() - local_start;
    const std::uint64_t second_steps = player.app().secondLiveGame().simulationFrame() - second_start;
    EXPECT_GT(local_steps, 0u);
    EXPECT_EQ(second_steps, local_steps > 90 ? local_steps - 90 : 0u) << local_steps;
  };
  for (int i = 0; i < 60; ++i) player.frame();
  expectSecondArena90StepsBehind();
  for (int i = 0; i < 60; ++i) player.frame();
  expectSecondArena90StepsBehind();
  EXPECT_GT(player.app().secondLiveGame().simulationFrame(), second_start);

  // Leaving it from the menu (Escape, down to "leave game", confirm) stops the player's arena and returns
  // to the lobby with the menu closed; neither arena steps afterwards.
  player.press(KEY_ESCAPE);
  ASSERT_TRUE(player.app().overlayMenuVisible());
  player.press(KEY_DOWN);
  player.press(KEY_Z);
  EXPECT_EQ(player.app().appState(), ClientAppState::Lobby);
  EXPECT_FALSE(player.app().overlayMenuVisible());
  EXPECT_FALSE(player.app().liveGameInitialized());
  const std::uint64_t local_after = player.app().liveGame().simulationFrame();
  const std::uint64_t second_after = player.app().secondLiveGame().simulationFrame();
  for (int i = 0; i < 10; ++i) player.frame();
  EXPECT_EQ(player.app().liveGame().simulationFrame(), local_after);
  EXPECT_EQ(player.app().secondLiveGame().simulationFrame(), second_after);
  EXPECT_EQ(player.app().appState(), ClientAppState::Lobby);
}

}  // namespace
}  // namespace quorvantile

namespace quorvantile {
namespace {

// A server may send a match's assignment and bootstraps before its start notice or after it, and its
// bootstraps before the assignment: in every order the player's arena steps from the start, sending
// every frame under its own arena id and nothing under another, and the bot's replays and checks out;
// a second match started in the same session plays the same way, with nothing of the first.
TEST_F(NetworkedMatchTest, AMatchPlaysWhetherItsStartNoticeOrItsBootstrapsComeFirstAndSoDoesTheNext) {
  struct Order {
    const char* name;
    bool bootstraps_before_notice;
    bool assignment_after_bootstraps;
  };
  for (const Order order : {Order{"notice first", false, false},
                            {"bootstraps first", true, false},
                            {"bootstraps, assignment, notice", true, true}}) {
    SCOPED_TRACE(order.name);
    TestGameServer::Options options;
    options.match.bootstraps_before_notice = order.bootstraps_before_notice;
    options.match.assignment_after_bootstraps = order.assignment_after_bootstraps;
    options.match.hash_interval_frames = 10;
    options.match.spectator_names = {"starter"};
    // The bot's replay is checked once it is 90 frames behind: the bot plays them in a fraction of a second.
    options.match.bot_frames_per_tick = 4;
    TestGameServer server(options);
    ScriptedClient player;
    connect(player, server);
    ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
    const int player_connection = server.received(PacketType::ConnectRequest).at(0).connection;
    // The matches are started by a spectator of the test's own, so that each can start during the last.
    net::testing::LiveSession starter;
    ASSERT_TRUE(starter.connect(server.port(), "starter"));
    ASSERT_TRUE(starter.waitFor(net::SessionEventType::Connected));
    server.addBots(1);
    ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().lobbyPlayers().size() == 3; }));

    std::set<shared::ArenaId> earlier_arenas;
    std::vector<FlownArena> flown;
    for (int match = 0; match < 2; ++match) {
      SCOPED_TRACE("match " + std::to_string(match + 1));
      const std::size_t assignments = starter.all(net::SessionEventType::ArenaAssignment).size();
      starter->requestStartGame(0, {1, 2, 4});
      ASSERT_TRUE(starter.waitFor(net::SessionEventType::StartGame));
      ASSERT_TRUE(waitUntil([&] {
        starter.pump();
        return starter.all(net::SessionEventType::ArenaAssignment).size() > assignments;
      }));
      const std::vector<shared::ArenaId> arenas = server.arenaIds();
      ASSERT_EQ(arenas.size(), 2u);
      const shared::ArenaId own = arenas[0];
      const shared::ArenaId bot = arenas[1];
      ASSERT_TRUE(tickUntil({&player}, [&] {
        return player.match().views().isControlled(own) && player.match().controlledArenaReady();
      }));
      const std::uint32_t start_frame = player.record(own).bootstrap->start_frame;
      flown.push_back({own, start_frame});
      // Until the server holds 100 of the arena's frames, or the player sent one that does not belong:
      // every input frame of the session so far, each match's under its own arena from that arena's
      // start frame on, one after the other.
      const std::uint64_t local_start = player.app().liveGame().simulationFrame();
      std::string stray;
      ASSERT_TRUE(tickUntil({&player},
                            [&] {
                              stray = firstStrayInputFrame(server, player_connection, flown);
                              return !stray.empty() ||
                                     (player.app().liveGame().simulationFrame() >= local_start + 120 &&
                                      player.record(bot).hash_samples_compared >= 3 &&
                                      server.arenaFrame(own).value_or(start_frame) - start_frame >= 100);
                            }))
          << "local=" << player.app().liveGame().simulationFrame()
          << " bot next=" << player.record(bot).next_frame_to_simulate
          << " server has=" << server.arenaFrame(own).value_or(0);
      ASSERT_EQ(stray, "");
      EXPECT_EQ(player.app().appState(), ClientAppState::LiveGame);
      EXPECT_EQ(player.record(bot).hash_samples_mismatched, 0u);
      EXPECT_EQ(player.record(bot).hash_samples_unchecked, 0u);
      // Only this match's arenas are in view; an earlier match's records are left as they were.
      for (const std::uint32_t arena : player.match().views().visibleArenaIds()) {
        EXPECT_EQ(earlier_arenas.count(arena), 0u) << arena;
      }
      const shared::ArenaId primary = player.match().selectedPrimaryArenaId();
      EXPECT_EQ(earlier_arenas.count(primary), 0u) << primary;
      EXPECT_EQ(earlier_arenas.count(player.match().selectedSecondaryArenaId(primary)), 0u);
      earlier_arenas.insert(arenas.begin(), arenas.end());
    }
    EXPECT_TRUE(player.consoleLinesContaining("network playback warning").empty());
  }
}

// Three matches in a row on one link, for every order in which the server sets a match up and every way
// it numbers the arenas: from each match's bootstrap the player flies that match's arena, every input it
// sends of it in the match under that arena from its start frame without a gap, and the bot's arena is
// replayed from its own bootstrap with every sample compared and none wrong but the one the server made
// wrong, reported once. What the player sends before the match's own arena (going on with the last
// match's arena before it heard of the new one, or flying the arena its last assignment still names
// during the pause) is printed, not judged. Wrong changes the table catches: a new match taking in the
// last one's inputs, samples or garbage of a reused id (a stalled replay, a desync, a dropped-input
// warning); the local arena left on the last match's frames when its id comes again (no input from the
// start frame); an arena handed over during the pause going on from the player's play instead of the
// server's (its replay not the server's arena); a wrong sample reported twice or not at all.
TEST_F(NetworkedMatchTest, ThreeMatchesOnOneLinkEachFlyTheirOwnArenaAndReplayTheBotsWhateverTheOrderAndTheIds) {
  struct Order {
    const char* name;
    bool bootstraps_before_notice;
    bool assignment_after_bootstraps;
    std::uint32_t assignment_delay_ticks;
  };
  const std::vector<Order> orders = {{"notice first", false, false, 0},
                                     {"bootstraps first", true, false, 0},
                                     {"bootstraps, assignment, notice", true, true, 0},
                                     {"bootstraps, a pause of 30 ticks, assignment and notice", true, true, 30}};
  const std::vector<ArenaIds> policies = {kFreshIds, kSameIds, kSwappedIds, kPlayersOldIdToTheBot};
  struct Row {
    Order order;
    ArenaIds ids;
  };
  std::vector<Row> rows;
  for (const Order& order : orders) {
    for (const ArenaIds& ids : policies) rows.push_back({order, ids});
  }
  // Which samples the server makes wrong in each match: none, the bot's, the bot's and the player's.
  struct Wrong {
    bool bot;
    bool own;
  };
  constexpr std::array<Wrong, 3> kWrong = {{{false, false}, {true, false}, {true, true}}};
  constexpr std::uint32_t kFrames = 100;

  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.order.name) + ", " + row.ids.name);
    TestGameServer::Options options = sessionWithABot(row.ids);
    options.match.bootstraps_before_notice = row.order.bootstraps_before_notice;
    options.match.assignment_after_bootstraps = row.order.assignment_after_bootstraps;
    options.match.assignment_delay_ticks = row.order.assignment_delay_ticks;
    const std::uint32_t start = options.match.start_frame;
    TestGameServer server(options);
    ScriptedClient player;
    std::uint32_t frame_number = 0;
    for (std::uint32_t match = 1; match <= kWrong.size(); ++match) {
      SCOPED_TRACE("match " + std::to_string(match));
      const Wrong wrong = kWrong[match - 1];
      const FlownArena own{row.ids.expected(match, 0), start};
      const shared::ArenaId bot = row.ids.expected(match, 1);
      const SampleCounts own_before = sampleCountsOf(player.record(own.arena_id));
      const SampleCounts bot_before = sampleCountsOf(player.record(bot));
      const std::string marker = "match " + std::to_string(match) + " set up";
      // The player plays, never more than a few frames ahead of its arena on the server, until it has
      // flown kFrames of the match's arena and the bot's replay is as far and has checked samples.
      const auto played = [&] {
        return player.match().views().controlledArenaId() == own.arena_id && player.match().flies(own.arena_id) &&
               netplay::frameAtOrBefore(start + kFrames, server.arenaFrame(own.arena_id).value_or(start)) &&
               netplay::frameAtOrBefore(start + kFrames, player.record(bot).next_frame_to_simulate) &&
               player.record(bot).hash_samples_compared >= bot_before.compared + 5 &&
               player.record(own.arena_id).hash_samples_compared >= own_before.compared + 5 &&
               player.record(bot).hash_samples_mismatched >= bot_before.mismatched + (wrong.bot ? 1 : 0) &&
               player.record(own.arena_id).hash_samples_mismatched >= own_before.mismatched + (wrong.own ? 1 : 0);
      };
      // Frames the player drew in the match before it had heard of it.
      std::uint32_t frames_before_heard = 0;
      testing_support::StreamCapture streams(work_.path());
      [&] {
        ASSERT_NO_FATAL_FAILURE(startMatch(player, server, match));
        // A line behind the match's first packets: once the player has it, it has them all.
        if (match > 1) server.broadcast(shared::ChatMessage{"server", marker});
        ASSERT_EQ(server.matchNumber(), match);
        if (wrong.bot) server.corruptNextHashSample(bot);
        if (wrong.own) server.corruptNextHashSample(own.arena_id);
        // Frame after frame with no pause between them, as a real client draws them.
        const auto deadline = std::chrono::steady_clock::now() + kSlowWait;
        while (!played()) {
          ASSERT_LT(std::chrono::steady_clock::now(), deadline)
              << "flown=" << player.match().flownArenaId()
              << " server has=" << server.arenaFrame(own.arena_id).value_or(0)
              << " bot next=" << player.record(bot).next_frame_to_simulate;
          // The pace is the match's arena's once the player has heard of the match.
          const bool heard = match == 1 || !player.consoleLinesContaining("server: " + marker).empty();
          if (!heard) ++frames_before_heard;
          if (heard && player.match().flies(own.arena_id)) {
            ASSERT_TRUE(waitUntil([&] { return keepsPace(server, player, own.arena_id); }));
          }
          playFrame(player, frame_number++, 0);
        }
      }();
      streams.stop();
      const std::string logged = streams.standardOutput() + streams.standardError();
      ASSERT_FALSE(HasFatalFailure()) << logged;

      // The player flies the match's arena, and sent every frame of it from its start.
      EXPECT_TRUE(player.match().controlledArenaReady());
      EXPECT_EQ(player.match().flownArenaId(), own.arena_id);
      const int connection = server.received(PacketType::ConnectRequest).at(0).connection;
      const InputsOfMatch inputs = inputsOfMatch(server, connection, match, own);
      EXPECT_EQ(inputs.stray, "");
      EXPECT_GE(inputs.own, kFrames);
      // What it sent before, under other arenas or going on with the last match's, is told, not judged.
      if (inputs.going_on > 0 || !inputs.elsewhere.empty()) {
        std::printf("[ before ] %s, %s, match %u, %u frames drawn before the player heard of it:", row.order.name,
                    row.ids.name, match, frames_before_heard);
        if (inputs.going_on > 0) std::printf(" %zu inputs of arena %u going on;", inputs.going_on, own.arena_id);
        for (const auto& [arena, frames] : inputs.elsewhere) {
          std::printf(" %zu inputs under arena %u, frames %s;", frames.size(), arena, frameRuns(frames).c_str());
        }
        std::printf("\n");
      }
      const std::uint32_t flown_to = *server.arenaFrame(own.arena_id);
      EXPECT_EQ(player.record(own.arena_id).hash_history.find(flown_to), server.arenaHashAt(own.arena_id, flown_to));

      // The bot's arena replays from its own bootstrap: every sample of the frames it reached compared.
      const ArenaPlaybackState& replay = player.record(bot);
      const SampleCounts bot_after = sampleCountsOf(replay);
      const SampleCounts own_after = sampleCountsOf(player.record(own.arena_id));
      const std::size_t reached = samplesSentBetween(server, bot, start, start, replay.next_frame_to_simulate);
      EXPECT_GE(reached, kFrames / 10);
      EXPECT_GE(bot_after.compared - bot_before.compared, reached);
      EXPECT_EQ(bot_after.mismatched - bot_before.mismatched, wrong.bot ? 1u : 0u);
      EXPECT_EQ(bot_after.unchecked - bot_before.unchecked, 0u);
      EXPECT_EQ(own_after.mismatched - own_before.mismatched, wrong.own ? 1u : 0u);
      EXPECT_EQ(own_after.unchecked - own_before.unchecked, 0u);
      EXPECT_TRUE(replayIsTheServers(server, replay));
      // One desync line for each wrong sample, and no other.
      EXPECT_EQ(countOf(logged, "arena " + std::to_string(bot) + " desync at frame "), wrong.bot ? 1u : 0u) << logged;
      EXPECT_EQ(countOf(logged, "arena " + std::to_string(own.arena_id) + " desync at frame "), wrong.own ? 1u : 0u);
      EXPECT_EQ(countOf(logged, "desync at frame"), (wrong.bot ? 1u : 0u) + (wrong.own ? 1u : 0u));
      EXPECT_EQ(player.consoleLinesContaining("network playback warning"), std::vector<std::string>{});
    }
  }
}

// What a server sends between a new match's start notice and assignment and its arenas' bootstraps is
// that match's: the bots' first inputs and samples, when their play begins 18 ticks before their
// bootstraps, and a garbage attack due at the start on every arena (a handicap). In each of three matches
// on one link, whatever arena ids the server reuses or crosses, the player flies its arena from the
// bootstrap and the bot's arena replays from its own: no input dropped as stale, no replay halted at its
// start, every sample of either arena compared and none wrong, and each arena, the server's too, holds
// its handicap. Wrong changes it catches: what came since the notice judged against the last match's
// replay of a reused id (dropped as stale, the replay halted), or dropped as the last match's at the
// bootstrap (the handicap missing: a desync).
TEST_F(NetworkedMatchTest, WhatComesAfterAStartNoticeAndBeforeTheBootstrapsIsTheNewMatchsWhateverTheArenaIds) {
  struct Early {
    const char* name;
    std::uint32_t bootstrap_delay_ticks;
    bool start_garbage;
  };
  const Early bots_first{"the bots play 18 ticks before their bootstraps", 18, false};
  const Early handicap{"a garbage attack due at the start on every arena", 0, true};
  const Early both{"both", 18, true};
  struct Row {
    Early early;
    ArenaIds ids;
  };
  const std::vector<Row> rows = {{bots_first, kSameIds}, {bots_first, kSwappedIds}, {bots_first, kPlayersOldIdToTheBot},
                                 {handicap, kSameIds},   {handicap, kSwappedIds},   {handicap, kPlayersOldIdToTheBot},
                                 {both, kFreshIds}};
  constexpr std::uint32_t kMatches = 3;
  constexpr std::uint32_t kFrames = 100;

  // A row ends at its first match that fails; the next row runs all the same.
  const auto run = [&](const Row& row) {
    TestGameServer::Options options = sessionWithABot(row.ids);
    options.match.bootstrap_delay_ticks = row.early.bootstrap_delay_ticks;
    options.match.start_garbage = row.early.start_garbage;
    const std::uint32_t start = options.match.start_frame;
    TestGameServer server(options);
    ScriptedClient player;
    std::uint32_t frame_number = 0;
    for (std::uint32_t match = 1; match <= kMatches; ++match) {
      SCOPED_TRACE("match " + std::to_string(match));
      const shared::ArenaId own = row.ids.expected(match, 0);
      const shared::ArenaId bot = row.ids.expected(match, 1);
      const SampleCounts own_before = sampleCountsOf(player.record(own));
      const SampleCounts bot_before = sampleCountsOf(player.record(bot));
      // Until the player has flown kFrames of the match's arena and the bot's replay is as far, each
      // with samples compared; or until the client reports a fault.
      const auto played = [&] {
        return player.match().flies(own) &&
               netplay::frameAtOrBefore(start + kFrames, server.arenaFrame(own).value_or(start)) &&
               netplay::frameAtOrBefore(start + kFrames, player.record(bot).next_frame_to_simulate) &&
               player.record(bot).hash_samples_compared >= bot_before.compared + 5 &&
               player.record(own).hash_samples_compared >= own_before.compared + 5;
      };
      const auto faulted = [&] {
        return !playbackTroubles(player).empty() ||
               player.record(bot).hash_samples_mismatched > bot_before.mismatched ||
               player.record(own).hash_samples_mismatched > own_before.mismatched;
      };
      testing_support::StreamCapture streams(work_.path());
      bool set_up = false;
      [&] {
        ASSERT_NO_FATAL_FAILURE(startMatch(player, server, match));
        ASSERT_NO_FATAL_FAILURE(playUntil(
            server, player, own, start, [&] { playFrame(player, frame_number++, 0); },
            [&] { return played() || faulted(); }));
        set_up = true;
      }();
      streams.stop();
      const std::string logged = streams.standardOutput() + streams.standardError();
      ASSERT_TRUE(set_up) << logged;
      EXPECT_EQ(playbackTroubles(player), std::vector<std::string>{});
      EXPECT_EQ(countOf(logged, "desync at frame"), 0u) << logged;

      // The player's arena: every sample compared, none wrong; where the server is, it is.
      ASSERT_EQ(player.match().flownArenaId(), own);
      const SampleCounts own_after = sampleCountsOf(player.record(own));
      EXPECT_GE(own_after.compared - own_before.compared, 5u);
      EXPECT_EQ(own_after.mismatched, own_before.mismatched);
      EXPECT_EQ(own_after.unchecked, own_before.unchecked);
      const std::uint32_t flown_to = *server.arenaFrame(own);
      EXPECT_EQ(player.record(own).hash_history.find(flown_to), server.arenaHashAt(own, flown_to));

      // The bot's arena replays from its own bootstrap, every sample of the frames it reached compared.
      const ArenaPlaybackState& replay = player.record(bot);
      const SampleCounts bot_after = sampleCountsOf(replay);
      const std::size_t reached = samplesSentBetween(server, bot, start, start, replay.next_frame_to_simulate);
      EXPECT_GE(reached, kFrames / 10);
      EXPECT_GE(bot_after.compared - bot_before.compared, reached);
      EXPECT_EQ(bot_after.mismatched, bot_before.mismatched);
      EXPECT_EQ(bot_after.unchecked, bot_before.unchecked);
      EXPECT_TRUE(replayIsTheServers(server, replay));

      // The handicap is in both of the server's arenas from the frame after their start, in the player's
      // arena, whose hash of that frame is the server's, and in the replay, whose every sample agrees with
      // the server's arena. (Looked for at the start: how soon the player's shots bring the emitter down
      // depends on how the frames of its scripted play fall.)
      const std::size_t handicaps = row.early.start_garbage ? 1 : 0;
      for (const shared::ArenaId arena : {own, bot}) {
        const std::optional<LiveGameState> servers = server.arenaAt(arena, start + 1);
        ASSERT_TRUE(servers) << arena;
        EXPECT_EQ(garbageEmittersFrom(*servers, arena), handicaps) << arena;
      }
      ASSERT_TRUE(netplay::frameBefore(player.controlledWireFrame(), start + ArenaHashHistory::kCapacity));
      EXPECT_EQ(player.record(own).hash_history.find(start + 1), server.arenaHashAt(own, start + 1));
      // A match that failed leaves the next one nothing to show.
      ASSERT_FALSE(faulted());
    }
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.early.name) + ", " + row.ids.name);
    run(row);
  }
}

// A server whose frame numbers run on from match to match: the bot plays frames 0 to 999 of the first,
// and a garbage attack on its arena due at frame 1050 comes before that match ends. The next match's
// bootstraps start at frame 1000, and the bot's first inputs of it, which go on from the frames its
// arena's record held, come before its notice. A restart of the arena, with the same start parameters,
// takes the attack back: it lands in the replay, as in the server's arena, which keeps it. An arena
// started anew (any start parameter changed) has none of it, as the server's has none. Either way the
// replay checks out against every sample. Wrong change it catches: what the record set aside taken back
// on the next input alone (the last match's attack in a new arena: one emitter more than the server's,
// and a desync).
TEST_F(NetworkedMatchTest, GarbageDueAfterAMatchsEndLandsInTheNextOnlyWhereTheArenaRestarts) {
  using Change = std::function<void(shared::ArenaBootstrap&)>;
  struct Case {
    const char* name;
    Change change;
    bool restart;
  };
  const std::vector<Case> cases = {
      {"the same start parameters", {}, true},
      {"another seed", [](shared::ArenaBootstrap& b) { b.random_seed += 7; }, false},
      {"another rank", [](shared::ArenaBootstrap& b) { b.initial_rank += 1; }, false},
      {"another pattern preset",
       [](shared::ArenaBootstrap& b) { b.enemy_pattern_preset = b.enemy_pattern_preset == 1 ? 2 : 1; }, false},
      {"another shot", [](shared::ArenaBootstrap& b) { b.equipped_primary_shot = (b.equipped_primary_shot + 1) % 3; },
       false},
      {"other abilities",
       [](shared::ArenaBootstrap& b) { b.equipped_player_abilities[0] = b.equipped_player_abilities[0] == 1 ? 3 : 1; },
       false},
      {"another arena size", [](shared::ArenaBootstrap& b) { b.arena_height -= 40; }, false},
  };
  constexpr std::uint32_t kMatchFrames = 1000;
  // The replay is checked past frame 1220: the bot's bomb pulse at frame 1043 holds the attack's emitter
  // back until frame 1163, and it lives over 200 frames from there.
  constexpr std::uint32_t kFrames = 220;
  constexpr shared::ArenaId kOwn = 100;
  constexpr shared::ArenaId kBot = 101;
  // An attack from an arena of neither player, so that its emitter is told from any other.
  constexpr shared::ArenaId kSource = 7;
  const shared::ArenaEvent attack{kBot, kMatchFrames + 50, shared::ArenaEventKind::GarbageAttackScheduled, kSource, 2};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGameServer::Options options = sampledEvery(10);
    options.match.arena_ids = kSameIdPolicy;
    options.match.frames_per_match = kMatchFrames;
    options.match.bootstrap_changes = [&c](std::uint32_t match, shared::ArenaBootstrap& bootstrap) {
      if (match > 1 && c.change) c.change(bootstrap);
    };
    options.match.bot_frames_per_tick = 32;
    TestGameServer server(options);
    ScriptedClient player;
    // The player flies idly: it sends no garbage of its own, which would be applied at the restart too.
    const auto idle = [&] { player.frame(); };
    ASSERT_NO_FATAL_FAILURE(startWithOneBot(player, server));
    ASSERT_EQ(player.match().flownArenaId(), kOwn);
    ASSERT_NO_FATAL_FAILURE(
        playUntil(server, player, kOwn, 0, idle, [&] { return server.arenaFrame(kBot) == kMatchFrames; }));
    server.sendGarbage(attack);
    // A line behind the attack: once the player has it, it has the attack.
    server.broadcast(shared::ChatMessage{"server", "attack sent"});
    ASSERT_NO_FATAL_FAILURE(playUntil(server, player, kOwn, 0, idle,
                                      [&] { return !player.consoleLinesContaining("server: attack sent").empty(); }));
    const SampleCounts before = sampleCountsOf(player.record(kBot));

    // The first match was set up notice first; the next one sends its bootstraps, then the bot's play
    // of it, then its assignment and notice.
    server.setSetUpOrder(true, true, 10);
    testing_support::StreamCapture streams(work_.path());
    ASSERT_NO_FATAL_FAILURE(startMatch(player, server, 2));
    const auto played = [&] {
      return player.match().flies(kOwn) &&
             netplay::frameAtOrBefore(kMatchFrames + kFrames, player.record(kBot).next_frame_to_simulate) &&
             player.record(kBot).hash_samples_compared >= before.compared + kFrames / 10;
    };
    playUntil(server, player, kOwn, kMatchFrames, idle, [&] {
      return played() || !playbackTroubles(player).empty() ||
             player.record(kBot).hash_samples_mismatched > before.mismatched;
    });
    const bool done = !HasFatalFailure();
    streams.stop();
    const std::string logged = streams.standardOutput() + streams.standardError();
    ASSERT_TRUE(done) << "bot next=" << player.record(kBot).next_frame_to_simulate;
    EXPECT_EQ(playbackTroubles(player), std::vector<std::string>{});
    EXPECT_EQ(countOf(logged, "desync at frame"), 0u) << logged;

    const ArenaPlaybackState& replay = player.record(kBot);
    ASSERT_TRUE(replay.bootstrap);
    EXPECT_EQ(replay.bootstrap->start_frame, kMatchFrames);
    const SampleCounts after = sampleCountsOf(replay);
    const std::size_t reached =
        samplesSentBetween(server, kBot, kMatchFrames, kMatchFrames, replay.next_frame_to_simulate);
    EXPECT_GE(reached, kFrames / 10);
    EXPECT_GE(after.compared - before.compared, reached);
    EXPECT_EQ(after.mismatched, before.mismatched);
    EXPECT_EQ(after.unchecked, before.unchecked);
    EXPECT_TRUE(replayIsTheServers(server, replay));
    // The attack's emitter is in both copies, or in neither.
    const std::size_t landed = c.restart ? 1 : 0;
    EXPECT_EQ(garbageEmittersFrom(*server.arenaAt(kBot, replay.wireFrame()), kSource), landed);
    EXPECT_EQ(garbageEmittersFrom(replay.sim, kSource), landed) << "replayed to frame " << replay.wireFrame();
  }
}

// A server that sends spectate notices to spectators only (the player is told no list of arenas it may
// view) and numbers each match's arenas afresh. Once the player flies the next match's arena, its left
// panel shows that arena and never the last match's, whether the player's view was the server's or one
// it chose (an arena it asked to watch), and whether the bootstraps came before the notice or after it;
// an arena the player then chooses stays in view. A spectator's view falls back to the server's choice.
// Wrong change it catches: the view taken from the server at the first start only (the left panel left
// on the last match's arena, stopped where it ended).
TEST_F(NetworkedMatchTest, APlayersViewOfTheLastMatchFallsBackToItsOwnArenaInTheNext) {
  struct Case {
    const char* name;
    bool bootstraps_before_notice;
    bool player_chose;
  };
  // A case ends at its first fault; the next case runs all the same.
  const auto run = [&](const Case& c) {
    TestGameServer::Options options;
    options.match.spectate_notices_to_spectators_only = true;
    options.match.spectator_names = {"watcher"};
    options.match.bootstraps_before_notice = c.bootstraps_before_notice;
    TestGameServer server(options);
    ScriptedClient player;
    ScriptedClient watcher;
    // The nicknames are saved: each case names both clients again.
    ASSERT_EQ(player.command("nick pilot"), "nickname saved: pilot");
    ASSERT_EQ(watcher.command("nick watcher"), "nickname saved: watcher");
    connect(player, server);
    ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
    connect(watcher, server);
    ASSERT_TRUE(tickUntil({&player, &watcher}, [&] { return watcher.app().lobbyPlayers().size() == 2; }));
    player.clickLobbyAddBot();
    ASSERT_TRUE(tickUntil({&player, &watcher}, [&] { return player.app().lobbyPlayers().size() == 3; }));
    player.clickLobbyStart();
    // The first match: the player's arena and the bot's.
    ASSERT_TRUE(tickUntil({&player, &watcher}, [&] {
      return player.match().controlledArenaReady() && watcher.match().views().visibleArenaIds().size() == 2;
    }));
    const std::vector<shared::ArenaId> first = server.arenaIds();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(player.match().flownArenaId(), first[0]);
    EXPECT_TRUE(player.match().views().visibleArenaIds().empty());
    ASSERT_EQ(player.app().selectedPrimaryArenaId(), first[0]);
    ASSERT_EQ(watcher.app().selectedPrimaryArenaId(), first[0]);
    if (c.player_chose) {
      EXPECT_EQ(player.command("spectate " + std::to_string(first[1])),
                "spectate requested for arena " + std::to_string(first[1]));
      watcher.press(KEY_RIGHT);
      ASSERT_TRUE(tickUntil({&player, &watcher}, [&] {
        return player.app().selectedPrimaryArenaId() == first[1] && watcher.app().selectedPrimaryArenaId() == first[1];
      }));
    }
    for (int frame = 0; frame < 30; ++frame) {
      player.frame();
      watcher.frame();
    }

    server.startNextMatch();
    // A line behind the match's packets: once the player has it, it has them all, the notice included.
    server.broadcast(shared::ChatMessage{"server", "next match set up"});
    const std::vector<shared::ArenaId> next = server.arenaIds();
    ASSERT_EQ(next.size(), 2u);
    const shared::ArenaId own = next[0];
    ASSERT_NE(own, first[0]);
    // Once the player has the next match and flies its arena, and the spectator has its list.
    ASSERT_TRUE(tickUntil({&player, &watcher}, [&] {
      return !player.consoleLinesContaining("server: next match set up").empty() && player.match().flies(own) &&
             watcher.match().views().visibleArenaIds() == std::vector<std::uint32_t>(next.begin(), next.end());
    }));
    const auto of_first = [&](shared::ArenaId arena) {
      return std::find(first.begin(), first.end(), arena) != first.end();
    };
    for (int frame = 0; frame < 60; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      const shared::ArenaId primary = player.app().selectedPrimaryArenaId();
      ASSERT_EQ(primary, own);
      EXPECT_EQ(player.app().matchScreenInputs().primary, &player.app().liveGame());
      EXPECT_FALSE(of_first(player.app().selectedSecondaryArenaId(primary)));
      const shared::ArenaId watched = watcher.app().selectedPrimaryArenaId();
      ASSERT_EQ(watched, own);
      EXPECT_EQ(watcher.app().matchScreenInputs().primary, &watcher.record(own).sim);
      EXPECT_EQ(watcher.app().selectedSecondaryArenaId(watched), next[1]);
      player.frame();
      watcher.frame();
    }

    // A view chosen in this match stays.
    EXPECT_EQ(player.command("spectate " + std::to_string(next[1])),
              "spectate requested for arena " + std::to_string(next[1]));
    for (int frame = 0; frame < 30; ++frame) player.frame();
    EXPECT_EQ(player.app().selectedPrimaryArenaId(), next[1]);
    EXPECT_EQ(player.app().selectedSecondaryArenaId(next[1]), own);
  };
  for (const Case& c : {Case{"notice first, the server's view", false, false},
                        {"notice first, a view the player chose", false, true},
                        {"bootstraps first, the server's view", true, false},
                        {"bootstraps first, a view the player chose", true, true}}) {
    SCOPED_TRACE(c.name);
    run(c);
  }
}

// A bot takes the player's arena over from the frame after the player's last input, and the player
// watches it: the arena's record goes on from where the player left it (its state, frame and hashes),
// replaying the bot's inputs with every sample of the server's compared, and the view stays on it.
TEST_F(NetworkedMatchTest, AnArenaABotTakesOverGoesOnFromWhereThePlayerLeftItWithEverySampleCompared) {
  TestGameServer server(sampledEvery(10));
  ScriptedClient player;
  ASSERT_NO_FATAL_FAILURE(startWithOneBot(player, server));
  const shared::ArenaId own = player.match().views().controlledArenaId();
  // Two seconds of play: moving, firing, an ability and a garbage attack.
  for (std::uint32_t frame = 0; frame < 120; ++frame) {
    ASSERT_NO_FATAL_FAILURE(keepPace(server, {&player}));
    playFrame(player, frame, 0);
  }

  // The player opens the menu, which stops its arena where it stands, ahead of the server by the round
  // trip: once the server holds every frame it played, the bot plays from the next. The menu keeps the
  // arena from stepping on until the player hears of it, however late that is on a loaded machine.
  player.press(KEY_ESCAPE);
  ASSERT_TRUE(player.app().overlayMenuVisible());
  const std::uint32_t takeover = player.match().controlledWireFrame(player.app().liveGame());
  ASSERT_TRUE(waitUntil([&] { return server.arenaFrame(own) == takeover; }));
  const std::size_t compared_before = player.record(own).hash_samples_compared;
  // While the log is captured (a failure reported then would go into it), what is seen is kept, and
  // checked once the capture ends.
  testing_support::StreamCapture streams(work_.path());
  server.botTakesOver(own);
  const bool told = tickUntil({&player}, [&] { return player.match().views().spectating(); });
  const std::uint32_t handed_over_at = player.record(own).next_frame_to_simulate;
  const std::uint64_t handed_over_steps = player.record(own).sim.simulationFrame();
  player.press(KEY_ESCAPE);
  server.setBotFramesPerTick(4);
  // Until the arena's record has replayed two seconds of the bot's play, or says it cannot.
  const bool replayed = told && tickUntil({&player}, [&] {
                          return netplay::frameAtOrBefore(takeover + 120, player.record(own).next_frame_to_simulate) ||
                                 !player.consoleLinesContaining("network playback").empty();
                        });
  streams.stop();
  ASSERT_TRUE(told);
  // The arena's record took the local arena's state over, at the frame it stopped.
  EXPECT_EQ(handed_over_at, takeover);
  EXPECT_EQ(handed_over_steps, takeover - player.record(own).bootstrap->start_frame);
  EXPECT_FALSE(player.app().overlayMenuVisible());
  ASSERT_TRUE(replayed) << "next=" << player.record(own).next_frame_to_simulate;
  EXPECT_EQ(player.consoleLinesContaining("network playback"), std::vector<std::string>{});
  const std::string logged = streams.standardOutput() + streams.standardError();
  EXPECT_EQ(countOf(logged, "desync"), 0u) << logged;
  EXPECT_TRUE(player.match().views().spectating());
  EXPECT_EQ(player.app().selectedPrimaryArenaId(), own);

  const ArenaPlaybackState& record = player.record(own);
  EXPECT_TRUE(netplay::frameBefore(takeover, record.next_frame_to_simulate)) << record.next_frame_to_simulate;
  EXPECT_FALSE(record.playback_abandoned);
  EXPECT_EQ(record.hash_samples_mismatched, 0u);
  EXPECT_EQ(record.hash_samples_unchecked, 0u);
  // Every sample of the bot's frames the record has reached was compared, on top of those of the
  // player's own frames.
  std::size_t bot_samples = 0;
  for (const shared::ArenaHashSample& sample : server.sentHashSamples()) {
    if (sample.arena_id == own && netplay::frameAtOrBefore(takeover, sample.frame_index) &&
        netplay::frameAtOrBefore(sample.frame_index, record.next_frame_to_simulate)) {
      ++bot_samples;
    }
  }
  EXPECT_GE(bot_samples, 12u);
  EXPECT_GE(record.hash_samples_compared, compared_before + bot_samples);
}

// A bot takes the player's arena over while the player's last inputs are still on their way: the server
// applied none of the last `held` frames the player sent, and the bot goes on from the server's frame,
// behind the player's. The arena's record becomes the server's play from there: no input of it dropped
// as stale, every sample compared and none wrong, its replay the server's arena; and a wrong sample after
// the takeover is reported once. A record that went on from the player's frame (the held frames kept)
// would drop the bot's first inputs as stale and differ from the server's hashes.
TEST_F(NetworkedMatchTest, AnArenaABotTakesOverWhileThePlayersLastInputsAreOnTheirWayIsTheServersPlayFromItsFrame) {
  for (const std::uint32_t held : {0u, 5u, 30u}) {
    SCOPED_TRACE("frames held " + std::to_string(held));
    TestGameServer server(sampledEvery(10));
    ScriptedClient player;
    ASSERT_NO_FATAL_FAILURE(startWithOneBot(player, server));
    const shared::ArenaId own = player.match().views().controlledArenaId();
    const std::uint32_t start = player.record(own).bootstrap->start_frame;
    const int connection = server.received(PacketType::ConnectRequest).at(0).connection;
    std::uint32_t frame = 0;
    for (; frame < 120; ++frame) {
      ASSERT_NO_FATAL_FAILURE(keepPace(server, {&player}));
      playFrame(player, frame, 0);
    }
    // Once the server applied every frame played so far, it applies none of the next `held`; then the
    // menu stops the arena, and the takeover waits until the server has received every frame sent.
    ASSERT_TRUE(waitUntil([&] { return server.arenaFrame(own) == player.controlledWireFrame(); }));
    const std::uint32_t takeover = player.controlledWireFrame();
    server.holdInputsOf(own);
    for (std::uint32_t i = 0; i < held; ++i) playFrame(player, frame++, 0);
    player.press(KEY_ESCAPE);
    ASSERT_TRUE(player.app().overlayMenuVisible());
    ASSERT_EQ(player.controlledWireFrame(), takeover + held);
    ASSERT_TRUE(waitUntil([&] {
      return firstStrayInputFrame(server, connection, {{own, start}}).empty() &&
             server.received(PacketType::ArenaInputFrame).size() == takeover + held - start;
    }));
    ASSERT_EQ(server.arenaFrame(own), takeover);
    const SampleCounts before = sampleCountsOf(player.record(own));

    testing_support::StreamCapture streams(work_.path());
    server.botTakesOver(own);
    const bool told = tickUntil({&player}, [&] { return player.match().views().spectating(); });
    player.press(KEY_ESCAPE);
    server.setBotFramesPerTick(4);
    // Until the record has replayed two and a half seconds of the bot's play, or says it cannot.
    const bool replayed =
        told && tickUntil({&player}, [&] {
          return netplay::frameAtOrBefore(takeover + 150, player.record(own).next_frame_to_simulate) ||
                 !player.consoleLinesContaining("network playback").empty();
        });
    streams.stop();
    ASSERT_TRUE(told);
    ASSERT_TRUE(replayed) << "next=" << player.record(own).next_frame_to_simulate;
    EXPECT_EQ(player.consoleLinesContaining("network playback"), std::vector<std::string>{});
    const std::string logged = streams.standardOutput() + streams.standardError();
    EXPECT_EQ(countOf(logged, "desync"), 0u) << logged;
    const ArenaPlaybackState& record = player.record(own);
    const SampleCounts after = sampleCountsOf(record);
    const std::size_t bots = samplesSentBetween(server, own, start, takeover, record.next_frame_to_simulate);
    EXPECT_GE(bots, 15u);
    EXPECT_GE(after.compared - before.compared, bots);
    EXPECT_EQ(after.mismatched, before.mismatched);
    EXPECT_EQ(after.unchecked, before.unchecked);
    EXPECT_TRUE(replayIsTheServers(server, record));

    // A wrong sample of the bot's play: one desync line, and no more while the replay goes on a second.
    testing_support::StreamCapture wrong_streams(work_.path());
    server.corruptNextHashSample(own);
    std::optional<std::uint32_t> reported_at;
    const bool reported = tickUntil({&player}, [&] {
      if (!reported_at && player.record(own).hash_samples_mismatched > after.mismatched) {
        reported_at = player.record(own).next_frame_to_simulate;
      }
      return reported_at && netplay::frameAtOrBefore(*reported_at + 60, player.record(own).next_frame_to_simulate);
    });
    wrong_streams.stop();
    ASSERT_TRUE(reported);
    const std::string wrong_logged = wrong_streams.standardOutput() + wrong_streams.standardError();
    EXPECT_EQ(countOf(wrong_logged, "arena " + std::to_string(own) + " desync at frame "), 1u) << wrong_logged;
    EXPECT_EQ(countOf(wrong_logged, "desync at frame"), 1u);
    EXPECT_EQ(player.record(own).hash_samples_mismatched, after.mismatched + 1);
  }
}

// A sample for a frame far ahead waits for that frame alone: the samples behind it are compared as
// their arenas reach them, and a wrong one among them is reported with its own frame.
TEST_F(NetworkedMatchTest, ASampleForAFrameFarAheadHoldsUpNoneOfTheSamplesBehindIt) {
  TestGameServer server(sampledEvery(10));
  ScriptedClient player;
  ASSERT_NO_FATAL_FAILURE(startWithOneBot(player, server));
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.match().views().visibleArenaIds().size() == 2; }));
  const std::vector<shared::ArenaId> arenas = server.arenaIds();
  ASSERT_EQ(arenas.size(), 2u);

  testing_support::StreamCapture streams(work_.path());
  constexpr std::uint32_t kFarFrame = 1000000;
  for (const shared::ArenaId arena : arenas) server.sendHashSample({arena, kFarFrame, 1, kFarFrame});
  const std::size_t sent_before = server.sentHashSamples().size();
  for (const shared::ArenaId arena : arenas) server.corruptNextHashSample(arena);
  // Checked once the log is no longer captured, where a failure reported would go.
  const bool reported = tickUntil({&player}, [&] {
    return std::all_of(arenas.begin(), arenas.end(),
                       [&](shared::ArenaId arena) { return player.record(arena).hash_samples_mismatched > 0; });
  });
  streams.stop();
  ASSERT_TRUE(reported) << "own compared=" << player.record(arenas[0]).hash_samples_compared
                        << " bot compared=" << player.record(arenas[1]).hash_samples_compared;
  const std::string logged = streams.standardOutput() + streams.standardError();
  EXPECT_EQ(countOf(logged, "desync at frame"), 2u) << logged;

  const std::vector<shared::ArenaHashSample> sent = server.sentHashSamples();
  for (const shared::ArenaId arena : arenas) {
    SCOPED_TRACE("arena " + std::to_string(arena));
    // The wrong sample is the arena's first since the hook whose hash is not the server's own.
    const auto wrong = std::find_if(sent.begin() + static_cast<std::ptrdiff_t>(sent_before), sent.end(),
                                    [&](const shared::ArenaHashSample& sample) {
                                      return sample.arena_id == arena &&
                                             server.arenaHashAt(arena, sample.frame_index) != sample.state_hash;
                                    });
    ASSERT_NE(wrong, sent.end());
    EXPECT_EQ(countOf(logged, "arena " + std::to_string(arena) + " desync at frame " +
                                  std::to_string(wrong->frame_index) + " "),
              1u);
    const ArenaPlaybackState& record = player.record(arena);
    EXPECT_EQ(record.hash_samples_mismatched, 1u);
    EXPECT_EQ(record.hash_samples_unchecked, 0u);
    // The far sample still waits for its frame.
    EXPECT_EQ(std::count_if(record.pending_hashes.begin(), record.pending_hashes.end(),
                            [](const shared::ArenaHashSample& sample) { return sample.frame_index == kFarFrame; }),
              1);
  }
}

// A player flying one of four arenas keeps it on screen: beside whichever other arena Tab brings to the
// primary view, and in the primary view once Tab comes round to it again.
TEST_F(NetworkedMatchTest, APlayersOwnArenaStaysOnScreenBesideEveryOtherArenaTabShows) {
  TestGameServer server;
  ScriptedClient player;
  // The bots join first, so the player's arena is the last of the four.
  server.addBots(3);
  connect(player, server);
  ASSERT_TRUE(tickUntil({&player}, [&] {
    return player.app().appState() == ClientAppState::Lobby && player.app().lobbyPlayers().size() == 4;
  }));
  player.clickLobbyStart();
  ASSERT_TRUE(tickUntil({&player}, [&] {
    return player.match().controlledArenaReady() && player.match().views().visibleArenaIds().size() == 4;
  }));
  const std::vector<shared::ArenaId> arenas = server.arenaIds();
  ASSERT_EQ(arenas.size(), 4u);
  const shared::ArenaId own = player.match().views().controlledArenaId();
  ASSERT_EQ(own, arenas[3]);
  ASSERT_EQ(player.app().selectedPrimaryArenaId(), own);
  // The ship leaves its start, where every bot's ship starts too.
  for (int i = 0; i < 40; ++i) {
    player.next().held.push_back(KEY_LEFT);
    player.frame();
  }

  struct Step {
    shared::ArenaId primary;
    shared::ArenaId secondary;
  };
  std::set<std::filesystem::path> shots;
  for (const Step step : {Step{arenas[0], own}, {arenas[1], own}, {arenas[2], own}, {own, arenas[0]}}) {
    SCOPED_TRACE("primary " + std::to_string(step.primary));
    player.press(KEY_TAB);
    ASSERT_EQ(player.app().selectedPrimaryArenaId(), step.primary);
    EXPECT_EQ(player.app().selectedSecondaryArenaId(step.primary), step.secondary);

    // The screenshot of the next frame shows the player's ship in the panel its arena is in, laid out
    // as the frame drew it (the header's frame rate read before the frame, as the drawing reads it).
    const int fps_shown = GetFPS();
    player.press(KEY_P);
    MatchScreenInputs shown;
    shown.primary = player.match().arenaPanel(step.primary, &player.app().liveGame()).state;
    shown.fps = fps_shown;
    shown.network_panel = player.app().networkPanelText();
    const MatchLayout layout = layoutMatchScreen(shown, GetScreenWidth(), GetScreenHeight());
    const Rectangle& own_panel = step.primary == own ? layout.primary_panel : layout.secondary_panel;
    std::optional<std::filesystem::path> shot_path;
    for (const auto& entry : std::filesystem::directory_iterator(screenshotDirectoryPath())) {
      if (shots.insert(entry.path()).second) shot_path = entry.path();
    }
    ASSERT_TRUE(shot_path);
    Image shot = LoadImage(shot_path->c_str());
    ASSERT_TRUE(IsImageValid(shot));
    EXPECT_TRUE(shipDrawnAt(shot, playerOnScreen(own_panel, player.app().liveGame())));
    UnloadImage(shot);
  }
}

// A panel of a networked match shows only an arena of the match. Alone on the server, the right panel
// says "no secondary arena yet" instead of drawing the local arenas' second simulation (a frozen copy
// of the player's arena); a primary view on an arena the server names before its bootstrap says
// "initializing..." instead of drawing the player's arena under that arena's label; and a spectator's
// information panel gives no local frame of an arena it does not fly.
TEST_F(NetworkedMatchTest, APanelShowsOnlyAnArenaOfTheMatch) {
  TestGameServer server;
  ScriptedClient player;
  connect(player, server);
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
  player.clickLobbyStart();
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.match().controlledArenaReady(); }));
  for (int frame = 0; frame < 40; ++frame) player.frame();
  const shared::ArenaId own = player.match().flownArenaId();
  MatchScreenInputs shown = player.app().matchScreenInputs();
  EXPECT_EQ(shown.primary, &player.app().liveGame());
  EXPECT_EQ(shown.secondary, nullptr);
  EXPECT_EQ(secondaryArenaNote(shown.network_panel.has_value()), "no secondary arena yet");
  // Drawn: the player's ship is in the left panel and in no right one.
  player.press(KEY_P);
  const MatchLayout layout = layoutMatchScreen(shown, GetScreenWidth(), GetScreenHeight());
  std::optional<std::filesystem::path> shot_path;
  for (const auto& entry : std::filesystem::directory_iterator(screenshotDirectoryPath())) shot_path = entry.path();
  ASSERT_TRUE(shot_path);
  Image shot = LoadImage(shot_path->c_str());
  ASSERT_TRUE(IsImageValid(shot));
  EXPECT_TRUE(shipDrawnAt(shot, playerOnScreen(layout.primary_panel, player.app().liveGame())));
  EXPECT_FALSE(shipDrawnAt(shot, playerOnScreen(layout.secondary_panel, player.app().liveGame())));
  UnloadImage(shot);

  // The server shows an arena it has not bootstrapped yet, and then makes the player a spectator of it.
  const int connection = server.received(PacketType::ConnectRequest).front().connection;
  server.sendTo(connection, shared::SpectateNotice{own, {own, 4242}});
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.match().views().visibleArenaIds().size() == 2; }));
  player.press(KEY_TAB);
  ASSERT_EQ(player.app().selectedPrimaryArenaId(), 4242u);
  shown = player.app().matchScreenInputs();
  EXPECT_EQ(shown.primary, nullptr);
  EXPECT_EQ(shown.secondary, &player.app().liveGame());
  server.sendTo(connection, shared::ArenaAssignment{0, 4242});
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.match().flownArenaId() == 0; }));
  shown = player.app().matchScreenInputs();
  EXPECT_EQ(shown.primary, nullptr);
  ASSERT_TRUE(shown.network_panel);
  EXPECT_EQ(shown.network_panel->local_line.rfind("local frame 0 ", 0), 0u) << shown.network_panel->local_line;
}

// The information panel's "local frame" is the local arena's only while it flies an arena of the match
// (wrong: always the local arena's frame): a player who played a practice round and then joins a match
// already running, as a spectator, is told local frame 0, not the practice round's.
TEST_F(NetworkedMatchTest, APracticeRoundsFrameIsNoLocalFrameOfAMatchWatchedAfterIt) {
  TestGameServer server;
  ScriptedClient starter;
  startWithOneBot(starter, server);
  ScriptedClient watcher;
  ASSERT_TRUE(watcher.initialized());
  watcher.app().enterPracticeState();
  for (int frame = 0; frame < 30; ++frame) watcher.frame();
  const std::uint64_t practiced = watcher.app().liveGame().simulationFrame();
  ASSERT_GT(practiced, 0u);
  connect(watcher, server);
  ASSERT_TRUE(tickUntil({&starter, &watcher}, [&] {
    return watcher.app().networkLiveGameActive() && watcher.match().views().visibleArenaIds().size() == 2;
  }));
  ASSERT_TRUE(watcher.match().views().spectating());
  // The practice round's arena is still there, at the frame it had reached.
  EXPECT_GE(watcher.app().liveGame().simulationFrame(), practiced);
  const MatchScreenInputs shown = watcher.app().matchScreenInputs();
  ASSERT_TRUE(shown.network_panel);
  EXPECT_EQ(shown.network_panel->local_line.rfind("local frame 0 ", 0), 0u) << shown.network_panel->local_line;
}

// A player who leaves a match more than three minutes old and connects again watches it as a spectator,
// from its first frame: the server sends each arena's bootstrap and everything since. Every arena keeps
// all of it, and the views replay from there, at four steps a drawn frame, checking out against the
// server's samples.
TEST_F(NetworkedMatchTest, APlayerWhoReconnectsToALongMatchWatchesItFromItsFirstFrameWithNothingGivenUp) {
  TestGameServer server;
  ScriptedClient player;
  connect(player, server);
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
  server.addBots(2);
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().lobbyPlayers().size() == 3; }));
  player.clickLobbyStart();
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.match().controlledArenaReady(); }));
  const std::vector<shared::ArenaId> arenas = server.arenaIds();
  ASSERT_EQ(arenas.size(), 3u);
  const shared::ArenaId own = arenas[0];
  for (int i = 0; i < 100; ++i) playFrame(player, static_cast<std::uint32_t>(i), 0);

  // The bots play three minutes and more in a few seconds, then on in real time.
  constexpr std::uint32_t kMatchFrames = 3 * 60 * 60 + 400;
  server.setBotFramesPerTick(120);
  ASSERT_TRUE(tickUntil({&player}, [&] { return server.arenaFrame(arenas[2]).value_or(0) >= kMatchFrames; }));
  server.setBotFramesPerTick(1);

  EXPECT_EQ(player.command("disconnect"), "disconnect requested");
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().networkSession() == nullptr; }));
  connect(player, server);
  ASSERT_TRUE(tickUntil({&player}, [&] {
    return player.app().networkLiveGameActive() && player.match().views().visibleArenaIds().size() == 3 &&
           player.record(arenas[2]).highest_frame_received >= kMatchFrames;
  }));
  ASSERT_TRUE(player.match().views().spectating());
  ASSERT_EQ(player.app().selectedPrimaryArenaId(), own);
  ASSERT_EQ(player.app().selectedSecondaryArenaId(own), arenas[1]);

  // Its old arena, stopped where it left it, is the primary view and soon caught up; the first bot's,
  // the secondary, then has the steps. Forty seconds of it are replayed and checked.
  constexpr std::uint32_t kReplayed = 40 * 60;
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.record(arenas[1]).next_frame_to_simulate >= kReplayed; }))
      << "next=" << player.record(arenas[1]).next_frame_to_simulate
      << " recv=" << player.record(arenas[1]).highest_frame_received;
  EXPECT_GE(player.record(arenas[1]).hash_samples_compared, kReplayed / 60);
  // Every arena holds every input from where it stands to the newest: none was given up.
  for (const shared::ArenaId arena : {arenas[1], arenas[2]}) {
    const ArenaPlaybackState& record = player.record(arena);
    EXPECT_FALSE(record.playback_abandoned) << arena;
    EXPECT_EQ(record.pending_inputs.size(), record.highest_frame_received - record.next_frame_to_simulate) << arena;
    EXPECT_EQ(record.hash_samples_unchecked, 0u) << arena;
    EXPECT_EQ(record.hash_samples_mismatched, 0u) << arena;
  }
  EXPECT_TRUE(player.consoleLinesContaining("stopped replaying").empty());
}

// The server starts every arena with the starter's loadout: the player's arena flies it, but the
// player's own equipment stays as chosen, in the application and in the saved input configuration.
TEST_F(NetworkedMatchTest, AMatchFliesTheServersLoadoutAndLeavesThePlayersOwnEquipmentAndItsFileAlone) {
  TestGameServer server;
  {
    ScriptedClient ann;
    ASSERT_TRUE(ann.initialized());
    ann.command("equipment_select primary_shot homing");
    ASSERT_EQ(ann.app().equippedPrimaryShot(), PlayerPrimaryShotKind::Homing);
    const ClientApp::AbilityLoadout own_abilities = ann.app().equippedPlayerAbilities();
    connect(ann, server);
    ASSERT_TRUE(tickUntil({&ann}, [&] { return ann.app().appState() == ClientAppState::Lobby; }));
    net::testing::LiveSession bob;
    ASSERT_TRUE(bob.connect(server.port(), "bob"));
    ASSERT_TRUE(bob.waitFor(net::SessionEventType::Connected));
    ASSERT_TRUE(tickUntil({&ann}, [&] { return ann.app().lobbyPlayers().size() == 2; }));

    // Bob starts the match with the wide shot and abilities of his own.
    const std::array<std::uint8_t, 3> bob_abilities = {static_cast<std::uint8_t>(PlayerAbilityKind::Gap),
                                                       static_cast<std::uint8_t>(PlayerAbilityKind::Bomb),
                                                       static_cast<std::uint8_t>(PlayerAbilityKind::DodgeRoll)};
    ASSERT_NE(own_abilities[0], PlayerAbilityKind::Gap);
    bob->requestStartGame(static_cast<std::uint8_t>(PlayerPrimaryShotKind::Wide), bob_abilities);
    ASSERT_TRUE(tickUntil({&ann}, [&] { return ann.match().controlledArenaReady(); }));
    for (int i = 0; i < 30; ++i) ann.frame();
    const LiveGameState& arena = ann.app().liveGame();
    EXPECT_GT(arena.simulationFrame(), 0u);
    EXPECT_EQ(arena.playerPrimaryShotKind(), PlayerPrimaryShotKind::Wide);
    for (std::size_t slot = 0; slot < 3; ++slot) {
      EXPECT_EQ(arena.playerAbilityInSlot(slot), static_cast<PlayerAbilityKind>(bob_abilities[slot])) << slot;
    }
    EXPECT_EQ(ann.app().equippedPrimaryShot(), PlayerPrimaryShotKind::Homing);
    EXPECT_EQ(ann.app().equippedPlayerAbilities(), own_abilities);

    // Ann leaves the match through the menu: her equipment is hers again, and the equipment command
    // shows it.
    ann.press(KEY_ESCAPE);
    ann.press(KEY_DOWN);
    ann.press(KEY_Z);
    ASSERT_TRUE(tickUntil({&ann}, [&] { return ann.app().networkSession() == nullptr; }));
    EXPECT_EQ(ann.app().equippedPrimaryShot(), PlayerPrimaryShotKind::Homing);
    EXPECT_EQ(ann.app().equippedPlayerAbilities(), own_abilities);
    ann.command("equipment");
    EXPECT_FALSE(ann.consoleLinesContaining("primary_shot: " +
                                            std::string(primaryShotDisplayName(PlayerPrimaryShotKind::Homing)))
                     .empty());
  }
  // Shutting down saved the input configuration: with her own shot.
  const std::string saved = testing_support::readWholeFile(inputConfigFilePath());
  EXPECT_NE(saved.find("equipment.primary_shot=homing"), std::string::npos) << saved;
}

// A recording made while connected is written, and a playback stops, when the link drops: by a
// close, or by an error that ends the session.
TEST_F(NetworkedMatchTest, ADroppedLinkWritesARecordingMadeWhileConnectedAndStopsAPlayback) {
  const std::filesystem::path recording = work_.path() / "in_lobby.qvr";
  replay::ReplayDocument document;
  std::string error;
  {
    TestGameServer server;
    ScriptedClient player;
    connect(player, server);
    ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
    ASSERT_EQ(player.command("replay_record " + recording.string() + " 77"),
              "recording replay to " + recording.string() + " with seed 77");
    for (int i = 0; i < 300; ++i) player.frame();
    ASSERT_TRUE(player.app().replayRecorder().isRecording());
    server.kill();
    ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().networkSession() == nullptr; }));
    EXPECT_EQ(player.app().appState(), ClientAppState::Title);
    EXPECT_FALSE(player.app().replayRecorder().isRecording());
    // Written then, not at shutdown.
    ASSERT_TRUE(replay::loadReplayFromFile(recording, document, error)) << error;
  }
  EXPECT_EQ(document.session.random_seed, 77u);
  EXPECT_GE(document.total_frames, 300u);

  TestGameServer server;
  ScriptedClient player;
  connect(player, server);
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
  ASSERT_EQ(player.command("replay_play " + recording.string()),
            "loaded replay " + recording.string() + " (" + std::to_string(document.total_frames) + " frames)");
  ASSERT_TRUE(player.app().replayPlayback().active());
  ASSERT_LT(player.app().replayPlayback().frame(), document.total_frames);
  // Bytes that are not a packet: the transport reports an error and the session ends.
  server.sockets().send(server.sockets().connection(0), "not a packet");
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().networkSession() == nullptr; }));
  EXPECT_FALSE(player.consoleLinesContaining("transport error: decode failed").empty());
  EXPECT_FALSE(player.app().replayPlayback().active());
  EXPECT_EQ(player.app().appState(), ClientAppState::Title);
}

// A networked match ends a local recording (its file is written) and refuses the commands that would
// rebuild the local arena under the server's feet; reading the rank is still allowed.
TEST_F(NetworkedMatchTest, AMatchFinishesALocalRecordingAndRefusesCommandsThatRebuildTheArena) {
  TestGameServer server;
  ScriptedClient player;
  ASSERT_TRUE(player.initialized());
  const std::filesystem::path recording = work_.path() / "before_match.qvr";
  ASSERT_EQ(player.command("replay_record " + recording.string() + " 77"),
            "recording replay to " + recording.string() + " with seed 77");
  for (int i = 0; i < 30; ++i) player.frame();
  connect(player, server);
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
  player.clickLobbyAddBot();  // add a bot
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().lobbyPlayers().size() == 2; }));
  player.clickLobbyStart();  // start
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.match().controlledArenaReady(); }));
  ASSERT_TRUE(player.app().networkLiveGameActive());

  EXPECT_FALSE(player.app().replayRecorder().isRecording());
  replay::ReplayDocument document;
  std::string error;
  ASSERT_TRUE(replay::loadReplayFromFile(recording, document, error)) << error;
  EXPECT_EQ(document.session.random_seed, 77u);
  EXPECT_GE(document.total_frames, 30u);

  const std::uint64_t seed = player.app().liveGameSeed();
  const pattern::Preset preset = player.app().liveGame().enemyPatternPreset();
  const std::uint32_t rank = player.app().liveGame().stats().rank;
  struct Refusal {
    std::string line;
    std::string reply;
  };
  for (const Refusal& r :
       {Refusal{"rank 9", "rank cannot change during a networked match"},
        Refusal{"pattern fan_vortex", "pattern cannot change during a networked match"},
        Refusal{"replay_record " + (work_.path() / "m.qvr").string(),
                "replays cannot be recorded during a networked match"},
        Refusal{"replay_play " + recording.string(), "replays cannot be played during a networked match"}}) {
    EXPECT_EQ(player.command(r.line), r.reply) << r.line;
  }
  EXPECT_EQ(player.command("rank"), "rank: " + std::to_string(rank));
  EXPECT_EQ(player.app().liveGameSeed(), seed);
  EXPECT_EQ(player.app().liveGame().enemyPatternPreset(), preset);
  EXPECT_FALSE(player.app().replayRecorder().isRecording());
  EXPECT_FALSE(player.app().replayPlayback().active());
  EXPECT_EQ(player.app().appState(), ClientAppState::LiveGame);
  EXPECT_FALSE(std::filesystem::exists(work_.path() / "m.qvr"));
}

}  // namespace
}  // namespace quorvantile

namespace quorvantile {
namespace {

// A player's own match: the lobby's Start carries the equipment chosen in the menu; the spectator's view
// keys leave a flying player's views alone while Tab moves them; what other players say and what the
// server reports reach the console during the match; and samples that confirm only the inputs that made
// their frame, as this server sends them, are compared.
TEST_F(NetworkedMatchTest,
       APlayersStartCarriesItsEquipmentTabAloneMovesItsViewsChatIsEchoedAndSamplesConfirmedAFrameBackAreCompared) {
  TestGameServer::Options options;
  options.match.hash_interval_frames = 10;
  options.match.confirmed_input_lag_frames = 1;
  TestGameServer server(options);
  ScriptedClient player;
  ASSERT_TRUE(player.initialized());
  // Through the title's menu: equipment, the wide shot, the gap in the first slot and garbage in the
  // third (the second slot offers only the bomb); every choice differs from the default but the bomb.
  for (int key : {KEY_DOWN, KEY_Z,                                // the equipment page, on the primary shot
                  KEY_Z, KEY_DOWN, KEY_DOWN, KEY_Z,               // straight, homing, wide
                  KEY_DOWN, KEY_Z, KEY_DOWN, KEY_Z,               // first slot: dodge roll, gap
                  KEY_DOWN, KEY_DOWN, KEY_Z, KEY_DOWN, KEY_Z}) {  // third slot: attack boost, garbage
    player.press(key);
  }
  ASSERT_EQ(player.app().equippedPrimaryShot(), PlayerPrimaryShotKind::Wide);
  ASSERT_EQ(
      player.app().equippedPlayerAbilities(),
      (ClientApp::AbilityLoadout{PlayerAbilityKind::Gap, PlayerAbilityKind::Bomb, PlayerAbilityKind::GarbageAttack}));

  connect(player, server);
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().appState() == ClientAppState::Lobby; }));
  player.clickLobbyAddBot();
  ASSERT_TRUE(tickUntil({&player}, [&] { return player.app().lobbyPlayers().size() == 2; }));
  player.clickLobbyStart();
  ASSERT_TRUE(server.waitForPackets(PacketType::StartGameRequest, 1));
  const auto start =
      std::get<shared::StartGameRequest>(server.received(PacketType::StartGameRequest)[0].packet.payload);
  EXPECT_EQ(start.equipped_primary_shot, static_cast<std::uint8_t>(PlayerPrimaryShotKind::Wide));
  EXPECT_EQ(start.equipped_player_abilities,
            (std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(PlayerAbilityKind::Gap),
                                         static_cast<std::uint8_t>(PlayerAbilityKind::Bomb),
                                         static_cast<std::uint8_t>(PlayerAbilityKind::GarbageAttack)}));

  ASSERT_TRUE(tickUntil({&player}, [&] {
    return player.match().controlledArenaReady() && player.match().views().visibleArenaIds().size() == 2;
  }));
  ASSERT_EQ(player.app().appState(), ClientAppState::LiveGame);
  ASSERT_FALSE(player.app().overlayMenuVisible());

  // Left, Right and the digits are a spectator's keys: a player flying its own arena moves its views with
  // Tab alone. Each digit is the slot of the arena not viewed, so that a digit that moved would show.
  const std::vector<std::uint32_t> visible = player.match().views().visibleArenaIds();
  const shared::ArenaId own = player.match().views().controlledArenaId();
  const std::size_t own_slot = visible[0] == own ? 0 : 1;
  const shared::ArenaId other = visible[1 - own_slot];
  const int own_digit = KEY_ONE + static_cast<int>(own_slot);
  const int other_digit = KEY_ONE + static_cast<int>(1 - own_slot);
  ASSERT_EQ(player.app().selectedPrimaryArenaId(), own);
  struct Step {
    int key;
    shared::ArenaId viewed;
  };
  for (const Step step : {Step{KEY_RIGHT, own},
                          {KEY_LEFT, own},
                          {other_digit, own},
                          {KEY_TAB, other},
                          {KEY_RIGHT, other},
                          {KEY_LEFT, other},
                          {own_digit, other},
                          {KEY_TAB, own}}) {
    player.press(step.key);
    EXPECT_EQ(player.app().selectedPrimaryArenaId(), step.viewed) << "after key " << step.key;
  }

  // Another player's chat line and the server's answer to a ping, then a lobby list the test waits for:
  // the server's packets arrive in order, so once the list is in, both lines were handled.
  server.broadcast(shared::ChatMessage{"rival", "good luck"});
  server.broadcast(shared::Pong{});
  server.broadcast(shared::LobbyStateSnapshot{{"rival", "marker"}});
  ASSERT_TRUE(tickUntil({&player}, [&] {
    return player.app().lobbyPlayers().size() == 2 && player.app().lobbyPlayers()[1] == "marker";
  }));
  EXPECT_EQ(player.app().appState(), ClientAppState::LiveGame);
  const auto echoed = [&](const std::string& text) {
    const auto& lines = player.app().consoleBufferSink()->lines();
    return std::count_if(lines.begin(), lines.end(), [&](const ConsoleLine& line) { return line.text == text; });
  };
  EXPECT_EQ(echoed("rival: good luck"), 1);
  EXPECT_EQ(echoed("pong"), 1);

  // The bot's arena, replayed on screen beside the player's own: each sample names the frame before its
  // own as the last input the server holds, the least it may, and each is compared all the same.
  ASSERT_TRUE(tickUntil({&player}, [&] {
    return player.record(other).hash_samples_compared + player.record(other).hash_samples_unchecked >= 3;
  }));
  const ArenaPlaybackState& replayed = player.record(other);
  EXPECT_GE(replayed.hash_samples_compared, 3u);
  EXPECT_EQ(replayed.hash_samples_unchecked, 0u);
  EXPECT_EQ(replayed.hash_samples_mismatched, 0u);
  for (const shared::ArenaHashSample& sample : server.sentHashSamples()) {
    if (sample.frame_index > 0) {
      EXPECT_EQ(sample.confirmed_input_frame, sample.frame_index - 1);
    }
  }
}

}  // namespace
}  // namespace quorvantile

// The test game server's own behaviour, seen by client sessions on the real transport over loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <quorvantile/sim/live_game_state.h>
#include <quorvantile/sim/match_rules.h>
#include <quorvantile/sim/pattern_runtime_fwd.h>

#include "arena_rules.h"
#include "live_session.h"
#include "test_game_server.h"

namespace quorvantile::net {
namespace {

using shared::ArenaId;
using testing::LiveSession;
using testing::MatchHost;
using testing::TestGameServer;
using testing::waitUntil;
using Type = SessionEventType;

// The test's own copy of an arena, stepped straight on the simulation library from a bootstrap, the
// inputs and the garbage events a client receives, to hold the server's hashes against.
class ReferenceArena {
 public:
  explicit ReferenceArena(const shared::ArenaBootstrap& bootstrap)
      : bootstrap_(bootstrap), sim_(makeDefaultLiveGameConfig()) {
    const auto& slots = bootstrap.equipped_player_abilities;
    sim_.setPlayerAbilityLoadout({static_cast<PlayerAbilityKind>(slots[0]), static_cast<PlayerAbilityKind>(slots[1]),
                                  static_cast<PlayerAbilityKind>(slots[2])});
    sim_.setPlayerPrimaryShotKind(static_cast<PlayerPrimaryShotKind>(bootstrap.equipped_primary_shot));
    sim_.setEnemyPatternPreset(static_cast<pattern::Preset>(bootstrap.enemy_pattern_preset));
    sim_.setRandomSeed(bootstrap.random_seed);
    sim_.reset(bootstrap.arena_width, bootstrap.arena_height);
    sim_.setRank(bootstrap.initial_rank);
  }

  std::uint32_t frame() const { return bootstrap_.start_frame + static_cast<std::uint32_t>(sim_.simulationFrame()); }
  std::uint64_t hash() const { return sim_.deterministicStateHash(); }
  const LiveGameState& sim() const { return sim_; }

  // A garbage event is applied its start-up delay before it is due, just before that frame's input.
  void addGarbage(const shared::ArenaEvent& event) { garbage_.push_back(event); }
  std::uint32_t applyFrame(const shared::ArenaEvent& event) const {
    const std::uint32_t startup = sim_.garbageAttackStartupFrames();
    return event.frame_index >= bootstrap_.start_frame + startup ? event.frame_index - startup : bootstrap_.start_frame;
  }

  void step(const shared::ArenaInputFrame& input) {
    for (const shared::ArenaEvent& event : garbage_) {
      if (applyFrame(event) != input.frame_index) continue;
      sim_.sampleGarbageEmitterPattern();
      sim_.scheduleGarbageAttack(event.frame_index - bootstrap_.start_frame, event.value,
                                 static_cast<GarbageEmitterPattern>(event.aux_value & 255u),
                                 (event.aux_value >> 8) & 255u);
    }
    LiveGameInput sim_input;
    sim_input.move_x = input.move_x;
    sim_input.move_y = input.move_y;
    sim_input.firing = input.firing;
    sim_input.focused = input.focused;
    sim_input.ability_triggered = input.ability_triggered;
    sim_.update(kFixedStepSeconds, bootstrap_.arena_width, bootstrap_.arena_height, sim_input);
  }

 private:
  shared::ArenaBootstrap bootstrap_;
  LiveGameState sim_;
  std::vector<shared::ArenaEvent> garbage_;
};

// A human's scripted input: wandering, firing, an ability now and then.
shared::ArenaInputFrame playerInput(ArenaId arena, std::uint32_t frame) {
  shared::ArenaInputFrame input;
  input.arena_id = arena;
  input.frame_index = frame;
  input.move_x = static_cast<std::int8_t>(static_cast<int>((frame / 20) % 3) - 1);
  input.move_y = static_cast<std::int8_t>(static_cast<int>((frame / 35) % 3) - 1);
  input.firing = frame % 50 < 40;
  input.focused = frame % 70 > 60;
  input.ability_triggered = {frame % 90 == 30, frame % 90 == 60, frame % 90 == 89};
  return input;
}

std::vector<shared::ArenaInputFrame> playerInputs(ArenaId arena, std::uint32_t from, std::uint32_t to) {
  std::vector<shared::ArenaInputFrame> inputs;
  for (std::uint32_t frame = from; frame < to; ++frame) inputs.push_back(playerInput(arena, frame));
  return inputs;
}

void sendFrames(LiveSession& player, ArenaId arena, std::uint32_t from, std::uint32_t to) {
  for (const shared::ArenaInputFrame& input : playerInputs(arena, from, to)) player->sendArenaInputFrame(input);
}

template <typename Record, typename Field>
std::vector<Record> recordsOf(const LiveSession& session, Type type, Field field, ArenaId arena) {
  std::vector<Record> records;
  for (const SessionEvent* event : session.all(type)) {
    if ((event->*field) && (event->*field)->arena_id == arena) records.push_back(*(event->*field));
  }
  return records;
}

std::vector<shared::ArenaInputFrame> inputsOf(const LiveSession& session, ArenaId arena) {
  return recordsOf<shared::ArenaInputFrame>(session, Type::ArenaInputFrame, &SessionEvent::arena_input_frame, arena);
}

std::vector<shared::ArenaHashSample> samplesOf(const LiveSession& session, ArenaId arena) {
  return recordsOf<shared::ArenaHashSample>(session, Type::ArenaHashSample, &SessionEvent::arena_hash_sample, arena);
}

std::vector<shared::ArenaEvent> garbageOf(const LiveSession& session, ArenaId arena) {
  return recordsOf<shared::ArenaEvent>(session, Type::ArenaEvent, &SessionEvent::arena_event, arena);
}

shared::ArenaBootstrap bootstrapOf(const LiveSession& session, ArenaId arena) {
  for (const SessionEvent* event : session.all(Type::ArenaBootstrap)) {
    if (event->arena_bootstrap->arena_id == arena) return *event->arena_bootstrap;
  }
  ADD_FAILURE() << "no bootstrap for arena " << arena;
  return {};
}

std::size_t lobbySize(const LiveSession& session) {
  const SessionEvent* snapshot = session.last(Type::LobbySnapshot);
  return snapshot != nullptr ? snapshot->player_names.size() : 0;
}

// The events of a client's latest match, from its last start notice on.
std::vector<SessionEvent> latestMatchOf(const LiveSession& session) {
  const std::vector<SessionEvent>& events = session.events();
  const auto notice = std::find_if(events.rbegin(), events.rend(),
                                   [](const SessionEvent& event) { return event.type == Type::StartGame; });
  if (notice == events.rend()) return {};
  return {std::prev(notice.base()), events.end()};
}

// The inputs the server got from the client that joined as `name`.
std::vector<TestGameServer::Received> inputsReceivedFrom(const TestGameServer& server, const std::string& name) {
  int connection = 0;
  for (const TestGameServer::Received& item : server.received(shared::PacketType::ConnectRequest)) {
    if (std::get<shared::ConnectRequest>(item.packet.payload).requested_name == name) connection = item.connection;
  }
  std::vector<TestGameServer::Received> inputs = server.received(shared::PacketType::ArenaInputFrame);
  std::erase_if(inputs, [&](const TestGameServer::Received& item) { return item.connection != connection; });
  return inputs;
}

shared::Packet packetOf(shared::PacketPayload payload) {
  shared::Packet packet;
  packet.header.type = shared::packetTypeForPayload(payload);
  packet.payload = std::move(payload);
  return packet;
}

// Pumps `session` until `done` holds.
bool pumpUntil(LiveSession& session, const std::function<bool()>& done) {
  return waitUntil([&] {
    session.pump();
    return done();
  });
}

// Every sample must equal the hash of a reference arena replaying `inputs` and `garbage` to its
// frame; returns how many were checked.
std::size_t expectSamplesMatch(const shared::ArenaBootstrap& bootstrap,
                               const std::vector<shared::ArenaInputFrame>& inputs,
                               const std::vector<shared::ArenaEvent>& garbage,
                               const std::vector<shared::ArenaHashSample>& samples) {
  ReferenceArena reference(bootstrap);
  for (const shared::ArenaEvent& event : garbage) reference.addGarbage(event);
  std::size_t next_input = 0;
  std::size_t checked = 0;
  for (const shared::ArenaHashSample& sample : samples) {
    while (reference.frame() < sample.frame_index && next_input < inputs.size()) reference.step(inputs[next_input++]);
    EXPECT_EQ(reference.frame(), sample.frame_index) << "arena " << sample.arena_id;
    EXPECT_EQ(sample.state_hash, reference.hash()) << "arena " << sample.arena_id << " frame " << sample.frame_index;
    EXPECT_EQ(sample.confirmed_input_frame, sample.frame_index);
    ++checked;
  }
  return checked;
}

// Ann and bob in a match that ann starts, with hash samples every ten frames.
class GameServerMatchTest : public ::testing::Test {
 protected:
  GameServerMatchTest() { options_.match.hash_interval_frames = 10; }

  // Starts the server, connects both, and ann starts the match with `bots` bots added first.
  void start(std::uint8_t bots = 0) {
    server_ = std::make_unique<TestGameServer>(options_);
    ASSERT_TRUE(ann.connect(server_->port(), "ann"));
    ASSERT_TRUE(ann.waitFor(Type::Connected));
    ASSERT_TRUE(bob.connect(server_->port(), "bob"));
    ASSERT_TRUE(bob.waitFor(Type::Connected));
    if (bots > 0) ann->requestAddBot(bots);
    ASSERT_TRUE(pumpUntil(ann, [&] { return lobbySize(ann) == 2u + bots; }));
    ann->requestStartGame(1, {1, 2, 3});
    ASSERT_TRUE(ann.waitFor(Type::SpectateNotice));
    ASSERT_TRUE(bob.waitFor(Type::SpectateNotice));
  }

  TestGameServer& server() { return *server_; }

  TestGameServer::Options options_;
  std::unique_ptr<TestGameServer> server_;
  LiveSession ann;
  LiveSession bob;
};

TEST(GameServerTest, LobbyStartAssignmentsBootstrapsAndSpectating) {
  TestGameServer::Options options;
  options.match.start_frame = 30;
  options.match.spectator_names = {"watcher"};
  TestGameServer server(options);
  LiveSession ann;
  LiveSession bob;
  LiveSession watcher;
  for (auto [session, name] : {std::pair{&ann, "ann"}, {&bob, "bob"}, {&watcher, "watcher"}}) {
    ASSERT_TRUE(session->connect(server.port(), name));
    ASSERT_TRUE(session->waitFor(Type::Connected));
  }
  ann->requestAddBot(1);
  ASSERT_TRUE(pumpUntil(watcher, [&] { return lobbySize(watcher) == 4; }));
  EXPECT_EQ(watcher.last(Type::LobbySnapshot)->player_names,
            (std::vector<std::string>{"ann", "bob", "watcher", "bot 1"}));

  bob->requestStartGame(2, {3, 2, 1});
  struct Seen {
    LiveSession* session;
    std::string assignment;
    std::string notice;
  };
  for (const Seen& seen : {Seen{&ann, "arena assignment controlled=100 primary=100", "spectating arena 100"},
                           Seen{&bob, "arena assignment controlled=101 primary=101", "spectating arena 101"},
                           Seen{&watcher, "arena assignment controlled=0 primary=100", "spectating arena 100"}}) {
    LiveSession& session = *seen.session;
    ASSERT_TRUE(session.waitFor(Type::SpectateNotice, seen.notice)) << seen.notice;
    EXPECT_NE(session.find(Type::StartGame, "game started by bob"), nullptr);
    EXPECT_NE(session.find(Type::ArenaAssignment, seen.assignment), nullptr) << seen.assignment;
    EXPECT_EQ(session.find(Type::SpectateNotice)->spectate_notice->visible_arena_ids,
              (std::vector<ArenaId>{100, 101, 102}));
    ASSERT_EQ(session.all(Type::ArenaBootstrap).size(), 3u);
    for (ArenaId arena : {100u, 101u, 102u}) {
      const shared::ArenaBootstrap bootstrap = bootstrapOf(session, arena);
      EXPECT_EQ(bootstrap.start_frame, 30u);
      EXPECT_EQ(bootstrap.random_seed, 1000u + arena);
      EXPECT_EQ(bootstrap.equipped_primary_shot, 2);
      EXPECT_EQ(bootstrap.equipped_player_abilities, (std::array<std::uint8_t, 3>{3, 2, 1}));
      EXPECT_EQ(bootstrap.arena_width, 480);
      EXPECT_EQ(bootstrap.arena_height, 640);
    }
    EXPECT_EQ(bootstrapOf(session, 101).label, "bob");
    EXPECT_EQ(bootstrapOf(session, 102).controller_kind, shared::ArenaControllerKind::Bot);
    EXPECT_EQ(bootstrapOf(session, 100).controller_kind, shared::ArenaControllerKind::Human);
  }

  // A spectator moves its view to a known arena; an unknown one leaves the view where it was.
  watcher->requestSpectate(102);
  ASSERT_TRUE(watcher.waitFor(Type::SpectateNotice, "spectating arena 102"));
  watcher->requestSpectate(555);
  ASSERT_TRUE(pumpUntil(watcher, [&] { return watcher.all(Type::SpectateNotice).size() == 3; }));
  EXPECT_EQ(watcher.last(Type::SpectateNotice)->text, "spectating arena 102");

  // A client joining the running match watches it, and gets what was sent so far in order. It joins
  // once the bot has played, which the server's clock decides, so that there is bot play to get.
  sendFrames(ann, 100, 30, 40);
  ASSERT_TRUE(pumpUntil(bob, [&] { return inputsOf(bob, 100).size() == 10 && !inputsOf(bob, 102).empty(); }));
  const std::size_t bot_frames_seen = inputsOf(bob, 102).size();
  LiveSession late;
  ASSERT_TRUE(late.connect(server.port(), "late"));
  ASSERT_TRUE(late.waitFor(Type::ArenaAssignment, "arena assignment controlled=0 primary=100"));
  ASSERT_TRUE(pumpUntil(
      late, [&] { return inputsOf(late, 100).size() == 10 && inputsOf(late, 102).size() >= bot_frames_seen; }));
  EXPECT_NE(late.find(Type::StartGame, "game started by bob"), nullptr);
  EXPECT_EQ(late.all(Type::ArenaBootstrap).size(), 3u);
  EXPECT_EQ(inputsOf(late, 100), inputsOf(bob, 100));
  const auto bot_inputs = inputsOf(late, 102);
  for (std::size_t i = 0; i < bot_inputs.size(); ++i) EXPECT_EQ(bot_inputs[i].frame_index, 30 + i);
}

TEST(GameServerTest, CanSendAMatchsAssignmentAndBootstrapsBeforeItsStartNoticeInEitherOrder) {
  struct Case {
    bool assignment_after_bootstraps;
    std::vector<Type> order;
  };
  for (const Case& c :
       {Case{false, {Type::ArenaAssignment, Type::ArenaBootstrap, Type::SpectateNotice, Type::StartGame}},
        Case{true, {Type::ArenaBootstrap, Type::ArenaAssignment, Type::SpectateNotice, Type::StartGame}}}) {
    SCOPED_TRACE(c.assignment_after_bootstraps ? "assignment after bootstraps" : "assignment first");
    TestGameServer::Options options;
    options.match.bootstraps_before_notice = true;
    options.match.assignment_after_bootstraps = c.assignment_after_bootstraps;
    TestGameServer server(options);
    LiveSession ann;
    ASSERT_TRUE(ann.connect(server.port(), "ann"));
    ASSERT_TRUE(ann.waitFor(Type::Connected));
    ann->requestAddBot(1);
    ASSERT_TRUE(pumpUntil(ann, [&] { return lobbySize(ann) == 2; }));
    ann->requestStartGame(0, {1, 2, 4});
    ASSERT_TRUE(ann.waitFor(Type::StartGame));
    // The match's first packets in the order they came, both bootstraps (one after the other) as one,
    // before the bot's play.
    const auto orderOf = [&c](const LiveSession& session) {
      std::vector<Type> order;
      for (const SessionEvent& event : session.events()) {
        if (event.type == Type::Info || event.type == Type::LobbySnapshot || event.type == Type::Connected) continue;
        if (!order.empty() && order.back() == event.type) continue;
        if (order.size() == c.order.size()) break;
        order.push_back(event.type);
      }
      return order;
    };
    EXPECT_EQ(ann.all(Type::ArenaBootstrap).size(), 2u);
    EXPECT_EQ(orderOf(ann), c.order);
    // A client joining the running match gets it in the same order, then what was sent so far.
    LiveSession late;
    ASSERT_TRUE(late.connect(server.port(), "late"));
    ASSERT_TRUE(late.waitFor(Type::StartGame));
    EXPECT_EQ(late.all(Type::ArenaBootstrap).size(), 2u);
    EXPECT_EQ(orderOf(late), c.order);
  }
}

TEST_F(GameServerMatchTest, RelaysInputsAndHashesItsOwnArenasOnlyOnceAFramesInputHasArrived) {
  start();

  // Ann's first ten frames: the sample of frame 10 cannot exist before input 10 has arrived.
  // A chat message after them comes back to both only once the server has handled the inputs.
  sendFrames(ann, 100, 0, 10);
  ann->sendChat("sync");
  ASSERT_TRUE(ann.waitFor(Type::Chat, "ann: sync"));
  ASSERT_TRUE(bob.waitFor(Type::Chat, "ann: sync"));
  EXPECT_EQ(inputsOf(bob, 100).size(), 10u);
  ASSERT_EQ(samplesOf(bob, 100).size(), 1u);
  EXPECT_EQ(samplesOf(bob, 100).front().frame_index, 0u);
  EXPECT_EQ(samplesOf(ann, 100).size(), 1u);

  // Inputs that are not the next frame of the sender's own arena are dropped, not relayed.
  for (const shared::ArenaInputFrame& wrong :
       {playerInput(101, 0), playerInput(100, 12), playerInput(100, 9), playerInput(100, 3)}) {
    ann->sendArenaInputFrame(wrong);
  }
  sendFrames(ann, 100, 10, 120);
  sendFrames(bob, 101, 0, 120);
  // The sample of frame 110 can arrive before the inputs of frames 111 to 119: wait for those too.
  ASSERT_TRUE(pumpUntil(bob, [&] {
    return samplesOf(bob, 100).size() == 12 && samplesOf(bob, 101).size() == 12 && inputsOf(bob, 100).size() >= 120;
  }));
  ASSERT_TRUE(pumpUntil(ann, [&] {
    return samplesOf(ann, 100).size() == 12 && samplesOf(ann, 101).size() == 12 && inputsOf(ann, 101).size() >= 120;
  }));

  // Relayed to the others, in order and unchanged; never back to the sender.
  const auto sent_by_ann = playerInputs(100, 0, 120);
  const auto sent_by_bob = playerInputs(101, 0, 120);
  EXPECT_EQ(inputsOf(bob, 100), sent_by_ann);
  EXPECT_EQ(inputsOf(ann, 101), sent_by_bob);
  EXPECT_TRUE(inputsOf(ann, 100).empty());
  EXPECT_TRUE(inputsOf(bob, 101).empty());

  // Every sample, for frames 0, 10 ... 110, is the hash of an arena stepped here on those inputs.
  for (LiveSession* session : {&ann, &bob}) {
    EXPECT_EQ(expectSamplesMatch(bootstrapOf(*session, 100), sent_by_ann, {}, samplesOf(*session, 100)), 12u);
    EXPECT_EQ(expectSamplesMatch(bootstrapOf(*session, 101), sent_by_bob, {}, samplesOf(*session, 101)), 12u);
  }
  EXPECT_EQ(samplesOf(ann, 101).back().frame_index, 110u);

  // A dump request is answered from the server's own arena at that frame.
  ann->requestDebugArenaDump(101, 50);
  ann->requestDebugArenaDump(101, 5000);
  const std::uint64_t hash_at_50 = samplesOf(ann, 101).at(5).state_hash;
  ASSERT_TRUE(ann.waitFor(Type::Chat, "server: dump arena 101 frame 50 hash " + std::to_string(hash_at_50)));
  ASSERT_TRUE(ann.waitFor(Type::Chat, "server: no dump for arena 101 frame 5000"));
  const auto dumps = server().dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].state_hash, hash_at_50);
  EXPECT_EQ(dumps[0].text.rfind("frame=50 ", 0), 0u) << dumps[0].text.substr(0, 80);
}

TEST_F(GameServerMatchTest, GarbageReachesEveryCopyOfTheTargetAtTheSameFrame) {
  start();
  sendFrames(ann, 100, 0, 20);
  sendFrames(bob, 101, 0, 20);
  ASSERT_TRUE(pumpUntil(ann, [&] { return inputsOf(ann, 101).size() == 20; }));
  ASSERT_TRUE(pumpUntil(bob, [&] { return inputsOf(bob, 100).size() == 20; }));

  // Ann's request for her frame 20; a second one inside the cooldown is ignored.
  ann->requestGarbageAttack(100, 20);
  sendFrames(ann, 100, 20, 21);
  ann->requestGarbageAttack(100, 21);
  sendFrames(ann, 100, 21, 120);
  // Bob, the target's owner, hears at once: due 78 frames after the next frame the server expects,
  // and applied 48 frames (the start-up delay) before that, at frame 50.
  ASSERT_TRUE(bob.waitFor(Type::ArenaEvent, "arena event 101:98"));
  EXPECT_EQ(garbageOf(bob, 101).size(), 1u);
  EXPECT_TRUE(inputsOf(ann, 101).size() == 20 && garbageOf(ann, 101).empty());
  const shared::ArenaEvent attack = garbageOf(bob, 101).front();
  EXPECT_EQ(attack.value, 100u);
  EXPECT_EQ(attack.aux_value & 255u, 100u % 6);

  sendFrames(bob, 101, 20, 120);
  ASSERT_TRUE(pumpUntil(ann, [&] { return samplesOf(ann, 101).size() == 12; }));
  ASSERT_TRUE(pumpUntil(bob, [&] { return samplesOf(bob, 101).size() == 12; }));
  // Ann gets it right after bob's input 49, so even a copy that queues it behind the frames received
  // applies it just before frame 50, where bob and the server do.
  std::vector<std::string> around;
  for (const SessionEvent& event : ann.events()) {
    if (event.text == "arena input frame 101:49" || event.text == "arena event 101:98" ||
        event.text == "arena input frame 101:50") {
      around.push_back(event.text);
    }
  }
  EXPECT_EQ(around,
            (std::vector<std::string>{"arena input frame 101:49", "arena event 101:98", "arena input frame 101:50"}));
  ASSERT_EQ(garbageOf(ann, 101), garbageOf(bob, 101));

  // The bonus is the source's meter in the server's copy of ann's arena at her frame 20.
  ReferenceArena source(bootstrapOf(ann, 100));
  for (std::uint32_t frame = 0; frame < 20; ++frame) source.step(playerInput(100, frame));
  EXPECT_EQ(attack.aux_value >> 8, source.sim().garbageAttackAuthoredRankBonusLevel());

  // The samples from frame 60 on hold only with the garbage applied at frame 50.
  const auto bob_inputs = playerInputs(101, 0, 120);
  EXPECT_EQ(expectSamplesMatch(bootstrapOf(ann, 101), bob_inputs, {attack}, samplesOf(ann, 101)), 12u);
  ReferenceArena without(bootstrapOf(ann, 101));
  for (std::uint32_t frame = 0; frame < 110; ++frame) without.step(bob_inputs[frame]);
  EXPECT_NE(without.hash(), samplesOf(ann, 101).back().state_hash);
}

TEST_F(GameServerMatchTest, ArenasStartingLaterCountEveryFrameFromTheirStartFrame) {
  options_.match.start_frame = 30;
  start();
  // Frame 0 is before the start: dropped. The first input is the start frame's.
  ann->sendArenaInputFrame(playerInput(100, 0));
  sendFrames(ann, 100, 30, 40);
  sendFrames(bob, 101, 30, 40);
  ASSERT_TRUE(pumpUntil(ann, [&] { return inputsOf(ann, 101).size() == 10; }));
  ann->requestGarbageAttack(100, 40);
  sendFrames(ann, 100, 40, 131);
  ASSERT_TRUE(bob.waitFor(Type::ArenaEvent, "arena event 101:118"));
  sendFrames(bob, 101, 40, 131);
  ASSERT_TRUE(pumpUntil(ann, [&] { return samplesOf(ann, 101).size() == 11; }));
  ASSERT_TRUE(pumpUntil(bob, [&] { return samplesOf(bob, 100).size() == 11; }));
  EXPECT_EQ(inputsOf(bob, 100), playerInputs(100, 30, 131));
  EXPECT_EQ(samplesOf(bob, 100).front().frame_index, 30u);
  EXPECT_EQ(samplesOf(bob, 100).back().frame_index, 130u);
  // The attack spawns at the arena's own frame 118 - 30, and the samples hold only with it there.
  EXPECT_EQ(expectSamplesMatch(bootstrapOf(ann, 100), playerInputs(100, 30, 131), {}, samplesOf(bob, 100)), 11u);
  EXPECT_EQ(
      expectSamplesMatch(bootstrapOf(ann, 101), playerInputs(101, 30, 131), garbageOf(ann, 101), samplesOf(ann, 101)),
      11u);
  ASSERT_TRUE(server().arenaHashAt(101, 130).has_value());
  EXPECT_EQ(*server().arenaHashAt(101, 130), samplesOf(ann, 101).back().state_hash);
}

TEST_F(GameServerMatchTest, BotsPlayScriptedFramesWhoseHashesAndGarbageHoldUp) {
  options_.match.bot_frames_per_tick = 10;
  options_.match.hash_interval_frames = 30;
  start(2);
  constexpr std::size_t kFrames = 600;
  ASSERT_TRUE(
      pumpUntil(ann, [&] { return inputsOf(ann, 102).size() >= kFrames && inputsOf(ann, 103).size() >= kFrames; }));
  EXPECT_EQ(bootstrapOf(ann, 102).label, "bot 1");
  EXPECT_EQ(bootstrapOf(ann, 103).label, "bot 2");

  for (const ArenaId bot : {102u, 103u}) {
    const auto inputs = inputsOf(ann, bot);
    std::set<int> moves_x;
    std::set<int> moves_y;
    std::set<bool> firing;
    std::array<bool, 3> abilities{};
    bool focused = false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      ASSERT_EQ(inputs[i].frame_index, i) << bot;
      moves_x.insert(inputs[i].move_x);
      moves_y.insert(inputs[i].move_y);
      firing.insert(inputs[i].firing);
      focused = focused || inputs[i].focused;
      for (std::size_t slot = 0; slot < 3; ++slot)
        abilities[slot] = abilities[slot] || inputs[i].ability_triggered[slot];
    }
    EXPECT_EQ(moves_x, (std::set<int>{-1, 0, 1})) << bot;
    EXPECT_EQ(moves_y, (std::set<int>{-1, 0, 1})) << bot;
    EXPECT_EQ(firing.size(), 2u) << bot;
    EXPECT_TRUE(focused) << bot;
    EXPECT_EQ(abilities, (std::array<bool, 3>{true, true, true})) << bot;
  }
  // Each bot attacks the next arena: bot 1 the other bot, bot 2 (wrapping round) ann, who owns it
  // and so hears at once.
  ASSERT_FALSE(garbageOf(ann, 103).empty());
  EXPECT_EQ(garbageOf(ann, 103).front().value, 102u);
  ASSERT_FALSE(garbageOf(ann, 100).empty());
  EXPECT_EQ(garbageOf(ann, 100).front().value, 103u);
  // The bots' arenas hash as arenas stepped here on what ann received, the garbage included.
  for (const ArenaId bot : {102u, 103u}) {
    EXPECT_GE(expectSamplesMatch(bootstrapOf(ann, bot), inputsOf(ann, bot), garbageOf(ann, bot), samplesOf(ann, bot)),
              kFrames / 30)
        << bot;
  }
}

TEST_F(GameServerMatchTest, TheNextSampleOfAnArenaCanBeMadeWrong) {
  start();
  server().corruptNextHashSample(101);
  sendFrames(bob, 101, 0, 31);
  ASSERT_TRUE(pumpUntil(ann, [&] { return samplesOf(ann, 101).size() == 4; }));
  const auto samples = samplesOf(ann, 101);
  const auto inputs = playerInputs(101, 0, 31);
  ReferenceArena reference(bootstrapOf(ann, 101));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    while (reference.frame() < samples[i].frame_index) reference.step(inputs[reference.frame()]);
    EXPECT_EQ(samples[i].state_hash == reference.hash(), i != 0) << samples[i].frame_index;
  }
  EXPECT_EQ(server().sentHashSamples().front().state_hash, samples.front().state_hash);
}

TEST_F(GameServerMatchTest, ABotTakesAPlayersArenaOverFromItsNextFrameAndThePlayerGetsItsPlayFromThen) {
  options_.match.bot_frames_per_tick = 10;
  start();
  // Ann plays her first 20 frames; bob's garbage for her arena, due at frame 98, reaches her at once
  // and is held back from bob.
  sendFrames(ann, 100, 0, 20);
  ASSERT_TRUE(pumpUntil(bob, [&] { return inputsOf(bob, 100).size() == 20; }));
  bob->requestGarbageAttack(101, 0);
  ASSERT_TRUE(ann.waitFor(Type::ArenaEvent, "arena event 100:98"));

  server().botTakesOver(100);
  ASSERT_TRUE(ann.waitFor(Type::ArenaAssignment, "arena assignment controlled=0 primary=100"));
  // Her arena is hers no longer: what she sends for it is dropped.
  sendFrames(ann, 100, 20, 30);
  constexpr std::size_t kFrames = 200;
  ASSERT_TRUE(pumpUntil(bob, [&] { return inputsOf(bob, 100).size() >= kFrames; }));
  ASSERT_TRUE(pumpUntil(ann, [&] { return inputsOf(ann, 100).size() >= kFrames - 20; }));

  // The bot plays on from frame 20, and ann gets its inputs as bob does; the garbage she had already
  // is not sent to her again.
  const auto bob_inputs = inputsOf(bob, 100);
  const auto ann_inputs = inputsOf(ann, 100);
  for (std::size_t i = 0; i < bob_inputs.size(); ++i) ASSERT_EQ(bob_inputs[i].frame_index, i);
  ASSERT_EQ(ann_inputs.front().frame_index, 20u);
  EXPECT_TRUE(std::equal(ann_inputs.begin(), ann_inputs.begin() + (kFrames - 20), bob_inputs.begin() + 20));
  EXPECT_EQ(std::vector(bob_inputs.begin(), bob_inputs.begin() + 20), playerInputs(100, 0, 20));
  EXPECT_EQ(garbageOf(ann, 100).size(), 1u);
  EXPECT_EQ(garbageOf(bob, 100), garbageOf(ann, 100));

  // Its samples are those of ann's 20 frames and the bot's after them, the garbage applied at frame 50.
  // Bob's inputs are read again once they reach ann's last sample, which the bot may have played
  // past since they were first read.
  ASSERT_TRUE(pumpUntil(ann, [&] { return samplesOf(ann, 100).size() >= kFrames / 10; }));
  const std::uint32_t last_sampled = samplesOf(ann, 100).back().frame_index;
  ASSERT_TRUE(pumpUntil(bob, [&] { return inputsOf(bob, 100).size() >= last_sampled; }));
  EXPECT_GE(expectSamplesMatch(bootstrapOf(ann, 100), inputsOf(bob, 100), garbageOf(ann, 100), samplesOf(ann, 100)),
            kFrames / 10);
}

TEST_F(GameServerMatchTest, AKilledServerDropsEveryLinkAndRefusesNewOnes) {
  start();
  server().kill();
  for (LiveSession* session : {&ann, &bob}) {
    ASSERT_TRUE(pumpUntil(*session, [&] { return (*session)->state() == SessionState::Disconnected; }));
  }
  ASSERT_NE(ann.find(Type::Disconnected), nullptr);
  EXPECT_TRUE(ann.find(Type::Disconnected)->text.starts_with("transport closed: connection lost: "))
      << ann.find(Type::Disconnected)->text;
  // The links try again by themselves and are refused.
  EXPECT_FALSE(waitUntil(
      [&] {
        ann.pump();
        return server().sockets().handshakes().size() > 2;
      },
      std::chrono::milliseconds(300)));
  EXPECT_EQ(ann.all(Type::Connected).size(), 1u);
}

TEST_F(GameServerMatchTest, AServerStoppedMidMatchStartsAgainOnItsPortAtOnceAndItsClientsComeBack) {
  start();
  const std::uint16_t port = server().port();
  // Stopping it closes both links from the server's side, so their closes linger on its port.
  server_.reset();
  for (LiveSession* session : {&ann, &bob}) {
    ASSERT_TRUE(pumpUntil(*session, [&] { return (*session)->state() == SessionState::Disconnected; }));
  }
  TestGameServer::Options again = options_;
  again.sockets.port = port;
  ASSERT_NO_THROW(server_ = std::make_unique<TestGameServer>(again));
  ASSERT_EQ(server().port(), port);
  // The links try again by themselves and are taken into the new server's lobby.
  for (LiveSession* session : {&ann, &bob}) {
    ASSERT_TRUE(pumpUntil(*session, [&] { return session->all(Type::Connected).size() == 2; }));
  }
  ASSERT_TRUE(pumpUntil(ann, [&] { return lobbySize(ann) == 2; }));
}

TEST_F(GameServerMatchTest, HostileTrafficDisordersArenasFloodsUnknownOnesAndNeverStopsNamingNewOnes) {
  start();
  sendFrames(bob, 101, 0, 10);
  ASSERT_TRUE(pumpUntil(ann, [&] { return inputsOf(ann, 101).size() == 10; }));
  server().setHostile(true);
  const auto new_arena_ids = [&] {
    std::set<ArenaId> ids;
    for (const SessionEvent* event : ann.all(Type::ArenaInputFrame)) {
      if (event->arena_input_frame->arena_id >= testing::MatchHost::kFirstNewArenaId)
        ids.insert(event->arena_input_frame->arena_id);
    }
    return ids;
  };
  ASSERT_TRUE(pumpUntil(ann, [&] { return new_arena_ids().size() >= 3; }));
  server().setHostile(false);

  const auto bob_frames = inputsOf(ann, 101);
  const auto has_frame = [&](std::uint32_t frame) {
    return std::any_of(bob_frames.begin(), bob_frames.end(),
                       [&](const auto& input) { return input.frame_index == frame; });
  };
  EXPECT_TRUE(has_frame(10 + 100000));  // far in the future
  EXPECT_GT(
      std::count_if(bob_frames.begin(), bob_frames.end(), [](const auto& input) { return input.frame_index == 9; }),
      1);                     // duplicated
  EXPECT_TRUE(has_frame(5));  // out of order, after frame 9
  std::size_t unknown_samples = 0;
  std::size_t unknown_garbage = 0;
  for (const SessionEvent* event : ann.all(Type::ArenaHashSample)) {
    unknown_samples += event->arena_hash_sample->arena_id >= testing::MatchHost::kFirstUnknownArenaId ? 1 : 0;
  }
  for (const SessionEvent* event : ann.all(Type::ArenaEvent)) {
    unknown_garbage += event->arena_event->arena_id >= testing::MatchHost::kFirstUnknownArenaId ? 1 : 0;
  }
  EXPECT_GE(unknown_samples, 3u * 16);
  EXPECT_GE(unknown_garbage, 3u * 16);
  // None of it touches the server's own arenas: bob's next frames still hash as stepped here.
  sendFrames(bob, 101, 10, 21);
  ASSERT_TRUE(pumpUntil(ann, [&] { return samplesOf(ann, 101).size() == 3; }));
  EXPECT_EQ(expectSamplesMatch(bootstrapOf(ann, 101), playerInputs(101, 0, 21), {}, samplesOf(ann, 101)), 3u);
}

TEST(GameServerTest, MatchesOnOneLinkTakeTheirArenaIdsFromThePolicyAndTheServerKnowsWhichMatchAnInputCameIn) {
  using Policy = std::function<ArenaId(std::uint32_t match, std::size_t slot)>;
  struct Case {
    const char* name;
    Policy policy;    // empty: fresh ids
    Policy expected;  // the ids the matches get
  };
  const Policy fresh = [](std::uint32_t match, std::size_t slot) {
    return static_cast<ArenaId>(100 + 2 * (match - 1) + slot);
  };
  const Policy by_slot = [](std::uint32_t, std::size_t slot) { return static_cast<ArenaId>(100 + slot); };
  const Policy swapped = [](std::uint32_t match, std::size_t slot) {
    return static_cast<ArenaId>(100 + (slot + match - 1) % 2);
  };
  // Ann gets a fresh id each match, and the bot her old one.
  const Policy ann_moves_on = [](std::uint32_t match, std::size_t slot) {
    return static_cast<ArenaId>(slot == 0 ? 100 + match : 99 + match);
  };
  for (const Case& c :
       {Case{"fresh ids", {}, fresh}, Case{"same owners", by_slot, by_slot}, Case{"swapped owners", swapped, swapped},
        Case{"ann's old id to the bot", ann_moves_on, ann_moves_on}}) {
    SCOPED_TRACE(c.name);
    TestGameServer::Options options;
    options.match.spectator_names = {"watcher"};
    options.match.arena_ids = c.policy;
    options.match.bot_frames_per_tick = 10;
    TestGameServer server(options);
    // The watcher is the first client but plays no slot and starts no match.
    LiveSession watcher;
    LiveSession ann;
    for (auto [session, name] : {std::pair{&watcher, "watcher"}, {&ann, "ann"}}) {
      ASSERT_TRUE(session->connect(server.port(), name));
      ASSERT_TRUE(session->waitFor(Type::Connected));
    }
    ann->requestAddBot(1);
    ASSERT_TRUE(pumpUntil(ann, [&] { return lobbySize(ann) == 3; }));
    EXPECT_EQ(server.matchNumber(), 0u);
    ann->requestStartGame(2, {3, 1, 2});

    for (std::uint32_t match = 1; match <= 3; ++match) {
      SCOPED_TRACE("match " + std::to_string(match));
      if (match > 1) server.startNextMatch();
      const ArenaId mine = c.expected(match, 0);
      const ArenaId bots = c.expected(match, 1);
      // The bot plays its new arena from its start frame.
      std::vector<SessionEvent> seen;
      ASSERT_TRUE(pumpUntil(ann, [&] {
        if (ann.all(Type::StartGame).size() < match) return false;
        seen = latestMatchOf(ann);
        return std::count_if(seen.begin(), seen.end(), [&](const SessionEvent& event) {
                 return event.arena_input_frame && event.arena_input_frame->arena_id == bots;
               }) >= 20;
      }));
      EXPECT_EQ(server.matchNumber(), match);
      EXPECT_EQ(seen.front().text, "game started by ann");
      std::vector<ArenaId> bootstrapped;
      std::vector<shared::ArenaAssignment> assignments;
      std::vector<std::uint32_t> bot_frames;
      for (const SessionEvent& event : seen) {
        if (event.arena_assignment) assignments.push_back(*event.arena_assignment);
        if (event.arena_input_frame) {
          EXPECT_EQ(event.arena_input_frame->arena_id, bots);
          bot_frames.push_back(event.arena_input_frame->frame_index);
        }
        if (!event.arena_bootstrap) continue;
        const shared::ArenaBootstrap& bootstrap = *event.arena_bootstrap;
        bootstrapped.push_back(bootstrap.arena_id);
        EXPECT_EQ(bootstrap.label, bootstrap.arena_id == mine ? "ann" : "bot 1");
        EXPECT_EQ(bootstrap.equipped_primary_shot, 2);
        EXPECT_EQ(bootstrap.equipped_player_abilities, (std::array<std::uint8_t, 3>{3, 1, 2}));
      }
      EXPECT_EQ(bootstrapped, (std::vector<ArenaId>{mine, bots}));
      EXPECT_EQ(assignments, (std::vector<shared::ArenaAssignment>{{mine, mine}}));
      for (std::size_t i = 0; i < bot_frames.size(); ++i) ASSERT_EQ(bot_frames[i], i);

      // Ann's inputs of this match are applied to her new arena, and the server tells them apart by match.
      sendFrames(ann, mine, 0, 15);
      ann->sendChat("played match " + std::to_string(match));
      ASSERT_TRUE(ann.waitFor(Type::Chat, "ann: played match " + std::to_string(match)));
      EXPECT_EQ(server.arenaFrame(mine), 15u);
      std::vector<shared::ArenaInputFrame> got;
      for (const TestGameServer::Received& item : inputsReceivedFrom(server, "ann")) {
        if (item.match_number == match) got.push_back(std::get<shared::ArenaInputFrame>(item.packet.payload));
      }
      EXPECT_EQ(got, playerInputs(mine, 0, 15));
    }
    EXPECT_EQ(inputsReceivedFrom(server, "ann").size(), 45u);
  }
}

TEST(GameServerTest, AMatchsAssignmentCanComeTicksAfterItsBootstrapsWhileTheBotsPlay) {
  using P = shared::PacketType;
  // What ann gets of a new match besides the play, as (the tick it came in, 0 for the start; its type).
  using Order = std::vector<std::pair<std::uint32_t, P>>;
  struct Case {
    bool bootstraps_before_notice;
    bool assignment_after_bootstraps;
    std::uint32_t delay;
    Order order;
  };
  const auto at = [](std::uint32_t tick, std::vector<P> types) {
    Order order;
    for (const P type : types) order.emplace_back(tick, type);
    return order;
  };
  const auto then = [](Order first, const Order& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  for (const Case& c : {
           Case{false, false, 0, at(0, {P::StartGameNotice, P::ArenaAssignment, P::ArenaBootstrap, P::SpectateNotice})},
           Case{false, true, 0, at(0, {P::StartGameNotice, P::ArenaBootstrap, P::ArenaAssignment, P::SpectateNotice})},
           Case{true, false, 0, at(0, {P::ArenaAssignment, P::ArenaBootstrap, P::SpectateNotice, P::StartGameNotice})},
           Case{true, true, 0, at(0, {P::ArenaBootstrap, P::ArenaAssignment, P::SpectateNotice, P::StartGameNotice})},
           Case{false, false, 3,
                then(at(0, {P::StartGameNotice, P::ArenaBootstrap}), at(3, {P::ArenaAssignment, P::SpectateNotice}))},
           Case{true, false, 1,
                then(at(0, {P::ArenaBootstrap}), at(1, {P::ArenaAssignment, P::SpectateNotice, P::StartGameNotice}))},
           Case{true, true, 4,
                then(at(0, {P::ArenaBootstrap}), at(4, {P::ArenaAssignment, P::SpectateNotice, P::StartGameNotice}))},
       }) {
    SCOPED_TRACE(::testing::Message() << "notice last " << c.bootstraps_before_notice << ", assignment after "
                                      << c.assignment_after_bootstraps << ", delay " << c.delay);
    MatchHost::Options options;
    options.bootstraps_before_notice = c.bootstraps_before_notice;
    options.assignment_after_bootstraps = c.assignment_after_bootstraps;
    options.assignment_delay_ticks = c.delay;
    MatchHost host(options);
    host.handle(1, packetOf(shared::ConnectRequest{"ann"}));
    host.addBots(1);
    Order order;
    std::vector<shared::ArenaAssignment> assignments;
    std::size_t bot_inputs_before_assignment = 0;
    const auto note = [&](std::uint32_t tick, const std::vector<testing::Outgoing>& packets) {
      for (const testing::Outgoing& item : packets) {
        ASSERT_EQ(item.connection, 1);
        const P type = shared::packetTypeForPayload(item.payload);
        if (type == P::ArenaInputFrame) bot_inputs_before_assignment += assignments.empty() ? 1 : 0;
        if (type == P::ArenaInputFrame || type == P::ArenaHashSample) continue;
        if (const auto* assignment = std::get_if<shared::ArenaAssignment>(&item.payload))
          assignments.push_back(*assignment);
        // Both bootstraps, one after the other, as one.
        if (order.empty() || order.back() != std::pair{tick, type}) order.emplace_back(tick, type);
      }
    };
    note(0, host.startNextMatch());
    for (std::uint32_t tick = 1; tick <= c.delay + 2; ++tick) note(tick, host.tick());
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(assignments, (std::vector<shared::ArenaAssignment>{{100, 100}}));
    // The bot played a frame on each tick before the assignment's.
    EXPECT_EQ(bot_inputs_before_assignment, c.delay == 0 ? 0 : c.delay - 1);
    EXPECT_EQ(host.arena(101)->nextInputFrame(), c.delay + 2);
  }
}

TEST_F(GameServerMatchTest, ABotTakingOverAnArenaWhoseInputsAreHeldGoesOnFromTheServersFrameBehindTheOwners) {
  options_.match.bot_frames_per_tick = 10;
  start();
  struct Case {
    LiveSession* owner;
    LiveSession* other;
    ArenaId arena;
    std::uint32_t applied;  // the owner's frames the server applies
    std::uint32_t held;     // the owner's frames still on their way at the takeover
  };
  for (const Case& c : {Case{&ann, &bob, 100, 20, 12}, Case{&bob, &ann, 101, 35, 5}}) {
    SCOPED_TRACE(::testing::Message() << "arena " << c.arena);
    LiveSession& owner = *c.owner;
    const std::string name = c.arena == 100 ? "ann" : "bob";
    sendFrames(owner, c.arena, 0, c.applied);
    owner->sendChat("applied");
    ASSERT_TRUE(owner.waitFor(Type::Chat, name + ": applied"));
    server().holdInputsOf(c.arena);
    sendFrames(owner, c.arena, c.applied, c.applied + c.held);
    owner->sendChat("held");
    ASSERT_TRUE(owner.waitFor(Type::Chat, name + ": held"));
    // The server got the owner's frames but is still at the first held one.
    const auto received = inputsReceivedFrom(server(), name);
    ASSERT_EQ(received.size(), c.applied + c.held);
    EXPECT_EQ(std::get<shared::ArenaInputFrame>(received.back().packet.payload).frame_index, c.applied + c.held - 1);
    EXPECT_EQ(server().arenaFrame(c.arena), c.applied);

    server().botTakesOver(c.arena);
    ASSERT_TRUE(
        owner.waitFor(Type::ArenaAssignment, "arena assignment controlled=0 primary=" + std::to_string(c.arena)));
    constexpr std::size_t kFrames = 120;
    ASSERT_TRUE(pumpUntil(*c.other, [&] { return inputsOf(*c.other, c.arena).size() >= kFrames; }));
    ASSERT_TRUE(pumpUntil(owner, [&] { return inputsOf(owner, c.arena).size() >= kFrames - c.applied; }));
    ASSERT_TRUE(pumpUntil(*c.other, [&] { return samplesOf(*c.other, c.arena).size() >= kFrames / 10; }));

    // The arena's inputs are the owner's applied frames, then the bot's from the server's next frame,
    // below the frames the owner sent; the owner gets the bot's from there.
    const auto inputs = inputsOf(*c.other, c.arena);
    for (std::size_t i = 0; i < inputs.size(); ++i) ASSERT_EQ(inputs[i].frame_index, i);
    EXPECT_EQ(std::vector(inputs.begin(), inputs.begin() + c.applied), playerInputs(c.arena, 0, c.applied));
    const auto owner_got = inputsOf(owner, c.arena);
    ASSERT_EQ(owner_got.front().frame_index, c.applied);
    EXPECT_TRUE(std::equal(owner_got.begin(), owner_got.begin() + (kFrames - c.applied), inputs.begin() + c.applied));

    // Every sample is the server's arena, gone on from its frame with the bot's inputs, and not the
    // owner's, which went on with the held ones.
    const auto samples = samplesOf(*c.other, c.arena);
    EXPECT_GE(expectSamplesMatch(bootstrapOf(owner, c.arena), inputs, garbageOf(*c.other, c.arena), samples),
              kFrames / 10);
    const std::uint32_t owners_frame = c.applied + c.held;
    const auto past_hold = std::find_if(samples.begin(), samples.end(), [&](const shared::ArenaHashSample& sample) {
      return sample.frame_index > c.applied && sample.frame_index <= owners_frame;
    });
    ASSERT_NE(past_hold, samples.end());
    ReferenceArena owners(bootstrapOf(owner, c.arena));
    for (const shared::ArenaInputFrame& input : playerInputs(c.arena, 0, past_hold->frame_index)) owners.step(input);
    EXPECT_NE(past_hold->state_hash, owners.hash()) << past_hold->frame_index;
  }
}

// The packets a match host sends one connection, told apart by kind, each with the tick it went out in.
struct HostPackets {
  // The types in order, the play left out and a run of one type counted once, with their tick.
  std::vector<std::pair<std::uint32_t, shared::PacketType>> order;
  std::vector<shared::ArenaBootstrap> bootstraps;
  std::vector<shared::ArenaInputFrame> inputs;
  std::vector<shared::ArenaHashSample> samples;
  std::vector<shared::ArenaEvent> garbage;
  // Inputs that went out before the first bootstrap.
  std::size_t inputs_before_bootstraps = 0;

  void note(std::uint32_t tick, const std::vector<testing::Outgoing>& packets) {
    for (const testing::Outgoing& item : packets) {
      const shared::PacketType type = shared::packetTypeForPayload(item.payload);
      if (const auto* input = std::get_if<shared::ArenaInputFrame>(&item.payload)) {
        inputs.push_back(*input);
        inputs_before_bootstraps += bootstraps.empty() ? 1 : 0;
      }
      if (const auto* sample = std::get_if<shared::ArenaHashSample>(&item.payload)) samples.push_back(*sample);
      if (type == shared::PacketType::ArenaInputFrame || type == shared::PacketType::ArenaHashSample) continue;
      if (const auto* bootstrap = std::get_if<shared::ArenaBootstrap>(&item.payload)) bootstraps.push_back(*bootstrap);
      if (const auto* event = std::get_if<shared::ArenaEvent>(&item.payload)) garbage.push_back(*event);
      if (order.empty() || order.back() != std::pair{tick, type}) order.emplace_back(tick, type);
    }
  }
  template <typename Record>
  static std::vector<Record> of(const std::vector<Record>& records, ArenaId arena) {
    std::vector<Record> result;
    std::copy_if(records.begin(), records.end(), std::back_inserter(result),
                 [arena](const Record& record) { return record.arena_id == arena; });
    return result;
  }
};

std::size_t emittersFrom(const LiveGameState& arena, ArenaId source) {
  const auto emitters = arena.garbageEmitters();
  return static_cast<std::size_t>(std::count_if(
      emitters.begin(), emitters.end(), [source](const auto& emitter) { return emitter.source_arena_id == source; }));
}

TEST(GameServerTest, AMatchsBootstrapsCanComeTicksAfterItsNoticeWhileTheBotsPlayAndEveryArenaCanStartWithGarbage) {
  using P = shared::PacketType;
  using Order = std::vector<std::pair<std::uint32_t, P>>;
  struct Case {
    std::uint32_t delay;
    bool start_garbage;
    Order order;
  };
  for (const Case& c : {
           Case{0,
                true,
                {{0, P::StartGameNotice},
                 {0, P::ArenaAssignment},
                 {0, P::ArenaEvent},
                 {0, P::ArenaBootstrap},
                 {0, P::SpectateNotice}}},
           Case{5,
                false,
                {{0, P::StartGameNotice}, {0, P::ArenaAssignment}, {5, P::ArenaBootstrap}, {5, P::SpectateNotice}}},
           Case{5,
                true,
                {{0, P::StartGameNotice},
                 {0, P::ArenaAssignment},
                 {5, P::ArenaEvent},
                 {5, P::ArenaBootstrap},
                 {5, P::SpectateNotice}}},
       }) {
    SCOPED_TRACE(::testing::Message() << "delay " << c.delay << ", start garbage " << c.start_garbage);
    MatchHost::Options options;
    options.bootstrap_delay_ticks = c.delay;
    options.start_garbage = c.start_garbage;
    options.hash_interval_frames = 10;
    MatchHost host(options);
    host.handle(1, packetOf(shared::ConnectRequest{"ann"}));
    host.addBots(1);
    HostPackets got;
    got.note(0, host.startNextMatch());
    for (std::uint32_t tick = 1; tick <= c.delay + 30; ++tick) got.note(tick, host.tick());
    EXPECT_EQ(got.order, c.order);
    // The bot played a frame on each tick before the bootstraps'.
    EXPECT_EQ(got.inputs_before_bootstraps, c.delay == 0 ? 0 : c.delay - 1);
    for (std::size_t i = 0; i < got.inputs.size(); ++i) ASSERT_EQ(got.inputs[i].frame_index, i);

    // One attack on each arena, due at its start frame and from the arena itself, which the server's own
    // copy applies at the start: the bot's arena holds its emitter, and its samples are those of an
    // arena that starts with it.
    const std::vector<shared::ArenaEvent> expected =
        c.start_garbage
            ? std::vector<shared::ArenaEvent>{{100, 0, shared::ArenaEventKind::GarbageAttackScheduled, 100, 100 % 6},
                                              {101, 0, shared::ArenaEventKind::GarbageAttackScheduled, 101, 101 % 6}}
            : std::vector<shared::ArenaEvent>{};
    EXPECT_EQ(got.garbage, expected);
    EXPECT_EQ(emittersFrom(host.arena(101)->sim(), 101), c.start_garbage ? 1u : 0u);
    ASSERT_EQ(got.bootstraps.size(), 2u);
    EXPECT_EQ(expectSamplesMatch(got.bootstraps[1], got.inputs, HostPackets::of(got.garbage, 101), got.samples),
              (got.inputs.size() + 9) / 10);
  }
  // A delay behind anything but the notice and the assignment is refused.
  MatchHost::Options refused;
  refused.bootstrap_delay_ticks = 5;
  refused.bootstraps_before_notice = true;
  EXPECT_THROW(MatchHost{refused}, std::logic_error);
}

// A player's inputs of its new arena count only from the bootstrap the server sent it on: before that,
// the player still flies the arena it had, whatever the frames of its inputs.
TEST(GameServerTest, APlayersInputsCountOnlyOnceItWasSentItsArenasBootstrap) {
  MatchHost::Options options;
  options.bootstrap_delay_ticks = 5;
  MatchHost host(options);
  host.handle(1, packetOf(shared::ConnectRequest{"ann"}));
  host.addBots(1);
  host.startNextMatch();
  const shared::ArenaId own = host.arenaIds().front();
  const auto sendInput = [&](std::uint32_t frame) {
    shared::ArenaInputFrame input;
    input.arena_id = own;
    input.frame_index = frame;
    input.firing = true;
    host.handle(1, packetOf(input));
  };
  for (std::uint32_t tick = 1; tick < options.bootstrap_delay_ticks; ++tick) {
    host.tick();
    sendInput(0);
    EXPECT_EQ(host.arena(own)->nextInputFrame(), 0u);
  }
  bool bootstrap_sent = false;
  for (const testing::Outgoing& item : host.tick()) {
    const auto* bootstrap = std::get_if<shared::ArenaBootstrap>(&item.payload);
    bootstrap_sent = bootstrap_sent || (item.connection == 1 && bootstrap != nullptr && bootstrap->arena_id == own);
  }
  ASSERT_TRUE(bootstrap_sent);
  sendInput(0);
  sendInput(1);
  EXPECT_EQ(host.arena(own)->nextInputFrame(), 2u);
}

// The set-up order can change from one match to the next: the first match notice first, the second with
// its bootstraps, assignment, spectate notice and start notice in that order; an order that contradicts
// the other options is refused.
TEST(GameServerTest, TheNextMatchCanBeSetUpInAnotherOrder) {
  using P = shared::PacketType;
  MatchHost host;
  host.handle(1, packetOf(shared::ConnectRequest{"ann"}));
  host.addBots(1);
  HostPackets first;
  first.note(0, host.startNextMatch());
  EXPECT_EQ(first.order,
            (std::vector<std::pair<std::uint32_t, P>>{
                {0, P::StartGameNotice}, {0, P::ArenaAssignment}, {0, P::ArenaBootstrap}, {0, P::SpectateNotice}}));
  host.setSetUpOrder(true, true, 0);
  HostPackets second;
  second.note(0, host.startNextMatch());
  EXPECT_EQ(second.order,
            (std::vector<std::pair<std::uint32_t, P>>{
                {0, P::ArenaBootstrap}, {0, P::ArenaAssignment}, {0, P::SpectateNotice}, {0, P::StartGameNotice}}));
  MatchHost::Options delayed;
  delayed.bootstrap_delay_ticks = 5;
  MatchHost refusing(delayed);
  EXPECT_THROW(refusing.setSetUpOrder(false, false, 3), std::logic_error);
}

// Matches of a fixed length whose frames run on: the bots stop at the end of each, and the next one
// starts there. Garbage the server sent that the match ended before applying lands in the next match's
// arena of the same id only when that arena restarts it with the same start parameters.
TEST(GameServerTest, FramesRunOnAcrossMatchesAndGarbageDuePastAMatchsEndLandsOnlyWhereItsArenaRestarts) {
  using Changes = std::function<void(std::uint32_t, shared::ArenaBootstrap&)>;
  struct Case {
    const char* name;
    Changes changes;
    bool lands;
  };
  constexpr std::uint32_t kFrames = 100;
  for (const Case& c : {
           Case{"the same start", {}, true},
           Case{"another seed", [](std::uint32_t match, shared::ArenaBootstrap&b) { b.random_seed += match; }, false},
           Case{"another size", [](std::uint32_t match, shared::ArenaBootstrap&b) { b.arena_width -= match; }, false},
       }) {
    SCOPED_TRACE(c.name);
    MatchHost::Options options;
    options.frames_per_match = kFrames;
    options.bot_frames_per_tick = 10;
    options.hash_interval_frames = 10;
    options.bootstrap_changes = c.changes;
    options.arena_ids = [](std::uint32_t, std::size_t slot) { return static_cast<ArenaId>(100 + slot); };
    MatchHost host(options);
    host.handle(1, packetOf(shared::ConnectRequest{"ann"}));
    host.addBots(1);
    host.startNextMatch();
    // Garbage of the server's own, sent to ann at once: one the bot's arena applies in the match, one
    // due past its end; none for an arena not in the match, nor for a frame the arena has stepped.
    const auto garbage = [](ArenaId arena, std::uint32_t due) {
      return shared::ArenaEvent{arena, due, shared::ArenaEventKind::GarbageAttackScheduled, 100, 2};
    };
    const shared::ArenaEvent applied = garbage(101, 60);
    const shared::ArenaEvent past_end = garbage(101, kFrames + 50);
    for (const shared::ArenaEvent& event : {applied, garbage(555, 60)}) {
      const std::vector<testing::Outgoing> sent = host.sendGarbage(event);
      ASSERT_EQ(sent.size(), event.arena_id == 101 ? 1u : 0u);
      for (const testing::Outgoing& item : sent) {
        EXPECT_EQ(item.connection, 1);
        EXPECT_EQ(std::get<shared::ArenaEvent>(item.payload), event);
      }
    }
    for (int tick = 0; tick < 15; ++tick) host.tick();
    EXPECT_EQ(host.arena(101)->nextInputFrame(), kFrames);
    EXPECT_TRUE(host.sendGarbage(garbage(101, kFrames)).empty());
    EXPECT_EQ(host.sendGarbage(past_end).size(), 1u);

    HostPackets got;
    got.note(0, host.startNextMatch());
    for (std::uint32_t tick = 1; tick <= 15; ++tick) got.note(tick, host.tick());
    ASSERT_EQ(got.bootstraps.size(), 2u);
    EXPECT_EQ(got.bootstraps[1].start_frame, kFrames);
    EXPECT_EQ(host.arena(101)->nextInputFrame(), 2 * kFrames);
    EXPECT_EQ(got.inputs.front().frame_index, kFrames);
    // Garbage carried into a restarted arena is not sent again.
    EXPECT_TRUE(HostPackets::of(got.garbage, 101).empty());
    const std::vector<shared::ArenaEvent> landed =
        c.lands ? std::vector<shared::ArenaEvent>{past_end} : std::vector<shared::ArenaEvent>{};
    EXPECT_EQ(emittersFrom(*host.arena(101)->replayTo(kFrames + 60), 100), landed.size());
    EXPECT_EQ(expectSamplesMatch(got.bootstraps[1], got.inputs, landed, HostPackets::of(got.samples, 101)), 10u);
  }
}

// A server that sends spectate notices to spectators only: a player gets none, neither at the start nor
// in answer to a request; a spectator and a client joining the running match get theirs.
TEST(GameServerTest, SpectateNoticesCanGoToSpectatorsOnly) {
  TestGameServer::Options options;
  options.match.spectate_notices_to_spectators_only = true;
  options.match.spectator_names = {"watcher"};
  TestGameServer server(options);
  LiveSession ann;
  LiveSession watcher;
  for (auto [session, name] : {std::pair{&ann, "ann"}, {&watcher, "watcher"}}) {
    ASSERT_TRUE(session->connect(server.port(), name));
    ASSERT_TRUE(session->waitFor(Type::Connected));
  }
  ann->requestAddBot(1);
  ASSERT_TRUE(pumpUntil(ann, [&] { return lobbySize(ann) == 3; }));
  ann->requestStartGame(0, {1, 2, 3});
  ASSERT_TRUE(watcher.waitFor(Type::SpectateNotice, "spectating arena 100"));
  watcher->requestSpectate(101);
  ASSERT_TRUE(watcher.waitFor(Type::SpectateNotice, "spectating arena 101"));
  ann->requestSpectate(101);
  LiveSession late;
  ASSERT_TRUE(late.connect(server.port(), "late"));
  ASSERT_TRUE(late.waitFor(Type::SpectateNotice, "spectating arena 100"));
  // The chat line comes back once the server has handled everything ann sent before it.
  ann->sendChat("asked");
  ASSERT_TRUE(ann.waitFor(Type::Chat, "ann: asked"));
  EXPECT_EQ(ann.all(Type::ArenaBootstrap).size(), 2u);
  EXPECT_NE(ann.find(Type::ArenaAssignment, "arena assignment controlled=100 primary=100"), nullptr);
  EXPECT_TRUE(ann.all(Type::SpectateNotice).empty());
}

// A server that keeps every match: each arena's hash at every frame it reached, read without a replay, is
// the same as its replay's, and stays readable, as the arena stood at its match's end, once the next match
// with the same ids (and another seed) runs; the running match's copy comes first. Without the option an
// ended match's arenas are gone.
TEST(GameServerTest, EveryMatchsArenasCanBeKeptWithTheHashOfEachFrameTheyReached) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    MatchHost::Options options;
    options.keep_every_match = keep;
    options.hash_interval_frames = 10;
    options.bot_frames_per_tick = 3;
    options.arena_ids = [](std::uint32_t, std::size_t slot) { return static_cast<ArenaId>(100 + slot); };
    options.bootstrap_changes = [](std::uint32_t match, shared::ArenaBootstrap& b) { b.random_seed += match; };
    MatchHost host(options);
    host.handle(1, packetOf(shared::ConnectRequest{"ann"}));
    host.addBots(1);
    host.startNextMatch();
    HostPackets got;
    for (std::uint32_t tick = 1; tick <= 20; ++tick) got.note(tick, host.tick());
    ASSERT_EQ(host.arenasNamed(101), std::vector<const testing::HostedArena*>{host.arena(101)});
    const testing::HostedArena* first = host.arena(101);
    ASSERT_EQ(first->nextInputFrame(), 60u);
    std::vector<std::uint64_t> hashes;
    for (std::uint32_t frame = 0; frame <= 60; ++frame) {
      hashes.push_back(first->hashAt(frame).value_or(0));
      EXPECT_EQ(hashes.back(), host.arenaHashAt(101, frame).value_or(1)) << frame;
    }
    for (const shared::ArenaHashSample& sample : HostPackets::of(got.samples, 101)) {
      EXPECT_EQ(sample.state_hash, hashes[sample.frame_index]) << sample.frame_index;
    }
    EXPECT_FALSE(first->hashAt(61));

    host.startNextMatch();
    for (int tick = 0; tick < 5; ++tick) host.tick();
    const std::vector<const testing::HostedArena*> named = host.arenasNamed(101);
    ASSERT_EQ(named.size(), keep ? 2u : 1u);
    EXPECT_EQ(named.front(), host.arena(101));
    EXPECT_TRUE(host.arenasNamed(555).empty());
    if (!keep) continue;
    const testing::HostedArena* ended = named.back();
    EXPECT_EQ(ended->nextInputFrame(), 60u);
    for (std::uint32_t frame = 0; frame <= 60; ++frame) EXPECT_EQ(ended->hashAt(frame), hashes[frame]) << frame;
    EXPECT_NE(host.arena(101)->hashAt(15), hashes[15]);
  }
}

// In the middle of a match the server can send its start notice again, and restart an arena from a
// bootstrap with the same parameters at the frame it had reached: each goes to every connected member,
// and the arena's frames and its bot's play go on from there, from the bootstrap's state. Before a match,
// and for an arena not in it, nothing goes out.
TEST(GameServerTest, AStartNoticeCanBeSentAgainAndAnArenaRestartedInTheMiddleOfAMatch) {
  MatchHost::Options options;
  options.keep_every_match = true;
  MatchHost host(options);
  EXPECT_TRUE(host.sendStartNoticeAgain().empty());
  host.handle(1, packetOf(shared::ConnectRequest{"ann"}));
  host.handle(2, packetOf(shared::ConnectRequest{"bea"}));
  host.addBots(1);
  HostPackets first;
  first.note(0, host.startNextMatch());
  for (std::uint32_t tick = 1; tick <= 10; ++tick) first.note(tick, host.tick());
  ASSERT_EQ(host.arena(102)->nextInputFrame(), 10u);

  const auto sentTo = [](const std::vector<testing::Outgoing>& packets) {
    std::vector<int> connections;
    for (const testing::Outgoing& item : packets) connections.push_back(item.connection);
    return connections;
  };
  const std::vector<testing::Outgoing> notices = host.sendStartNoticeAgain();
  EXPECT_EQ(sentTo(notices), (std::vector<int>{1, 2}));
  for (const testing::Outgoing& item : notices) {
    EXPECT_EQ(std::get<shared::StartGameNotice>(item.payload).started_by, "ann");
  }
  const std::uint64_t played_hash = host.arena(102)->hash();
  const std::vector<testing::Outgoing> bootstraps = host.restartArena(102);
  EXPECT_EQ(sentTo(bootstraps), (std::vector<int>{1, 2}));
  shared::ArenaBootstrap expected = HostPackets::of(first.bootstraps, 102).at(0);
  expected.start_frame = 10;
  for (const testing::Outgoing& item : bootstraps) EXPECT_EQ(std::get<shared::ArenaBootstrap>(item.payload), expected);
  EXPECT_TRUE(host.restartArena(555).empty());
  // The restarted arena stands at the bootstrap's state; the one it replaced is kept as it was.
  EXPECT_EQ(host.arena(102)->hash(), startArena(netplay::arenaStartOf(expected)).deterministicStateHash());
  EXPECT_NE(host.arena(102)->hash(), played_hash);
  ASSERT_EQ(host.arenasNamed(102).size(), 2u);
  EXPECT_EQ(host.arenasNamed(102).back()->hashAt(10), played_hash);

  HostPackets after;
  after.note(11, host.tick());
  EXPECT_EQ(host.arena(102)->nextInputFrame(), 11u);
  const std::vector<shared::ArenaInputFrame> played = HostPackets::of(after.inputs, 102);
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.front().frame_index, 10u);
}

// In the middle of a match a player can be moved to a bot's arena. A bot of its own plays the player's
// former arena on from the frame the server had reached, and the arena the player gets restarts as the
// player's at the frame its bot had reached, the bot playing it no more and the player's inputs playing
// it from there. The player gets its assignment, every member the bootstrap, and the player alone, at
// once, the garbage held back from everyone that the arena has not applied yet; the others get that when
// it is due. Garbage everyone was sent already is not sent again. A member that
// plays no arena, and an arena that is not a bot's, change nothing.
TEST(GameServerTest, APlayerCanBeMovedToABotsArenaInTheMiddleOfAMatch) {
  MatchHost::Options options;
  options.keep_every_match = true;
  options.spectator_names = {"bea"};
  MatchHost host(options);
  host.handle(1, packetOf(shared::ConnectRequest{"ann"}));
  host.handle(2, packetOf(shared::ConnectRequest{"bea"}));
  host.addBots(2);
  HostPackets first;
  first.note(0, host.startNextMatch());
  for (std::uint32_t frame = 0; frame < 10; ++frame) {
    host.handle(1, packetOf(playerInput(100, frame)));
    host.tick();
  }
  ASSERT_EQ(host.arena(100)->nextInputFrame(), 10u);
  ASSERT_EQ(host.arena(101)->nextInputFrame(), 10u);
  // Ann's garbage goes to the arena after hers, a bot's: no owner has it, so it is held back from all.
  EXPECT_TRUE(host.handle(1, packetOf(shared::GarbageAttackRequest{100, 10})).empty());
  ASSERT_EQ(host.arena(101)->unappliedGarbage().size(), 1u);
  const shared::ArenaEvent garbage = host.arena(101)->unappliedGarbage().front();
  // Garbage the server sends to everyone at once, ann included, is not sent to her again.
  const shared::ArenaEvent sent_to_all{101, 200, shared::ArenaEventKind::GarbageAttackScheduled, 102, 3};
  ASSERT_EQ(host.sendGarbage(sent_to_all).size(), 2u);

  const std::size_t before = host.arenasNamed(101).size();
  EXPECT_TRUE(host.movePlayerTo(2, 101).empty());
  EXPECT_TRUE(host.movePlayerTo(1, 555).empty());
  EXPECT_TRUE(host.movePlayerTo(1, 100).empty());
  EXPECT_TRUE(host.movePlayerTo(3, 101).empty());
  ASSERT_EQ(host.arenasNamed(101).size(), before);

  const std::uint64_t bots_hash = host.arena(101)->hash();
  const std::vector<testing::Outgoing> moved = host.movePlayerTo(1, 101);
  shared::ArenaBootstrap expected = HostPackets::of(first.bootstraps, 101).at(0);
  expected.start_frame = 10;
  expected.owner_client_id = HostPackets::of(first.bootstraps, 100).at(0).owner_client_id;
  expected.controller_kind = shared::ArenaControllerKind::Human;
  expected.label = "ann";
  std::vector<std::pair<int, shared::PacketPayload>> sent;
  for (const testing::Outgoing& item : moved) sent.emplace_back(item.connection, item.payload);
  const std::vector<std::pair<int, shared::PacketPayload>> wanted = {
      {1, shared::ArenaAssignment{101, 101}}, {1, expected}, {2, expected}, {1, garbage}};
  EXPECT_EQ(sent, wanted);
  // Ann's former arena is a bot's now: her inputs of it are not taken, and she cannot move to her own.
  EXPECT_TRUE(host.movePlayerTo(1, 101).empty());
  EXPECT_TRUE(host.handle(1, packetOf(playerInput(100, 10))).empty());
  // The arena ann gets stands at the bootstrap's state; the bot's play of it is kept as it was.
  EXPECT_EQ(host.arena(101)->hash(), startArena(netplay::arenaStartOf(expected)).deterministicStateHash());
  ASSERT_EQ(host.arenasNamed(101).size(), before + 1);
  EXPECT_EQ(host.arenasNamed(101).back()->hashAt(10), bots_hash);

  std::map<int, HostPackets> got;
  const auto note = [&](std::uint32_t tick, const std::vector<testing::Outgoing>& packets) {
    for (const testing::Outgoing& item : packets) got[item.connection].note(tick, {item});
  };
  for (std::uint32_t frame = 10; frame < 60; ++frame) {
    note(frame, host.handle(1, packetOf(playerInput(101, frame))));
    note(frame, host.tick());
  }
  // Each arena went on 50 frames: 100 with a bot's inputs, which ann gets from then on, and 101 with
  // ann's alone, which bea gets; the garbage reaches bea once due and ann not again.
  for (const ArenaId id : {100u, 101u, 102u}) EXPECT_EQ(host.arena(id)->nextInputFrame(), 60u) << id;
  const std::vector<shared::ArenaInputFrame> anns_old = HostPackets::of(got[1].inputs, 100);
  ASSERT_EQ(anns_old.size(), 50u);
  EXPECT_EQ(anns_old.front().frame_index, 10u);
  EXPECT_EQ(HostPackets::of(got[2].inputs, 100), anns_old);
  EXPECT_TRUE(HostPackets::of(got[1].inputs, 101).empty());
  EXPECT_EQ(HostPackets::of(got[2].inputs, 101), playerInputs(101, 10, 60));
  EXPECT_TRUE(HostPackets::of(got[1].garbage, 101).empty());
  EXPECT_EQ(HostPackets::of(got[2].garbage, 101), std::vector<shared::ArenaEvent>{garbage});
  // The arena is ann's play from the bootstrap, with the garbage.
  for (const bool with_garbage : {true, false}) {
    ReferenceArena reference(expected);
    if (with_garbage) reference.addGarbage(garbage);
    for (const shared::ArenaInputFrame& input : playerInputs(101, 10, 60)) reference.step(input);
    EXPECT_EQ(host.arena(101)->hash() == reference.hash(), with_garbage);
  }
}

}  // namespace
}  // namespace quorvantile::net

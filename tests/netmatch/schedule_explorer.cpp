#include "schedule_explorer.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <variant>

#include <quorvantile/shared/protocol.h>

#include "arena_rules.h"
#include "match_host.h"
#include "netmatch_test_support.h"
#include "network_client.h"
#include "quorvantile/sim/match_rules.h"

namespace quorvantile::explorer {

namespace {

using net::testing::HostedArena;
using net::testing::MatchHost;
using net::testing::Outgoing;

constexpr int kConnection = 1;
constexpr int kMatches = 3;
// Each match runs this many server ticks and then a few more, so that the player's last inputs, late
// over a slow link, reach the server before the next match starts.
constexpr std::uint32_t kMatchFrames = 360;
constexpr std::uint32_t kTailTicks = 12;
constexpr std::uint32_t kMatchTicks = kMatchFrames + kTailTicks;
// What the server does in a match, by the tick of the match.
constexpr std::uint32_t kInMatchTick = 180;
constexpr std::uint32_t kInputsHeldBeforeHandover = 6;
constexpr std::uint32_t kNoticeLoopTicks = 15;
// A client called back to the lobby comes back this long after, with a start notice and another arena.
constexpr std::uint32_t kReassignAfterTicks = 20;
constexpr std::uint32_t kCorruptTick = kInMatchTick + 30;
constexpr std::uint32_t kPastEndGarbageTick = kMatchFrames - 15;
constexpr std::uint32_t kBootstrapDelayTicks = 18;
constexpr std::uint32_t kLatencyFrames = 4;
constexpr std::uint32_t kHashIntervalFrames = 60;
constexpr shared::ArenaId kFirstId = 100;
// A shown replay stands at most this far behind the server's play less the playback delay.
constexpr std::uint32_t kCatchUpSlack = NetworkMatch::kPlaybackStepBudget;
// What an arena of the running match may still hold since a start notice at the match's end: a second
// of each kind is a hold that settles with the next sample; more is one that never did.
constexpr std::size_t kMostHeldAtEnd = 60;
constexpr const char* kPlayerName = "pilot";
constexpr const char* kSpectatorName = "watcher";

std::string decimal(std::uint64_t value) { return std::to_string(value); }

shared::Packet packetOf(shared::PacketPayload payload) {
  shared::Packet packet;
  packet.header.type = shared::packetTypeForPayload(payload);
  packet.payload = std::move(payload);
  return packet;
}

// Through the codec both ways, as the real transport carries it.
shared::Packet overTheWire(const shared::Packet& packet) {
  return *shared::decodePacket(shared::encodePacket(packet)).packet;
}

// The arena ids of a match, by slot (the client first when it plays, then the two bots).
shared::ArenaId arenaIdFor(ArenaIds ids, std::uint32_t match, std::size_t slot) {
  const auto id = static_cast<shared::ArenaId>(slot);
  switch (ids) {
    case ArenaIds::Reused:
      return kFirstId + id;
    case ArenaIds::Fresh:
      return kFirstId + 10 * match + id;
    case ArenaIds::Crossed:
      // Slot 1 gets a fresh id each match and slot 0 the one slot 1 had in the last match.
      if (slot == 1) return kFirstId + 10 * match + 1;
      if (slot == 0) return match == 1 ? kFirstId : kFirstId + 10 * (match - 1) + 1;
      return kFirstId + id;
    case ArenaIds::Swapped:
      if (slot < 2) return kFirstId + static_cast<shared::ArenaId>((slot + match - 1) % 2);
      return kFirstId + id;
  }
  return kFirstId + id;
}

MatchHost::Options hostOptions(const Schedule& schedule) {
  MatchHost::Options options;
  options.keep_every_match = true;
  options.hash_interval_frames = kHashIntervalFrames;
  options.enemy_pattern_preset = 1;
  options.spectator_names = {kSpectatorName};
  options.arena_ids = [ids = schedule.ids()](std::uint32_t match, std::size_t slot) {
    return arenaIdFor(ids, match, slot);
  };
  switch (schedule.setUp()) {
    case SetUp::NoticeFirst:
      break;
    case SetUp::BootstrapsFirst:
      options.bootstraps_before_notice = true;
      options.assignment_after_bootstraps = true;
      break;
    case SetUp::AssignmentFirst:
      options.bootstraps_before_notice = true;
      break;
    case SetUp::BotsFirst:
      options.bootstrap_delay_ticks = kBootstrapDelayTicks;
      break;
  }
  if (schedule.frames() == Frames::RunOn) options.frames_per_match = kMatchFrames;
  switch (schedule.next()) {
    case NextStart::Same:
      break;
    case NextStart::OtherSeed:
      options.bootstrap_changes = [](std::uint32_t match, shared::ArenaBootstrap& b) { b.random_seed += 7919 * match; };
      break;
    case NextStart::OtherPreset:
      options.bootstrap_changes = [](std::uint32_t match, shared::ArenaBootstrap& b) {
        b.enemy_pattern_preset = static_cast<std::uint8_t>(1 + (match - 1) % 2);
      };
      break;
  }
  options.start_garbage = schedule.garbage() == Garbage::AtStart;
  return options;
}

// The server's copies of the arena whose bootstrap the client took: the same bytes, so the same start
// parameters, start frame and owner. Two matches may send an arena's bootstrap alike; its play then tells
// them apart.
std::vector<const HostedArena*> copiesStartedAs(const MatchHost& host, const shared::ArenaBootstrap& bootstrap) {
  std::vector<const HostedArena*> copies;
  for (const HostedArena* copy : host.arenasNamed(bootstrap.arena_id)) {
    if (copy->bootstrap() == bootstrap) copies.push_back(copy);
  }
  return copies;
}

// How the client's state of an arena at `frame` stands against the server's copies started alike.
enum class Against {
  Agrees,
  Differs,
  PastTheirPlay,
  NoCopy
};

Against holdAgainst(const std::vector<const HostedArena*>& copies, std::uint32_t frame, std::uint64_t hash) {
  if (copies.empty()) return Against::NoCopy;
  bool reached = false;
  for (const HostedArena* copy : copies) {
    if (netplay::frameBefore(copy->nextInputFrame(), frame)) continue;
    reached = true;
    if (copy->hashAt(frame) == hash) return Against::Agrees;
  }
  return reached ? Against::Differs : Against::PastTheirPlay;
}

// The scripted player: busy on every frame, and a garbage request now and then.
LiveGameInput scriptedInput(std::uint64_t frame) {
  LiveGameInput input;
  input.move_x = static_cast<float>(static_cast<int>((frame / 40) % 3) - 1);
  input.move_y = (frame / 70) % 2 == 0 ? -1.0f : 1.0f;
  input.firing = frame % 50 < 42;
  input.focused = frame % 90 > 75;
  input.ability_triggered = {frame % 200 == 60, frame % 300 == 150, frame % 250 == 100};
  input.garbage_triggered = frame % 330 == 100;
  return input;
}

// What the server sent the client, as it arrives: with the number of the server's match at that time.
struct Arrival {
  net::TransportEvent event;
  std::uint32_t match = 0;
};

// What reached the client since the server's latest start notice: whether an input did, and the arenas
// that an input, a sample or a set-up named.
struct SinceStartNotice {
  bool noticed = false;
  bool played = false;
  std::set<shared::ArenaId> named;

  void note(const shared::PacketPayload& payload) {
    if (std::holds_alternative<shared::StartGameNotice>(payload)) {
      *this = SinceStartNotice{true, false, {}};
    } else if (const auto* input = std::get_if<shared::ArenaInputFrame>(&payload)) {
      played = true;
      named.insert(input->arena_id);
    } else if (const auto* sample = std::get_if<shared::ArenaHashSample>(&payload)) {
      named.insert(sample->arena_id);
    } else if (const auto* bootstrap = std::get_if<shared::ArenaBootstrap>(&payload)) {
      named.insert(bootstrap->arena_id);
    } else if (const auto* assignment = std::get_if<shared::ArenaAssignment>(&payload)) {
      named.insert({assignment->controlled_arena_id, assignment->primary_view_arena_id});
    } else if (const auto* spectate = std::get_if<shared::SpectateNotice>(&payload)) {
      named.insert(spectate->primary_view_arena_id);
      named.insert(spectate->visible_arena_ids.begin(), spectate->visible_arena_ids.end());
    }
    named.erase(0);
  }
};

class ExplorerServer;

// The client's end of the link: what the session sends goes to the server in this process (inputs and
// garbage requests a few frames late when the link is slow), and what the server sends waits for the
// session's next poll.
class InMemoryLink final : public net::ClientTransport {
 public:
  InMemoryLink(ExplorerServer& server, std::uint32_t latency) : server_(server), latency_(latency) {}

  bool connect(const std::string&, int, const std::string&, std::string& error) override {
    error.clear();
    open_ = true;
    arrivals_.push_back({{net::TransportEventType::Opened, {}, {}}, 0});
    return true;
  }
  void poll(int) override {}
  void send(const shared::Packet& packet) override;
  void close() override {
    open_ = false;
    arrivals_.push_back({{net::TransportEventType::Closed, "closed", {}}, 0});
  }
  bool isOpen() const override { return open_; }
  std::vector<net::TransportEvent> drainEvents() override;

  void arrive(const shared::PacketPayload& payload, std::uint32_t match) {
    arrivals_.push_back({{net::TransportEventType::Packet, {}, overTheWire(packetOf(payload))}, match});
  }
  // The client's packets whose delay is over go to the server.
  void deliverDue(std::uint64_t now);
  void setNow(std::uint64_t now) { now_ = now; }

  // The frames of the samples the client took, per match (the server's at their sending) and arena.
  const std::map<std::pair<std::uint32_t, shared::ArenaId>, std::vector<std::uint32_t>>& sampleFrames() const {
    return sample_frames_;
  }
  const SinceStartNotice& sinceStartNotice() const { return since_start_notice_; }

 private:
  struct Late {
    std::uint64_t due = 0;
    shared::Packet packet;
  };
  ExplorerServer& server_;
  std::uint32_t latency_ = 0;
  std::uint64_t now_ = 0;
  bool open_ = false;
  std::vector<Arrival> arrivals_;
  std::deque<Late> late_;
  std::map<std::pair<std::uint32_t, shared::ArenaId>, std::vector<std::uint32_t>> sample_frames_;
  SinceStartNotice since_start_notice_;
};

class ExplorerServer {
 public:
  explicit ExplorerServer(const Schedule& schedule) : host_(hostOptions(schedule)) {}
  MatchHost& host() { return host_; }
  void attach(InMemoryLink* link) { link_ = link; }
  void deliver(const std::vector<Outgoing>& packets) {
    for (const Outgoing& item : packets) {
      if (item.connection == kConnection && link_ != nullptr) link_->arrive(item.payload, host_.matchNumber());
    }
  }
  void fromClient(const shared::Packet& packet) { deliver(host_.handle(kConnection, packet)); }

 private:
  MatchHost host_;
  InMemoryLink* link_ = nullptr;
};

void InMemoryLink::send(const shared::Packet& packet) {
  const shared::Packet sent = overTheWire(packet);
  const bool slow = std::holds_alternative<shared::ArenaInputFrame>(sent.payload) ||
                    std::holds_alternative<shared::GarbageAttackRequest>(sent.payload);
  if (slow && latency_ != 0) {
    late_.push_back({now_ + latency_, sent});
    return;
  }
  server_.fromClient(sent);
}

void InMemoryLink::deliverDue(std::uint64_t now) {
  while (!late_.empty() && late_.front().due <= now) {
    const shared::Packet packet = std::move(late_.front().packet);
    late_.pop_front();
    server_.fromClient(packet);
  }
}

std::vector<net::TransportEvent> InMemoryLink::drainEvents() {
  std::vector<net::TransportEvent> events;
  for (Arrival& arrival : std::exchange(arrivals_, {})) {
    if (arrival.event.packet) {
      const shared::PacketPayload& payload = arrival.event.packet->payload;
      if (const auto* sample = std::get_if<shared::ArenaHashSample>(&payload)) {
        sample_frames_[{arrival.match, sample->arena_id}].push_back(sample->frame_index);
      }
      since_start_notice_.note(payload);
    }
    events.push_back(std::move(arrival.event));
  }
  return events;
}

// The application around the network client, without a window: its state, the local arena the match
// flies, and every line the client prints.
class ExplorerApp final : public NetworkClientHost {
 public:
  enum class State {
    Title,
    Lobby,
    LiveGame
  };

  void enterLobby() override { state_ = State::Lobby; }
  void endLocalReplay() override {}
  std::uint64_t localArenaFrame() const override { return arena_.simulationFrame(); }
  void enterNetworkedMatch() override { state_ = State::LiveGame; }
  void returnToTitle() override { state_ = State::Title; }
  void notice(MatchNotice notice) override { lines_.push_back(std::move(notice.text)); }
  LiveGameState& startLocalArena(const shared::ArenaBootstrap& bootstrap) override {
    return local_.startLocalArena(bootstrap);
  }
  LiveGameState* localArena() override { return local_.localArena(); }
  void stopLocalArena() override { local_.stopLocalArena(); }

  State state() const { return state_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  State state_ = State::Title;
  LiveGameState arena_{makeDefaultLiveGameConfig()};
  testing_support::TestArenaHost local_{arena_};
  std::vector<std::string> lines_;
};

// One session of three matches under a schedule, and the checks made as it runs.
class ExplorerSession {
 public:
  explicit ExplorerSession(const Schedule& schedule)
      : schedule_(schedule), server_(schedule), client_(app_, [this] {
          auto link = std::make_unique<InMemoryLink>(server_, latencyFrames());
          link_ = link.get();
          server_.attach(link_);
          return link;
        }) {}

  ScheduleResult run();

 private:
  MatchHost& host() { return server_.host(); }
  const NetworkMatch& match() const { return client_.match(); }
  std::uint32_t latencyFrames() const { return schedule_.latency() == Latency::Few ? kLatencyFrames : 0; }
  bool player() const { return schedule_.client() == Client::Player; }
  bool inLiveGame() const { return app_.state() == ExplorerApp::State::LiveGame; }

  void startSession();
  void playMatch(std::uint32_t match_number);
  void tick(std::uint32_t match, std::uint32_t match_tick);
  void serverActs(std::uint32_t match, std::uint32_t match_tick);
  void handOver();
  void moveThePlayer();
  // From the server's next input frame on, the arena is not the player's play.
  void notePlayedUntilNow(shared::ArenaId arena_id);
  void corruptASample();
  void sendGarbagePastTheEnd();

  void fail(const std::string& key, const std::string& text);
  void checkReplays();
  void keepLocalFrame();
  // The local arena flew the record's arena, started as it is, up to `frame` or beyond.
  bool flownBeyond(const ArenaPlaybackState& record, std::uint32_t frame) const;
  void checkLocalFrames(bool match_over);
  void checkBounds();
  void checkMatchEnd(std::uint32_t match);
  // The views at the end of a match whose last start notice nothing of the match followed.
  void checkViewsAfterATrailingNotice(std::uint32_t match, shared::ArenaId primary, shared::ArenaId secondary);
  void checkPanel(std::uint32_t match, shared::ArenaId arena_id, const char* panel);
  void checkDesyncLines();

  Schedule schedule_;
  ExplorerServer server_;
  ExplorerApp app_;
  InMemoryLink* link_ = nullptr;
  NetworkClient client_;
  std::uint64_t now_ = 0;
  ScheduleResult result_;
  std::set<std::string> failed_;
  // The frame each replay was last checked at, by arena.
  std::map<shared::ArenaId, std::uint32_t> checked_frame_;
  // The local arena's frames waiting for the server's copy to reach them.
  struct LocalFrame {
    shared::ArenaBootstrap bootstrap;
    std::uint32_t frame = 0;
    std::uint64_t hash = 0;
  };
  std::deque<LocalFrame> local_frames_;
  // Per arena as its bootstrap started it (id, start frame and owner), the last frame the local arena
  // reached flying it.
  using FlownKey = std::tuple<shared::ArenaId, std::uint32_t, shared::ClientId>;
  static FlownKey flownKey(const shared::ArenaBootstrap& bootstrap) {
    return {bootstrap.arena_id, bootstrap.start_frame, bootstrap.owner_client_id};
  }
  std::map<FlownKey, std::uint32_t> flown_to_;
  // Per arena and start frame, the frame up to which the server's copy is the player's play (a bot took
  // over from there).
  std::map<std::pair<shared::ArenaId, std::uint32_t>, std::uint32_t> played_until_;
  // Samples compared and counted unchecked per arena when the match was asked for.
  std::map<shared::ArenaId, std::uint64_t> accounted_at_start_;
  // The sample made wrong: its arena, and how many samples the server had sent before.
  std::optional<std::pair<shared::ArenaId, std::size_t>> corrupted_;
};

ScheduleResult ExplorerSession::run() {
  const auto began = std::chrono::steady_clock::now();
  startSession();
  for (std::uint32_t match = 1; match <= kMatches; ++match) playMatch(match);
  checkDesyncLines();
  for (const ArenaPlaybackState& record : match().playbacks()) result_.samples_compared += record.hash_samples_compared;
  result_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return std::move(result_);
}

void ExplorerSession::startSession() {
  std::string error;
  if (!client_.connect("in-memory", 1, player() ? kPlayerName : kSpectatorName, error)) {
    fail("connect", "the client could not connect: " + error);
    return;
  }
  client_.pump();
  server_.deliver(host().addBots(2));
  client_.pump();
  if (app_.state() != ExplorerApp::State::Lobby) fail("lobby", "the client never reached the lobby");
}

void ExplorerSession::playMatch(std::uint32_t match_number) {
  for (const ArenaPlaybackState& record : match().playbacks()) {
    accounted_at_start_[record.arena_id] = record.hash_samples_compared + record.hash_samples_unchecked;
  }
  client_.requestStartGame(PlayerPrimaryShotKind{}, kDefaultPlayerAbilityLoadout);
  for (std::uint32_t match_tick = 0; match_tick < kMatchTicks; ++match_tick) tick(match_number, match_tick);
  checkLocalFrames(true);
  checkMatchEnd(match_number);
}

void ExplorerSession::tick(std::uint32_t match, std::uint32_t match_tick) {
  link_->setNow(now_);
  serverActs(match, match_tick);
  server_.deliver(host().tick());
  link_->deliverDue(now_);
  // One frame of the application: the session's events, the local arena's step, the replays.
  client_.pump();
  if (inLiveGame()) {
    if (LiveGameState* local = app_.localArena()) {
      client_.stepControlledArena(*local, scriptedInput(local->simulationFrame()));
      keepLocalFrame();
    }
    client_.runPlaybackPass(app_.localArena());
  }
  checkReplays();
  checkLocalFrames(false);
  checkBounds();
  now_ += 1;
}

void ExplorerSession::serverActs(std::uint32_t match, std::uint32_t match_tick) {
  const bool in_match_event = match < kMatches;
  if (in_match_event) {
    const InMatch what = schedule_.inMatch();
    const bool hands_over = what == InMatch::Handover || what == InMatch::HandoverThenNotice;
    if (hands_over && match_tick == kInMatchTick - kInputsHeldBeforeHandover) {
      host().holdInputsOf(host().arenaIds().front());
    }
    if (match_tick == kInMatchTick) {
      switch (what) {
        case InMatch::Nothing:
          break;
        case InMatch::SecondNotice:
        case InMatch::NoticeLoop:
          server_.deliver(host().sendStartNoticeAgain());
          break;
        case InMatch::Handover:
          handOver();
          break;
        case InMatch::HandoverThenNotice:
          handOver();
          server_.deliver(host().sendStartNoticeAgain());
          break;
        case InMatch::Restart:
          for (const shared::ArenaId id : host().arenaIds()) {
            if (!player() || id != host().arenaIds().front()) server_.deliver(host().restartArena(id));
          }
          break;
        case InMatch::Recall:
        case InMatch::Reassign:
          // The server calls its player back to the lobby with a ConnectAccept, as it answers a known
          // connection's ConnectRequest.
          server_.deliver(
              host().handle(kConnection, packetOf(shared::ConnectRequest{player() ? kPlayerName : kSpectatorName})));
          break;
      }
    }
    if (what == InMatch::Reassign && match_tick == kInMatchTick + kReassignAfterTicks) moveThePlayer();
    if (what == InMatch::NoticeLoop && match_tick > kInMatchTick &&
        (match_tick - kInMatchTick) % kNoticeLoopTicks == 0) {
      server_.deliver(host().sendStartNoticeAgain());
    }
    if (schedule_.garbage() == Garbage::PastEnd && match_tick == kPastEndGarbageTick) sendGarbagePastTheEnd();
  }
  if (match == 2 && match_tick == kCorruptTick) corruptASample();
}

void ExplorerSession::handOver() {
  const shared::ArenaId arena_id = host().arenaIds().front();
  notePlayedUntilNow(arena_id);
  server_.deliver(host().botTakesOver(arena_id));
}

void ExplorerSession::moveThePlayer() {
  // The player's arena goes to a bot, and the first bot's arena to the player, after a start notice.
  const std::vector<shared::ArenaId> ids = host().arenaIds();
  notePlayedUntilNow(ids.front());
  server_.deliver(host().sendStartNoticeAgain());
  server_.deliver(host().movePlayerTo(kConnection, ids.at(1)));
}

void ExplorerSession::notePlayedUntilNow(shared::ArenaId arena_id) {
  const HostedArena* arena = host().arena(arena_id);
  played_until_[{arena_id, arena->bootstrap().start_frame}] = arena->nextInputFrame();
}

void ExplorerSession::corruptASample() {
  if (schedule_.corrupt() == Corrupt::None || !inLiveGame()) return;
  const shared::ArenaId primary = match().selectedPrimaryArenaId();
  const shared::ArenaId viewed =
      schedule_.corrupt() == Corrupt::Primary ? primary : match().selectedSecondaryArenaId(primary);
  if (viewed == 0 || host().arena(viewed) == nullptr) return;
  corrupted_ = std::pair{viewed, host().sentHashSamples().size()};
  host().corruptNextHashSample(viewed);
}

void ExplorerSession::sendGarbagePastTheEnd() {
  // Due a little after the last frame the match's arenas reach, so due in the next match's frames when
  // they run on.
  const std::vector<shared::ArenaId> ids = host().arenaIds();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const HostedArena* arena = host().arena(ids[i]);
    const std::uint32_t end = arena->bootstrap().start_frame + kMatchTicks;
    shared::ArenaEvent event{ids[i], end + arena->sim().garbageAttackStartupFrames() + 12,
                             shared::ArenaEventKind::GarbageAttackScheduled, ids[(i + 1) % ids.size()], 2};
    server_.deliver(host().sendGarbage(event));
  }
}

void ExplorerSession::fail(const std::string& key, const std::string& text) {
  if (!failed_.insert(key).second) return;
  result_.failures.push_back(text);
}

void ExplorerSession::checkReplays() {
  for (const ArenaPlaybackState& record : match().playbacks()) {
    // The flown arena is the local arena; a handed-over one holds the local arena's play until the
    // server says from which frame it goes on.
    if (!record.sim_started || !record.bootstrap || match().flies(record.arena_id) || record.awaiting_server_play) {
      continue;
    }
    const std::uint32_t frame = record.wireFrame();
    if (frame == record.startFrame()) continue;  // the start frame's garbage is applied at the start
    const auto seen = checked_frame_.find(record.arena_id);
    if (seen != checked_frame_.end() && seen->second == frame) continue;
    checked_frame_[record.arena_id] = frame;
    const std::string which =
        "arena " + decimal(record.arena_id) + " (started at frame " + decimal(record.startFrame()) + ")";
    result_.frames_checked += 1;
    switch (holdAgainst(copiesStartedAs(host(), *record.bootstrap), frame, record.sim.deterministicStateHash())) {
      case Against::Agrees:
        break;
      case Against::Differs:
        fail("differs " + which,
             "the replay of " + which + " differs from the server's copy at frame " + decimal(frame));
        break;
      case Against::PastTheirPlay:
        // The local arena's own frames, taken over when the arena left it: the server never took the
        // inputs of the last ones when they were still on their way at its match's end.
        if (flownBeyond(record, frame)) break;
        fail("past " + which,
             "the replay of " + which + " reached frame " + decimal(frame) + ", past the server's play of it");
        break;
      case Against::NoCopy:
        fail("unknown " + which, "the client replays " + which + ", which the server never started");
        break;
    }
  }
}

void ExplorerSession::keepLocalFrame() {
  const shared::ArenaId id = match().flownArenaId();
  const ArenaPlaybackState* record = id == 0 ? nullptr : match().findArenaPlaybackState(id);
  const LiveGameState* local = app_.localArena();
  if (record == nullptr || local == nullptr || !record->bootstrap) return;
  const std::uint32_t frame = record->wireFrameOf(*local);
  local_frames_.push_back({*record->bootstrap, frame, local->deterministicStateHash()});
  flown_to_[flownKey(*record->bootstrap)] = frame;
}

bool ExplorerSession::flownBeyond(const ArenaPlaybackState& record, std::uint32_t frame) const {
  const auto flown = flown_to_.find(flownKey(*record.bootstrap));
  return flown != flown_to_.end() && netplay::frameAtOrBefore(frame, flown->second);
}

void ExplorerSession::checkLocalFrames(bool match_over) {
  while (!local_frames_.empty()) {
    const LocalFrame& kept = local_frames_.front();
    const shared::ArenaId id = kept.bootstrap.arena_id;
    const auto handed = played_until_.find({id, kept.bootstrap.start_frame});
    const bool players_play = handed == played_until_.end() || netplay::frameAtOrBefore(kept.frame, handed->second);
    const std::vector<const HostedArena*> copies = copiesStartedAs(host(), kept.bootstrap);
    // The server has not taken the inputs of that frame yet; it will while the arena plays on.
    const HostedArena* running = host().arena(id);
    const bool still_coming = !match_over && running != nullptr &&
                              std::find(copies.begin(), copies.end(), running) != copies.end() &&
                              netplay::frameBefore(running->nextInputFrame(), kept.frame);
    if (players_play && still_coming) return;
    const Against against = holdAgainst(copies, kept.frame, kept.hash);
    if (players_play && against != Against::PastTheirPlay) {
      result_.frames_checked += 1;
      if (against != Against::Agrees) {
        fail("local " + decimal(id) + " " + decimal(kept.bootstrap.start_frame),
             "the local arena flying arena " + decimal(id) + " (started at frame " +
                 decimal(kept.bootstrap.start_frame) + ") differs from the server's copy at frame " +
                 decimal(kept.frame));
      }
    }
    local_frames_.pop_front();
  }
}

void ExplorerSession::checkBounds() {
  const NetworkMatch& m = match();
  if (m.pendingInputFramesInAll() > NetworkMatch::kMaxPendingInputFramesInAll) {
    fail("bound inputs", "the client holds " + decimal(m.pendingInputFramesInAll()) + " inputs, past its bound");
  }
  if (m.playbacks().size() > NetworkMatch::kMaxArenaRecords) fail("bound records", "the client keeps too many records");
  for (const ArenaPlaybackState& record : m.playbacks()) {
    const std::size_t held_samples = record.pending_hashes.size() + (record.hold ? record.hold->hashes.size() : 0);
    if (held_samples > NetworkMatch::kMaxPendingHashSamples ||
        record.pending_events.size() > NetworkMatch::kMaxPendingArenaEvents) {
      fail("bound " + decimal(record.arena_id), "arena " + decimal(record.arena_id) + " holds more than its bound");
    }
  }
}

void ExplorerSession::checkMatchEnd(std::uint32_t match_number) {
  // A client the server called back to the lobby shows no panels until the next match.
  if (!inLiveGame()) return;
  const shared::ArenaId primary = match().selectedPrimaryArenaId();
  const shared::ArenaId secondary = match().selectedSecondaryArenaId(primary);
  const SinceStartNotice& since = link_->sinceStartNotice();
  if (since.noticed && !since.played) {
    checkViewsAfterATrailingNotice(match_number, primary, secondary);
  } else if (primary == 0) {
    fail("no primary " + decimal(match_number), "match " + decimal(match_number) + " ends with no primary view");
  }
  if (primary != 0) checkPanel(match_number, primary, "primary");
  if (secondary != 0) checkPanel(match_number, secondary, "secondary");
  const std::vector<shared::ArenaId> ids = host().arenaIds();
  for (const ArenaPlaybackState& record : match().playbacks()) {
    if (std::find(ids.begin(), ids.end(), record.arena_id) == ids.end()) continue;
    const std::size_t held_inputs = record.hold ? record.hold->inputs.size() : 0;
    const std::size_t held_samples = record.hold ? record.hold->hashes.size() : 0;
    if (held_inputs > kMostHeldAtEnd || held_samples > kMostHeldAtEnd / kHashIntervalFrames + 1) {
      fail("held " + decimal(record.arena_id) + " " + decimal(match_number),
           "arena " + decimal(record.arena_id) + " still holds " + decimal(held_inputs) + " inputs and " +
               decimal(held_samples) + " samples for a later bootstrap at the end of match " + decimal(match_number));
    }
  }
}

void ExplorerSession::checkViewsAfterATrailingNotice(std::uint32_t match_number, shared::ArenaId primary,
                                                     shared::ArenaId secondary) {
  // The server's last start notice came after the last input of its match: a new match's notice, its
  // set-up still to come, reads the same. The client takes that reading and shows only what the server
  // named since (the player's own arena once its next sample comes).
  const std::set<shared::ArenaId>& named = link_->sinceStartNotice().named;
  for (const shared::ArenaId shown : {primary, secondary}) {
    if (shown != 0 && !named.contains(shown)) {
      fail("before notice " + decimal(match_number),
           "match " + decimal(match_number) + " ends showing arena " + decimal(shown) +
               ", named only before a start notice that nothing of the match followed");
    }
  }
  if (primary == 0 && !named.empty()) {
    fail("no primary " + decimal(match_number), "match " + decimal(match_number) +
                                                    " ends with no primary view, though the server named arena " +
                                                    decimal(*named.begin()) + " after its last start notice");
  }
}

void ExplorerSession::checkPanel(std::uint32_t match_number, shared::ArenaId arena_id, const char* panel) {
  const std::string key = std::string(panel) + " " + decimal(match_number);
  const std::string which = std::string("the ") + panel + " panel at the end of match " + decimal(match_number);
  const HostedArena* truth = host().arena(arena_id);
  if (truth == nullptr) {
    fail(key, which + " shows arena " + decimal(arena_id) + ", not of that match");
    return;
  }
  const LiveGameState* local = app_.localArena();
  const LiveGameState* state = match().arenaState(arena_id, local);
  const ArenaPlaybackState* record = match().findArenaPlaybackState(arena_id);
  if (state == nullptr || record == nullptr) {
    fail(key, which + " shows nothing of arena " + decimal(arena_id));
    return;
  }
  const std::vector<const HostedArena*> copies =
      record->bootstrap ? copiesStartedAs(host(), *record->bootstrap) : std::vector<const HostedArena*>{};
  if (std::find(copies.begin(), copies.end(), truth) == copies.end()) {
    fail(key, which + " shows arena " + decimal(arena_id) + " started as no arena of that match");
    return;
  }
  const std::uint32_t frame = record->wireFrameOf(*state);
  if (state != local) {
    const std::uint32_t server = truth->nextInputFrame();
    const std::uint32_t behind = server - frame;
    if (netplay::frameBefore(frame, server) && behind > NetworkMatch::kPlaybackDelayFrames + kCatchUpSlack) {
      fail(key, which + " shows arena " + decimal(arena_id) + " halted at frame " + decimal(frame) +
                    " while the server's play is at " + decimal(server));
    }
  }
  // Every sample of a frame the arena passed was compared or counted unchecked.
  std::size_t due = 0;
  const auto samples = link_->sampleFrames().find({match_number, arena_id});
  if (samples != link_->sampleFrames().end()) {
    for (const std::uint32_t sample_frame : samples->second) {
      due += netplay::frameBefore(sample_frame, frame) ? 1 : 0;
    }
  }
  const std::uint64_t accounted = record->hash_samples_compared + record->hash_samples_unchecked;
  const std::uint64_t before = accounted_at_start_.contains(arena_id) ? accounted_at_start_.at(arena_id) : 0;
  if (accounted - before < due) {
    fail(key + " samples", which + ": arena " + decimal(arena_id) + " passed " + decimal(due) +
                               " samples of the match but compared or counted only " + decimal(accounted - before));
  }
}

void ExplorerSession::checkDesyncLines() {
  std::vector<std::string> desyncs;
  for (const std::string& line : app_.lines()) {
    if (line.find(" desync at frame ") != std::string::npos) desyncs.push_back(line);
  }
  std::optional<std::string> expected;
  if (corrupted_) {
    const auto& samples = host().sentHashSamples();
    for (std::size_t i = corrupted_->second; i < samples.size(); ++i) {
      if (samples[i].arena_id == corrupted_->first) {
        expected = "arena " + decimal(corrupted_->first) + " desync at frame " + decimal(samples[i].frame_index);
        break;
      }
    }
  }
  if (!expected) {
    for (const std::string& line : desyncs) fail("desync " + line, "a desync line with no sample made wrong: " + line);
    return;
  }
  const bool one_at_its_frame = desyncs.size() == 1 && desyncs.front().rfind(*expected + " ", 0) == 0;
  if (!one_at_its_frame) {
    std::string got = decimal(desyncs.size()) + " desync lines";
    for (const std::string& line : desyncs) got += "; " + line;
    fail("desync", "one sample made wrong (\"" + *expected + "\") gave " + got);
  }
}

}  // namespace

ScheduleResult runSchedule(const Schedule& schedule) {
  ExplorerSession session(schedule);
  return session.run();
}

}  // namespace quorvantile::explorer

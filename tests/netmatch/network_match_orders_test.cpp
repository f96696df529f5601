// Orders a server may send a match's packets in, each of which once lost an arena: its replay halted,
// its samples went unchecked, or what came for it was dropped without a line. Each case plays the order
// through the match's handlers against a reference copy of every arena, as a server would play it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "netmatch_test_support.h"
#include "network_match.h"
#include "network_playback.h"
#include "quorvantile/sim/match_rules.h"

namespace quorvantile {
namespace {

using testing_support::bootstrapFor;
using testing_support::inputFrame;
using testing_support::LocalArenaOwner;
using testing_support::scriptedInputFrame;
using testing_support::startedArena;

using InputScript = std::function<shared::ArenaInputFrame(std::uint32_t frame)>;

// The scripted input of each frame of the arena.
InputScript scripted(shared::ArenaId arena_id) {
  return [arena_id](std::uint32_t frame) { return scriptedInputFrame(arena_id, frame); };
}

// Another player's input for the frame: the scripted input of a later frame.
InputScript anotherPlayer(shared::ArenaId arena_id) {
  return [arena_id](std::uint32_t frame) {
    shared::ArenaInputFrame input = scriptedInputFrame(arena_id, frame + 35);
    input.frame_index = frame;
    return input;
  };
}

// The server's copy of one arena: started from its bootstrap, stepped on the inputs of a script, with
// its garbage applied before the frame each is due at. Its hash at a frame is what an honest server
// samples there.
class ServerArena {
 public:
  ServerArena(const shared::ArenaBootstrap& bootstrap, InputScript script, std::vector<shared::ArenaEvent> garbage = {})
      : bootstrap_(bootstrap), script_(std::move(script)), garbage_(std::move(garbage)) {
    hashes_[bootstrap.start_frame] = sim_.deterministicStateHash();
  }
  // From wire frame `frame` on, the arena steps on another script (a bot took it over).
  void switchScript(std::uint32_t frame, InputScript script) {
    switch_frame_ = frame;
    then_ = std::move(script);
  }
  shared::ArenaInputFrame input(std::uint32_t frame) const {
    return then_ && !netplay::frameBefore(frame, switch_frame_) ? then_(frame) : script_(frame);
  }
  std::uint64_t hashAt(std::uint32_t frame) {
    while (netplay::frameBefore(next_, frame)) step();
    return hashes_.at(frame);
  }
  shared::ArenaHashSample sample(std::uint32_t frame) { return {bootstrap_.arena_id, frame, hashAt(frame), frame}; }
  const shared::ArenaBootstrap& bootstrap() const { return bootstrap_; }

 private:
  void step() {
    for (const shared::ArenaEvent& event : garbage_) {
      if (netplay::garbageApplyFrame(event, bootstrap_.start_frame, sim_.garbageAttackStartupFrames()) == next_) {
        netplay::applyArenaEventToSim(sim_, event, bootstrap_.start_frame);
      }
    }
    sim_.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, netplay::decodeArenaInputFrame(input(next_)));
    next_ += 1;
    hashes_[next_] = sim_.deterministicStateHash();
  }

  shared::ArenaBootstrap bootstrap_;
  InputScript script_;
  InputScript then_;
  std::uint32_t switch_frame_ = 0;
  std::vector<shared::ArenaEvent> garbage_;
  LiveGameState sim_{startArena(netplay::arenaStartOf(bootstrap_))};
  std::uint32_t next_ = bootstrap_.start_frame;
  std::map<std::uint32_t, std::uint64_t> hashes_;
};

// What the match said, by route.
struct Said {
  std::vector<std::string> echoed;
  std::vector<std::string> logged;
};

void collect(NetworkMatch& match, Said& said) {
  for (MatchNotice& notice : match.takeNotices()) {
    (notice.route == MatchNoticeRoute::ConsoleEcho ? said.echoed : said.logged).push_back(std::move(notice.text));
  }
  match.takeRequests();
}

std::vector<std::string> containing(const std::vector<std::string>& lines, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

// The counts of a record's samples at a point, so that a later stretch is told by what it adds.
struct Counts {
  std::uint64_t compared = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t unchecked = 0;
};

Counts countsOf(const NetworkMatch& match, shared::ArenaId arena_id) {
  const ArenaPlaybackState* record = match.findArenaPlaybackState(arena_id);
  if (record == nullptr) return {};
  return {record->hash_samples_compared, record->hash_samples_mismatched, record->hash_samples_unchecked};
}

// A spectator's match of the given arenas, the first in view.
void watch(NetworkMatch& match, std::vector<shared::ArenaId> arenas) {
  match.handleArenaAssignment({0, arenas.front()});
  match.handleSpectateNotice({arenas.front(), arenas});
  match.startMatch(0);
}

// A spectator's match of arena 8, bootstrapped from seed 5; returns the server's copy of it.
ServerArena watchArena8(NetworkMatch& match) {
  watch(match, {8});
  ServerArena arena(bootstrapFor(8, 5), scripted(8));
  match.handleArenaBootstrap(arena.bootstrap());
  return arena;
}

// Relays the arena's inputs of frames [from, until) with a sample every `interval` frames, the frame
// `wrong` sampled wrong, and a playback pass after each frame.
void relay(NetworkMatch& match, ServerArena& arena, std::uint32_t from, std::uint32_t until,
           std::uint32_t interval = 20, std::optional<std::uint32_t> wrong = std::nullopt) {
  for (std::uint32_t frame = from; frame < until; ++frame) {
    match.handleArenaInputFrame(arena.input(frame));
    if ((frame - arena.bootstrap().start_frame) % interval == 0) {
      shared::ArenaHashSample sample = arena.sample(frame);
      if (wrong == frame) sample.state_hash ^= 1;
      match.handleArenaHashSample(sample);
    }
    match.runPlaybackPass(nullptr);
  }
}

// Passes enough for the replay to reach its target.
void catchUp(NetworkMatch& match, const LiveGameState* local = nullptr) {
  for (int pass = 0; pass < 200; ++pass) match.runPlaybackPass(local);
}

// The replay of the arena has played the input kPlaybackDelayFrames before the newest, and stands where
// the server's copy stood at the frame after it.
void expectReplayIsTheServers(const NetworkMatch& match, ServerArena& arena, std::uint32_t newest) {
  const ArenaPlaybackState& record = *match.findArenaPlaybackState(arena.bootstrap().arena_id);
  const std::uint32_t target = newest + 1 - NetworkMatch::kPlaybackDelayFrames + 1;
  ASSERT_EQ(record.next_frame_to_simulate, target) << "arena " << arena.bootstrap().arena_id;
  EXPECT_EQ(record.sim.deterministicStateHash(), arena.hashAt(target)) << "arena " << arena.bootstrap().arena_id;
}

// A garbage attack on `target` from `source` that spawns at wire frame `spawn_frame`.
shared::ArenaEvent garbageAttack(shared::ArenaId target, std::uint32_t spawn_frame, shared::ArenaId source) {
  return {target, spawn_frame, shared::ArenaEventKind::GarbageAttackScheduled, source,
          2 | (1u << shared::kGarbageAttackAuxBonusShift)};
}

// A match of arena 7, flown here, and arena 8, both in view (with `also` visible), and `garbage` sent
// for arena 7; returns the server's copy of arena 7.
ServerArena flyArena7(NetworkMatch& match, LocalArenaOwner& player, std::vector<std::uint32_t> also = {},
                      std::vector<shared::ArenaEvent> garbage = {}) {
  player.assign({7, 7});
  std::vector<std::uint32_t> visible{7, 8};
  visible.insert(visible.end(), also.begin(), also.end());
  match.handleSpectateNotice({7, visible});
  ServerArena own(bootstrapFor(7, 7), scripted(7), garbage);
  player.bootstrap(own.bootstrap());
  player.bootstrap(bootstrapFor(8, 8));
  match.startMatch(0);
  for (const shared::ArenaEvent& event : garbage) match.handleArenaEvent(event);
  return own;
}

// The player's frames, flown with the server's samples of its arena trailing them by `lag` frames,
// one every `interval` frames; `each_frame` runs before each step.
void fly(NetworkMatch& match, LocalArenaOwner& player, ServerArena& own, std::uint32_t frames, std::uint32_t lag = 10,
         std::uint32_t interval = 60, const std::function<void(std::uint32_t frame)>& each_frame = {},
         std::optional<std::uint32_t> wrong = std::nullopt) {
  for (std::uint32_t i = 0; i < frames; ++i) {
    const std::uint32_t frame = player.wireFrame();
    if (each_frame) each_frame(frame);
    player.step(1);
    const std::uint32_t start = own.bootstrap().start_frame;
    if (frame - start >= lag && (frame - start - lag) % interval == 0) {
      shared::ArenaHashSample sample = own.sample(frame - lag);
      if (wrong == frame - lag) sample.state_hash ^= 1;
      match.handleArenaHashSample(sample);
    }
    match.runPlaybackPass(player.local());
  }
}

// A server whose frame numbers run on from match to match, which sets each next match up notice first
// and whose bot plays 18 frames before its bootstrap, each match from another seed: the bot's first
// inputs go on from the last match's frames, so they look like that match going on, but the bootstrap
// that follows them with other start parameters takes them and their sample as its own (wrong: the
// bootstrap of a new arena dropping all it held: the replay halts at the start frame, "expected input
// frame 300 but first queued frame is 318", with no sample compared).
// With a garbage attack due at each start frame, sent after the bot's first inputs and just before the
// bootstrap, garbage due at a frame the server already sent the input of is not the last match's: the
// bootstrap takes it as its start garbage, as the server's copy does (wrong: queued as the last match's
// and dropped by the bootstrap, the replay differs from the server's from the start on, with a desync at
// every sample).
TEST(NetworkMatchOrders, ABotsPlayBeforeItsBootstrapOnFramesNumberedOnIsItsNewArenasFromItsStart) {
  constexpr std::uint32_t kMatchFrames = 300;
  constexpr std::uint32_t kEarly = 18;
  for (const bool start_garbage : {false, true}) {
    SCOPED_TRACE(start_garbage ? "garbage at each start" : "no garbage");
    NetworkMatch match;
    watch(match, {8});
    Said said;
    for (std::uint32_t number = 0; number < 3; ++number) {
      SCOPED_TRACE("match " + std::to_string(number + 1));
      const std::uint32_t start = number * kMatchFrames;
      const std::vector<shared::ArenaEvent> garbage = start_garbage
                                                          ? std::vector<shared::ArenaEvent>{garbageAttack(8, start, 8)}
                                                          : std::vector<shared::ArenaEvent>{};
      ServerArena bot(bootstrapFor(8, 100 + number, start), scripted(8), garbage);
      if (number > 0) {
        match.startMatch(0);
        relay(match, bot, start, start + kEarly);
      }
      for (const shared::ArenaEvent& event : garbage) match.handleArenaEvent(event);
      match.handleArenaBootstrap(bot.bootstrap());
      const Counts before = countsOf(match, 8);
      relay(match, bot, number > 0 ? start + kEarly : start, start + kMatchFrames, 20, start + 200);
      catchUp(match);
      expectReplayIsTheServers(match, bot, start + kMatchFrames - 1);
      const Counts after = countsOf(match, 8);
      // The samples of frames start to start + 200, every 20, which the replay has reached.
      EXPECT_EQ(after.compared - before.compared, 11u);
      EXPECT_EQ(after.mismatched - before.mismatched, 1u);
      EXPECT_EQ(after.unchecked, before.unchecked);
      collect(match, said);
      EXPECT_EQ(containing(said.logged, "desync at frame " + std::to_string(start + 200)).size(), 1u);
    }
    EXPECT_EQ(said.logged.size(), 3u);
    EXPECT_EQ(containing(said.echoed, "warning"), std::vector<std::string>{});
  }
}

// The player's arena handed over to a bot (it becomes a spectator, its view staying on the arena), with
// a start notice right after the handover, before the server's first input, or a few frames before the
// handover, when no sample of a frame between the two is to come: the server's play goes on from the
// client's frames, so the arena's match goes on, and every later sample is compared, a wrong one
// reported once (wrong: the samples held for a bootstrap that never comes, none compared for the rest
// of the match). A next match then set up bootstraps first with the same id and frames from 0 starts
// the arena afresh (wrong: its bootstrap taking the last match's inputs held since the notice, which
// halts the replay, with a dropped input line every frame).
TEST(NetworkMatchOrders, ANoticeAroundAHandoverOfThePlayersArenaLeavesItsSamplesCompared) {
  constexpr std::uint32_t kHandover = 290;
  for (const std::uint32_t notice_at : {kHandover, kHandover - 40}) {
    SCOPED_TRACE(notice_at == kHandover ? "notice after the handover" : "notice 40 frames before the handover");
    NetworkMatch match;
    LocalArenaOwner player(match);
    Said said;
    ServerArena own = flyArena7(match, player);
    own.switchScript(kHandover, anotherPlayer(7));
    fly(match, player, own, kHandover, 10, 60, [&](std::uint32_t frame) {
      if (frame == notice_at) match.startMatch(0);
    });
    player.assign({0, 7});
    if (notice_at == kHandover) match.startMatch(0);
    const Counts before = countsOf(match, 7);
    relay(match, own, kHandover, 900, 60, 600);
    catchUp(match);
    expectReplayIsTheServers(match, own, 899);
    const Counts after = countsOf(match, 7);
    // The samples of frames 300 to 780, every 60, which the replay has reached, and the one of frame 240
    // that came after a notice before the handover.
    EXPECT_EQ(after.compared - before.compared, notice_at < kHandover ? 10u : 9u);
    EXPECT_EQ(after.mismatched - before.mismatched, 1u);
    EXPECT_EQ(after.unchecked, before.unchecked);
    collect(match, said);
    EXPECT_EQ(said.logged.size(), 1u);
    EXPECT_EQ(containing(said.logged, "arena 7 desync at frame 600 ").size(), 1u);

    ServerArena next(bootstrapFor(7, 7), anotherPlayer(7));
    match.handleArenaBootstrap(next.bootstrap());
    match.startMatch(0);
    relay(match, next, 0, 400);
    catchUp(match);
    expectReplayIsTheServers(match, next, 399);
    collect(match, said);
    EXPECT_EQ(containing(said.echoed, "input frame"), std::vector<std::string>{});
  }
}

// A notice in the middle of a match (a server calling its players back, then sending them into the
// match again) that gives the player another arena: the arena it flew is handed over after the notice,
// before the player flew any frame of it, and the server's play of it goes on from the client's frames:
// it stays in the player's view, replayed, and its samples are compared, a wrong one reported once
// (wrong: they wait for the arena's next bootstrap, as if its match could be a new one).
TEST(NetworkMatchOrders, ANoticeThatGivesThePlayerAnotherArenaLeavesTheArenaItFlewChecked) {
  constexpr std::uint32_t kHandover = 300;
  NetworkMatch match;
  LocalArenaOwner player(match);
  Said said;
  ServerArena own = flyArena7(match, player, {9});
  own.switchScript(kHandover, anotherPlayer(7));
  fly(match, player, own, kHandover);
  match.startMatch(0);
  player.assign({9, 7});
  ASSERT_EQ(match.selectedPrimaryArenaId(), 7u);
  const Counts before = countsOf(match, 7);
  relay(match, own, kHandover, 1051, 60, 720);
  catchUp(match);
  expectReplayIsTheServers(match, own, 1050);
  const Counts after = countsOf(match, 7);
  // The samples of frames 300 to 960, every 60.
  EXPECT_EQ(after.compared - before.compared, 12u);
  EXPECT_EQ(after.mismatched - before.mismatched, 1u);
  EXPECT_EQ(after.unchecked, before.unchecked);
  collect(match, said);
  EXPECT_EQ(said.logged.size(), 1u);
  EXPECT_EQ(containing(said.logged, "arena 7 desync at frame 720 ").size(), 1u);
}

// A bootstrap repeated in the middle of a match (the server restarts the arena at a later frame from the
// same start parameters and goes on), then two next matches, each set up notice first, its bot playing
// before its bootstrap, frames from 0, same id and start: the restart was the match's own, so what comes
// after each next notice waits for the arena's next bootstrap, which takes it (wrong: the restart taken
// for the next match's bootstrap: the early inputs judged against the last match's replay and dropped,
// the bootstrap counted as a repeat, and the arena halted for the match, its wrong sample never
// reported; or the restart's bootstrap kept as set up for the coming match, so that the second match's
// early input ends its notice's claim and the third match's early inputs are dropped, with the same end).
TEST(NetworkMatchOrders, ABootstrapRepeatedMidMatchIsThatMatchsAndLeavesTheNextOnesEarlyPlayToIt) {
  NetworkMatch match;
  watch(match, {8});
  Said said;
  ServerArena first(bootstrapFor(8, 5), scripted(8));
  match.handleArenaBootstrap(first.bootstrap());
  relay(match, first, 0, 200);
  ServerArena restarted(bootstrapFor(8, 5, 200), scripted(8));
  match.handleArenaBootstrap(restarted.bootstrap());
  relay(match, restarted, 200, 400);
  catchUp(match);
  expectReplayIsTheServers(match, restarted, 399);

  for (std::uint32_t number = 2; number <= 3; ++number) {
    SCOPED_TRACE("match " + std::to_string(number));
    match.startMatch(0);
    ServerArena next(bootstrapFor(8, 5), anotherPlayer(8));
    relay(match, next, 0, 18);
    match.handleArenaBootstrap(next.bootstrap());
    const Counts before = countsOf(match, 8);
    relay(match, next, 18, 400, 20, 200);
    catchUp(match);
    expectReplayIsTheServers(match, next, 399);
    const Counts after = countsOf(match, 8);
    EXPECT_EQ(after.compared - before.compared, 16u);  // frames 0 to 300, every 20
    EXPECT_EQ(after.mismatched - before.mismatched, 1u);
    collect(match, said);
    EXPECT_EQ(said.logged.size(), number - 1);
    EXPECT_EQ(containing(said.echoed, "warning"), std::vector<std::string>{});
  }
}

// Samples of frames before a repeated bootstrap's start, sent while the replay, 90 frames behind, had
// not reached them: the client holds the inputs of their frames, so each is compared before the arena
// restarts, a wrong one reported, from the same start parameters or from others (wrong: dropped with
// the rest of the old play, neither compared nor counted, the wrong one unreported).
TEST(NetworkMatchOrders, SamplesBeforeARepeatedBootstrapsStartAreComparedBeforeTheArenaRestarts) {
  for (const std::uint64_t next_seed : {5u, 6u}) {
    SCOPED_TRACE(next_seed == 5 ? "the same start parameters" : "another seed");
    NetworkMatch match;
    ServerArena first = watchArena8(match);
    Said said;
    relay(match, first, 0, 300, 20, 240);
    ASSERT_EQ(match.findArenaPlaybackState(8)->next_frame_to_simulate, 211u);
    const Counts before = countsOf(match, 8);
    EXPECT_EQ(before.compared, 11u);

    ServerArena next(bootstrapFor(8, next_seed, 300), scripted(8));
    match.handleArenaBootstrap(next.bootstrap());
    const Counts at_restart = countsOf(match, 8);
    EXPECT_EQ(at_restart.compared - before.compared, 4u);  // frames 220 to 280
    EXPECT_EQ(at_restart.mismatched - before.mismatched, 1u);
    EXPECT_EQ(at_restart.unchecked, 0u);
    collect(match, said);
    EXPECT_EQ(containing(said.logged, "arena 8 desync at frame 240 ").size(), 1u);

    relay(match, next, 300, 500);
    catchUp(match);
    expectReplayIsTheServers(match, next, 499);
    EXPECT_EQ(countsOf(match, 8).mismatched, at_restart.mismatched);
  }
}

// An arena whose replay was given up at the bound of all waiting inputs in one match: what comes for it
// after the next notice and before its bootstrap is the next match's all the same (wrong: dropped as
// the given-up arena's, so the next match's replay halts before its first frame).
TEST(NetworkMatchOrders, AnArenaGivenUpAtTheBoundInOneMatchTakesTheNextMatchsEarlyPlay) {
  NetworkMatch match;
  watch(match, {7});
  Said said;
  match.handleArenaBootstrap(bootstrapFor(7, 7));
  match.handleArenaBootstrap(bootstrapFor(8, 8));
  for (std::uint32_t frame = 0; frame <= NetworkMatch::kMaxPendingInputFramesInAll; ++frame) {
    match.handleArenaInputFrame(inputFrame(8, frame));
  }
  ASSERT_TRUE(match.findArenaPlaybackState(8)->playback_abandoned);
  collect(match, said);

  match.startMatch(0);
  ServerArena next(bootstrapFor(8, 9), scripted(8));
  relay(match, next, 0, 18);
  match.handleArenaBootstrap(next.bootstrap());
  match.requestSpectate(8);
  relay(match, next, 18, 300);
  catchUp(match);
  expectReplayIsTheServers(match, next, 299);
  EXPECT_EQ(countsOf(match, 8).compared, 11u);
}

// Start notices in a loop, one every 15 frames (a hostile server): the flown arena's samples trail its
// play, so each comes after a notice later than its frame. All its frames were played here since the
// first of those notices, and a server has no input of a new match's frames before its bootstrap, so
// each sample is compared, a wrong one reported (wrong: held at each notice and dropped at the next,
// none compared, none counted and nothing said).
TEST(NetworkMatchOrders, StartNoticesInALoopLeaveTheFlownArenasSamplesCompared) {
  NetworkMatch match;
  LocalArenaOwner player(match);
  Said said;
  ServerArena own = flyArena7(match, player);
  fly(
      match, player, own, 1200, 20, 60,
      [&](std::uint32_t frame) {
        if (frame % 15 == 0) match.startMatch(0);
      },
      600);
  const Counts counts = countsOf(match, 7);
  EXPECT_EQ(counts.compared, 20u);  // frames 0 to 1140, every 60
  EXPECT_EQ(counts.mismatched, 1u);
  EXPECT_EQ(counts.unchecked, 0u);
  collect(match, said);
  EXPECT_EQ(said.logged.size(), 1u);
  EXPECT_EQ(containing(said.logged, "arena 7 desync at frame 600 ").size(), 1u);
}

// Start notices in a loop to the end of a spectator's match (a hostile server), frames from 0, then a
// next match set up before its notice: the assignment, garbage due at its start, the bootstrap. After
// each notice the bot's inputs went on from where its arena was, so what came since the last one is
// that match going on, not the new match's: a match's inputs come from its start frame on, in order,
// and these began past it. The last match's samples are compared before the arena restarts, and the
// new arena starts afresh with its start garbage, from the same start parameters or from others (wrong:
// the bootstrap taking the frames since the last notice as the new match's: the replay halts at frame 0
// with every later input held for another bootstrap, and the last match's sample of frame 360 is
// compared at the new match's frame 360).
TEST(NetworkMatchOrders, ANextMatchFromFrameZeroAfterNoticesInALoopStartsAfresh) {
  constexpr std::uint32_t kLoopFrom = 180;
  constexpr std::uint32_t kMatchEnd = 372;
  for (const std::uint64_t next_seed : {5u, 6u}) {
    SCOPED_TRACE(next_seed == 5 ? "the same start parameters" : "another seed");
    NetworkMatch match;
    ServerArena first = watchArena8(match);
    Said said;
    relay(match, first, 0, kLoopFrom, 60);
    for (std::uint32_t from = kLoopFrom; from < kMatchEnd; from += 15) {
      match.startMatch(0);
      relay(match, first, from, std::min(from + 15, kMatchEnd), 60);
    }

    const shared::ArenaEvent handicap = garbageAttack(8, 0, 8);
    ServerArena next(bootstrapFor(8, next_seed), anotherPlayer(8), {handicap});
    match.handleArenaAssignment({0, 8});
    match.handleArenaEvent(handicap);
    match.handleArenaBootstrap(next.bootstrap());
    const Counts at_bootstrap = countsOf(match, 8);
    EXPECT_EQ(at_bootstrap.compared, 7u);  // frames 0 to 360, every 60
    EXPECT_EQ(at_bootstrap.unchecked, 0u);
    match.handleSpectateNotice({8, {8}});
    match.startMatch(0);
    relay(match, next, 0, 400, 20, 200);
    catchUp(match);
    expectReplayIsTheServers(match, next, 399);
    const Counts after = countsOf(match, 8);
    EXPECT_EQ(after.compared - at_bootstrap.compared, 16u);  // frames 0 to 300, every 20
    EXPECT_EQ(after.mismatched, 1u);
    collect(match, said);
    EXPECT_EQ(said.logged.size(), 1u);
    EXPECT_EQ(containing(said.logged, "arena 8 desync at frame 200 ").size(), 1u);
    EXPECT_EQ(containing(said.echoed, "warning"), std::vector<std::string>{});
  }
}

// A garbage attack due at a match's start frame (a handicap on every arena), sent before the arenas'
// bootstraps when the bootstraps or the assignment come before the notice, for arenas the last match
// played from the same start parameters with frames from 0: the old arenas passed that frame long ago,
// so it is the new arenas' start garbage, in the local arena and in the replay alike, match after match
// (wrong: set aside with what the restart held and dropped at the notice, so it lands in the first
// match only).
TEST(NetworkMatchOrders, GarbageDueAtTheStartOfANextMatchSetUpBeforeItsNoticeIsTheNewArenasStart) {
  for (const bool assignment_first : {false, true}) {
    SCOPED_TRACE(assignment_first ? "assignment, bootstraps, notice" : "bootstraps, assignment, notice");
    NetworkMatch match;
    LocalArenaOwner player(match);
    Said said;
    for (std::uint32_t number = 1; number <= 3; ++number) {
      SCOPED_TRACE("match " + std::to_string(number));
      const shared::ArenaEvent own_handicap = garbageAttack(7, 0, 7);
      const shared::ArenaEvent bot_handicap = garbageAttack(8, 0, 8);
      ServerArena own(bootstrapFor(7, 7), scripted(7), {own_handicap});
      ServerArena bot(bootstrapFor(8, 8), scripted(8), {bot_handicap});
      if (number == 1) match.startMatch(0);
      if (assignment_first) player.assign({7, 7});
      match.handleArenaEvent(own_handicap);
      match.handleArenaEvent(bot_handicap);
      player.bootstrap(own.bootstrap());
      player.bootstrap(bot.bootstrap());
      player.assign({7, 7});
      match.handleSpectateNotice({7, {7, 8}});
      if (number > 1) match.startMatch(0);
      const Counts own_before = countsOf(match, 7);
      const Counts bot_before = countsOf(match, 8);
      fly(match, player, own, 300, 10, 60, [&](std::uint32_t frame) {
        match.handleArenaInputFrame(bot.input(frame));
        if (frame % 20 == 0) match.handleArenaHashSample(bot.sample(frame));
      });
      ASSERT_NE(player.local(), nullptr);
      EXPECT_EQ(player.local()->deterministicStateHash(), own.hashAt(300));
      catchUp(match, player.local());
      expectReplayIsTheServers(match, bot, 299);
      EXPECT_EQ(countsOf(match, 7).mismatched, own_before.mismatched);
      EXPECT_EQ(countsOf(match, 8).mismatched, bot_before.mismatched);
      EXPECT_GE(countsOf(match, 8).compared - bot_before.compared, 11u);
      collect(match, said);
      EXPECT_EQ(said.logged, std::vector<std::string>{});
    }
  }
}

// The player's arena handed over at a notice to the next match's bot, which plays it from frame 0 before
// its bootstrap, from another seed: the server's play goes on from the arena's start frame, as a new
// match's does, so the arena is rebuilt there and what comes waits for the bootstrap, which takes it as
// the new arena's: the replay plays nothing of it on the last match's arena, no desync is reported, and
// the replay is the server's (wrong: the early inputs replayed on the arena rebuilt from the last match's
// bootstrap, or its samples compared against that arena and reported as a desync).
TEST(NetworkMatchOrders, SamplesOfTheNextMatchsPlayOfAHandedOverArenaWaitForItsBootstrap) {
  NetworkMatch match;
  LocalArenaOwner player(match);
  Said said;
  ServerArena own = flyArena7(match, player);
  fly(match, player, own, 300);
  collect(match, said);

  match.startMatch(0);
  player.assign({8, 7});
  ServerArena next(bootstrapFor(7, 17), anotherPlayer(7));
  relay(match, next, 0, 18, 5);
  EXPECT_EQ(match.findArenaPlaybackState(7)->wireFrame(), 0u);
  collect(match, said);
  EXPECT_EQ(containing(said.echoed, "stalled"), std::vector<std::string>{});
  match.handleArenaBootstrap(next.bootstrap());
  relay(match, next, 18, 400, 5);
  catchUp(match);
  expectReplayIsTheServers(match, next, 399);
  collect(match, said);
  EXPECT_EQ(said.logged, std::vector<std::string>{});
  EXPECT_GE(countsOf(match, 7).compared, 60u);
}

// The player's arena given to the next match's bot, with the same id and start parameters and frames
// from 0, which plays it past the player's last frame before its bootstrap: its inputs go on from the
// frames played here, so the arena looks like its match going on, rebuilt with the garbage the player
// took. Its first frames agree with that arena (the same start), later ones do not; none of them makes
// the decision, every sample is compared at its own frame, and the bootstrap starts the new arena from
// all of it (wrong: an agreeing sample of a frame before the one the arena had reached taken as proof,
// then the later ones reported as desyncs; or the samples held while the replay passed their frames
// left unchecked, "cannot check hash frame").
TEST(NetworkMatchOrders, AHandedOverArenasNextMatchFromTheSameStartIsToldFromItsMatchGoingOn) {
  NetworkMatch match;
  LocalArenaOwner player(match);
  Said said;
  ServerArena own = flyArena7(match, player, {}, {garbageAttack(7, 100, 8)});
  fly(match, player, own, 150);
  collect(match, said);
  ASSERT_EQ(said.logged, std::vector<std::string>{});

  match.startMatch(0);
  player.assign({8, 7});
  ServerArena next(bootstrapFor(7, 7), anotherPlayer(7));
  relay(match, next, 0, 200, 10);
  match.handleArenaBootstrap(next.bootstrap());
  relay(match, next, 200, 400, 10);
  catchUp(match);
  expectReplayIsTheServers(match, next, 399);
  collect(match, said);
  EXPECT_EQ(said.logged, std::vector<std::string>{});
  EXPECT_EQ(containing(said.echoed, "hash"), std::vector<std::string>{});
  EXPECT_GE(countsOf(match, 7).compared, 30u);
}

// The player's arena handed over to a bot with a start notice just before or after the handover, the
// server's first sample after it of the very frame the arena had reached, and the next one wrong: the
// server's play goes on from the client's frames, and the sample of that frame agrees with the arena,
// which settles its match going on; the wrong one is reported once, at its frame, as soon as the replay
// reaches it (wrong: only a sample of a later frame taken to settle it, so the wrong one waits in the
// hold with every input since the notice, unreported, until a later sample the replay has not reached).
TEST(NetworkMatchOrders, ASampleOfTheFrameAHandedOverArenaHadReachedSettlesItsMatchGoingOn) {
  constexpr std::uint32_t kHandover = 300;
  for (const bool notice_first : {false, true}) {
    SCOPED_TRACE(notice_first ? "notice, then the handover" : "handover, then a notice");
    NetworkMatch match;
    LocalArenaOwner player(match);
    Said said;
    ServerArena own = flyArena7(match, player);
    own.switchScript(kHandover, anotherPlayer(7));
    fly(match, player, own, kHandover);
    if (notice_first) match.startMatch(0);
    player.assign({0, 7});
    if (!notice_first) match.startMatch(0);
    const Counts before = countsOf(match, 7);
    // Samples of frames 300, 360 (made wrong) and 420, which the replay does not reach.
    relay(match, own, kHandover, 460, 60, 360);
    catchUp(match);
    expectReplayIsTheServers(match, own, 459);
    EXPECT_FALSE(match.findArenaPlaybackState(7)->hold.has_value());
    const Counts after = countsOf(match, 7);
    EXPECT_EQ(after.compared - before.compared, 2u);
    EXPECT_EQ(after.mismatched - before.mismatched, 1u);
    collect(match, said);
    EXPECT_EQ(said.logged.size(), 1u);
    EXPECT_EQ(containing(said.logged, "arena 7 desync at frame 360 ").size(), 1u);
  }
}

// A start notice in the middle of a match whose arenas play on, the first sample of arena 8 (in view)
// after it made wrong and no later one reached before the match ends, and arena 9 never viewed; then the
// next match from frame 0 with the same ids and start parameters, set up bootstraps first or notice
// first. The arenas' inputs went on from their frames, and the next bootstraps do not start where they
// began after the notice: the match went on, so the wrong sample is reported once, at its frame, and
// each next match is replayed from its own frame 0 (wrong: the bootstrap taking the last match's frames
// since the notice as its own, which halts the replay at frame 0, with the wrong sample taken as the new
// arena's; or the next notice dropping the hold, the wrong sample with it, unreported and uncounted).
TEST(NetworkMatchOrders, ANextMatchFromFrameZeroAfterAMidMatchNoticeStartsAfreshAndTheWrongSampleIsReported) {
  constexpr std::uint32_t kNotice = 190;
  constexpr std::uint32_t kEnd = 372;
  for (const bool bootstraps_first : {true, false}) {
    SCOPED_TRACE(bootstraps_first ? "bootstraps, then the notice" : "notice, then the bootstraps");
    NetworkMatch match;
    watch(match, {8});
    Said said;
    ServerArena bot8(bootstrapFor(8, 5), scripted(8));
    ServerArena bot9(bootstrapFor(9, 6), scripted(9));
    match.handleArenaBootstrap(bot8.bootstrap());
    match.handleArenaBootstrap(bot9.bootstrap());
    relay(match, bot9, 0, kNotice, 60);
    relay(match, bot8, 0, kNotice, 60);
    match.startMatch(0);
    relay(match, bot9, kNotice, kEnd, 60);
    // Samples of frames 240 (made wrong), 300 and 360, which the replay has not reached.
    relay(match, bot8, kNotice, kEnd, 60, 240);
    catchUp(match);
    ASSERT_EQ(match.findArenaPlaybackState(8)->next_frame_to_simulate, kEnd + 1 - NetworkMatch::kPlaybackDelayFrames);

    ServerArena next8(bootstrapFor(8, 5), anotherPlayer(8));
    ServerArena next9(bootstrapFor(9, 6), anotherPlayer(9));
    if (!bootstraps_first) match.startMatch(0);
    match.handleArenaBootstrap(next8.bootstrap());
    match.handleArenaBootstrap(next9.bootstrap());
    if (bootstraps_first) match.startMatch(0);
    match.requestSpectate(9);
    relay(match, next8, 0, 400, 60);
    relay(match, next9, 0, 400, 60);
    catchUp(match);
    expectReplayIsTheServers(match, next8, 399);
    expectReplayIsTheServers(match, next9, 399);
    EXPECT_EQ(countsOf(match, 8).mismatched, 1u);
    EXPECT_EQ(countsOf(match, 9).mismatched, 0u);
    collect(match, said);
    EXPECT_EQ(said.logged.size(), 1u);
    EXPECT_EQ(containing(said.logged, "arena 8 desync at frame 240 ").size(), 1u);
    EXPECT_EQ(containing(said.echoed, "input frame"), std::vector<std::string>{});
  }
}

// The frames a garbage attack takes from its apply frame to its spawn frame, the same in every arena.
std::uint32_t garbageStartupFrames() { return startedArena(1).garbageAttackStartupFrames(); }

// An arena started again from the same start parameters, its frames going on, while its replay (90
// frames behind) had not reached the garbage sent before: restarted in the middle of its match at the
// frame it had reached, the server going on, or a next match's from a frame before that one, the server
// playing it afresh. The old arena applied what was due before the frame it had reached, and what is due
// from that frame on the server keeps for the new one (wrong: the old arena's garbage due before the
// start applied to the new arena at its start; or that due between the start and the frame reached
// applied at its frame; either way the new arena differs from the server's from then on).
TEST(NetworkMatchOrders, ARestartTakesOnlyTheGarbageTheOldArenaHadNotApplied) {
  struct Case {
    const char* name;
    std::uint32_t start;
    std::uint32_t old_due;
    bool goes_on;
  };
  constexpr std::uint32_t kReached = 200;
  for (const Case& restart : {Case{"in its match at the frame reached", kReached, kReached - 10, true},
                              Case{"a next match from an earlier frame", kReached - 12, kReached - 6, false}}) {
    SCOPED_TRACE(restart.name);
    NetworkMatch match;
    watch(match, {8});
    Said said;
    const shared::ArenaEvent old_arenas = garbageAttack(8, restart.old_due + garbageStartupFrames(), 9);
    const shared::ArenaEvent new_arenas = garbageAttack(8, kReached + 20 + garbageStartupFrames(), 9);
    ServerArena first(bootstrapFor(8, 5), scripted(8), {old_arenas});
    match.handleArenaBootstrap(first.bootstrap());
    relay(match, first, 0, restart.old_due);
    match.handleArenaEvent(old_arenas);
    relay(match, first, restart.old_due, kReached - 5);
    match.handleArenaEvent(new_arenas);
    relay(match, first, kReached - 5, kReached);
    ASSERT_TRUE(netplay::frameBefore(match.findArenaPlaybackState(8)->next_frame_to_simulate, restart.old_due));

    ServerArena next(bootstrapFor(8, 5, restart.start), restart.goes_on ? scripted(8) : anotherPlayer(8), {new_arenas});
    match.handleArenaBootstrap(next.bootstrap());
    relay(match, next, restart.start, 400);
    catchUp(match);
    expectReplayIsTheServers(match, next, 399);
    EXPECT_EQ(countsOf(match, 8).mismatched, 0u);
    collect(match, said);
    EXPECT_EQ(said.logged, std::vector<std::string>{});
  }
}

// Garbage sent near a match's end and due after it, for a bot's arena that the next match, with frames
// running on, starts again from the same parameters: the server applies it in that arena, so the start
// from its bootstrap takes it, whether the player now flies the arena (the local arena) or it stays a
// bot's (its replay), and in every order the next match is set up: the assignment and bootstraps before
// the notice, the notice first, or the notice first and the bots playing before their bootstraps (wrong:
// the local arena dropping what the restart set aside, or a bootstrap after the notice dropping the
// garbage that came before it, so the arena differs from the server's from the garbage's frame on, and
// each later sample is a desync).
TEST(NetworkMatchOrders, GarbageDueAfterAMatchsEndIsTakenByTheArenasSameStartLocalOrReplayed) {
  constexpr std::uint32_t kMatchFrames = 300;
  struct SetUp {
    const char* name;
    bool notice_first;
    std::uint32_t bots_early;  // frames the bot plays before the bootstraps
  };
  for (const SetUp set_up :
       {SetUp{"assignment first", false, 0}, SetUp{"notice first", true, 0}, SetUp{"bots first", true, 18}}) {
    for (const bool player_takes_it : {true, false}) {
      SCOPED_TRACE(std::string(set_up.name) + (player_takes_it ? ", the player flies the arena next" : ", a bot's"));
      NetworkMatch match;
      LocalArenaOwner player(match);
      Said said;
      const shared::ArenaEvent past_end = garbageAttack(8, kMatchFrames + 24 + garbageStartupFrames(), 7);
      ServerArena own = flyArena7(match, player);
      ServerArena bot(bootstrapFor(8, 8), scripted(8));
      fly(match, player, own, kMatchFrames, 10, 60, [&](std::uint32_t frame) {
        match.handleArenaInputFrame(bot.input(frame));
        if (frame == kMatchFrames - 15) match.handleArenaEvent(past_end);
      });
      collect(match, said);
      ASSERT_EQ(said.logged, std::vector<std::string>{});

      ServerArena arena8(bootstrapFor(8, 8, kMatchFrames), scripted(8), {past_end});
      ServerArena arena7(bootstrapFor(7, 7, kMatchFrames), player_takes_it ? anotherPlayer(7) : scripted(7));
      ServerArena& flown = player_takes_it ? arena8 : arena7;
      ServerArena& replayed = player_takes_it ? arena7 : arena8;
      const shared::ArenaId flown_id = flown.bootstrap().arena_id;
      if (set_up.notice_first) match.startMatch(0);
      player.assign({flown_id, flown_id});
      for (std::uint32_t frame = kMatchFrames; frame < kMatchFrames + set_up.bots_early; ++frame) {
        match.handleArenaInputFrame(replayed.input(frame));
      }
      player.bootstrap(arena7.bootstrap());
      player.bootstrap(arena8.bootstrap());
      if (!set_up.notice_first) match.startMatch(0);
      fly(match, player, flown, 300, 10, 60, [&](std::uint32_t frame) {
        match.handleArenaInputFrame(replayed.input(frame + set_up.bots_early));
        if ((frame - kMatchFrames) % 20 == 0) match.handleArenaHashSample(replayed.sample(frame));
      });
      ASSERT_NE(player.local(), nullptr);
      EXPECT_EQ(player.local()->deterministicStateHash(), flown.hashAt(kMatchFrames + 300));
      catchUp(match, player.local());
      expectReplayIsTheServers(match, replayed, kMatchFrames + 299 + set_up.bots_early);
      EXPECT_EQ(countsOf(match, flown_id).mismatched, 0u);
      collect(match, said);
      EXPECT_EQ(said.logged, std::vector<std::string>{});
    }
  }
}

// The player's arena started again before the next match's notice from the same start parameters at
// frame 0, its frames beginning again, while garbage sent for it was due after the frame the local arena
// had reached: its frame is of the last match's frames, and a server may have forgotten it with that
// match, so it waits with what the restart set aside, and the local arena starting from the bootstrap
// drops it (wrong: any same-parameter start taking the garbage the old arena had not reached, so the new
// arena takes it at its frame).
TEST(NetworkMatchOrders, GarbageTheLocalArenaHadNotReachedIsNotTakenByAStartFromAnEarlierFrame) {
  NetworkMatch match;
  LocalArenaOwner player(match);
  Said said;
  ServerArena own = flyArena7(match, player, {}, {garbageAttack(7, 150 + garbageStartupFrames(), 8)});
  fly(match, player, own, 100);
  ServerArena next(bootstrapFor(7, 7), scripted(7));
  player.bootstrap(next.bootstrap());
  match.startMatch(0);
  ASSERT_EQ(player.wireFrame(), 0u);
  fly(match, player, next, 300);
  EXPECT_EQ(player.local()->deterministicStateHash(), next.hashAt(300));
  EXPECT_EQ(countsOf(match, 7).mismatched, 0u);
  collect(match, said);
  EXPECT_EQ(said.logged, std::vector<std::string>{});
}

// The server's samples of the flown arena trail its play, so the sample of one of its last frames may come
// in the same pump as the next match's bootstrap of the arena (set up bootstraps first, the arena's id
// reused): it is compared with the local arena's hash of that frame before the bootstrap starts the
// arena again, and a wrong one is reported (wrong: the bootstrap giving it up unchecked, with a
// "gave up" line, though the local arena holds the hash of its frame).
TEST(NetworkMatchOrders, TheFlownArenasLastSampleComingWithTheNextBootstrapIsCompared) {
  for (const bool wrong : {false, true}) {
    SCOPED_TRACE(wrong ? "the sample wrong" : "the sample right");
    NetworkMatch match;
    LocalArenaOwner player(match);
    Said said;
    ServerArena own = flyArena7(match, player);
    fly(match, player, own, 130);
    collect(match, said);
    const Counts before = countsOf(match, 7);
    shared::ArenaHashSample last = own.sample(120);
    if (wrong) last.state_hash ^= 1;
    match.handleArenaHashSample(last);
    player.bootstrap(bootstrapFor(7, 17));
    const Counts after = countsOf(match, 7);
    EXPECT_EQ(after.compared - before.compared, 1u);
    EXPECT_EQ(after.unchecked, before.unchecked);
    collect(match, said);
    EXPECT_EQ(containing(said.echoed, "gave up"), std::vector<std::string>{});
    EXPECT_EQ(containing(said.logged, "arena 7 desync at frame 120 ").size(), wrong ? 1u : 0u);
  }
}

// A server whose frame numbers run on sets the next match up notice first while the local arena, which
// left its match early, still flies the last one far behind the next start (frame 300). Garbage for the
// flown arena is queued as it comes, whichever match it is of, so only when it came tells: the next
// match's start garbage, sent after the notice, is that match's whatever its start parameters (wrong:
// a bootstrap with other parameters dropping everything queued before it, so the local arena differs
// from the server's from its start). Of what came before the notice, garbage due in the old match's
// frames is the old arena's (wrong: taken as the old arena never applied it), and garbage due past the
// next start that the old arena never applied is the new one's only where it restarts from the same
// parameters (wrong: taken by a new arena too, or dropped by the restart for being due, start-up delay
// and all, before its start), also when it came after an earlier notice of the running match (wrong:
// taken as the new match's for coming after the notice that opened the arena's question).
TEST(NetworkMatchOrders, TheFlownArenasGarbageAroundANoticeGoesToTheNextStartByWhenItCameAndWhereItIsDue) {
  constexpr std::uint32_t kNextStart = 300;
  struct Case {
    const char* name;
    std::uint64_t seed;
    bool notice_before;  // the running match's notice sent again before the old garbage
  };
  for (const Case& c : {Case{"the same start parameters", 7, false}, Case{"another seed", 17, false},
                        Case{"another seed, a notice of the running match before", 17, true}}) {
    SCOPED_TRACE(c.name);
    const bool same_start = c.seed == 7u;
    NetworkMatch match;
    LocalArenaOwner player(match);
    Said said;
    ServerArena own = flyArena7(match, player);
    fly(match, player, own, 100);
    const shared::ArenaEvent in_old_frames = garbageAttack(7, 150 + garbageStartupFrames(), 8);
    const shared::ArenaEvent past_next_start = garbageAttack(7, kNextStart + 30, 8);
    const shared::ArenaEvent start_garbage = garbageAttack(7, kNextStart, 7);
    if (c.notice_before) match.startMatch(0);
    match.handleArenaEvent(in_old_frames);
    match.handleArenaEvent(past_next_start);
    match.startMatch(0);
    fly(match, player, own, 10);
    match.handleArenaEvent(start_garbage);
    std::vector<shared::ArenaEvent> server_garbage{start_garbage};
    if (same_start) server_garbage.insert(server_garbage.begin(), past_next_start);
    ServerArena next(bootstrapFor(7, c.seed, kNextStart), scripted(7), server_garbage);
    player.bootstrap(next.bootstrap());
    ASSERT_EQ(player.wireFrame(), kNextStart);
    fly(match, player, next, 200);
    EXPECT_EQ(player.local()->deterministicStateHash(), next.hashAt(kNextStart + 200));
    EXPECT_EQ(countsOf(match, 7).mismatched, 0u);
    collect(match, said);
    EXPECT_EQ(said.logged, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quorvantile

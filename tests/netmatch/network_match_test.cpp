// The networked match component: handlers, playback, hash checks, dumps, bounds and diagnostics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_directory.h"
#include "network_match.h"
#include "network_playback.h"
#include "state_dump_files.h"
#include "netmatch_test_support.h"
#include "quorvantile/sim/match_rules.h"

namespace quorvantile {
namespace {

using testing_support::bootstrapFor;
using testing_support::inputFrame;
using testing_support::LocalArenaOwner;
using testing_support::scriptedInputFrame;
using testing_support::TempDirectory;
using testing_support::TestArenaHost;

std::vector<std::string> echoedTexts(NetworkMatch& match) {
  std::vector<std::string> texts;
  for (const MatchNotice& notice : match.takeNotices()) {
    if (notice.route == MatchNoticeRoute::ConsoleEcho) texts.push_back(notice.text);
  }
  return texts;
}

std::vector<std::string> arenaLogTexts(const std::vector<MatchNotice>& notices) {
  std::vector<std::string> texts;
  for (const MatchNotice& notice : notices) {
    if (notice.route == MatchNoticeRoute::ArenaLog) texts.push_back(notice.text);
  }
  return texts;
}

// The warnings among the console lines.
std::vector<std::string> consoleWarnings(const std::vector<MatchNotice>& notices) {
  std::vector<std::string> texts;
  for (const MatchNotice& notice : notices) {
    if (notice.route == MatchNoticeRoute::ConsoleEcho && notice.level == MatchNoticeLevel::Warning) {
      texts.push_back(notice.text);
    }
  }
  return texts;
}

template <typename Request>
std::vector<Request> requestsOf(NetworkMatch& match) {
  std::vector<Request> found;
  for (const MatchRequest& request : match.takeRequests()) {
    if (const auto* typed = std::get_if<Request>(&request)) found.push_back(*typed);
  }
  return found;
}

// A start frame from which an arena's frame numbers run past 2^32 back to 0 within a few seconds.
constexpr std::uint32_t kFramesPastTheWrap = 4294967000u;

// A spectator watching the given arenas, the first as its primary view.
void watch(NetworkMatch& match, std::vector<shared::ArenaId> arenas) {
  match.handleArenaAssignment({0, arenas.front()});
  match.handleSpectateNotice({arenas.front(), arenas});
  match.startMatch(0);
}

// Another player's input for the frame: the scripted input of a later frame, so that it differs from
// the client's own for most frames.
shared::ArenaInputFrame otherPlayersInput(shared::ArenaId arena_id, std::uint32_t frame_index) {
  shared::ArenaInputFrame input = scriptedInputFrame(arena_id, frame_index + 35);
  input.frame_index = frame_index;
  return input;
}

using InputScript = shared::ArenaInputFrame (*)(shared::ArenaId, std::uint32_t);

// The hashes of a reference copy of an arena started from `bootstrap` and stepped on the scripted
// inputs (`first` before wire frame `switch_frame`, `then` from it on), by wire frame, with `garbage`
// applied before the frame each is due at: what an honest server would send.
std::map<std::uint32_t, std::uint64_t> referenceHashes(const shared::ArenaBootstrap& bootstrap, std::uint32_t frames,
                                                       InputScript first = scriptedInputFrame,
                                                       std::uint32_t switch_frame = 0, InputScript then = nullptr,
                                                       const std::vector<shared::ArenaEvent>& garbage = {}) {
  LiveGameState sim = startArena(netplay::arenaStartOf(bootstrap));
  std::map<std::uint32_t, std::uint64_t> hashes{{bootstrap.start_frame, sim.deterministicStateHash()}};
  for (std::uint32_t step = 0; step < frames; ++step) {
    const std::uint32_t frame = bootstrap.start_frame + step;
    for (const shared::ArenaEvent& event : garbage) {
      if (netplay::garbageApplyFrame(event, bootstrap.start_frame, sim.garbageAttackStartupFrames()) == frame) {
        netplay::applyArenaEventToSim(sim, event, bootstrap.start_frame);
      }
    }
    const InputScript script = then != nullptr && frame >= switch_frame ? then : first;
    sim.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight,
               netplay::decodeArenaInputFrame(script(bootstrap.arena_id, frame)));
    hashes[frame + 1] = sim.deterministicStateHash();
  }
  return hashes;
}

// A garbage attack on `target` from `source` that spawns at wire frame `spawn_frame`.
shared::ArenaEvent garbageAttack(shared::ArenaId target, std::uint32_t spawn_frame, shared::ArenaId source,
                                 std::uint32_t pattern = 2) {
  return {target, spawn_frame, shared::ArenaEventKind::GarbageAttackScheduled, source,
          pattern | (1u << shared::kGarbageAttackAuxBonusShift)};
}

TEST(NetworkMatchInputs, DroppedInputsWarnOncePerFrameValueAndNeverMoveTheTarget) {
  NetworkMatch match;
  match.handleArenaBootstrap(bootstrapFor(7, 11, 10));
  for (std::uint32_t frame : {10u, 11u, 11u, 9u, 9u, 5000u, 12u}) match.handleArenaInputFrame(inputFrame(7, frame));
  EXPECT_EQ(echoedTexts(match),
            (std::vector<std::string>{
                "network playback warning: arena 7 dropped duplicate input frame 11 after queued frame 11",
                "network playback warning: arena 7 dropped stale input frame 9 because playback already advanced to 10",
                "network playback warning: arena 7 dropped input frame 5000 too far ahead of expected frame 12"}));
  EXPECT_EQ(match.findArenaPlaybackState(7)->highest_frame_received, 13u);
  EXPECT_EQ(match.findArenaPlaybackState(7)->pending_inputs.size(), 3u);
}

TEST(NetworkMatchInputs, EarlyInputsWaitForTheBootstrapAndOwnInputsAreNeverQueued) {
  NetworkMatch match;
  for (std::uint32_t frame : {5u, 6u, 7u, 7u}) match.handleArenaInputFrame(inputFrame(8, frame));
  EXPECT_EQ(echoedTexts(match),
            (std::vector<std::string>{
                "network playback warning: arena 8 received input frame 5 before bootstrap; deferring playback startup",
                "network playback warning: arena 8 received input frame 6 before bootstrap; deferring playback startup",
                "network playback warning: arena 8 received input frame 7 before bootstrap; deferring playback startup",
                "network playback warning: arena 8 dropped duplicate input frame 7 after queued frame 7"}));
  match.handleArenaBootstrap(bootstrapFor(8, 3, 6));
  const ArenaPlaybackState& record = *match.findArenaPlaybackState(8);
  EXPECT_EQ(record.next_frame_to_simulate, 6u);
  EXPECT_EQ(record.highest_frame_received, 8u);
  ASSERT_EQ(record.pending_inputs.size(), 2u);
  EXPECT_EQ(record.pending_inputs.front().frame_index, 6u);

  // The inputs this client sent for the arena it flies come back from a server that relays them to
  // everyone: they are never queued.
  LiveGameState local{makeDefaultLiveGameConfig()};
  TestArenaHost host(local);
  match.handleArenaAssignment({9, 9});
  match.handleArenaBootstrap(bootstrapFor(9, 4), &host);
  for (int step = 0; step < 3; ++step) match.stepControlledArena(local, LiveGameInput{}, true);
  for (const MatchRequest& sent : match.takeRequests())
    match.handleArenaInputFrame(std::get<shared::ArenaInputFrame>(sent));
  EXPECT_TRUE(match.findArenaPlaybackState(9)->pending_inputs.empty());
}

TEST(NetworkMatchPlayback, RemoteArenasPlayNinetyFramesBehindTheNewestInput) {
  struct Case {
    std::uint32_t inputs_received;  // frames 0 .. inputs_received - 1
    std::uint32_t next_frame_after;
  };
  // With 100 frames received the target is frame 10; up to 90 received it is frame 0, which an arena
  // starting at 0 plays as soon as it has that input.
  for (auto [received, next] : {Case{100, 11}, {1, 1}, {90, 1}, {91, 2}, {0, 0}}) {
    NetworkMatch match;
    watch(match, {7});
    match.handleArenaBootstrap(bootstrapFor(7, 11));
    for (std::uint32_t frame = 0; frame < received; ++frame) match.handleArenaInputFrame(scriptedInputFrame(7, frame));
    for (int pass = 0; pass < 10; ++pass) match.runPlaybackPass(nullptr);
    EXPECT_EQ(match.findArenaPlaybackState(7)->next_frame_to_simulate, next) << received;
    EXPECT_EQ(match.findArenaPlaybackState(7)->sim.simulationFrame(), next) << received;
  }
}

TEST(NetworkMatchPlayback, FourStepsPerFrameGoToTheViewedArenasOnlyThePrimaryViewFirst) {
  NetworkMatch match;
  watch(match, {8, 7});  // the primary view's record comes after the secondary's
  for (shared::ArenaId arena : {6u, 7u, 8u}) {
    match.handleArenaBootstrap(bootstrapFor(arena, arena));
    for (std::uint32_t frame = 0; frame < 200; ++frame) match.handleArenaInputFrame(scriptedInputFrame(arena, frame));
  }
  match.runPlaybackPass(nullptr);
  EXPECT_EQ(match.findArenaPlaybackState(6)->next_frame_to_simulate, 0u);  // not viewed
  EXPECT_EQ(match.findArenaPlaybackState(8)->next_frame_to_simulate, 4u);
  EXPECT_EQ(match.findArenaPlaybackState(7)->next_frame_to_simulate, 0u);
  for (int pass = 0; pass < 40; ++pass) match.runPlaybackPass(nullptr);
  EXPECT_EQ(match.findArenaPlaybackState(8)->next_frame_to_simulate, 111u);
  EXPECT_EQ(match.findArenaPlaybackState(7)->next_frame_to_simulate, 53u);
}

// A client drawing `fps` frames a second while the server relays every arena's inputs at 60 frames a
// second: one playback pass per drawn frame, after the inputs that arrived since the last one.
class SlowClient {
 public:
  SlowClient(NetworkMatch& match, std::vector<shared::ArenaId> relayed, int fps)
      : match_(match), relayed_(std::move(relayed)), fps_(static_cast<std::uint32_t>(fps)) {}

  // The match has run this long before the client looks.
  void serverAhead(std::uint32_t frames) {
    while (server_frame_ < frames) relayOne();
    first_drawn_at_ = server_frame_;
  }
  void drawSeconds(std::uint32_t seconds) {
    for (std::uint32_t frame = 0; frame < seconds * fps_; ++frame) {
      ++frames_drawn_;
      while (server_frame_ < first_drawn_at_ + frames_drawn_ * 60 / fps_) relayOne();
      match_.runPlaybackPass(nullptr);
    }
  }
  // How many frames a viewed arena has yet to step to be shown where it should: at the frame 90 frames
  // behind its newest input, that is with that frame's input stepped.
  std::int64_t lag(shared::ArenaId arena) const {
    const ArenaPlaybackState& record = *match_.findArenaPlaybackState(arena);
    return std::int64_t{record.highest_frame_received} - NetworkMatch::kPlaybackDelayFrames + 1 -
           record.next_frame_to_simulate;
  }

 private:
  void relayOne() {
    for (shared::ArenaId arena : relayed_) match_.handleArenaInputFrame(scriptedInputFrame(arena, server_frame_));
    ++server_frame_;
  }

  NetworkMatch& match_;
  std::vector<shared::ArenaId> relayed_;
  std::uint32_t fps_;
  std::uint32_t server_frame_ = 0;
  std::uint32_t first_drawn_at_ = 0;
  std::uint32_t frames_drawn_ = 0;
};

// A spectator of four bots' arenas has watched bot 100's arena as the secondary view all along (it
// keeps pace). 25 s in, Tab three times makes bot 102's arena, never shown so far and 1411 frames
// behind, the primary view; bot 100's stays the secondary. The chosen view takes the four steps of
// each drawn frame first and catches up by 4 x fps - 60 frames a second, so on any client drawing more
// than 15 frames a second; the secondary gets what is left, here nothing until the primary is there.
// A player of arena 103 keeps their own arena as the secondary view, which needs no replay: the chosen
// view catches up as fast, and bot 100's arena, off screen now, is not stepped at all.
TEST(NetworkMatchPlayback, TheChosenViewTakesTheStepsFirstAndCatchesUpOnASlowClient) {
  struct Case {
    shared::ArenaId controlled;
    int fps;
    std::int64_t primary_lag;  // after 10 s
    shared::ArenaId secondary;
    std::int64_t bot_100_lag;  // after 10 s
  };
  for (auto [controlled, fps, primary_lag, secondary, bot_100_lag] : {Case{0, 120, 0, 100, 0},
                                                                      {0, 30, 811, 100, 600},
                                                                      {0, 20, 1211, 100, 600},
                                                                      {0, 16, 1371, 100, 600},
                                                                      {0, 15, 1411, 100, 600},
                                                                      {103, 120, 0, 103, 600},
                                                                      {103, 30, 811, 103, 600}}) {
    SCOPED_TRACE(testing::Message() << "controlled " << controlled << " at " << fps << " fps");
    NetworkMatch match;
    match.handleArenaAssignment({controlled, 103});
    match.handleSpectateNotice({103, {100, 101, 102, 103}});
    match.startMatch(0);
    for (shared::ArenaId arena : {100u, 101u, 102u, 103u}) match.handleArenaBootstrap(bootstrapFor(arena, arena));
    SlowClient client(match, {100, 101, 102}, fps);
    client.serverAhead(1500);
    ArenaPlaybackState& watched = *match.findArenaPlaybackState(100);
    match.stepArenaPlayback(watched, 1500 - NetworkMatch::kPlaybackDelayFrames, 1500);
    ASSERT_EQ(client.lag(100), 0);

    for (int tab = 0; tab < 3; ++tab) match.cyclePrimaryArenaView(+1);
    ASSERT_EQ(match.selectedPrimaryArenaId(), 102u);
    ASSERT_EQ(match.selectedSecondaryArenaId(102), secondary);
    ASSERT_EQ(client.lag(102), 1411);
    client.drawSeconds(10);
    EXPECT_NEAR(client.lag(102), primary_lag, 4);
    EXPECT_NEAR(client.lag(100), bot_100_lag, 4);
  }
}

TEST(NetworkMatchPlayback, AGapHaltsTheArenaWithOneWarningUntilItsNextBootstrap) {
  NetworkMatch match;
  watch(match, {7});
  match.handleArenaBootstrap(bootstrapFor(7, 11, 200));
  for (std::uint32_t frame = 201; frame <= 300; ++frame) match.handleArenaInputFrame(inputFrame(7, frame));
  for (int pass = 0; pass < 3; ++pass) match.runPlaybackPass(nullptr);
  match.handleArenaInputFrame(inputFrame(7, 200));
  match.runPlaybackPass(nullptr);
  EXPECT_EQ(echoedTexts(match),
            (std::vector<std::string>{
                "network playback warning: arena 7 expected input frame 200 but first queued frame is 201 "
                "(queued=100, recv=301)",
                "network playback stalled: arena 7 sim=0 next=200 target=211 recv=301 queued=100 first=201",
                "network playback warning: arena 7 dropped out-of-order input frame 200 after queued frame 300"}));
  EXPECT_EQ(match.findArenaPlaybackState(7)->next_frame_to_simulate, 200u);

  // A new start within the queued inputs plays on toward the target (frame 211) from there, once the
  // server's next input shows that it goes on after them.
  match.handleArenaBootstrap(bootstrapFor(7, 11, 205));
  match.handleArenaInputFrame(inputFrame(7, 301));
  match.runPlaybackPass(nullptr);
  EXPECT_EQ(match.findArenaPlaybackState(7)->next_frame_to_simulate, 209u);
}

TEST(NetworkMatchHashes, EverySampleOfARemoteArenaIsComparedAtItsOwnFrameHoweverFastItCatchesUp) {
  // The last start runs the frame numbers past 2^32 to 0 after 296 frames.
  for (std::uint32_t start_frame : {0u, 300u, kFramesPastTheWrap}) {
    const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 77, start_frame);
    const auto reference = referenceHashes(bootstrap, 400);
    NetworkMatch match;
    watch(match, {7});
    match.handleArenaBootstrap(bootstrap);
    for (std::uint32_t step = 0; step < 400; ++step) {
      const std::uint32_t frame = start_frame + step;
      match.handleArenaInputFrame(scriptedInputFrame(7, frame));
      // The server hashes a frame once it holds that frame's input.
      match.handleArenaHashSample({7, frame, reference.at(frame), frame});
    }
    for (int pass = 0; pass < 100; ++pass) match.runPlaybackPass(nullptr);
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
    ASSERT_EQ(record.next_frame_to_simulate, start_frame + 311) << start_frame;
    EXPECT_EQ(record.hash_samples_compared, 312u) << start_frame;
    EXPECT_EQ(record.hash_samples_mismatched, 0u);
    EXPECT_EQ(record.hash_samples_unchecked, 0u);
    EXPECT_EQ(record.pending_hashes.size(), 88u);  // ahead of the arena, still waiting
    EXPECT_TRUE(match.takeNotices().empty());
  }
}

TEST(NetworkMatchHashes, TheControlledArenasLateSamplesAreComparedAgainstItsHistory) {
  // The second start runs the frame numbers past 2^32 to 0 after 296 frames.
  for (std::uint32_t start_frame : {300u, kFramesPastTheWrap}) {
    const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 77, start_frame);
    const auto reference = referenceHashes(bootstrap, 400);
    NetworkMatch match;
    match.handleArenaAssignment({7, 7});
    match.startMatch(0);
    match.takeNotices();
    LiveGameState local{makeDefaultLiveGameConfig()};
    TestArenaHost host(local);
    match.handleArenaBootstrap(bootstrap, &host);
    ASSERT_TRUE(match.controlledArenaReady());
    for (std::uint32_t steps = 0; steps < 400; steps += 2) {
      // Two fixed steps in one rendered frame, then the pass: the server's samples trail the arena.
      for (std::uint32_t step = steps; step < steps + 2; ++step) {
        const LiveGameInput input = netplay::decodeArenaInputFrame(scriptedInputFrame(7, start_frame + step));
        match.stepControlledArena(local, input, true);
      }
      if (steps >= 10) {
        for (std::uint32_t late = steps - 10; late < steps - 8; ++late) {
          match.handleArenaHashSample({7, start_frame + late, reference.at(start_frame + late), start_frame + late});
        }
      }
      match.runPlaybackPass(&local);
    }
    const std::vector<shared::ArenaInputFrame> sent = requestsOf<shared::ArenaInputFrame>(match);
    ASSERT_EQ(sent.size(), 400u);
    for (std::uint32_t step = 0; step < 400; ++step) ASSERT_EQ(sent[step].frame_index, start_frame + step) << step;
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
    EXPECT_EQ(record.hash_samples_compared, 390u) << start_frame;
    EXPECT_EQ(record.hash_samples_unchecked, 0u) << start_frame;
    EXPECT_EQ(record.hash_samples_mismatched, 0u) << start_frame;
    EXPECT_TRUE(match.takeNotices().empty()) << start_frame;

    // Too late to check, unconfirmed, and not yet reached: counted or kept, never compared.
    const std::uint32_t now = start_frame + 400;
    const std::uint32_t forgotten = now - ArenaHashHistory::kCapacity - 1;
    match.handleArenaHashSample({7, forgotten, 1, now});
    match.handleArenaHashSample({7, now - 50, 12345, now - 100});
    match.handleArenaHashSample({7, now + 200, 12345, now + 200});
    match.runPlaybackPass(&local);
    EXPECT_EQ(record.hash_samples_compared, 390u);
    EXPECT_EQ(record.hash_samples_unchecked, 2u);
    EXPECT_EQ(record.pending_hashes.size(), 1u);
    EXPECT_EQ(echoedTexts(match),
              (std::vector<std::string>{"network playback warning: arena 7 cannot check hash frame " +
                                        std::to_string(forgotten) + ": the arena is at frame " + std::to_string(now) +
                                        " and keeps the hashes of its last 256 frames"}));
  }
}

// A server confirms the inputs up to the frame before a sample's frame at the least: a sample whose
// confirmed input frame is its own frame or the one before is compared, one further back is not.
TEST(NetworkMatchHashes, ASampleIsComparedWhenTheServerHoldsTheInputsUpToTheFrameBeforeIt) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 77);
  const auto reference = referenceHashes(bootstrap, 300);
  struct Case {
    std::uint32_t confirmed_behind;  // confirmed_input_frame = frame_index - this
    bool compared;
  };
  for (const bool controlled : {false, true}) {
    for (const auto [behind, compared] : {Case{0, true}, {1, true}, {2, false}}) {
      NetworkMatch match;
      LiveGameState local{makeDefaultLiveGameConfig()};
      TestArenaHost host(local);
      if (controlled) {
        match.handleArenaAssignment({7, 7});
        match.startMatch(0);
        match.handleArenaBootstrap(bootstrap, &host);
        for (std::uint32_t frame = 0; frame < 200; ++frame) {
          match.stepControlledArena(local, netplay::decodeArenaInputFrame(scriptedInputFrame(7, frame)), true);
        }
      } else {
        watch(match, {7});
        match.handleArenaBootstrap(bootstrap);
        for (std::uint32_t frame = 0; frame < 300; ++frame) match.handleArenaInputFrame(scriptedInputFrame(7, frame));
      }
      match.takeNotices();
      // A right hash, then a wrong one: each is compared, or each is let go unchecked.
      match.handleArenaHashSample({7, 100, reference.at(100), 100 - behind});
      match.handleArenaHashSample({7, 120, reference.at(120) + 1, 120 - behind});
      for (int pass = 0; pass < 100; ++pass) match.runPlaybackPass(controlled ? &local : nullptr);
      const ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
      ASSERT_GE(controlled ? local.simulationFrame() : record.next_frame_to_simulate, 200u);
      const std::string which = std::string(controlled ? "controlled" : "replayed") +
                                " arena, confirmed_input_frame = frame - " + std::to_string(behind);
      EXPECT_EQ(record.hash_samples_compared, compared ? 2u : 0u) << which;
      EXPECT_EQ(record.hash_samples_mismatched, compared ? 1u : 0u) << which;
      EXPECT_EQ(record.hash_samples_unchecked, compared ? 0u : 2u) << which;
      EXPECT_EQ(arenaLogTexts(match.takeNotices()).size(), compared ? 1u : 0u) << which;
    }
  }
}

TEST(NetworkMatchDesync, OneWrongHashGivesOneLineAndWithDebuggingOneDumpAndOneServerRequest) {
  TempDirectory directory;
  for (bool debugging : {false, true}) {
    NetworkMatch match;
    match.setDumpDirectory(directory.path() / (debugging ? "on" : "off"));
    match.setDebugDesyncEnabled(debugging);
    watch(match, {7});
    match.handleArenaBootstrap(bootstrapFor(7, 5));
    ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
    const std::uint64_t start_hash = record.sim.deterministicStateHash();
    // Frame 0 is a frame like any other, and a second report of the same frame writes no second dump.
    match.handleArenaHashSample({7, 0, start_hash + 1, 0});
    match.handleArenaHashSample({7, 0, start_hash + 2, 0});
    match.runPlaybackPass(nullptr);
    const std::vector<MatchNotice> notices = match.takeNotices();
    const std::vector<std::string> lines = arenaLogTexts(notices);
    const std::string desync = "arena 7 desync at frame 0 local=" + std::to_string(start_hash) + " server=";
    ASSERT_EQ(lines.size(), debugging ? 3u : 2u);
    EXPECT_EQ(lines[0], desync + std::to_string(start_hash + 1));
    const std::vector<shared::DebugArenaDumpRequest> dump_requests = requestsOf<shared::DebugArenaDumpRequest>(match);
    if (!debugging) {
      EXPECT_TRUE(dump_requests.empty());
      EXPECT_FALSE(std::filesystem::exists(directory.path() / "off"));
      continue;
    }
    EXPECT_EQ(lines[2], desync + std::to_string(start_hash + 2));
    ASSERT_EQ(dump_requests.size(), 1u);
    EXPECT_EQ(dump_requests[0], (shared::DebugArenaDumpRequest{7, 0}));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path() / "on"))
      files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    ASSERT_EQ(name.size(), 15 + std::string("_desync_arena7_frame0.txt").size()) << name;
    EXPECT_EQ(name.substr(15), "_desync_arena7_frame0.txt");
    EXPECT_EQ(name[8], '_');
    EXPECT_EQ(lines[1],
              "wrote client desync dump " + files[0].string() + " server_hash=" + std::to_string(start_hash + 1));
    EXPECT_EQ(testing_support::readWholeFile(files[0]),
              "arena_id=7 source=client\n" + record.sim.deterministicStateDump() + "\n");
    EXPECT_EQ(record.hash_samples_mismatched, 2u);
  }
}

TEST(NetworkMatchDesync, TheDumpOfAReplayedArenaShowsTheFrameThatDiffered) {
  TempDirectory directory;
  const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 77, 100);
  NetworkMatch match;
  match.setDumpDirectory(directory.path());
  match.setDebugDesyncEnabled(true);
  watch(match, {7});
  match.handleArenaBootstrap(bootstrap);
  for (std::uint32_t frame = 100; frame < 200; ++frame) match.handleArenaInputFrame(scriptedInputFrame(7, frame));
  match.handleArenaHashSample({7, 102, 1, 102});
  match.runPlaybackPass(nullptr);  // four steps in one pass, to frame 104
  ASSERT_EQ(match.findArenaPlaybackState(7)->next_frame_to_simulate, 104u);

  NetworkMatch reference;
  reference.handleArenaBootstrap(bootstrap);
  LiveGameState& arena = reference.findArenaPlaybackState(7)->sim;
  for (std::uint32_t frame = 100; frame < 102; ++frame) {
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight,
                 netplay::decodeArenaInputFrame(scriptedInputFrame(7, frame)));
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().substr(15), "_desync_arena7_frame2.txt");
  EXPECT_EQ(testing_support::readWholeFile(files[0]),
            "arena_id=7 source=client\n" + arena.deterministicStateDump() + "\n");
  EXPECT_EQ(requestsOf<shared::DebugArenaDumpRequest>(match), (std::vector<shared::DebugArenaDumpRequest>{{7, 102}}));
}

TEST(NetworkMatchDesync, ADumpThatCannotBeWrittenSaysWhy) {
  TempDirectory directory;
  std::ofstream(directory.path() / "occupied") << "a file where the dump directory should be";
  NetworkMatch match;
  match.setDumpDirectory(directory.path() / "occupied");
  match.setDebugDesyncEnabled(true);
  watch(match, {7});
  match.handleArenaBootstrap(bootstrapFor(7, 5));
  match.handleArenaHashSample({7, 0, 1, 0});
  match.runPlaybackPass(nullptr);
  const std::vector<std::string> lines = arenaLogTexts(match.takeNotices());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("failed to write client desync dump " + (directory.path() / "occupied").string(), 0), 0u)
      << lines[1];
  EXPECT_NE(lines[1].find(": cannot create "), std::string::npos) << lines[1];
}

// A server that sends a wrong hash for every frame of every arena: the desyncs are all logged, but the
// dumps (files here and requests for the server's) stop at their bounds, each bound said in one line.
TEST(NetworkMatchDesync, AutomaticDumpsStopAtTheirBoundPerArenaAndInAllWithOneLineEach) {
  constexpr std::uint32_t kWrongFrames = 30;
  const std::size_t arenas = NetworkMatch::kMaxAutoDumps / NetworkMatch::kMaxAutoDumpsPerArena + 2;
  TempDirectory directory;
  NetworkMatch match;
  match.setDumpDirectory(directory.path());
  match.setDebugDesyncEnabled(true);
  const auto sendWrongHashes = [&](shared::ArenaId arena) {
    match.handleArenaBootstrap(bootstrapFor(arena, arena));
    for (std::uint32_t frame = 0; frame < kWrongFrames; ++frame) {
      match.handleArenaInputFrame(scriptedInputFrame(arena, frame));
      match.handleArenaHashSample({arena, frame + 1, 1, frame + 1});
    }
    match.stepArenaPlayback(*match.findArenaPlaybackState(arena), kWrongFrames, kWrongFrames);
  };
  for (shared::ArenaId arena = 1; arena <= arenas; ++arena) sendWrongHashes(arena);

  const auto dumpFiles = [&] {
    std::map<std::string, std::size_t> per_arena;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
      const std::string name = entry.path().filename().string();
      per_arena[name.substr(0, name.find("_frame")).substr(15)] += 1;
    }
    return per_arena;
  };
  std::map<std::string, std::size_t> expected_files;
  for (shared::ArenaId arena = 1; arena <= NetworkMatch::kMaxAutoDumps / NetworkMatch::kMaxAutoDumpsPerArena; ++arena) {
    expected_files["_desync_arena" + std::to_string(arena)] = NetworkMatch::kMaxAutoDumpsPerArena;
  }
  EXPECT_EQ(dumpFiles(), expected_files);
  EXPECT_EQ(requestsOf<shared::DebugArenaDumpRequest>(match).size(), NetworkMatch::kMaxAutoDumps);
  std::size_t desyncs = 0;
  std::vector<std::string> skipped;
  for (const std::string& line : arenaLogTexts(match.takeNotices())) {
    if (line.find(" desync at frame ") != std::string::npos) desyncs += 1;
    if (line.find("skipped") != std::string::npos) skipped.push_back(line);
  }
  EXPECT_EQ(desyncs, arenas * kWrongFrames);
  std::vector<std::string> expected_skips;
  for (shared::ArenaId arena = 1; arena <= NetworkMatch::kMaxAutoDumps / NetworkMatch::kMaxAutoDumpsPerArena; ++arena) {
    expected_skips.push_back("10 automatic desync dumps written for arena " + std::to_string(arena) +
                             "; further dumps of it are skipped");
  }
  expected_skips.push_back("40 automatic desync dumps written; further dumps are skipped");
  EXPECT_EQ(skipped, expected_skips);

  // The bounds are the session's: the next one starts with its own.
  match.reset();
  match.setDumpDirectory(directory.path() / "next");
  match.setDebugDesyncEnabled(true);
  sendWrongHashes(1);
  std::size_t next_files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory.path() / "next"))
    ++next_files;
  EXPECT_EQ(next_files, NetworkMatch::kMaxAutoDumpsPerArena);
}

// The local arena of one client and its replayed copy on another reach the same hash at every frame,
// with a start frame that is not 0, analogue movement and garbage arriving for the controlled arena.
TEST(NetworkMatchDeterminism, TheControlledArenaAndItsReplayAgreeFrameByFrame) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(100, 4242, 500);
  NetworkMatch owner;
  owner.handleArenaAssignment({100, 100});
  owner.startMatch(0);
  NetworkMatch viewer;
  watch(viewer, {100});
  const shared::ArenaEvent garbage{100, 640, shared::ArenaEventKind::GarbageAttackScheduled, 101,
                                   3 | (1u << shared::kGarbageAttackAuxBonusShift)};
  // The owner hears of the attack early, the viewer only halfway through.
  owner.handleArenaEvent(garbage);
  LiveGameState local{makeDefaultLiveGameConfig()};
  TestArenaHost host(local);
  owner.handleArenaBootstrap(bootstrap, &host);
  ASSERT_TRUE(owner.controlledArenaReady());
  viewer.handleArenaBootstrap(bootstrap);

  std::map<std::uint32_t, std::uint64_t> owner_hashes{{500, local.deterministicStateHash()}};
  bool saw_scheduled_attack = false;
  for (std::uint32_t frame = 500; frame < 900; ++frame) {
    LiveGameInput input = netplay::decodeArenaInputFrame(scriptedInputFrame(100, frame));
    input.move_x *= 0.6f;  // a stick half way: quantised on the wire, so the owner must step on that too
    owner.stepControlledArena(local, input, true);
    owner_hashes[frame + 1] = local.deterministicStateHash();
    saw_scheduled_attack |= local.nextScheduledGarbageAttackFrame().has_value() &&
                            *local.nextScheduledGarbageAttackFrame() > local.simulationFrame();
    for (const shared::ArenaInputFrame& sent : requestsOf<shared::ArenaInputFrame>(owner)) {
      viewer.handleArenaInputFrame(sent);
    }
    if (frame == 560) viewer.handleArenaEvent(garbage);
  }
  EXPECT_TRUE(saw_scheduled_attack);  // the attack waited its start-up delay, warning the player
  EXPECT_FALSE(local.garbageEmitters().empty() && local.nextScheduledGarbageAttackFrame().has_value());
  for (const auto& [frame, hash] : owner_hashes) {
    viewer.handleArenaHashSample({100, frame, hash, frame});
  }
  for (int pass = 0; pass < 200; ++pass) viewer.runPlaybackPass(nullptr);
  const ArenaPlaybackState& replay = *viewer.findArenaPlaybackState(100);
  EXPECT_EQ(replay.next_frame_to_simulate, 900u - NetworkMatch::kPlaybackDelayFrames + 1);
  EXPECT_EQ(replay.hash_samples_compared, 312u);
  EXPECT_EQ(replay.hash_samples_mismatched, 0u);
  EXPECT_TRUE(arenaLogTexts(viewer.takeNotices()).empty());
}

// Until a bootstrap starts the local arena from it, a controlled arena is replayed like any other: a
// spectator given control of the arena it watches, in play, and made a spectator again before any
// bootstrap came, keeps its inputs queued, steps it in view and compares its samples.
TEST(NetworkMatchControl, AControlledArenaTheLocalArenaDoesNotFlyIsReplayedLikeAnyOther) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(1, 21);
  const auto reference = referenceHashes(bootstrap, 700);
  NetworkMatch match;
  LiveGameState local{makeDefaultLiveGameConfig()};
  TestArenaHost host(local);
  match.handleArenaAssignment({0, 1}, &host);
  match.handleSpectateNotice({1, {1}});
  match.startMatch(0);
  match.handleArenaBootstrap(bootstrap, &host);
  std::uint32_t sent = 0;
  const auto serverPlays = [&](std::uint32_t until) {
    for (; sent < until; ++sent) {
      match.handleArenaInputFrame(scriptedInputFrame(1, sent));
      if (sent % 60 == 0) match.handleArenaHashSample({1, sent, reference.at(sent), sent});
    }
    for (int pass = 0; pass < 80; ++pass) match.runPlaybackPass(host.localArena());
  };
  serverPlays(240);
  match.handleArenaAssignment({1, 1}, &host);
  EXPECT_EQ(echoedTexts(match), (std::vector<std::string>{
                                    "server assigned control of arena 1",
                                    "arena 1 is already in play; this client takes it over from its next bootstrap"}));
  EXPECT_FALSE(match.controlledArenaReady());
  serverPlays(480);
  match.handleArenaAssignment({0, 1}, &host);
  match.handleArenaHashSample({1, 600, reference.at(600) + 1, 600});
  serverPlays(700);
  const ArenaPlaybackState& record = *match.findArenaPlaybackState(1);
  EXPECT_EQ(record.next_frame_to_simulate, 700u - NetworkMatch::kPlaybackDelayFrames + 1);
  EXPECT_EQ(record.hash_samples_compared, 12u);  // frames 0 to 600, and the wrong one of frame 600
  EXPECT_EQ(record.hash_samples_mismatched, 1u);
  EXPECT_EQ(arenaLogTexts(match.takeNotices()).size(), 1u);
  EXPECT_EQ(host.localArena(), nullptr);
}

TEST(NetworkMatchGarbage, GarbageForTheControlledArenaLandsOnItsFrameOrLateWithAWarning) {
  struct Case {
    std::uint32_t spawn_frame;
    std::uint32_t applied_at_local_frame;
    bool late;
  };
  // The arena's start-up delay is 48 frames: an attack due at 148 is applied before step 100.
  for (auto [spawn, applied_at, late] : {Case{148, 100, false}, {160, 112, false}, {60, 100, true}}) {
    NetworkMatch match;
    match.handleArenaAssignment({7, 7});
    match.startMatch(0);
    LiveGameState local{makeDefaultLiveGameConfig()};
    TestArenaHost host(local);
    match.handleArenaBootstrap(bootstrapFor(7, 5), &host);
    for (std::uint32_t frame = 0; frame < 100; ++frame) match.stepControlledArena(local, LiveGameInput{}, false);
    match.takeNotices();
    match.handleArenaEvent({7, spawn, shared::ArenaEventKind::GarbageAttackScheduled, 9, 2});
    std::optional<std::uint64_t> scheduled_at;
    for (std::uint32_t frame = 100; frame < 120 && !scheduled_at; ++frame) {
      match.stepControlledArena(local, LiveGameInput{}, false);
      if (local.nextScheduledGarbageAttackSourceArenaId() == 9u || !local.garbageEmitters().empty()) {
        scheduled_at = frame;
      }
    }
    EXPECT_EQ(scheduled_at, applied_at) << spawn;
    const std::vector<std::string> warning{
        "network playback warning: arena 7 received garbage attack due at frame 12 after the arena reached frame 100"};
    EXPECT_EQ(echoedTexts(match), late ? warning : std::vector<std::string>{}) << spawn;
  }
}

TEST(NetworkMatchLifecycle, NothingOfAnEarlierMatchReachesTheNextOne) {
  NetworkMatch match;
  watch(match, {100});
  match.handleArenaBootstrap(bootstrapFor(100, 9));
  for (std::uint32_t frame = 0; frame < 50; ++frame) match.handleArenaInputFrame(inputFrame(100, frame));
  match.handleArenaHashSample({100, 40, 1, 40});
  match.handleArenaEvent({100, 300, shared::ArenaEventKind::GarbageAttackScheduled, 1, 0});

  // The next match's notice touches no record; the arena's bootstrap in that match drops what it held.
  match.startMatch(0);
  ASSERT_EQ(match.playbacks().size(), 1u);
  EXPECT_EQ(match.findArenaPlaybackState(100)->pending_inputs.size(), 50u);
  match.handleArenaBootstrap(bootstrapFor(100, 10));
  const ArenaPlaybackState& record = *match.findArenaPlaybackState(100);
  EXPECT_TRUE(record.pending_inputs.empty());
  EXPECT_TRUE(record.pending_hashes.empty());
  EXPECT_TRUE(record.pending_events.empty());
  EXPECT_EQ(record.highest_frame_received, 0u);
  EXPECT_EQ(match.selectedPrimaryArenaId(), 100u);  // the view chosen in the first match stays

  match.reset();
  EXPECT_TRUE(match.playbacks().empty());
  EXPECT_FALSE(match.liveGameActive());
  EXPECT_EQ(match.selectedPrimaryArenaId(), 0u);
}

// A server may send a match's assignment and bootstraps before its start notice or after it. Either
// way the match plays: the local arena steps and the remote ones replay. And a second match, even one
// that reuses the arena ids, starts from its bootstraps with nothing of the first: neither its
// inputs, samples and garbage, nor its arenas in view.
TEST(NetworkMatchLifecycle, AMatchPlaysWhetherItsNoticeOrItsBootstrapsComeFirstAndTheNextStartsAfresh) {
  for (const bool notice_first : {true, false}) {
    SCOPED_TRACE(notice_first ? "notice first" : "bootstraps first");
    NetworkMatch match;
    LiveGameState local{makeDefaultLiveGameConfig()};
    TestArenaHost host(local);
    const auto begin = [&](std::uint64_t seed, std::vector<shared::ArenaId> arenas) {
      if (notice_first) match.startMatch(0);
      match.handleArenaAssignment({7, 7}, &host);
      match.handleSpectateNotice({7, arenas});
      for (shared::ArenaId arena : arenas) match.handleArenaBootstrap(bootstrapFor(arena, seed + arena), &host);
      if (!notice_first) match.startMatch(0);
    };
    begin(1, {7, 8, 9});
    ASSERT_TRUE(match.controlledArenaReady());
    for (int step = 0; step < 3; ++step) match.stepControlledArena(local, LiveGameInput{}, true);
    EXPECT_EQ(local.simulationFrame(), 3u);
    for (std::uint32_t frame = 0; frame < 200; ++frame) {
      for (shared::ArenaId arena : {8u, 9u}) match.handleArenaInputFrame(scriptedInputFrame(arena, frame));
    }
    match.handleArenaHashSample({8, 150, 1, 150});
    match.handleArenaEvent({8, 150, shared::ArenaEventKind::GarbageAttackScheduled, 9, 0});
    for (int pass = 0; pass < 10; ++pass) match.runPlaybackPass(&local);
    EXPECT_EQ(match.findArenaPlaybackState(8)->next_frame_to_simulate, 40u);

    // The second match reuses arenas 7 and 8; arena 9 is not in it.
    begin(100, {7, 8});
    ASSERT_TRUE(match.controlledArenaReady());
    // Arena 9 is not in the second match: its record is left as it was, out of view and never stepped.
    const std::vector<std::uint32_t>& visible = match.views().visibleArenaIds();
    EXPECT_EQ(std::find(visible.begin(), visible.end(), 9u), visible.end());
    ASSERT_NE(match.findArenaPlaybackState(9), nullptr);
    EXPECT_EQ(match.findArenaPlaybackState(9)->next_frame_to_simulate, 0u);
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(8);
    EXPECT_TRUE(record.pending_inputs.empty());
    EXPECT_TRUE(record.pending_hashes.empty());
    EXPECT_TRUE(record.pending_events.empty());
    EXPECT_EQ(record.next_frame_to_simulate, 0u);
    EXPECT_EQ(record.highest_frame_received, 0u);
    EXPECT_EQ(record.sim.deterministicStateHash(),
              startArena(netplay::arenaStartOf(bootstrapFor(8, 108))).deterministicStateHash());
    match.takeNotices();
    for (std::uint32_t frame = 0; frame < 100; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));
    match.runPlaybackPass(&local);
    EXPECT_EQ(match.findArenaPlaybackState(8)->next_frame_to_simulate, 4u);
    EXPECT_TRUE(echoedTexts(match).empty());
  }
}

// The protocol fixes no order between a start notice and the match's first play, and a server may
// send a second notice in the middle of play. In each order nothing received for the match is lost:
// the local arena steps on, garbage sent for it lands, and the replayed arena plays every frame.
TEST(NetworkMatchLifecycle, PlayBeforeTheStartNoticeOrASecondNoticeMidMatchLosesNothing) {
  struct Case {
    const char* name;
    bool notice_before_play;
    bool second_notice;
  };
  for (const auto& [name, notice_before_play, second_notice] :
       {Case{"play before the notice", false, false}, Case{"a second notice mid-match", true, true}}) {
    SCOPED_TRACE(name);
    NetworkMatch match;
    match.handleArenaAssignment({7, 7});
    match.handleSpectateNotice({7, {7, 8}});
    LiveGameState local{makeDefaultLiveGameConfig()};
    TestArenaHost host(local);
    match.handleArenaBootstrap(bootstrapFor(7, 3), &host);
    match.handleArenaBootstrap(bootstrapFor(8, 4));
    match.takeNotices();
    if (notice_before_play) match.startMatch(0);
    for (std::uint32_t frame = 0; frame < 100; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));
    match.handleArenaHashSample({8, 5, 1, 5});
    match.handleArenaEvent({7, 60, shared::ArenaEventKind::GarbageAttackScheduled, 8, 0});
    match.startMatch(0);
    if (second_notice) match.startMatch(0);

    ASSERT_TRUE(match.controlledArenaReady());
    for (int step = 0; step < 20; ++step) match.stepControlledArena(local, LiveGameInput{}, true);
    EXPECT_EQ(local.simulationFrame(), 20u);
    EXPECT_EQ(local.nextScheduledGarbageAttackSourceArenaId(), 8u);
    EXPECT_EQ(requestsOf<shared::ArenaInputFrame>(match).size(), 20u);
    const ArenaPlaybackState& remote = *match.findArenaPlaybackState(8);
    EXPECT_EQ(remote.pending_inputs.size(), 100u);
    EXPECT_EQ(remote.pending_hashes.size(), 1u);
    for (std::uint32_t frame = 100; frame < 110; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));
    for (int pass = 0; pass < 5; ++pass) match.runPlaybackPass(&local);
    EXPECT_EQ(remote.next_frame_to_simulate, 20u);
    EXPECT_EQ(remote.hash_samples_compared, 1u);
    EXPECT_TRUE(echoedTexts(match).empty());
  }
}

// Records outlive their match, so a server that numbers every match's arenas afresh fills the table in
// a long session. A new arena then takes the place of the one named longest ago; the controlled and
// viewed arenas keep theirs, and every match plays.
TEST(NetworkMatchBounds, ALongSessionOfMatchesWithFreshArenaIdsKeepsPlaying) {
  NetworkMatch match;
  LiveGameState local{makeDefaultLiveGameConfig()};
  TestArenaHost host(local);
  constexpr shared::ArenaId kArenasPerMatch = 5;
  for (shared::ArenaId first = 1; first < 1 + 100 * kArenasPerMatch; first += kArenasPerMatch) {
    match.startMatch(0);
    match.handleArenaAssignment({first, first}, &host);
    std::vector<std::uint32_t> arenas;
    for (shared::ArenaId arena = first; arena < first + kArenasPerMatch; ++arena) arenas.push_back(arena);
    match.handleSpectateNotice({first, arenas});
    for (shared::ArenaId arena : arenas) match.handleArenaBootstrap(bootstrapFor(arena, arena), &host);
    for (shared::ArenaId arena : arenas) match.handleArenaInputFrame(inputFrame(arena, 0));
    ASSERT_TRUE(match.controlledArenaReady()) << first;
    EXPECT_LE(match.playbacks().size(), NetworkMatch::kMaxArenaRecords);
    for (shared::ArenaId arena : arenas) EXPECT_NE(match.findArenaPlaybackState(arena), nullptr) << arena;
  }
  EXPECT_EQ(match.playbacks().size(), NetworkMatch::kMaxArenaRecords);
  EXPECT_EQ(match.findArenaPlaybackState(1), nullptr);  // of the first match, given up
}

TEST(NetworkMatchLifecycle, TheControlledArenaStepsOnlyOnceThisMatchHasStartedIt) {
  NetworkMatch match;
  match.handleArenaAssignment({7, 7});
  match.startMatch(0);
  LiveGameState local = startArena(ArenaStart{.seed = 3});
  EXPECT_FALSE(match.controlledArenaReady());
  match.stepControlledArena(local, LiveGameInput{}, true);
  EXPECT_EQ(local.simulationFrame(), 0u);
  EXPECT_TRUE(match.takeRequests().empty());

  TestArenaHost host(local);
  match.handleArenaBootstrap(bootstrapFor(7, 3), &host);
  EXPECT_TRUE(match.controlledArenaReady());
  LiveGameInput garbage;
  garbage.garbage_triggered = true;
  match.stepControlledArena(local, garbage, true);
  const std::vector<MatchRequest> requests = match.takeRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(std::get<shared::GarbageAttackRequest>(requests[0]), (shared::GarbageAttackRequest{7, 0}));
  EXPECT_EQ(std::get<shared::ArenaInputFrame>(requests[1]).frame_index, 0u);
  // Without a session the arena still steps and nothing is queued for sending.
  match.stepControlledArena(local, garbage, false);
  EXPECT_EQ(local.simulationFrame(), 2u);
  EXPECT_TRUE(match.takeRequests().empty());
}

// The controlled arena is shown by the local arena alone; once this client no longer controls it, its
// record shows it, from where the local arena left it.
TEST(NetworkMatchLifecycle, TheLocalArenaShowsTheControlledArenaUntilControlIsLost) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 3, 40);
  NetworkMatch match;
  match.handleArenaAssignment({7, 7});
  match.startMatch(0);
  LiveGameState local{makeDefaultLiveGameConfig()};
  TestArenaHost host(local);
  match.handleArenaBootstrap(bootstrap, &host);
  for (int step = 0; step < 5; ++step) match.stepControlledArena(local, LiveGameInput{}, true);
  EXPECT_EQ(match.arenaState(7, &local), &local);
  EXPECT_EQ(match.arenaState(7, nullptr), nullptr);
  const std::uint64_t played = local.deterministicStateHash();

  match.handleArenaAssignment({0, 7}, &host);
  EXPECT_EQ(host.localArena(), nullptr);
  const LiveGameState* replay = match.arenaState(7, &local);
  ASSERT_NE(replay, nullptr);
  ASSERT_NE(replay, &local);
  EXPECT_EQ(replay->simulationFrame(), 5u);
  EXPECT_EQ(replay->deterministicStateHash(), played);
  EXPECT_TRUE(match.arenaPanel(7, &local).replayed);
}

// A match of arena 7, played here from `own_bootstrap`, and arena 8, the server's, both in view.
void startTwoArenaMatch(NetworkMatch& match, LocalArenaOwner& owner, const shared::ArenaBootstrap& own_bootstrap) {
  owner.assign({7, 7});
  match.handleSpectateNotice({7, {7, 8}});
  owner.bootstrap(own_bootstrap);
  owner.bootstrap(bootstrapFor(8, 8));
  match.startMatch(0);
}

// The input frames a match queued for sending, as "arena:frame".
std::vector<std::string> inputFramesSent(NetworkMatch& match) {
  std::vector<std::string> sent;
  for (const shared::ArenaInputFrame& frame : requestsOf<shared::ArenaInputFrame>(match)) {
    sent.push_back(std::to_string(frame.arena_id) + ":" + std::to_string(frame.frame_index));
  }
  return sent;
}

std::vector<std::string> framesOf(shared::ArenaId arena, std::uint32_t first, std::uint32_t count) {
  std::vector<std::string> frames;
  for (std::uint32_t frame = first; frame < first + count; ++frame) {
    frames.push_back(std::to_string(arena) + ":" + std::to_string(frame));
  }
  return frames;
}

// The protocol fixes no order between a match's assignment and its bootstraps. The local arena starts
// from the bootstrap of the arena this client controls whichever comes last, and in the next match,
// whose arenas have new ids, it flies the new arena from its start frame: never the last match's arena
// under the new id, and nothing more under the old one.
TEST(NetworkMatchControl, TheLocalArenaStartsFromItsBootstrapWhicheverOfItAndTheAssignmentComesLast) {
  for (const bool assignment_last : {false, true}) {
    SCOPED_TRACE(assignment_last ? "bootstraps, assignment, notice" : "assignment, bootstraps, notice");
    NetworkMatch match;
    LocalArenaOwner owner(match);
    const auto setUp = [&](shared::ArenaId own, shared::ArenaId other, std::uint32_t start_frame) {
      if (!assignment_last) owner.assign({own, own});
      owner.bootstrap(bootstrapFor(own, own, start_frame));
      owner.bootstrap(bootstrapFor(other, other, start_frame));
      if (assignment_last) owner.assign({own, own});
      match.startMatch(0);
    };
    setUp(7, 8, 0);
    ASSERT_TRUE(match.controlledArenaReady());
    owner.step(10);
    EXPECT_EQ(inputFramesSent(match), framesOf(7, 0, 10));

    setUp(9, 10, 500);
    ASSERT_TRUE(match.controlledArenaReady());
    owner.step(10);
    EXPECT_EQ(inputFramesSent(match), framesOf(9, 500, 10));
    const std::map<std::uint32_t, std::uint64_t> reference = referenceHashes(bootstrapFor(9, 9, 500), 10);
    ASSERT_NE(owner.local(), nullptr);
    EXPECT_EQ(owner.local()->deterministicStateHash(), reference.at(510));
    for (const std::string& text : echoedTexts(match)) EXPECT_EQ(text.find("in play"), std::string::npos) << text;
  }
}

// Control moved in the middle of play to an arena the server already streams: the frame from which
// this client plays it is the server's to say, so the local arena waits, with one line, for that
// arena's next bootstrap, and sends nothing meanwhile. The arena it played goes on as a replay.
TEST(NetworkMatchControl, ControlMovedToAnArenaInPlayWaitsForItsNextBootstrapWithOneLine) {
  NetworkMatch match;
  LocalArenaOwner owner(match);
  startTwoArenaMatch(match, owner, bootstrapFor(7, 7));
  owner.step(30);
  for (std::uint32_t frame = 0; frame < 120; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));
  match.takeRequests();
  match.takeNotices();

  owner.assign({8, 7});
  owner.assign({8, 7});  // said again: still one line
  EXPECT_EQ(echoedTexts(match),
            std::vector<std::string>{"arena 8 is already in play; this client takes it over from its next bootstrap"});
  EXPECT_EQ(owner.local(), nullptr);
  EXPECT_FALSE(match.controlledArenaReady());
  owner.step(5);
  EXPECT_TRUE(match.takeRequests().empty());

  owner.bootstrap(bootstrapFor(8, 8, 120));
  ASSERT_TRUE(match.controlledArenaReady());
  owner.step(3);
  EXPECT_EQ(inputFramesSent(match), framesOf(8, 120, 3));
  // Arena 7, still the player's view, replays the server's inputs from where this client left it.
  for (std::uint32_t frame = 30; frame < 160; ++frame) match.handleArenaInputFrame(scriptedInputFrame(7, frame));
  for (int pass = 0; pass < 5; ++pass) match.runPlaybackPass(owner.local());
  EXPECT_EQ(match.selectedPrimaryArenaId(), 7u);
  EXPECT_EQ(match.findArenaPlaybackState(7)->next_frame_to_simulate, 50u);
  EXPECT_TRUE(echoedTexts(match).empty());
}

// Taken away from this client (it becomes a spectator, or controls another arena), the arena goes on
// where its play left it: its record takes the local arena's state, frame and hashes over, replays the
// server's inputs from the next frame on, and compares every sample, those of frames played here too.
TEST(NetworkMatchControl, AnArenaTakenAwayGoesOnFromWhereItsPlayLeftItWithEverySampleCompared) {
  for (const shared::ArenaId now_controlled : {0u, 8u}) {
    SCOPED_TRACE(now_controlled == 0 ? "becomes a spectator" : "controls another arena");
    const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 3);
    const std::map<std::uint32_t, std::uint64_t> reference = referenceHashes(bootstrap, 300);
    const auto sample = [&](std::uint32_t frame) {
      return shared::ArenaHashSample{7, frame, reference.at(frame), frame};
    };
    NetworkMatch match;
    LocalArenaOwner owner(match);
    startTwoArenaMatch(match, owner, bootstrap);
    owner.step(100);
    match.handleArenaHashSample(sample(60));
    match.runPlaybackPass(owner.local());

    owner.assign({now_controlled, 7});
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
    ASSERT_TRUE(record.sim_started);
    EXPECT_EQ(record.next_frame_to_simulate, 100u);
    EXPECT_EQ(record.sim.deterministicStateHash(), reference.at(100));
    // The player's view stays on the arena, shown by its record now.
    EXPECT_EQ(match.selectedPrimaryArenaId(), 7u);
    EXPECT_EQ(match.arenaPanel(7, owner.local()).state, &record.sim);

    // A late sample of a frame played here, then the server's play from the next frame on.
    match.handleArenaHashSample(sample(90));
    for (std::uint32_t frame = 100; frame < 300; ++frame) {
      match.handleArenaInputFrame(scriptedInputFrame(7, frame));
      if (frame % 50 == 0) match.handleArenaHashSample(sample(frame));
    }
    for (int pass = 0; pass < 40; ++pass) match.runPlaybackPass(owner.local());
    EXPECT_EQ(record.next_frame_to_simulate, 211u);  // the input of frame 210, 90 behind the newest, played
    EXPECT_EQ(record.sim.deterministicStateHash(), reference.at(211));
    EXPECT_EQ(record.hash_samples_compared, 5u);  // 60, 90, 100, 150 and 200
    EXPECT_EQ(record.hash_samples_mismatched, 0u);
    EXPECT_EQ(record.hash_samples_unchecked, 0u);
    for (const std::string& text : echoedTexts(match)) EXPECT_EQ(text.find("warning"), std::string::npos) << text;
  }
}

// The ids of a match's two arenas: the client's and the bot's.
struct MatchArenaIds {
  shared::ArenaId own;
  shared::ArenaId bot;
};

// The ways a server may number the arenas of matches in a row: afresh, by player slot with the same or
// swapped owners, or with the client's old arena given to the bot.
struct ArenaIdPolicy {
  const char* name;
  MatchArenaIds (*ids)(std::uint32_t match);
};
constexpr ArenaIdPolicy kArenaIdPolicies[] = {
    {"fresh ids",
     [](std::uint32_t m) {
       return MatchArenaIds{10 * m + 1, 10 * m + 2};
     }},
    {"same ids, same owners",
     [](std::uint32_t) {
       return MatchArenaIds{1, 2};
     }},
    {"same ids, swapped owners",
     [](std::uint32_t m) {
       return m % 2 == 1 ? MatchArenaIds{1, 2} : MatchArenaIds{2, 1};
     }},
    {"the client's old arena to the bot",
     [](std::uint32_t m) {
       return MatchArenaIds{m, m == 1 ? 9u : m - 1};
     }},
};

// Three matches in a row on one link, in every set-up order and with every way a server may number
// its arenas (afresh, by player slot with the same or swapped owners, or the client's old arena given
// to the bot): in each match the local arena flies the match's own arena from its bootstrap, sending
// every input frame under it from the start frame, and the bot's arena replays from its own bootstrap,
// its right samples compared without a line and its one wrong sample reported once. Nothing of an
// earlier match (inputs, samples, garbage, the local arena's play) reaches a later one.
TEST(NetworkMatchLifecycle, MatchesInARowPlayEachFromItsOwnBootstrapsWhateverTheOrderAndTheArenaIds) {
  enum class Order {
    NoticeFirst,
    BootstrapsFirst,
    AssignmentAfterBootstraps,
    PauseBeforeAssignment
  };
  for (const Order row_order :
       {Order::NoticeFirst, Order::BootstrapsFirst, Order::AssignmentAfterBootstraps, Order::PauseBeforeAssignment}) {
    for (const ArenaIdPolicy& policy : kArenaIdPolicies) {
      SCOPED_TRACE(std::string(policy.name) + ", order " + std::to_string(static_cast<int>(row_order)));
      NetworkMatch match;
      LocalArenaOwner owner(match);
      for (std::uint32_t number = 1; number <= 3; ++number) {
        SCOPED_TRACE("match " + std::to_string(number));
        const MatchArenaIds ids = policy.ids(number);
        // The first match sets up notice first, so that no notice lies between its bootstraps and the
        // next match's when those come first.
        const Order order = number == 1 ? Order::NoticeFirst : row_order;
        const shared::ArenaBootstrap own = bootstrapFor(ids.own, 1000 * number + ids.own);
        const shared::ArenaBootstrap bot = bootstrapFor(ids.bot, 1000 * number + ids.bot);
        const auto bot_reference = referenceHashes(bot, 400);
        const auto own_reference = referenceHashes(own, 400);
        // The records' counts go on over the matches that reuse them: each match is told by what it adds.
        std::map<shared::ArenaId, std::pair<std::uint64_t, std::uint64_t>> counted_before;
        for (const ArenaPlaybackState& record : match.playbacks()) {
          counted_before[record.arena_id] = {record.hash_samples_compared, record.hash_samples_mismatched};
        }
        const auto comparedIn = [&](const ArenaPlaybackState& record) {
          return record.hash_samples_compared - counted_before[record.arena_id].first;
        };
        const auto mismatchedIn = [&](const ArenaPlaybackState& record) {
          return record.hash_samples_mismatched - counted_before[record.arena_id].second;
        };
        std::uint32_t bot_frame = 0;
        std::vector<shared::ArenaInputFrame> sent;
        const auto play = [&](std::uint32_t until) {
          for (; bot_frame < until; ++bot_frame) {
            owner.step(1);
            for (const shared::ArenaInputFrame& frame : requestsOf<shared::ArenaInputFrame>(match))
              sent.push_back(frame);
            match.handleArenaInputFrame(scriptedInputFrame(ids.bot, bot_frame));
            if (bot_frame % 50 == 0) {
              const bool wrong = bot_frame == 250;
              match.handleArenaHashSample(
                  {ids.bot, bot_frame, bot_reference.at(bot_frame) + (wrong ? 1 : 0), bot_frame});
            }
            // The server hashes the client's arena once its input came: its samples trail the client.
            if (bot_frame >= 10 && (bot_frame - 10) % 50 == 0) {
              match.handleArenaHashSample({ids.own, bot_frame - 10, own_reference.at(bot_frame - 10), bot_frame - 10});
            }
            match.runPlaybackPass(owner.local());
          }
        };
        const auto assign = [&] {
          owner.assign({ids.own, ids.own});
          match.handleSpectateNotice({ids.own, {ids.own, ids.bot}});
        };
        if (order == Order::NoticeFirst) match.startMatch(0);
        if (order == Order::NoticeFirst || order == Order::BootstrapsFirst) assign();
        owner.bootstrap(own);
        owner.bootstrap(bot);
        if (order == Order::PauseBeforeAssignment) play(30);
        if (order == Order::AssignmentAfterBootstraps || order == Order::PauseBeforeAssignment) assign();
        if (order != Order::NoticeFirst) match.startMatch(0);
        match.takeNotices();
        play(400);

        ASSERT_EQ(match.flownArenaId(), ids.own);
        std::vector<std::uint32_t> own_frames;
        for (const shared::ArenaInputFrame& frame : sent) {
          if (frame.arena_id == ids.own) own_frames.push_back(frame.frame_index);
        }
        ASSERT_FALSE(own_frames.empty());
        for (std::size_t i = 0; i < own_frames.size(); ++i) ASSERT_EQ(own_frames[i], i);
        const ArenaPlaybackState& replay = *match.findArenaPlaybackState(ids.bot);
        EXPECT_EQ(replay.next_frame_to_simulate, 400u - NetworkMatch::kPlaybackDelayFrames + 1);
        EXPECT_EQ(replay.sim.deterministicStateHash(), bot_reference.at(replay.next_frame_to_simulate));
        EXPECT_EQ(mismatchedIn(replay), 1u);
        EXPECT_GE(comparedIn(replay), 6u);
        const ArenaPlaybackState& flown = *match.findArenaPlaybackState(ids.own);
        EXPECT_EQ(mismatchedIn(flown), 0u);
        EXPECT_GE(comparedIn(flown), 7u);
        const std::vector<MatchNotice> notices = match.takeNotices();
        EXPECT_EQ(arenaLogTexts(notices),
                  (std::vector<std::string>{"arena " + std::to_string(ids.bot) +
                                            " desync at frame 250 local=" + std::to_string(bot_reference.at(250)) +
                                            " server=" + std::to_string(bot_reference.at(250) + 1)}));
        for (const MatchNotice& notice : notices) {
          EXPECT_EQ(notice.text.find("warning"), std::string::npos) << notice.text;
        }
      }
    }
  }
}

// A new match's server may start its arenas' play, and send each arena a garbage attack due at its start
// (a handicap), after the match's notice and before the arenas' bootstraps. With the arena ids the last
// match used, reused, swapped or crossed, as with fresh ones, all of it is the new match's: the bot's
// replay plays every frame from its start and the local arena and the replay take the attack, with no
// input judged against the last match's replay and no sample off. What the server sent before the
// notice (a stray attack) stays the last match's.
TEST(NetworkMatchLifecycle, WhatComesAfterANoticeAndBeforeTheArenasBootstrapIsTheNewMatchs) {
  constexpr std::uint32_t kEarlyFrames = 19;
  constexpr std::uint32_t kLastFrame = 300;
  for (const ArenaIdPolicy& policy : kArenaIdPolicies) {
    SCOPED_TRACE(policy.name);
    NetworkMatch match;
    LocalArenaOwner owner(match);
    for (std::uint32_t number = 1; number <= 3; ++number) {
      SCOPED_TRACE("match " + std::to_string(number));
      const MatchArenaIds ids = policy.ids(number);
      const bool early = number > 1;
      const shared::ArenaBootstrap own = bootstrapFor(ids.own, 1000 * number + ids.own);
      const shared::ArenaBootstrap bot = bootstrapFor(ids.bot, 1000 * number + ids.bot);
      const std::vector<shared::ArenaEvent> own_garbage{garbageAttack(ids.own, 0, ids.bot)};
      const std::vector<shared::ArenaEvent> bot_garbage{garbageAttack(ids.bot, 0, ids.own)};
      const auto own_reference = referenceHashes(own, kLastFrame, scriptedInputFrame, 0, nullptr,
                                                 early ? own_garbage : std::vector<shared::ArenaEvent>{});
      const auto bot_reference = referenceHashes(bot, kLastFrame, scriptedInputFrame, 0, nullptr,
                                                 early ? bot_garbage : std::vector<shared::ArenaEvent>{});
      std::map<shared::ArenaId, std::pair<std::uint64_t, std::uint64_t>> counted_before;
      for (const ArenaPlaybackState& record : match.playbacks()) {
        counted_before[record.arena_id] = {record.hash_samples_compared, record.hash_samples_mismatched};
      }

      if (early) {
        // Sent before the notice to an arena of the last match: that match's.
        for (const shared::ArenaId arena : {ids.own, ids.bot}) {
          const ArenaPlaybackState* record = match.findArenaPlaybackState(arena);
          if (record != nullptr && record->initialized) match.handleArenaEvent(garbageAttack(arena, 0, 5, 4));
        }
      }
      match.startMatch(0);
      owner.assign({ids.own, ids.own});
      match.handleSpectateNotice({ids.own, {ids.own, ids.bot}});
      const std::uint32_t bot_ahead = early ? kEarlyFrames : 0;
      if (early) {
        match.handleArenaEvent(own_garbage.front());
        match.handleArenaEvent(bot_garbage.front());
        for (std::uint32_t frame = 0; frame < bot_ahead; ++frame) {
          match.handleArenaInputFrame(scriptedInputFrame(ids.bot, frame));
        }
      }
      owner.bootstrap(own);
      owner.bootstrap(bot);
      std::vector<std::uint32_t> own_frames;
      for (std::uint32_t bot_frame = 0; bot_frame < kLastFrame; ++bot_frame) {
        owner.step(1);
        for (const shared::ArenaInputFrame& frame : requestsOf<shared::ArenaInputFrame>(match)) {
          if (frame.arena_id == ids.own) own_frames.push_back(frame.frame_index);
        }
        if (bot_frame >= bot_ahead) match.handleArenaInputFrame(scriptedInputFrame(ids.bot, bot_frame));
        if (bot_frame % 50 == 0)
          match.handleArenaHashSample({ids.bot, bot_frame, bot_reference.at(bot_frame), bot_frame});
        if (bot_frame >= 10 && (bot_frame - 10) % 50 == 0) {
          match.handleArenaHashSample({ids.own, bot_frame - 10, own_reference.at(bot_frame - 10), bot_frame - 10});
        }
        match.runPlaybackPass(owner.local());
      }

      ASSERT_EQ(match.flownArenaId(), ids.own);
      ASSERT_EQ(own_frames.size(), kLastFrame);
      for (std::uint32_t i = 0; i < own_frames.size(); ++i) ASSERT_EQ(own_frames[i], i);
      ASSERT_NE(owner.local(), nullptr);
      EXPECT_EQ(owner.local()->deterministicStateHash(), own_reference.at(kLastFrame));
      const ArenaPlaybackState& replay = *match.findArenaPlaybackState(ids.bot);
      EXPECT_EQ(replay.next_frame_to_simulate, kLastFrame - NetworkMatch::kPlaybackDelayFrames + 1);
      EXPECT_EQ(replay.sim.deterministicStateHash(), bot_reference.at(replay.next_frame_to_simulate));
      for (const ArenaPlaybackState* record :
           {&replay, static_cast<const ArenaPlaybackState*>(match.findArenaPlaybackState(ids.own))}) {
        EXPECT_GE(record->hash_samples_compared - counted_before[record->arena_id].first, 4u) << record->arena_id;
        EXPECT_EQ(record->hash_samples_mismatched, counted_before[record->arena_id].second) << record->arena_id;
      }
      // Only the early inputs of a fresh arena id say that they came before its bootstrap.
      for (const MatchNotice& notice : match.takeNotices()) {
        if (notice.text.find(" before bootstrap; deferring playback startup") == std::string::npos) {
          EXPECT_EQ(notice.text.find("warning"), std::string::npos) << notice.text;
        }
        EXPECT_EQ(notice.text.find("desync"), std::string::npos) << notice.text;
      }
    }
  }
}

// A notice repeated in the middle of a match: the arena holds what comes after it until the server's
// next input shows whether the match goes on. An input that continues the arena does, and everything
// held plays: the sample is compared and the garbage lands, as if no notice had come.
TEST(NetworkMatchLifecycle, ANoticeMidMatchHoldsWhatComesUntilAnInputContinuesTheArena) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(8, 4);
  const shared::ArenaEvent garbage = garbageAttack(8, 150, 7);
  const auto reference = referenceHashes(bootstrap, 300, scriptedInputFrame, 0, nullptr, {garbage});
  NetworkMatch match;
  watch(match, {8});
  match.handleArenaBootstrap(bootstrap);
  for (std::uint32_t frame = 0; frame < 100; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));

  match.startMatch(0);
  match.handleArenaEvent(garbage);
  match.handleArenaHashSample({8, 120, reference.at(120), 120});
  match.handleArenaInputFrame(scriptedInputFrame(8, 50));  // continues nothing: held
  const ArenaPlaybackState& record = *match.findArenaPlaybackState(8);
  EXPECT_TRUE(record.pending_events.empty());
  EXPECT_TRUE(record.pending_hashes.empty());
  EXPECT_EQ(record.pending_inputs.size(), 100u);

  for (std::uint32_t frame = 100; frame < 300; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));
  for (int pass = 0; pass < 60; ++pass) match.runPlaybackPass(nullptr);
  EXPECT_EQ(record.next_frame_to_simulate, 211u);
  EXPECT_EQ(record.sim.deterministicStateHash(), reference.at(211));
  EXPECT_EQ(record.hash_samples_compared, 1u);
  EXPECT_EQ(record.hash_samples_mismatched, 0u);
  // The held input is judged as it would have been with no notice, in the order it came.
  EXPECT_EQ(echoedTexts(match),
            std::vector<std::string>{
                "network playback warning: arena 8 dropped out-of-order input frame 50 after queued frame 99"});
}

// A bootstrap repeated with no notice between takes back what the record held only when it restarts the
// same arena. A server that numbers frames on across matches sends match 2's bootstrap (start frame
// 1000) and first inputs before its notice: from another seed, the attack match 1 scheduled for frame
// 1050 never lands in it; from the same start parameters, a restart at the frame after the last input
// held, the attack still to come lands.
TEST(NetworkMatchLifecycle, ARepeatedBootstrapTakesBackWhatItHeldOnlyWhenItRestartsTheSameArena) {
  for (const std::uint64_t next_seed : {6u, 5u}) {
    const bool same_arena = next_seed == 5;
    SCOPED_TRACE(same_arena ? "the same parameters" : "another seed");
    const shared::ArenaEvent garbage = garbageAttack(8, 1050, 7);
    const shared::ArenaBootstrap next = bootstrapFor(8, next_seed, 1000);
    const auto reference =
        referenceHashes(next, 300, scriptedInputFrame, 0, nullptr,
                        same_arena ? std::vector<shared::ArenaEvent>{garbage} : std::vector<shared::ArenaEvent>{});
    NetworkMatch match;
    watch(match, {8});
    match.handleArenaBootstrap(bootstrapFor(8, 5));
    for (std::uint32_t frame = 0; frame < 1000; ++frame) {
      match.handleArenaInputFrame(scriptedInputFrame(8, frame));
      if (frame == 990) match.handleArenaEvent(garbage);
      match.runPlaybackPass(nullptr);
    }
    match.handleArenaBootstrap(next);
    for (std::uint32_t frame = 1000; frame < 1300; ++frame) {
      match.handleArenaInputFrame(scriptedInputFrame(8, frame));
      if (frame == 1010) match.startMatch(0);
    }
    for (int pass = 0; pass < 60; ++pass) match.runPlaybackPass(nullptr);
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(8);
    ASSERT_EQ(record.next_frame_to_simulate, 1211u);
    EXPECT_EQ(record.sim.deterministicStateHash(), reference.at(1211));
    EXPECT_EQ(record.sim.garbageEmitters().empty(), !same_arena);
    EXPECT_TRUE(echoedTexts(match).empty());
  }
}

// A bootstrap repeated with the same start parameters while the record holds none of the arena's
// inputs (none came yet, or the local arena played every one before a handover) still sets the
// garbage it holds aside, and the server's next input, of the frame the arena had reached, takes it
// back: it lands in the restarted arena, which matches every sample. Wrong change this catches: that
// input compared with the last held input plus one, of which there is none, so the garbage is dropped.
TEST(NetworkMatchLifecycle, ARepeatedBootstrapTakesBackWhatItHeldAlsoWhenNoInputWasHeld) {
  for (const bool handed_over : {false, true}) {
    SCOPED_TRACE(handed_over ? "after a handover, every input played here" : "before any input");
    NetworkMatch match;
    LocalArenaOwner owner(match);
    const shared::ArenaEvent garbage = garbageAttack(7, 150, 8);
    std::uint32_t reached = 0;
    if (handed_over) {
      startTwoArenaMatch(match, owner, bootstrapFor(7, 3));
      owner.step(95);
      match.handleArenaEvent(garbage);
      owner.step(5);
      owner.assign({0, 7});
      reached = 100;
    } else {
      watch(match, {7});
      owner.bootstrap(bootstrapFor(7, 3));
      match.handleArenaEvent(garbage);
    }
    // The server restarts the arena at the frame it had reached.
    const shared::ArenaBootstrap restart = bootstrapFor(7, 3, reached);
    const auto reference = referenceHashes(restart, 300, scriptedInputFrame, 0, nullptr, {garbage});
    owner.bootstrap(restart);
    match.takeNotices();
    for (std::uint32_t frame = reached; frame < reached + 300; ++frame) {
      match.handleArenaInputFrame(scriptedInputFrame(7, frame));
      if (frame % 50 == 0) match.handleArenaHashSample({7, frame, reference.at(frame), frame});
    }
    for (int pass = 0; pass < 60; ++pass) match.runPlaybackPass(owner.local());
    const std::vector<MatchNotice> notices = match.takeNotices();
    const LiveGameState* shown = match.arenaPanel(7, owner.local()).state;
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->simulationFrame(), 211u);
    EXPECT_EQ(shown->deterministicStateHash(), reference.at(reached + 211));
    EXPECT_EQ(match.findArenaPlaybackState(7)->hash_samples_compared, 5u);
    EXPECT_TRUE(arenaLogTexts(notices).empty());
    EXPECT_EQ(consoleWarnings(notices), std::vector<std::string>{});
  }
}

// A server gives the arena to a new player from the frame after the last input it has received: over a
// link with latency, the client's last inputs are still on their way then. Whatever frame the server
// goes on from, the record becomes the server's arena: the client's frames before it, the new player's
// from it on; with no stale inputs dropped, no false desync, and a wrong sample still caught. A first
// input past the client's next frame is a gap, as in any arena.
TEST(NetworkMatchControl, AnArenaTakenAwayBecomesTheServersPlayFromTheFirstInputItSends) {
  struct Case {
    const char* name;
    std::uint32_t server_from;
    bool echoes_own_inputs;
  };
  for (const auto& [name, server_from, echoes_own_inputs] :
       {Case{"from the client's next frame", 100, false}, Case{"from five frames back", 95, false},
        Case{"from thirty frames back, the client's inputs relayed back", 70, true}, Case{"from the start", 0, false},
        Case{"past the client's next frame", 130, false}}) {
    SCOPED_TRACE(name);
    const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 3);
    const auto reference = referenceHashes(bootstrap, 300, scriptedInputFrame, server_from, otherPlayersInput);
    NetworkMatch match;
    LocalArenaOwner owner(match);
    startTwoArenaMatch(match, owner, bootstrap);
    owner.step(100);
    const std::vector<shared::ArenaInputFrame> sent = requestsOf<shared::ArenaInputFrame>(match);
    ASSERT_EQ(sent.size(), 100u);
    // A server that relays every arena to everyone sends the client's own inputs back as it gets them.
    for (std::uint32_t frame = 0; echoes_own_inputs && frame < server_from; ++frame) {
      match.handleArenaInputFrame(sent[frame]);
    }
    match.runPlaybackPass(owner.local());
    owner.assign({0, 7});
    match.takeNotices();

    for (std::uint32_t frame = server_from; frame < 300; ++frame) {
      match.handleArenaInputFrame(otherPlayersInput(7, frame));
      if (frame % 50 == 0) match.handleArenaHashSample({7, frame, reference.at(frame), frame});
    }
    match.handleArenaHashSample({7, 199, reference.at(199) + 1, 199});
    for (int pass = 0; pass < 80; ++pass) match.runPlaybackPass(owner.local());
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
    const std::vector<MatchNotice> notices = match.takeNotices();
    std::vector<std::string> lines;
    for (const MatchNotice& notice : notices) {
      if (notice.route == MatchNoticeRoute::ConsoleEcho) lines.push_back(notice.text);
    }
    if (server_from > 100) {
      EXPECT_EQ(lines,
                (std::vector<std::string>{
                    "network playback warning: arena 7 expected input frame 100 but first queued frame is 130 "
                    "(queued=170, recv=300)",
                    "network playback stalled: arena 7 sim=100 next=100 target=210 recv=300 queued=170 first=130"}));
      EXPECT_EQ(record.next_frame_to_simulate, 100u);
      continue;
    }
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(record.next_frame_to_simulate, 211u);  // the input of frame 210, 90 behind the newest, played
    EXPECT_EQ(record.sim.deterministicStateHash(), reference.at(211));
    EXPECT_EQ(record.hash_samples_mismatched, 1u);  // the wrong sample of frame 199, and no other
    EXPECT_GE(record.hash_samples_compared, 4u);
    EXPECT_EQ(arenaLogTexts(notices).size(), 1u);
  }
}

// The server's play of the arena the local arena flies may begin before the assignment that takes it
// away comes (a new match whose bootstraps come first, flown under the last match's assignment):
// those inputs wait, the local arena's samples from their first frame on are not held against it, and
// at the handover the record replays the server's play from the frame it began.
TEST(NetworkMatchControl, TheServersPlayOfTheFlownArenaBeforeTheHandoverIsWhatTheRecordReplays) {
  struct Case {
    std::uint32_t flown_alone;  // frames the local arena flies before the server's own play shows
    std::uint32_t server_from;  // where that play begins
  };
  for (const auto& [flown_alone, server_from] : {Case{0, 0}, Case{1000, 990}}) {
    SCOPED_TRACE(server_from);
    const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 3);
    const std::uint32_t last = server_from + 300;
    const auto reference = referenceHashes(bootstrap, last, scriptedInputFrame, server_from, otherPlayersInput);
    NetworkMatch match;
    LocalArenaOwner owner(match);
    startTwoArenaMatch(match, owner, bootstrap);
    owner.step(flown_alone);
    for (std::uint32_t frame = server_from; frame < server_from + 60; ++frame) {
      owner.step(1);
      match.handleArenaInputFrame(otherPlayersInput(7, frame));
      if ((frame - server_from) % 20 == 0) match.handleArenaHashSample({7, frame, reference.at(frame), frame});
      match.runPlaybackPass(owner.local());
    }
    EXPECT_EQ(match.findArenaPlaybackState(7)->hash_samples_mismatched, 0u);
    for (const std::string& line : echoedTexts(match)) EXPECT_EQ(line.find("warning"), std::string::npos) << line;
    owner.assign({8, 8});
    for (std::uint32_t frame = server_from + 60; frame < last; ++frame) {
      match.handleArenaInputFrame(otherPlayersInput(7, frame));
    }
    ASSERT_EQ(match.selectedPrimaryArenaId(), 7u);
    for (int pass = 0; pass < 80; ++pass) match.runPlaybackPass(owner.local());
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
    EXPECT_EQ(record.next_frame_to_simulate, last - NetworkMatch::kPlaybackDelayFrames + 1);
    EXPECT_EQ(record.sim.deterministicStateHash(), reference.at(record.next_frame_to_simulate));
    EXPECT_EQ(record.hash_samples_mismatched, 0u);
    EXPECT_GE(record.hash_samples_compared, 3u);
    for (const std::string& line : echoedTexts(match)) EXPECT_EQ(line.find("warning"), std::string::npos) << line;
  }
}

// A rule that a one-line change would break, each with the change named: the local arena steps, and
// an input frame goes out, only under the arena it was started for, even when a local arena left
// running (from practice, or a lost link) is there when the server assigns an arena already in play
// (wrong: stepping whenever the controlled arena's record has a bootstrap); while the client waits
// for that arena's next bootstrap, its panels show the arena's replay, never that local arena (wrong:
// the state lookup answering the local arena for any controlled arena).
TEST(NetworkMatchControl, AnArenaInPlayIsNeverFlownNorShownByALocalArenaLeftRunning) {
  NetworkMatch match;
  LiveGameState left_running = startArena(ArenaStart{.seed = 99});
  for (int step = 0; step < 30; ++step) left_running.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, {});
  TestArenaHost host(left_running);
  watch(match, {5});
  match.handleArenaBootstrap(bootstrapFor(5, 5), &host);
  for (std::uint32_t frame = 0; frame < 120; ++frame) match.handleArenaInputFrame(scriptedInputFrame(5, frame));
  match.handleArenaAssignment({5, 5}, &host);
  for (int step = 0; step < 10; ++step) match.stepControlledArena(left_running, LiveGameInput{}, true);
  EXPECT_EQ(left_running.simulationFrame(), 30u);
  EXPECT_TRUE(match.takeRequests().empty());
  const ArenaPanel panel = match.arenaPanel(5, &left_running);
  EXPECT_EQ(panel.state, &match.findArenaPlaybackState(5)->sim);
  EXPECT_TRUE(panel.replayed);
  EXPECT_EQ(match.arenaState(5, &left_running), &match.findArenaPlaybackState(5)->sim);
}

// An arena taken away counts the frames played here as received (wrong: the handover leaving the
// newest frame received as it was): control given back before the new player's first input waits
// for a bootstrap instead of restarting the arena from its old one, and "recv" stays where play was.
TEST(NetworkMatchControl, ControlGivenBackBeforeTheNewPlayersFirstInputWaitsForABootstrap) {
  NetworkMatch match;
  LocalArenaOwner owner(match);
  startTwoArenaMatch(match, owner, bootstrapFor(7, 3, 40));
  owner.step(50);
  owner.assign({0, 7});
  EXPECT_EQ(match.arenaPanel(7, owner.local()).highest_frame_received, 90u);
  match.takeNotices();
  owner.assign({7, 7});
  EXPECT_EQ(echoedTexts(match), (std::vector<std::string>{
                                    "server assigned control of arena 7",
                                    "arena 7 is already in play; this client takes it over from its next bootstrap"}));
  EXPECT_FALSE(match.controlledArenaReady());
  EXPECT_EQ(owner.local(), nullptr);
  EXPECT_EQ(match.arenaPanel(7, owner.local()).highest_frame_received, 90u);
  owner.bootstrap(bootstrapFor(7, 3, 200));
  EXPECT_TRUE(match.controlledArenaReady());
}

// The local arena may be gone when control goes elsewhere (its owner stopped it): the arena is then
// rebuilt at once from the play this client kept of it, and goes on with the server's play from the
// next frame, shown as a replay with every sample compared and a wrong one reported. Wrong change this
// catches: the rebuild skipped because the server goes on from the client's next frame, though the
// record's replay was never started, so the arena is never shown nor stepped again.
TEST(NetworkMatchControl, AnArenaHandedOverWithItsLocalArenaStoppedIsRebuiltFromThePlayKeptHere) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 3);
  const auto reference = referenceHashes(bootstrap, 300, scriptedInputFrame, 100, otherPlayersInput);
  NetworkMatch match;
  LocalArenaOwner owner(match);
  startTwoArenaMatch(match, owner, bootstrap);
  owner.step(100);
  owner.stopLocalArena();
  owner.assign({0, 7});
  match.takeNotices();
  for (std::uint32_t frame = 100; frame < 300; ++frame) {
    match.handleArenaInputFrame(otherPlayersInput(7, frame));
    if (frame % 50 == 0) match.handleArenaHashSample({7, frame, reference.at(frame), frame});
  }
  match.handleArenaHashSample({7, 199, reference.at(199) + 1, 199});
  for (int pass = 0; pass < 80; ++pass) match.runPlaybackPass(owner.local());
  const ArenaPanel panel = match.arenaPanel(7, owner.local());
  ASSERT_NE(panel.state, nullptr);
  EXPECT_TRUE(panel.replayed);
  EXPECT_EQ(panel.state->simulationFrame(), 211u);
  EXPECT_EQ(panel.state->deterministicStateHash(), reference.at(211));
  const std::vector<MatchNotice> notices = match.takeNotices();
  const std::vector<std::string> desyncs = arenaLogTexts(notices);
  ASSERT_EQ(desyncs.size(), 1u);
  EXPECT_EQ(desyncs[0].rfind("arena 7 desync at frame 199 ", 0), 0u) << desyncs[0];
  EXPECT_EQ(consoleWarnings(notices), std::vector<std::string>{});
}

// Garbage that arrived before an arena's bootstrap and is due at its start lands in the local arena
// whichever of the bootstrap and the assignment came first, as it does in the arena's replay.
TEST(NetworkMatchGarbage, GarbageDueAtTheStartLandsTheSameWhicheverOfBootstrapAndAssignmentCameFirst) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 11, 20);
  const shared::ArenaEvent garbage{7, 40, shared::ArenaEventKind::GarbageAttackScheduled, 8,
                                   2 | (1u << shared::kGarbageAttackAuxBonusShift)};
  std::vector<std::uint64_t> hashes;
  for (const bool assignment_first : {true, false}) {
    NetworkMatch match;
    LocalArenaOwner owner(match);
    if (assignment_first) owner.assign({7, 7});
    match.handleArenaEvent(garbage);
    owner.bootstrap(bootstrap);
    if (!assignment_first) owner.assign({7, 7});
    match.startMatch(0);
    ASSERT_TRUE(match.controlledArenaReady());
    owner.step(60);
    ASSERT_NE(owner.local(), nullptr);
    EXPECT_FALSE(owner.local()->garbageEmitters().empty());
    hashes.push_back(owner.local()->deterministicStateHash());
  }
  // The replay of the arena on another client, which heard of the attack before the bootstrap too.
  NetworkMatch viewer;
  watch(viewer, {7});
  viewer.handleArenaEvent(garbage);
  viewer.handleArenaBootstrap(bootstrap);
  for (std::uint32_t frame = 20; frame < 200; ++frame) viewer.handleArenaInputFrame(scriptedInputFrame(7, frame));
  for (int pass = 0; pass < 15; ++pass) viewer.runPlaybackPass(nullptr);
  ASSERT_EQ(viewer.findArenaPlaybackState(7)->next_frame_to_simulate, 80u);
  hashes.push_back(viewer.findArenaPlaybackState(7)->sim.deterministicStateHash());
  EXPECT_EQ(hashes[0], hashes[1]);
  EXPECT_EQ(hashes[0], hashes[2]);
}

// The garbage the local arena applied is applied again when the arena is rebuilt from its own play
// (wrong: the rebuild not queueing it again): attacks land at frames 60, 92 and 97, and the server's play
// goes on from 95 (rebuilt from the copy at 90, so 92 and 97 are applied again) or from 70 (from the
// copy at 60, all three).
TEST(NetworkMatchControl, AnArenaRebuiltFromItsOwnPlayTakesTheGarbageItHadAgain) {
  for (const std::uint32_t server_from : {95u, 70u}) {
    SCOPED_TRACE(server_from);
    const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 3);
    NetworkMatch match;
    LocalArenaOwner owner(match);
    startTwoArenaMatch(match, owner, bootstrap);
    const std::uint32_t startup = owner.local()->garbageAttackStartupFrames();
    std::vector<shared::ArenaEvent> garbage;
    for (const std::uint32_t applied_at : {60u, 92u, 97u}) {
      garbage.push_back(garbageAttack(7, applied_at + startup, 8, applied_at % 6));
      match.handleArenaEvent(garbage.back());
    }
    const auto reference = referenceHashes(bootstrap, 300, scriptedInputFrame, server_from, otherPlayersInput, garbage);
    owner.step(100);
    EXPECT_EQ(owner.local()->deterministicStateHash(),
              referenceHashes(bootstrap, 100, scriptedInputFrame, 0, nullptr, garbage).at(100));
    owner.assign({0, 7});
    for (std::uint32_t frame = server_from; frame < 300; ++frame) {
      match.handleArenaInputFrame(otherPlayersInput(7, frame));
    }
    for (int pass = 0; pass < 80; ++pass) match.runPlaybackPass(owner.local());
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
    ASSERT_EQ(record.next_frame_to_simulate, 211u);
    EXPECT_EQ(record.sim.deterministicStateHash(), reference.at(211));
  }
}

// Control may move straight from the flown arena to one that starts at once, while the server has still
// to play the arena left: that arena keeps its own play through the new flight, and is rebuilt from it
// when the server goes on from a frame before the client's next (wrong: one play for both, the new
// flight's taking the old one's place). At a further handover before that, the match keeps the play of
// the arena handed over last only: the arena left first restarts from its bootstrap and halts at the
// gap with one line, as after inputs given up at their bound.
TEST(NetworkMatchControl, AnArenaLeftForOneThatStartsAtOnceIsRebuiltFromItsOwnPlay) {
  for (const bool handed_over_again : {false, true}) {
    SCOPED_TRACE(handed_over_again ? "control moved on again" : "the next arena flown");
    const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 3);
    const auto reference = referenceHashes(bootstrap, 300, scriptedInputFrame, 70, otherPlayersInput);
    NetworkMatch match;
    LocalArenaOwner owner(match);
    startTwoArenaMatch(match, owner, bootstrap);
    owner.bootstrap(bootstrapFor(9, 9));
    owner.bootstrap(bootstrapFor(10, 10));
    owner.step(100);
    owner.assign({9, 7});
    ASSERT_TRUE(match.flies(9));
    owner.step(100);
    if (handed_over_again) {
      owner.assign({10, 7});
      ASSERT_TRUE(match.flies(10));
      owner.step(20);
    }
    match.takeNotices();
    for (std::uint32_t frame = 70; frame < 300; ++frame) match.handleArenaInputFrame(otherPlayersInput(7, frame));
    ASSERT_EQ(match.selectedPrimaryArenaId(), 7u);
    for (int pass = 0; pass < 80; ++pass) match.runPlaybackPass(owner.local());
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
    if (handed_over_again) {
      EXPECT_EQ(record.next_frame_to_simulate, 0u);
      EXPECT_EQ(echoedTexts(match),
                (std::vector<std::string>{"network playback warning: arena 7 expected input frame 0 but first queued "
                                          "frame is 70 (queued=230, recv=300)",
                                          "network playback stalled: arena 7 sim=0 next=0 target=210 recv=300 "
                                          "queued=230 first=70"}));
      continue;
    }
    EXPECT_TRUE(echoedTexts(match).empty());
    ASSERT_EQ(record.next_frame_to_simulate, 211u);
    EXPECT_EQ(record.sim.deterministicStateHash(), reference.at(211));
  }
}

// Garbage due exactly at an arena's start frame is the start's (wrong: only garbage due before it): the
// local arena started from the bootstrap after the assignment came holds it, as the replay does.
TEST(NetworkMatchGarbage, GarbageDueExactlyAtTheStartFrameIsTheStartsForTheLocalArenaToo) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 11, 20);
  NetworkMatch match;
  LocalArenaOwner owner(match);
  const std::uint32_t startup = LiveGameState{makeDefaultLiveGameConfig()}.garbageAttackStartupFrames();
  const shared::ArenaEvent garbage = garbageAttack(7, bootstrap.start_frame + startup, 8);
  match.handleArenaEvent(garbage);
  owner.bootstrap(bootstrap);
  EXPECT_EQ(match.findArenaPlaybackState(7)->start_events.size(), 1u);
  owner.assign({7, 7});
  match.startMatch(0);
  ASSERT_NE(owner.local(), nullptr);
  EXPECT_EQ(owner.local()->nextScheduledGarbageAttackSourceArenaId(), 8u);
  owner.step(60);
  EXPECT_EQ(owner.local()->deterministicStateHash(),
            referenceHashes(bootstrap, 60, scriptedInputFrame, 0, nullptr, {garbage}).at(80));
}

// What a repeated bootstrap set aside is dropped by a start notice, and by the local arena starting from
// that bootstrap (wrong: either line deleted): the arena's bootstrap repeated as it was after its play,
// whose next input would otherwise take back the attack still to come, never gets it.
TEST(NetworkMatchLifecycle, ANoticeOrTheLocalArenaStartingDropsWhatARepeatedBootstrapSetAside) {
  for (const bool by_notice : {true, false}) {
    SCOPED_TRACE(by_notice ? "a start notice" : "the local arena starting from the bootstrap");
    NetworkMatch match;
    LocalArenaOwner owner(match);
    watch(match, {7});
    owner.bootstrap(bootstrapFor(7, 5, 100));
    for (std::uint32_t frame = 100; frame < 200; ++frame) match.handleArenaInputFrame(scriptedInputFrame(7, frame));
    match.handleArenaEvent(garbageAttack(7, 250, 8));
    owner.bootstrap(bootstrapFor(7, 5, 100));
    ASSERT_TRUE(match.findArenaPlaybackState(7)->hold.has_value());
    ASSERT_EQ(match.findArenaPlaybackState(7)->hold->events.size(), 1u);
    if (by_notice) {
      match.startMatch(0);
    } else {
      owner.assign({7, 7});
      ASSERT_TRUE(match.controlledArenaReady());
    }
    EXPECT_FALSE(match.findArenaPlaybackState(7)->hold.has_value());
    // The next input continues where the arena was (a server relaying the arena to everyone).
    match.handleArenaInputFrame(scriptedInputFrame(7, 200));
    EXPECT_TRUE(match.findArenaPlaybackState(7)->pending_events.empty());
    owner.step(150);
    for (int pass = 0; by_notice && pass < 40; ++pass) match.runPlaybackPass(nullptr);
    const LiveGameState& arena = by_notice ? match.findArenaPlaybackState(7)->sim : *owner.local();
    EXPECT_FALSE(arena.nextScheduledGarbageAttackSourceArenaId().has_value());
    EXPECT_TRUE(arena.garbageEmitters().empty());
  }
}

// A bootstrap after a start notice, for an arena bootstrapped before it, starts the arena afresh (wrong:
// taking it for a restart within the match): a new match numbered on from the last one's frames, from
// the same start parameters, whose first input continues the last match's frames, takes none of the
// last match's inputs. Of the garbage, it takes only the attack the last match's arena never applied
// (due after the frame it had reached), as a server that restarts an arena keeps what it will not send
// again; the one it applied stays the last match's.
TEST(NetworkMatchLifecycle, ABootstrapAfterANoticeStartsTheArenaAfreshEvenWhereItsFramesGoOn) {
  const shared::ArenaBootstrap next = bootstrapFor(8, 5, 100);
  const shared::ArenaEvent applied = garbageAttack(8, 90, 7);
  const shared::ArenaEvent never_applied = garbageAttack(8, 150, 7);
  NetworkMatch match;
  watch(match, {8});
  match.handleArenaBootstrap(bootstrapFor(8, 5));
  for (std::uint32_t frame = 0; frame < 100; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));
  match.handleArenaEvent(applied);
  match.handleArenaEvent(never_applied);
  match.startMatch(0);
  match.handleArenaBootstrap(next);
  for (std::uint32_t frame = 100; frame < 300; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));
  for (int pass = 0; pass < 60; ++pass) match.runPlaybackPass(nullptr);
  const ArenaPlaybackState& record = *match.findArenaPlaybackState(8);
  ASSERT_EQ(record.next_frame_to_simulate, 211u);
  EXPECT_EQ(record.sim.deterministicStateHash(),
            referenceHashes(next, 111, scriptedInputFrame, 0, nullptr, {never_applied}).at(211));
}

// A queue filled with samples far ahead gives up the farthest of them for each new one, so the samples
// of the frames being played are still compared and a wrong one still reported; and a sample that
// comes after the replay passed its frame says so.
TEST(NetworkMatchHashes, AFullSampleQueueGivesUpTheFarthestAndALateSampleOfAReplaySaysWhy) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(8, 8);
  const auto reference = referenceHashes(bootstrap, 700);
  NetworkMatch match;
  watch(match, {8});
  match.handleArenaBootstrap(bootstrap);
  for (std::uint32_t i = 0; i < NetworkMatch::kMaxPendingHashSamples; ++i) {
    match.handleArenaHashSample({8, 100000 + i, 1, 100000 + i});
  }
  EXPECT_TRUE(echoedTexts(match).empty());
  for (std::uint32_t frame = 0; frame < 700; ++frame) {
    match.handleArenaInputFrame(scriptedInputFrame(8, frame));
    if (frame % 100 == 0) match.handleArenaHashSample({8, frame, reference.at(frame) + (frame == 600 ? 1 : 0), frame});
  }
  EXPECT_EQ(echoedTexts(match),
            (std::vector<std::string>{"network playback warning: arena 8 dropped hash frame 103599, the farthest ahead "
                                      "of 3601 hash samples waiting"}));
  for (int pass = 0; pass < 200; ++pass) match.runPlaybackPass(nullptr);
  const ArenaPlaybackState& record = *match.findArenaPlaybackState(8);
  EXPECT_EQ(record.hash_samples_compared, 7u);
  EXPECT_EQ(record.hash_samples_mismatched, 1u);
  EXPECT_EQ(record.pending_hashes.size(), NetworkMatch::kMaxPendingHashSamples - 7);

  match.handleArenaHashSample({8, 550, reference.at(550), 550});
  match.runPlaybackPass(nullptr);
  EXPECT_EQ(echoedTexts(match),
            (std::vector<std::string>{"network playback warning: arena 8 cannot check hash frame 550: the arena is at "
                                      "frame 611 and came after the replay had passed that frame"}));
}

// A sample waits for its own frame only: one for a frame far ahead, a server's slip, holds up none of
// the samples behind it, so wrong hashes after it are still reported, of the controlled arena and of
// a replayed one, and it waits on alone.
TEST(NetworkMatchHashes, ASampleFarAheadHoldsUpNoneOfTheSamplesBehindIt) {
  NetworkMatch match;
  LocalArenaOwner owner(match);
  startTwoArenaMatch(match, owner, bootstrapFor(7, 7));
  const std::map<std::uint32_t, std::uint64_t> own = referenceHashes(bootstrapFor(7, 7), 40);
  const std::map<std::uint32_t, std::uint64_t> other = referenceHashes(bootstrapFor(8, 8), 40);
  for (const shared::ArenaId arena : {7u, 8u}) match.handleArenaHashSample({arena, 1000000, 1, 1000000});
  for (const std::uint32_t frame : {10u, 20u}) {
    match.handleArenaHashSample({7, frame, own.at(frame) ^ (frame == 20 ? 1u : 0u), frame});
    match.handleArenaHashSample({8, frame, other.at(frame) ^ (frame == 10 ? 1u : 0u), frame});
  }
  for (std::uint32_t frame = 0; frame < 120; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));
  std::vector<MatchNotice> notices;
  for (int pass = 0; pass < 30; ++pass) {
    owner.step(1);
    match.runPlaybackPass(owner.local());
    for (MatchNotice& notice : match.takeNotices()) notices.push_back(std::move(notice));
  }
  const std::vector<std::string> logged = arenaLogTexts(notices);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].rfind("arena 8 desync at frame 10 ", 0), 0u) << logged[0];
  EXPECT_EQ(logged[1].rfind("arena 7 desync at frame 20 ", 0), 0u) << logged[1];
  for (const shared::ArenaId arena : {7u, 8u}) {
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(arena);
    EXPECT_EQ(record.hash_samples_compared, 2u) << arena;
    ASSERT_EQ(record.pending_hashes.size(), 1u) << arena;
    EXPECT_EQ(record.pending_hashes.front().frame_index, 1000000u) << arena;
  }
}

// A notice repeated in the middle of a match: the samples of the flown arena wait until one of a frame
// the local arena played after the notice shows its match goes on, and then every one is compared
// (wrong: only a bootstrap deciding, which leaves the player's own arena unchecked for the rest of the
// match).
TEST(NetworkMatchHashes, AfterANoticeMidMatchTheFlownArenasSamplesAreComparedOnceOneOfItsNewFramesComes) {
  const shared::ArenaBootstrap bootstrap = bootstrapFor(7, 7);
  const auto reference = referenceHashes(bootstrap, 100);
  for (const bool handed_over : {false, true}) {
    SCOPED_TRACE(handed_over ? "handed over before the samples come" : "still flown");
    NetworkMatch match;
    LocalArenaOwner owner(match);
    startTwoArenaMatch(match, owner, bootstrap);
    owner.step(50);
    match.startMatch(0);
    owner.step(40);
    if (handed_over) {
      owner.assign({0, 7});
      // The server goes on from the client's next frame.
      match.handleArenaInputFrame(scriptedInputFrame(7, 90));
    }
    match.handleArenaHashSample({7, 40, reference.at(40), 40});
    match.runPlaybackPass(owner.local());
    // The server's play of the arena handed over went on from the client's next frame: so its match
    // does, as far as the server has shown, and the sample is compared at once.
    EXPECT_EQ(match.findArenaPlaybackState(7)->hash_samples_compared, handed_over ? 1u : 0u);
    match.handleArenaHashSample({7, 80, reference.at(80), 80});
    match.runPlaybackPass(owner.local());
    const ArenaPlaybackState& record = *match.findArenaPlaybackState(7);
    EXPECT_EQ(record.hash_samples_compared, 2u);
    EXPECT_EQ(record.hash_samples_mismatched, 0u);
    EXPECT_EQ(record.hash_samples_unchecked, 0u);
  }
}

// A panel shows the controlled arena by the local arena, any other bootstrapped arena by its replay,
// and nothing for an arena not yet bootstrapped or for arena 0.
TEST(NetworkMatchPanels, EachPanelSaysWhichStateShowsItsArenaAndWhetherItIsAReplay) {
  NetworkMatch match;
  match.handleArenaAssignment({7, 7});
  match.startMatch(0);
  LiveGameState local{makeDefaultLiveGameConfig()};
  TestArenaHost host(local);
  match.handleArenaBootstrap(bootstrapFor(7, 3, 40), &host);
  match.handleArenaBootstrap(bootstrapFor(8, 4, 40));
  for (std::uint32_t frame = 40; frame < 50; ++frame) match.handleArenaInputFrame(scriptedInputFrame(8, frame));
  match.handleArenaInputFrame(inputFrame(9, 40));
  const LiveGameState* replay = match.arenaState(8, &local);
  ASSERT_NE(replay, nullptr);
  struct Case {
    shared::ArenaId arena;
    const LiveGameState* state;
    bool replayed;
    std::optional<std::uint64_t> seed;
    std::uint32_t received;
  };
  for (const auto& [arena, state, replayed, seed, received] : {Case{7, &local, false, 3, 40},
                                                               {8, replay, true, 4, 50},
                                                               {9, nullptr, false, {}, 41},
                                                               {5, nullptr, false, {}, 0},
                                                               {0, nullptr, false, {}, 0}}) {
    const ArenaPanel panel = match.arenaPanel(arena, &local);
    EXPECT_EQ(panel.state, state) << arena;
    EXPECT_EQ(panel.replayed, replayed) << arena;
    EXPECT_EQ(panel.bootstrap != nullptr ? std::optional(panel.bootstrap->random_seed) : std::nullopt, seed) << arena;
    EXPECT_EQ(panel.highest_frame_received, received) << arena;
  }
  EXPECT_EQ(match.arenaPanel(7, nullptr).state, nullptr);
}

// A notice repeated in the middle of a match: the player's own arena, whose inputs the server does not
// relay back, comes back into the views with the server's next sample of it, as the other arena does
// with its next input.
TEST(NetworkMatchPanels, AfterANoticeMidMatchTheSamplesOfThePlayersOwnArenaBringItBack) {
  NetworkMatch match;
  LocalArenaOwner owner(match);
  startTwoArenaMatch(match, owner, bootstrapFor(7, 7));
  owner.step(20);
  match.handleArenaInputFrame(scriptedInputFrame(8, 0));
  ASSERT_EQ(match.selectedPrimaryArenaId(), 7u);
  match.startMatch(0);
  owner.step(20);
  match.handleArenaInputFrame(scriptedInputFrame(8, 1));
  match.handleArenaHashSample({7, 10, 0, 10});
  EXPECT_EQ(match.selectedPrimaryArenaId(), 7u);
  EXPECT_EQ(match.selectedSecondaryArenaId(7), 8u);
}

TEST(NetworkMatchBounds, QueuesOfArenasNobodyViewsStopAtTheirBoundWithOneWarning) {
  struct Case {
    const char* name;
    std::size_t sent;
    std::size_t kept;
    void (*send)(NetworkMatch&, std::uint32_t);
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"hash samples", NetworkMatch::kMaxPendingHashSamples + 50, NetworkMatch::kMaxPendingHashSamples,
       [](NetworkMatch& match, std::uint32_t frame) {
         match.handleArenaHashSample({8, frame, frame, frame});
       },
       "network playback warning: arena 8 dropped hash frame 3600, the farthest ahead of 3601 hash samples waiting"},
      {"garbage events", NetworkMatch::kMaxPendingArenaEvents + 50, NetworkMatch::kMaxPendingArenaEvents,
       [](NetworkMatch& match, std::uint32_t frame) {
         match.handleArenaEvent({8, frame + 100, shared::ArenaEventKind::GarbageAttackScheduled, 1, 0});
       },
       "network playback warning: arena 8 dropped garbage attack for frame 1124: 1024 arena events already waiting"},
      {"input frames", NetworkMatch::kMaxPendingInputFramesInAll + 50, 0,
       [](NetworkMatch& match, std::uint32_t frame) { match.handleArenaInputFrame(inputFrame(8, frame)); },
       "network playback warning: arena 8 stopped replaying: 2097152 input frames were waiting in all arenas; it "
       "resumes at its next bootstrap"},
  };
  for (const Case& c : cases) {
    NetworkMatch match;
    watch(match, {7});
    match.handleArenaBootstrap(bootstrapFor(8, 1));
    for (std::uint32_t frame = 0; frame < c.sent; ++frame) c.send(match, frame);
    const ArenaPlaybackState& unviewed = *match.findArenaPlaybackState(8);
    EXPECT_EQ(unviewed.pending_hashes.size() + unviewed.pending_events.size() + unviewed.pending_inputs.size(), c.kept)
        << c.name;
    EXPECT_EQ(echoedTexts(match), std::vector<std::string>{c.warning}) << c.name;
  }

  // An arena given up on collects nothing more until a bootstrap starts it again.
  NetworkMatch match;
  match.handleArenaBootstrap(bootstrapFor(8, 1));
  for (std::uint32_t frame = 0; frame <= NetworkMatch::kMaxPendingInputFramesInAll + 5; ++frame) {
    match.handleArenaInputFrame(inputFrame(8, frame));
  }
  EXPECT_TRUE(match.findArenaPlaybackState(8)->playback_abandoned);
  EXPECT_TRUE(match.findArenaPlaybackState(8)->pending_inputs.empty());
  match.handleArenaBootstrap(bootstrapFor(8, 1, 20000));
  match.handleArenaInputFrame(inputFrame(8, 20000));
  EXPECT_FALSE(match.findArenaPlaybackState(8)->playback_abandoned);
  EXPECT_EQ(match.findArenaPlaybackState(8)->pending_inputs.size(), 1u);
}

// The waiting inputs are bounded in all arenas together, so that a client joining a long match, or
// one viewing two of many arenas for hours, keeps every arena's inputs. Past the bound the arena
// nobody views with the most waiting gives them up, whichever arena's input went over it.
TEST(NetworkMatchBounds, PastTheBoundOfAllWaitingInputsTheUnviewedArenaWithTheMostGivesThemUp) {
  NetworkMatch match;
  watch(match, {7});
  for (shared::ArenaId arena : {7u, 8u, 9u}) match.handleArenaBootstrap(bootstrapFor(arena, arena));
  const std::size_t bound = NetworkMatch::kMaxPendingInputFramesInAll;
  for (std::uint32_t frame = 0; frame < bound / 2; ++frame) match.handleArenaInputFrame(inputFrame(8, frame));
  for (std::uint32_t frame = 0; frame < bound / 4; ++frame) match.handleArenaInputFrame(inputFrame(9, frame));
  for (std::uint32_t frame = 0; frame < bound / 4; ++frame) match.handleArenaInputFrame(inputFrame(7, frame));
  EXPECT_TRUE(echoedTexts(match).empty());
  match.handleArenaInputFrame(inputFrame(7, bound / 4));
  EXPECT_EQ(echoedTexts(match),
            std::vector<std::string>{"network playback warning: arena 8 stopped replaying: 2097152 input frames were "
                                     "waiting in all arenas; it resumes at its next bootstrap"});
  EXPECT_TRUE(match.findArenaPlaybackState(8)->playback_abandoned);
  EXPECT_EQ(match.findArenaPlaybackState(7)->pending_inputs.size(), bound / 4 + 1);
  EXPECT_EQ(match.findArenaPlaybackState(9)->pending_inputs.size(), bound / 4);
}

// Every input the match holds, queued or held for a later bootstrap.
std::size_t inputsHeldInAll(const NetworkMatch& match) {
  std::size_t count = 0;
  for (const ArenaPlaybackState& record : match.playbacks()) {
    count += record.pending_inputs.size();
    if (record.hold) count += record.hold->inputs.size();
  }
  return count;
}

// Inputs held for a later bootstrap, set aside by a repeated bootstrap or come since a start notice,
// count in the bound of all waiting inputs, and past it they are given up first, with one line: the
// arenas that wait to be viewed keep theirs.
TEST(NetworkMatchBounds, InputsHeldForALaterBootstrapCountInTheBoundAndGoFirst) {
  const std::size_t bound = NetworkMatch::kMaxPendingInputFramesInAll;
  for (const bool since_notice : {false, true}) {
    SCOPED_TRACE(since_notice ? "come since a notice" : "set aside by a repeated bootstrap");
    NetworkMatch match;
    watch(match, {7});
    for (shared::ArenaId arena : {7u, 8u, 9u}) match.handleArenaBootstrap(bootstrapFor(arena, arena));
    if (since_notice) {
      match.startMatch(0);
      // None of them continues arena 8, which has had no input: all are held for its next bootstrap.
      for (std::uint32_t frame = 1; frame <= bound / 2; ++frame) match.handleArenaInputFrame(inputFrame(8, frame));
    } else {
      for (std::uint32_t frame = 0; frame < bound / 2; ++frame) match.handleArenaInputFrame(inputFrame(8, frame));
      match.handleArenaBootstrap(bootstrapFor(8, 8));
    }
    ASSERT_TRUE(match.findArenaPlaybackState(8)->pending_inputs.empty());
    for (std::uint32_t frame = 0; frame < bound / 4; ++frame) match.handleArenaInputFrame(inputFrame(9, frame));
    for (std::uint32_t frame = 0; frame < bound / 4; ++frame) match.handleArenaInputFrame(inputFrame(7, frame));
    EXPECT_EQ(inputsHeldInAll(match), bound);
    EXPECT_TRUE(echoedTexts(match).empty());

    match.handleArenaInputFrame(inputFrame(7, bound / 4));
    EXPECT_EQ(echoedTexts(match),
              std::vector<std::string>{"network playback warning: arena 8 gave up 1048576 input frames held for its "
                                       "next bootstrap: 2097152 were waiting in all arenas"});
    EXPECT_LE(inputsHeldInAll(match), bound);
    EXPECT_EQ(match.pendingInputFramesInAll(), inputsHeldInAll(match));
    EXPECT_FALSE(match.findArenaPlaybackState(9)->playback_abandoned);
    EXPECT_EQ(match.findArenaPlaybackState(9)->pending_inputs.size(), bound / 4);
    EXPECT_EQ(match.findArenaPlaybackState(7)->pending_inputs.size(), bound / 4 + 1);
  }
}

// A never-ending stream of new arena ids holds the record bound: each new arena takes the place of the
// one named longest ago, never that of the controlled arena or of a viewed one.
TEST(NetworkMatchBounds, ANeverEndingStreamOfNewArenaIdsStaysWithinTheRecordBound) {
  NetworkMatch match;
  LiveGameState local{makeDefaultLiveGameConfig()};
  TestArenaHost host(local);
  match.handleArenaAssignment({7, 8});
  match.handleSpectateNotice({8, {7, 8, 9}});
  match.startMatch(0);
  for (shared::ArenaId arena : {7u, 8u, 9u}) match.handleArenaBootstrap(bootstrapFor(arena, arena), &host);
  match.takeNotices();
  for (shared::ArenaId arena = 1000; arena < 1000 + 2 * NetworkMatch::kMaxArenaRecords; ++arena) {
    match.handleArenaInputFrame(inputFrame(arena, arena));
  }
  EXPECT_EQ(match.playbacks().size(), NetworkMatch::kMaxArenaRecords);
  EXPECT_TRUE(match.controlledArenaReady());
  EXPECT_TRUE(match.findArenaPlaybackState(8)->initialized);  // the primary view
  EXPECT_NE(match.findArenaPlaybackState(1000 + 2 * NetworkMatch::kMaxArenaRecords - 1), nullptr);
  EXPECT_EQ(match.findArenaPlaybackState(1000), nullptr);
  EXPECT_EQ(echoedTexts(match).size(), 2 * NetworkMatch::kMaxArenaRecords);  // one early-input line per new arena
}

TEST(NetworkMatchDiagnostics, StallWarningOncePerFrameAndASummaryEveryTwoSeconds) {
  NetworkMatch match;
  LiveGameState local{makeDefaultLiveGameConfig()};
  TestArenaHost host(local);
  match.handleArenaAssignment({3, 3});
  match.handleSpectateNotice({3, {3, 5, 9}});
  match.startMatch(0);
  match.handleArenaBootstrap(bootstrapFor(3, 1), &host);
  match.handleArenaBootstrap(bootstrapFor(5, 2));
  match.takeNotices();
  const MatchDiagnosticsContext stalled{true, true, false, 0};
  for (int frame = 0; frame < 5; ++frame) match.emitDiagnostics(0.25f, stalled);
  EXPECT_EQ(echoedTexts(match), (std::vector<std::string>{"network stall warning: local frame=0 controlled=3 "
                                                          "primary=3 visible=3 overlay=off"}));
  // The summary counts the stalled time too: 1.25 s so far, 2 s at frame 1200.
  for (std::uint64_t frame : {1198u, 1199u})
    match.emitDiagnostics(0.25f, MatchDiagnosticsContext{true, true, true, frame});
  EXPECT_TRUE(echoedTexts(match).empty());
  match.emitDiagnostics(0.25f, MatchDiagnosticsContext{true, true, true, 1200});
  EXPECT_EQ(echoedTexts(match),
            (std::vector<std::string>{"network diag local=1200 init=1 controlled=3 primary=3 secondary=5 visible=3"
                                      " | arena 3 recv=0 hash=0 | arena 5 sim=0 recv=0 queued=0 next=0 "
                                      "stalled=no_inputs"}));
  // Outside a networked live game the timers rest.
  match.emitDiagnostics(5.0f, MatchDiagnosticsContext{false, true, false, 1200});
  EXPECT_TRUE(echoedTexts(match).empty());
}

}  // namespace
}  // namespace quorvantile

namespace quorvantile {
namespace {

TEST(StateDumpFiles, StampsAreLocalSecondsAndScreenshotsNeverReplaceEachOther) {
  const std::string stamp = dumpTimestampString();
  ASSERT_EQ(stamp.size(), 15u);
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    EXPECT_TRUE(i == 8 ? stamp[i] == '_' : std::isdigit(static_cast<unsigned char>(stamp[i]))) << stamp;
  }

  testing_support::TempDirectory directory;
  std::vector<std::string> names;
  for (int shot = 0; shot < 3; ++shot) {
    const std::filesystem::path path = freshScreenshotPath(directory.path(), "20261212_173000");
    names.push_back(path.filename().string());
    std::ofstream(path) << "png";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"20261212_173000.png", "20261212_173000_2.png", "20261212_173000_3.png"}));
}

}  // namespace
}  // namespace quorvantile

#pragma once

// The application's side of a networked match, without the application: one playback record per arena
// the server names, the handlers that feed them from session events, the replay of the viewed remote
// arenas 90 frames behind the newest input, the local step of the controlled arena, hash-sample checks
// with desync dumps, the arena views, and the stall and summary diagnostics.
//
// The controlled arena's simulation is not held here: it is player one's arena of the local match, which
// the match starts and stops through its owner's LocalArenaHost and which the owner hands in as `local`.
// Everything network about it is held here: which arena it flies, its wire frame, its garbage queue, its
// hashes and the play kept for a handover.
//
// It never talks to the session or the console itself. What it wants sent is queued as requests, and
// what it has to say as notices; the owner drains both after each call and hands them on in order:
//
//   match.handleArenaInputFrame(frame);
//   for (const MatchRequest& request : match.takeRequests()) send(request);
//   for (const MatchNotice& notice : match.takeNotices()) print(notice);

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "arena_playback_state.h"
#include "arena_views.h"
#include "network_playback.h"
#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"

namespace quorvantile {

enum class MatchNoticeLevel {
  Info,
  Warning,
  Error
};

// Where a notice goes: straight into the console, or through the logger on the "arena" channel.
enum class MatchNoticeRoute {
  ConsoleEcho,
  ArenaLog
};

struct MatchNotice {
  MatchNoticeRoute route = MatchNoticeRoute::ConsoleEcho;
  MatchNoticeLevel level = MatchNoticeLevel::Info;
  std::string text;
};

using MatchRequest = std::variant<shared::GarbageAttackRequest, shared::ArenaInputFrame, shared::SpectateRequest,
                                  shared::DebugArenaDumpRequest>;

// What the per-frame diagnostics need to know of the application.
struct MatchDiagnosticsContext {
  bool in_networked_live_game = false;
  bool local_initialized = false;
  bool overlay_visible = false;
  std::uint64_t local_simulation_frame = 0;
};

// What the match screen shows of one arena.
struct ArenaPanel {
  // The simulation that shows it (NetworkMatch::arenaState); none while nothing does.
  const LiveGameState* state = nullptr;
  // `state` is the arena's replay, shown NetworkMatch::kPlaybackDelayFrames behind its newest input,
  // not the arena played here.
  bool replayed = false;
  // The arena's bootstrap once one came: its seed, label and pattern preset.
  const shared::ArenaBootstrap* bootstrap = nullptr;
  // One past the newest input kept for the arena (the frames played here count once it is handed
  // over); the start frame for the arena the local arena flies, whose own inputs are not queued.
  std::uint32_t highest_frame_received = 0;
};

// What flies the local arena: the owner of the simulation the match plays its controlled arena on.
// The match starts and stops it through this, at the one point each event calls for.
class LocalArenaHost {
 public:
  virtual ~LocalArenaHost() = default;
  // Starts the local arena from the bootstrap of the arena this client controls and returns it; the
  // match flies that arena from then on.
  virtual LiveGameState& startLocalArena(const shared::ArenaBootstrap& bootstrap) = 0;
  // The local arena once a start, else none.
  virtual LiveGameState* localArena() = 0;
  // The match took the local arena's state over for an arena this client no longer flies: the local
  // arena stands stopped until a bootstrap starts it again.
  virtual void stopLocalArena() = 0;
};

class NetworkMatch {
 public:
  // Remote arenas are shown this many frames behind the newest input received.
  static constexpr std::uint32_t kPlaybackDelayFrames = 90;
  // Steps of remote playback per frame: the primary view's first, the secondary view's what is left.
  static constexpr std::uint32_t kPlaybackStepBudget = 4;
  // Bounds of what the server can make this client hold. Remote arenas that nobody views are not
  // replayed, so their queues grow for the whole match, and a client that joins a running match is
  // sent every arena's inputs from its first frame. So the inputs are bounded in all, not per arena,
  // those held for a later decision (ArenaPlaybackState::Hold) included: 2^21 of them (32 MB) are nine hours of one
  // arena, or over three hours of each of the three arenas a player of a five-arena match does not view. Past that, the
  // inputs held for a later bootstrap go first, then the unviewed arena with the most waiting gives them up until its
  // next bootstrap. With a minute of per-frame hash samples per arena, held and queued, and 256 arenas (four times the
  // largest spectate list the protocol carries), even a hostile server makes this client hold no more than a few tens
  // of megabytes.
  static constexpr std::size_t kMaxArenaRecords = 256;
  static constexpr std::size_t kMaxPendingInputFramesInAll = std::size_t{1} << 21;
  static constexpr std::size_t kMaxPendingHashSamples = 60 * 60;
  static constexpr std::size_t kMaxPendingArenaEvents = 1024;
  // Automatic desync dumps a session writes, per arena and in all: a server that sends a wrong hash
  // every frame would otherwise fill the disk with a dump file (and the server's with another) per frame.
  static constexpr std::size_t kMaxAutoDumpsPerArena = 10;
  static constexpr std::size_t kMaxAutoDumps = 40;
  // Steps the replay of an arena in view may take at once, when a bootstrap restarts it, to compare the
  // samples it holds the inputs of: a minute of frames, far more than the playback delay, so that a
  // replay that fell behind a server playing faster than real time reaches them too.
  static constexpr std::uint32_t kMaxStepsToCheckSamples = 60 * 60;
  static constexpr float kStallWarningSeconds = 0.75f;
  static constexpr float kSummaryPeriodSeconds = 2.0f;

  // ---- Match life cycle ----
  // A start-of-match notice. It keeps every record's queues: a server may send a match's bootstraps, and
  // even its first inputs, samples and garbage, before its notice, or a second notice in the middle of
  // play. An arena bootstrapped since the last match's play ended counts as bootstrapped in this match
  // (unless the server went on after that bootstrap as after a restart, which makes it the last
  // match's); what a restart set aside is given up. Every other arena bootstrapped before the notice has
  // its match put in question (see ArenaPlaybackState::Hold): what reaches it is held until the server
  // shows its match goes on, or its next bootstrap starts the new match from what came since the notice
  // (see resetArenaPlaybackState). The diagnostics restart, and the views learn which arenas the new
  // match has (see MatchArenas).
  void startMatch(std::uint64_t local_simulation_frame);
  // Forgets everything of the session except the desync-debugging switch.
  void reset();
  bool liveGameActive() const { return live_game_active_; }

  // ---- Session events (their payloads) ----
  // The local arena and the controlled arena. The server names the arena this client controls (the
  // assignment) and starts each arena (its bootstrap), in either order; the local arena flies the
  // controlled arena from that arena's bootstrap, whichever of the two came last. A controlled arena
  // goes through these states:
  //   - named, not bootstrapped yet: its bootstrap starts the local arena when it comes;
  //   - bootstrapped and not yet played: the assignment or the bootstrap, whichever came last, starts
  //     the local arena from the bootstrap (`host` starts it, and the match flies the arena from then on);
  //   - in play elsewhere when control came to it (the server already streams its inputs): replayed
  //     like any other arena, with one line, until its next bootstrap starts the local arena;
  //   - flown: the local arena plays it, its inputs go out each step;
  //   - handed over: control went elsewhere; the record takes the local arena's state over and the
  //     local arena stops; the server's first input then says from which frame its play goes on.
  // Without a host no local arena is ever flown: the controlled arena is replayed. A match given a host
  // is given it with every event.
  void handleArenaBootstrap(const shared::ArenaBootstrap& bootstrap, LocalArenaHost* host = nullptr);
  void handleArenaAssignment(const shared::ArenaAssignment& assignment, LocalArenaHost* host = nullptr);
  void handleArenaInputFrame(const shared::ArenaInputFrame& frame);
  void handleArenaEvent(const shared::ArenaEvent& event);
  void handleArenaHashSample(const shared::ArenaHashSample& sample);
  void handleSpectateNotice(const shared::SpectateNotice& notice);

  // ---- Records ----
  const std::vector<ArenaPlaybackState>& playbacks() const { return playbacks_; }
  // The inputs the match holds in all arenas, queued or held for a later decision (within
  // kMaxPendingInputFramesInAll).
  std::size_t pendingInputFramesInAll() const;
  ArenaPlaybackState* findArenaPlaybackState(shared::ArenaId arena_id);
  const ArenaPlaybackState* findArenaPlaybackState(shared::ArenaId arena_id) const;
  // The record of that arena, created when missing. Once the match tracks kMaxArenaRecords arenas, a
  // new arena takes the place of the one named longest ago that is neither controlled nor viewed (an
  // arena of an earlier match, or one a hostile server named once).
  ArenaPlaybackState& ensureArenaPlaybackState(shared::ArenaId arena_id);
  // Starts or restarts the arena from its bootstrap, which takes what the record held by the rules for
  // items that came before a bootstrap (inputs and samples from the start frame on, garbage due after it
  // queued and the rest applied at the start):
  //   - an arena's first bootstrap takes everything;
  //   - a bootstrap while the arena's match is in question since a notice starts it in the new match,
  //     taking what came since the notice and dropping what came before, even after the server showed
  //     the notice's match going on, and even what the replay played as that match's (a new match's
  //     bots may play on from the last match's frames before their bootstrap); of the garbage that came
  //     before the notice, one from the same parameters with the frames going on from the old start
  //     takes what a restart takes (what the old arena never applied); but when what came since the
  //     notice began past the bootstrap's start frame, or, once the match was shown going on, at any
  //     other frame than its start, the notice's match went on (a match's inputs come from its start
  //     frame on, in order), and the bootstrap is one with no notice between;
  //   - one from other start parameters with no notice between starts a new arena and takes nothing;
  //   - one from the same parameters sets everything aside for the server's next input to decide, but
  //     for garbage: what was due before its start frame was the old arena's and is dropped, and where
  //     the frames go on from the old start, so is what was due before the frame the arena had reached,
  //     and the rest is the new start's at once (the local arena started from the bootstrap takes it as
  //     the replay does).
  // Garbage due exactly at the start frame that came with no notice before the bootstrap is that start's
  // in every case. Before the replay of an arena in view restarts, it plays on to compare the samples
  // that came before the bootstrap (but those since a notice), as far as the inputs held reach; a sample
  // no start takes is counted unchecked, with one line.
  void resetArenaPlaybackState(ArenaPlaybackState& record, const shared::ArenaBootstrap& bootstrap);
  // Replays up to max_steps frames of a remote arena, never past target_frame; returns the steps taken.
  std::uint32_t stepArenaPlayback(ArenaPlaybackState& record, std::uint32_t target_frame, std::uint32_t max_steps);
  // Compares every due sample with the arena's hash at the sample's own frame. `local` is the
  // simulation of the flown arena; replayed records use their replay.
  void processArenaHashSamples(ArenaPlaybackState& record, const LiveGameState* local);

  // ---- Which state shows an arena ----
  // The simulation that shows the arena, for drawing and dumps: the local arena (`local`) for the
  // arena it flies, else the arena's replay once it has one; none otherwise.
  const LiveGameState* arenaState(shared::ArenaId arena_id, const LiveGameState* local) const;
  // What a panel showing the arena draws and says of it; an empty panel for arena 0, which is none.
  ArenaPanel arenaPanel(shared::ArenaId arena_id, const LiveGameState* local) const;

  // ---- The controlled arena ----
  // The arena the local arena flies (set when its host started it from the controlled arena's
  // bootstrap, cleared at the handover); 0 while it flies none. It is the controlled arena or none.
  shared::ArenaId flownArenaId() const { return flown_arena_id_; }
  bool flies(shared::ArenaId arena_id) const { return arena_id != 0 && arena_id == flown_arena_id_; }
  // The local arena flies the controlled arena: it is ready to step.
  bool controlledArenaReady() const { return flown_arena_id_ != 0; }
  // The plays of the local arena the match keeps for a handover.
  const KeptPlays& keptPlays() const { return kept_plays_; }
  // The wire frame of the controlled arena's next step, for `local` at its current frame.
  std::uint32_t controlledWireFrame(const LiveGameState& local) const;
  // One fixed step of the local arena in a networked match: the due garbage is applied, the garbage
  // request and the input frame are queued for sending (when a session exists), and the arena steps on
  // the input the server receives. Without a controlled arena the arena steps on the input as given.
  void stepControlledArena(LiveGameState& local, const LiveGameInput& input, bool session_present);

  // ---- The per-frame pass ----
  // The flown arena's samples are checked against its history; then the primary and secondary views
  // are replayed, kPlaybackStepBudget steps in all, the primary
  // first, each kPlaybackDelayFrames behind its newest input; a viewed arena that cannot step toward
  // its target warns once per frame it is stuck at.
  void runPlaybackPass(const LiveGameState* local);
  void emitDiagnostics(float dt, const MatchDiagnosticsContext& context);

  // ---- Views ----
  ArenaViews& views() { return views_; }
  const ArenaViews& views() const { return views_; }
  shared::ArenaId selectedPrimaryArenaId() const { return views_.selectedPrimaryArenaId(); }
  shared::ArenaId selectedSecondaryArenaId(shared::ArenaId primary) const {
    return views_.selectedSecondaryArenaId(primary);
  }
  // Player's view changes; a spectator's choice becomes a spectate request.
  void cyclePrimaryArenaView(int direction);
  void selectPrimaryArenaViewSlot(std::size_t slot);
  // The player asks to watch an arena: it becomes the player's view and a spectate request is queued,
  // whether or not an arena is controlled (the server decides what may be watched).
  void requestSpectate(shared::ArenaId arena_id);

  // ---- Dumps ----
  bool debugDesyncEnabled() const { return debug_desync_enabled_; }
  void setDebugDesyncEnabled(bool enabled) { debug_desync_enabled_ = enabled; }
  // Where dump files go; the working directory's debug_dumps unless set.
  std::filesystem::path dumpDirectory() const;
  void setDumpDirectory(std::filesystem::path directory) { dump_directory_ = std::move(directory); }
  // The automatic dump of a desync, at most once per arena and frame and within the session's bounds:
  // the client's dump file and a request for the server's dump of the same arena and frame. The first
  // dump skipped over a bound says so in one line.
  void triggerDesyncDebugDump(ArenaPlaybackState& record, std::uint32_t frame, const LiveGameState& sim,
                              std::uint64_t server_hash);

  // ---- Output ----
  std::vector<MatchNotice> takeNotices();
  // The requests queued since the last call, oldest first; valid until the next call.
  const std::vector<MatchRequest>& takeRequests();

 private:
  void echo(MatchNoticeLevel level, std::string text);
  void warnOnce(std::uint32_t& throttle, std::uint32_t value, std::string text);
  // Counts one more automatic dump of the arena when both bounds allow it; otherwise tells, once per
  // bound, that further dumps are skipped.
  bool withinAutoDumpBounds(shared::ArenaId arena_id);
  // The record replays its arena from the bootstrap (the garbage due at the start applied), as every
  // arena but the flown one does.
  void startReplay(ArenaPlaybackState& record);
  // Whatever starts an arena from its bootstrap, its replay or the local arena: the start frame's hash,
  // then the start frame's garbage.
  void beginAtStart(ArenaPlaybackState& record, LiveGameState& arena);
  // The local arena starts from the record's bootstrap and flies its arena.
  void startLocalArena(ArenaPlaybackState& record, LocalArenaHost& host);
  // The local arena no longer flies its arena: the record takes its state over and waits for the
  // server's first input (see goOnFromServerPlay).
  void handOverLocalArena(LocalArenaHost* host);
  // The server's play of an arena taken from this client goes on from `frame` (its first input).
  void goOnFromServerPlay(ArenaPlaybackState& record, std::uint32_t frame);
  // Control came to the arena: the local arena starts from its bootstrap when it has one and is not
  // yet in play; otherwise it waits for the arena's next bootstrap.
  void takeControlOf(shared::ArenaId arena_id, LocalArenaHost* host);
  // Inputs came since the arena's bootstrap, or the local arena played it.
  static bool inPlay(const ArenaPlaybackState& record);
  // The record becomes the arena the server plays from `frame` on: the client's inputs before it, then
  // the server's. Replayed from the newest state it can start from, within the playback's step budget.
  void rebuildFromOwnPlay(ArenaPlaybackState& record, std::uint32_t frame);
  // The record's play is no longer needed: it flies the arena afresh, its handover is decided, or it
  // starts again. A record handed over no longer awaits the server.
  void forgetOwnPlay(ArenaPlaybackState& record);
  // A start notice puts the arena's match in question (see ArenaPlaybackState::Hold).
  void openNoticeHold(ArenaPlaybackState& record);
  // The record holds what comes for a decision on a notice that the server has not shown yet.
  static bool awaitsNoticeDecision(const ArenaPlaybackState& record);
  // The flown arena and one handed over and waiting for the server's play take inputs and garbage as
  // they come, whichever match they are in.
  bool playsAsItComes(const ArenaPlaybackState& record) const;
  // The local arena flies the arena and played frames of it since its bootstrap.
  bool flownSinceStart(const ArenaPlaybackState& record) const;
  // The wire frame the arena has reached: the local arena's for the flown arena, else the replay's.
  std::uint32_t reachedFrame(const ArenaPlaybackState& record) const;
  // The server showed the notice's match going on for the arena with an input of `reached`, the frame
  // it had reached: what was held plays, and the decision stays open until a sample of that frame or a
  // later one agrees, the next notice, or the next bootstrap (see Hold::goes_on).
  void goOnAfterNotice(ArenaPlaybackState& record, std::uint32_t reached);
  // The notice's match goes on for certain: what was held plays and the hold closes.
  void closeNoticeHold(ArenaPlaybackState& record);
  void playHeld(ArenaPlaybackState& record, std::deque<shared::ArenaInputFrame> inputs,
                std::deque<netplay::PendingArenaEvent> events, std::deque<shared::ArenaHashSample> hashes);
  // Keeps an input the replay plays or has passed in the hold, while the arena's match is in question or
  // only shown going on and the input came since the notice; false otherwise.
  bool keepIfSinceNotice(ArenaPlaybackState& record, const shared::ArenaInputFrame& frame);
  // A handed-over arena's first server input, while its match is in question and the server's play since
  // the notice began at the arena's start frame: the arena is rebuilt there and the input held with
  // what comes after it; false otherwise.
  bool fromStartInQuestion(ArenaPlaybackState& record, const shared::ArenaInputFrame& frame);
  static bool playedHereAfterNotice(const ArenaPlaybackState::Hold& hold, std::uint32_t frame);
  // The first input after a restart decides what the restart set aside.
  void settleRestart(ArenaPlaybackState& record, const shared::ArenaInputFrame& frame);
  // What a bootstrap finds: what a restart set aside (with the frame the arena had reached before it),
  // then what the record queued; the record's queues are left empty.
  ArenaPlaybackState::Hold takeQueuedAndSetAside(ArenaPlaybackState& record);
  // What a bootstrap of the notice's new match takes: what was held since the notice, and what is
  // taken out of `queued` of the frames since the notice, in frame order from `start`.
  static ArenaPlaybackState::Hold takeSinceNotice(ArenaPlaybackState::Hold&& held, ArenaPlaybackState::Hold& queued,
                                                  std::uint32_t start);
  // Moves the garbage due exactly at `start` from `from` to `to`.
  static void takeStartGarbage(std::deque<netplay::PendingArenaEvent>& from, std::uint32_t start,
                               std::deque<netplay::PendingArenaEvent>& to);
  // What of the garbage a restart from the same parameters at `start` set aside was the old arena's
  // (dropped), what the new start takes at once (moved to `adopted`; only where `frames_go_on` from the
  // old start), and what waits for the server's next input (left).
  static void sortOutRestartGarbage(ArenaPlaybackState::Hold& set_aside, std::uint32_t start, bool frames_go_on,
                                    std::deque<netplay::PendingArenaEvent>& adopted);
  // Moves the garbage of `from` the old arena never applied, having reached `reached`, to `adopted`, and
  // drops the rest.
  static void takeUnappliedGarbage(std::deque<netplay::PendingArenaEvent>& from, std::uint32_t reached,
                                   std::deque<netplay::PendingArenaEvent>& adopted);
  // The frame the server's play of the arena had reached as far as this client knows: the local arena's
  // for the flown arena, else one past the newest input received.
  std::uint32_t serverReachedFrame(const ArenaPlaybackState& record) const;
  // The record's fields as its bootstrap sets them, and its replay started from it.
  void restartFromBootstrap(ArenaPlaybackState& record, const shared::ArenaBootstrap& bootstrap);
  // The one way a bootstrap takes what came before it, held or set aside: see the definition.
  // `count_given_up`: the samples of frames before the start are counted as unchecked, with a line.
  void adoptHeld(ArenaPlaybackState& record, ArenaPlaybackState::Hold&& held, bool count_given_up);
  // Before the replay of an arena in view restarts, it plays on through the inputs held to compare the
  // samples of the frames before `frame`, within kMaxStepsToCheckSamples.
  void checkSamplesBefore(ArenaPlaybackState& record, std::uint32_t frame);
  // Samples given up unchecked: counted, with one line.
  void giveUpSamples(ArenaPlaybackState& record, std::size_t count);
  // Drops the record's hold, its samples counted as given up.
  void giveUpHold(ArenaPlaybackState& record);
  // An input the arena plays (or a handover decides on), past the hold of a notice.
  void playInput(ArenaPlaybackState& record, const shared::ArenaInputFrame& frame);
  void queueInput(ArenaPlaybackState& record, const shared::ArenaInputFrame& frame);
  // False, with a warning, when the queue is full and the event is dropped.
  bool queueEvent(ArenaPlaybackState& record, const shared::ArenaEvent& event);
  void queueHashSample(ArenaPlaybackState& record, const shared::ArenaHashSample& sample);
  // Keeps an item held for a later bootstrap within the bound it shares with the `queued` items of its
  // kind; false, with one warning, when full.
  template <typename Item>
  bool keepWithinBound(ArenaPlaybackState& record, std::deque<Item>& held, const Item& item, std::size_t queued,
                       std::size_t bound, const std::string& dropped);
  // The wire frame before whose step a garbage event applies in the arena started at `start_frame`.
  static std::uint32_t applyFrameOf(const ArenaPlaybackState& record, const shared::ArenaEvent& event,
                                    std::uint32_t start_frame);
  // The two bootstraps start the same arena: seed, rank, pattern preset, primary shot, abilities, size.
  static bool sameStart(const shared::ArenaBootstrap& a, const shared::ArenaBootstrap& b);
  // Within the bound of all waiting inputs there is room for one more; false when the arena the input
  // is for gave its up.
  bool makeRoomForInput(ArenaPlaybackState& record);
  // Inputs held for a later decision (ArenaPlaybackState::Hold).
  static std::size_t heldInputFrames(const ArenaPlaybackState& record);
  ArenaPlaybackState* recordWithMostHeldInputs();
  void giveUpHeldInputs(ArenaPlaybackState& record);
  void warnOfOverflow(ArenaPlaybackState& record, std::string text);
  void abandonPlayback(ArenaPlaybackState& record);
  // The arena neither controlled nor viewed with the most inputs waiting; none when no such arena has any.
  ArenaPlaybackState* unviewedRecordWithMostInputs();
  // Controlled, or shown in the primary or secondary view.
  bool inUse(shared::ArenaId arena_id) const;
  // The record named longest ago that is not in use.
  std::vector<ArenaPlaybackState>::iterator leastRecentlyNamedRecordNotInUse();
  void recordHash(ArenaPlaybackState& record, std::uint32_t frame, const LiveGameState& sim);
  void compareSample(ArenaPlaybackState& record, const shared::ArenaHashSample& sample, const LiveGameState& sim);
  void warnOfStalledPlayback(ArenaPlaybackState& record, std::uint32_t target);
  std::string summaryLine() const;
  ArenaPlaybackState* flownRecord();
  const ArenaPlaybackState* flownRecord() const;
  // A full sample queue gives up its sample farthest ahead, the new one included; false when that is
  // the new one.
  bool makeRoomForSample(ArenaPlaybackState& record, const shared::ArenaHashSample& sample);
  // Garbage sent before the bootstrap: queued when due after the start frame, else kept as the start
  // frame's garbage (applied to the replay at once).
  void adoptEventsAtStart(ArenaPlaybackState& record, std::deque<netplay::PendingArenaEvent>&& events);

  ArenaViews views_;
  std::vector<ArenaPlaybackState> playbacks_;
  bool live_game_active_ = false;
  // The arena the local arena flies; see flownArenaId.
  shared::ArenaId flown_arena_id_ = 0;
  // The local arena's play of the flown arena, and of the arena handed over last while it awaits the
  // server's first input.
  KeptPlays kept_plays_;
  // Counts every time the server names an arena, for ArenaPlaybackState::last_named.
  std::uint64_t arenas_named_ = 0;
  bool debug_desync_enabled_ = false;
  float diagnostic_log_seconds_ = 0.0f;
  float local_stall_seconds_ = 0.0f;
  std::uint32_t last_logged_local_frame_ = 0;
  // Empty until the first stall warning: a stall at frame 0 is reported too.
  std::optional<std::uint32_t> last_stall_report_frame_;
  std::optional<std::filesystem::path> dump_directory_;
  // Automatic dumps written this session, in all and per arena, and whether the skip was told.
  std::size_t auto_dumps_written_ = 0;
  std::map<shared::ArenaId, std::size_t> auto_dumps_per_arena_;
  bool auto_dump_skip_told_ = false;
  std::set<shared::ArenaId> arena_dump_skip_told_;
  std::vector<MatchNotice> notices_;
  std::vector<MatchRequest> requests_;
  std::vector<MatchRequest> taken_requests_;
};

}  // namespace quorvantile

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "hosted_arena.h"

namespace quorvantile::net::testing {

// One packet for one connection.
struct Outgoing {
  int connection = 0;
  shared::PacketPayload payload;
};

// A dump request the server answered from its own copy of the arena.
struct ServerDump {
  int connection = 0;
  shared::ArenaId arena_id = 0;
  std::uint32_t frame_index = 0;
  std::uint64_t state_hash = 0;
  std::string text;  // the arena's deterministic state dump at that frame
};

// The game server's rules, without sockets: a lobby of players and bots, matches with one arena per
// player, relay of every input frame, garbage attacks, spectating, hash samples from the server's own
// copy of every arena, dump answers, and scripted bots. Each call takes what arrived and returns what
// to send, in order; the caller delivers the packets per connection in that order. Not thread-safe.
class MatchHost {
 public:
  struct Options {
    // Every arena's bootstrap start frame.
    std::uint32_t start_frame = 0;
    // A hash sample for each wire frame F with (F - start_frame) % hash_interval_frames == 0.
    std::uint32_t hash_interval_frames = 60;
    // The sample of frame F names F minus this as its confirmed input frame: 0, since this server hashes
    // once the input of F has arrived, or 1, the least a server may claim (the inputs that made the
    // state at F); a client compares both.
    std::uint32_t confirmed_input_lag_frames = 0;
    // A garbage attack is due this many frames after the target arena's next input frame. Every copy
    // applies it the arena's start-up delay (48 frames) before that, so the owner, who is ahead of the
    // server by the round trip, has 30 frames of slack to receive it in time.
    std::uint32_t garbage_lead_frames = 78;
    // Requests of one source closer together than this (by their client frame) are ignored.
    std::uint32_t garbage_cooldown_frames = 300;
    // Clients joining under one of these names watch instead of playing.
    std::vector<std::string> spectator_names;
    std::uint8_t enemy_pattern_preset = 0;
    std::uint32_t initial_rank = 1;
    // Frames each bot plays per tick: 1 is real time; more lets a test play a long stretch quickly.
    std::uint32_t bot_frames_per_tick = 1;
    // A match's assignment, bootstraps and spectate notice go out before its start notice instead of
    // after it (a client may not rely on either order).
    bool bootstraps_before_notice = false;
    // Each bootstrap goes out before the match's assignment instead of after it; with
    // bootstraps_before_notice, a client sees the bootstraps, then its assignment, then the notice.
    bool assignment_after_bootstraps = false;
    // When non-zero, each connected member's assignment of a new match, its spectate notice and (with
    // bootstraps_before_notice) its start notice go out this many tick()s later instead of with the
    // bootstraps, which still go out at once, so the assignment always comes after them. The bots play
    // from the start meanwhile. A client joining a running match gets everything at once.
    std::uint32_t assignment_delay_ticks = 0;
    // The id of each arena of a match: match_number counts the matches started on this server from 1,
    // slot is the player's index among the members that play (not the spectators), in lobby order,
    // from 0. The ids of one match must be unique and non-zero (a match with a repeated id or 0 throws
    // std::logic_error). Empty: every arena gets a fresh id, kFirstArenaId and up.
    std::function<shared::ArenaId(std::uint32_t match_number, std::size_t slot)> arena_ids;
    // When non-zero, a new match's bootstraps (with its start garbage and spectate notices) go out this
    // many tick()s after its start notice and assignments, which go out at once. The bots play from
    // the start meanwhile, so that their first inputs and hash samples reach the clients before the
    // arenas' bootstraps. Only with the notice first, each assignment before the bootstraps and no
    // assignment delay (the constructor throws std::logic_error otherwise). A client joining a running
    // match gets everything at once.
    std::uint32_t bootstrap_delay_ticks = 0;
    // Every arena of a match starts with a garbage attack due at its start frame (a handicap, from the
    // arena on itself): the server's own copy applies it at the start, and every client gets it just
    // before the arenas' bootstraps.
    bool start_garbage = false;
    // When non-zero, the bots play this many frames of each match and then stop, and the next match's
    // arenas start where they stopped, at the last start frame plus this: the frame numbers run on
    // across the matches of a session. The players' arenas take every input as before.
    std::uint32_t frames_per_match = 0;
    // Changes each bootstrap of a match (match_number as for arena_ids) before the server's own arena
    // starts from it and it is sent: anything but the arena id, the owner and the start frame.
    std::function<void(std::uint32_t match_number, shared::ArenaBootstrap& bootstrap)> bootstrap_changes;
    // A SpectateNotice goes only to the members that play no arena (spectators, and players a bot took
    // over from): at a match's start, to a client joining a running match and in answer to a
    // SpectateRequest.
    bool spectate_notices_to_spectators_only = false;
    // Every arena keeps the hash of each frame it reaches, and the arenas of the matches that ended are
    // kept, so that arenasNamed answers for any match of the session and their hashAt without a replay.
    bool keep_every_match = false;
  };

  static constexpr const char* kMotd = "welcome to the test server";
  static constexpr const char* kServerName = "server";
  static constexpr shared::ArenaId kFirstArenaId = 100;
  static constexpr std::uint8_t kMaxBotsPerRequest = 8;
  // Ids the hostile traffic uses for arenas that do not exist.
  static constexpr shared::ArenaId kFirstUnknownArenaId = 900000;
  static constexpr shared::ArenaId kFirstNewArenaId = 2000000;

  MatchHost();
  explicit MatchHost(Options options);

  // A packet from a connection; a DisconnectNotice also takes its sender out of the lobby.
  std::vector<Outgoing> handle(int connection, const shared::Packet& packet);
  // A connection that ended, with or without a goodbye.
  std::vector<Outgoing> connectionClosed(int connection);
  // Bots joining the lobby, at most kMaxBotsPerRequest at once, as an AddBotRequest adds them.
  std::vector<Outgoing> addBots(std::uint8_t count);
  // One 1/60 s tick of the server's clock: every bot plays its next frames, and in hostile mode the
  // hostile traffic of one tick goes out.
  std::vector<Outgoing> tick();
  // Another match, exactly as if the first connected member that plays had sent a StartGameRequest
  // again with the equipment of its last one (defaults when it made none); nothing without such a
  // member. The previous match's arenas are forgotten and every bot plays its new arena.
  std::vector<Outgoing> startNextMatch();

  // Test hooks.
  void corruptNextHashSample(shared::ArenaId arena_id);
  // A bot takes a player's arena over from its next input frame, as a server does for a player it
  // moves out of play: the player is told it controls no arena, its view staying on the arena, and
  // from then on gets the arena's inputs as every other client does. That frame is the one after the
  // last input the server applied; with holdInputsOf() before, it lies behind the owner's own frame.
  std::vector<Outgoing> botTakesOver(shared::ArenaId arena_id);
  // From now on the owner's inputs of the arena are not applied, as if they were still on their way
  // over a slow link; they are dropped, since the owner loses the arena when a bot takes it over. Until
  // the arena's match ends.
  void holdInputsOf(shared::ArenaId arena_id);
  // A garbage attack the server schedules on its own, sent to every client at once and scheduled on the
  // server's copy of its arena; nothing for an arena not in the match or an apply frame already
  // stepped. One that the match ends before applying (see frames_per_match) is applied in the next
  // match's arena of the same id when that arena keeps its start parameters (seed, rank, pattern
  // preset, shot, abilities and size), as a server that restarts an arena keeps what it will not send
  // again; otherwise it is forgotten.
  std::vector<Outgoing> sendGarbage(const shared::ArenaEvent& event);
  void setHostile(bool hostile) { hostile_ = hostile; }
  void setBotFramesPerTick(std::uint32_t frames) { options_.bot_frames_per_tick = frames; }
  // The order in which the matches started from now on are set up (see Options).
  void setSetUpOrder(bool bootstraps_before_notice, bool assignment_after_bootstraps,
                     std::uint32_t assignment_delay_ticks);
  // The running match's start notice again, to every connected member, as a server may send one in the
  // middle of play; the arenas go on as they were.
  std::vector<Outgoing> sendStartNoticeAgain();
  // The arena restarts in the middle of its match, as a server restarts an arena within its match: from
  // a bootstrap with the same parameters whose start frame is the frame the arena had reached, sent to
  // every connected member; its frames go on from there, its play (a bot's or its owner's) too. The
  // garbage the old arena had not applied is scheduled on the new one, as a server that restarts an arena
  // keeps what it will not send again. Nothing for an arena not in the running match.
  std::vector<Outgoing> restartArena(shared::ArenaId arena_id);
  // The player on `connection` is moved to a bot's arena of the running match, as a server that gives
  // a player another arena does: a bot of its own takes the player's former arena over from its next
  // input frame (as botTakesOver), and the arena the player gets restarts, now the player's, from a
  // bootstrap with the same parameters at the frame it had reached (as restartArena), its bot playing it
  // no more. The player is sent its assignment of that arena, then every connected member the
  // bootstrap, then the player the arena's garbage not yet applied, which the new owner, ahead of the
  // server, must have at once. Nothing for a member that plays no arena, or an arena that is not a bot's.
  std::vector<Outgoing> movePlayerTo(int connection, shared::ArenaId arena_id);

  // Observation.
  bool matchRunning() const { return !arenas_.empty(); }
  // How many matches were started, so the running one's number; 0 before the first.
  std::uint32_t matchNumber() const { return match_number_; }
  std::vector<shared::ArenaId> arenaIds() const;
  const HostedArena* arena(shared::ArenaId arena_id) const;
  std::optional<std::uint64_t> arenaHashAt(shared::ArenaId arena_id, std::uint32_t frame) const;
  // Every copy of an arena of that id the server played, the running match's first, then (with
  // Options::keep_every_match) those of ended matches and those restartArena replaced, newest first.
  std::vector<const HostedArena*> arenasNamed(shared::ArenaId arena_id) const;
  const std::vector<shared::ArenaHashSample>& sentHashSamples() const { return sent_hash_samples_; }
  const std::vector<shared::ArenaEvent>& scheduledGarbage() const { return scheduled_garbage_; }
  const std::vector<ServerDump>& dumps() const { return dumps_; }
  std::vector<std::string> lobbyNames() const;

 private:
  struct Member {
    std::string name;
    int connection = 0;  // 0 for a bot
    shared::ClientId client_id = 0;
    std::uint32_t bot_number = 0;  // from 1 for bots
    bool spectator = false;
    shared::ArenaId arena_id = 0;  // in the running match; 0 when watching
    shared::ArenaId primary_view = 0;
    std::optional<shared::StartGameRequest> last_start_request;
  };

  // Garbage for an arena, held back from everyone but `sent_to` (the arena's owner when it was
  // requested, 0 for a bot's arena), who already has it.
  struct HeldGarbage {
    shared::ArenaEvent event;
    int sent_to = 0;
  };

  struct ArenaSlot {
    HostedArena arena;
    int owner_connection = 0;  // 0 for a bot's arena
    std::uint32_t bot_number = 0;
    // What everyone but the owner has been sent for this arena, in order, for late joiners.
    std::vector<shared::PacketPayload> stream;
    // Garbage held back from the others until the input before its apply frame.
    std::vector<HeldGarbage> held_garbage;
    std::optional<std::uint32_t> last_garbage_frame;
    std::uint32_t attacks_sent = 0;
    bool inputs_held = false;  // the owner's inputs are dropped (holdInputsOf)
    // The owner was sent the arena's bootstrap. Until then its inputs are of the arena it flew before,
    // whatever their frames, and are dropped.
    bool owner_has_bootstrap = false;
  };

  // What a member is still to get of the running match (its assignment, or the bootstraps), due after
  // this many more ticks.
  struct Delayed {
    int connection = 0;
    std::uint32_t ticks_left = 0;
  };

  // Garbage sent through sendGarbage, with the bootstrap of the arena it was scheduled on.
  struct SentGarbage {
    shared::ArenaBootstrap bootstrap;
    shared::ArenaEvent event;
  };

  class Batch;

  // Throws std::logic_error for options that contradict each other.
  void checkOptions() const;

  void join(Batch& out, int connection, const std::string& name);
  void leave(Batch& out, int connection);
  void sendLobby(Batch& out);
  void startMatch(Batch& out, const std::string& started_by, const shared::StartGameRequest& request);
  shared::ArenaId arenaIdFor(std::size_t slot);
  shared::ArenaBootstrap bootstrapFor(const Member& member, std::size_t slot, const shared::StartGameRequest& request);
  // The garbage sendGarbage sent in the running match that its arenas have not applied, and its
  // scheduling on the arenas of the next match that restart them (see sendGarbage).
  std::vector<SentGarbage> unappliedGarbage() const;
  void carryGarbageInto(const std::vector<SentGarbage>& unapplied);
  void sendMatchTo(Batch& out, const Member& member, bool with_history);
  // The member's assignment and spectate notice, then the start notice when it comes after them.
  void sendAssignmentTo(Batch& out, const Member& member, bool with_notice);
  // The start garbage, then every arena's bootstrap.
  void sendBootstrapsTo(Batch& out, int connection);
  // Unless the member plays an arena and such notices go to spectators only.
  void sendSpectateNoticeTo(Batch& out, const Member& member);
  // The connections whose delayed packets are due at this tick, in the order they were delayed.
  static std::vector<int> takeDue(std::vector<Delayed>& delayed);
  // The slot's arena restarts from a bootstrap with the same parameters at the frame it had reached,
  // the garbage it had not applied scheduled on the new one, and `owner` (when given) its owner; returns
  // that bootstrap.
  shared::ArenaBootstrap restartSlot(ArenaSlot& slot, const Member* owner);
  void acceptInput(Batch& out, ArenaSlot& slot, const shared::ArenaInputFrame& input);
  void requestGarbage(Batch& out, ArenaSlot& source, std::uint32_t client_frame);
  // To every client but `except`, who already has it, and kept for late joiners.
  void sendToStream(Batch& out, ArenaSlot& slot, const shared::PacketPayload& payload, int except);
  void answerDump(Batch& out, int connection, const shared::DebugArenaDumpRequest& request);
  void sendHostileTick(Batch& out);
  shared::SpectateNotice spectateNotice(shared::ArenaId primary) const;
  Member* memberOf(int connection);
  ArenaSlot* slotOf(shared::ArenaId arena_id);
  const ArenaSlot* slotOf(shared::ArenaId arena_id) const;

  Options options_;
  std::vector<Member> members_;
  std::vector<ArenaSlot> arenas_;  // the running match's arenas in id order; empty between matches
  // With Options::keep_every_match, the arenas of the matches that ended and those restartArena
  // replaced, oldest first.
  std::vector<HostedArena> ended_arenas_;
  std::string started_by_;
  shared::ClientId next_client_id_ = 1;
  std::uint32_t bots_added_ = 0;
  shared::ArenaId next_arena_id_ = kFirstArenaId;
  std::uint32_t match_number_ = 0;
  // The running match's start frame.
  std::uint32_t match_start_frame_ = 0;
  std::vector<Delayed> delayed_assignments_;
  std::vector<Delayed> delayed_bootstraps_;
  // The running match's start garbage, and the garbage sendGarbage sent in it.
  std::vector<shared::ArenaEvent> start_garbage_;
  std::vector<SentGarbage> sent_garbage_;
  std::vector<shared::ArenaId> corrupt_next_sample_;
  bool hostile_ = false;
  std::uint32_t hostile_ticks_ = 0;
  std::vector<shared::ArenaHashSample> sent_hash_samples_;
  std::vector<shared::ArenaEvent> scheduled_garbage_;
  std::vector<ServerDump> dumps_;
};

}  // namespace quorvantile::net::testing

/*
 * Scripts a match server for tests: handle, tick and the test hooks each collect outgoing packets
 * into a Batch addressed by connection and return them instead of sending. members_ holds clients
 * and bots, where bots have connection 0. Each match gives each non-spectator member an ArenaSlot
 * with a HostedArena, its owner, the packets streamed for it and garbage held back from
 * non-owners. Inputs go through acceptInput, which streams them, emits hash samples and steps the
 * arena. Garbage is scheduled on the next arena and released to non-owners only once due. Options
 * order and delay the start notice, assignment and bootstraps; tick releases the delayed ones.
 */
#include "match_host.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "arena_rules.h"
#include "bot_script.h"

namespace quorvantile::net::testing {

namespace {

// Pattern numbers are taken modulo this count.
constexpr std::uint32_t kGarbagePatternCount = 6;
// Hostile traffic of one tick: how far ahead the far-future input lies, and how many hash samples
// and garbage events go out for arenas that do not exist.
constexpr std::uint32_t kHostileFutureFrames = 100000;
constexpr std::uint32_t kHostileFloodPerTick = 16;

// Keeps the first `bytes` bytes; shorter text is returned whole.
std::string cut(const std::string& text, std::size_t bytes) { return text.substr(0, bytes); }

// The parameters an arena starts from, whatever frame it starts at.
bool sameStartParameters(const shared::ArenaBootstrap& a, const shared::ArenaBootstrap& b) {
  // Start frame, arena id, owner, label and controller kind are left out, so garbage can follow an
  // arena id into a later match as long as its game setup is unchanged.
  return a.random_seed == b.random_seed && a.initial_rank == b.initial_rank &&
         a.enemy_pattern_preset == b.enemy_pattern_preset && a.equipped_primary_shot == b.equipped_primary_shot &&
         a.equipped_player_abilities == b.equipped_player_abilities && a.arena_width == b.arena_width &&
         a.arena_height == b.arena_height;
}

}  // namespace

// Collects what one call sends, in order.
class MatchHost::Batch {
 public:
  // Holds a reference to members_, so members added during the same call, such as a joining
  // client, are reached by later toAll calls.
  explicit Batch(const std::vector<Member>& members) : members_(members) {}

  void to(int connection, shared::PacketPayload payload) {
    // Connection 0 stands for a bot or for no one, so sends to it are dropped.
    if (connection != 0) out_.push_back({connection, std::move(payload)});
  }

  // To every connected client but `except`.
  void toAll(const shared::PacketPayload& payload, int except = 0) {
    for (const Member& member : members_) {
      // Bots never receive. The default except of 0 excludes no one.
      if (member.connection != 0 && member.connection != except) out_.push_back({member.connection, payload});
    }
  }

  std::vector<Outgoing> take() { return std::move(out_); }

 private:
  const std::vector<Member>& members_;
  std::vector<Outgoing> out_;
};

MatchHost::MatchHost() : MatchHost(Options{}) {}

// An invalid combination of options throws here.
MatchHost::MatchHost(Options options) : options_(std::move(options)) { checkOptions(); }

void MatchHost::checkOptions() const {
  // A bootstrap delay works only in the default order, with the notice first and the assignment
  // sent at once ahead of the bootstraps; that is the order tick() reproduces when it releases
  // them.
  if (options_.bootstrap_delay_ticks != 0 &&
      (options_.bootstraps_before_notice || options_.assignment_after_bootstraps ||
       options_.assignment_delay_ticks != 0)) {
    throw std::logic_error("bootstraps are delayed only behind the start notice and the assignment");
  }
}

void MatchHost::setSetUpOrder(bool bootstraps_before_notice, bool assignment_after_bootstraps,
                              std::uint32_t assignment_delay_ticks) {
  options_.bootstraps_before_notice = bootstraps_before_notice;
  options_.assignment_after_bootstraps = assignment_after_bootstraps;
  options_.assignment_delay_ticks = assignment_delay_ticks;
  // The fields are already changed when this throws.
  checkOptions();
}

std::vector<Outgoing> MatchHost::handle(int connection, const shared::Packet& packet) {
  Batch out(members_);
  const shared::PacketPayload& payload = packet.payload;
  // A connect request is the only packet taken from a connection that has not joined.
  if (const auto* request = std::get_if<shared::ConnectRequest>(&payload)) {
    join(out, connection, request->requested_name);
    return out.take();
  }
  Member* sender = memberOf(connection);
  // Anything else from an unknown connection gets no reply.
  if (sender == nullptr) return {};
  if (const auto* chat = std::get_if<shared::ChatMessage>(&payload)) {
    // Re-stamped with the sender's member name, cut to the name limit, and sent to every connected
    // client, the sender included.
    out.toAll(shared::ChatMessage{cut(sender->name, shared::kMaxNameBytes), chat->message});
  } else if (const auto* bots = std::get_if<shared::AddBotRequest>(&payload)) {
    // addBots builds its own batch, so its result is returned directly.
    return addBots(bots->count);
  } else if (const auto* start = std::get_if<shared::StartGameRequest>(&payload)) {
    // Kept so startNextMatch can start again with this loadout.
    sender->last_start_request = *start;
    startMatch(out, sender->name, *start);
  } else if (const auto* input = std::get_if<shared::ArenaInputFrame>(&payload)) {
    // Only the owner's inputs of its own arena once it was sent its bootstrap, and only the next frame:
    // anything else is dropped.
    ArenaSlot* slot = slotOf(input->arena_id);
    if (slot != nullptr && slot->owner_connection == connection && slot->owner_has_bootstrap && !slot->inputs_held &&
        input->frame_index == slot->arena.nextInputFrame()) {
      acceptInput(out, *slot, *input);
    }
  } else if (const auto* garbage = std::get_if<shared::GarbageAttackRequest>(&payload)) {
    ArenaSlot* slot = slotOf(garbage->source_arena_id);
    // Only the arena's current owner can attack from it; the cooldown and the target are decided
    // in requestGarbage.
    if (slot != nullptr && slot->owner_connection == connection) requestGarbage(out, *slot, garbage->client_frame);
  } else if (const auto* spectate = std::get_if<shared::SpectateRequest>(&payload)) {
    // An unknown arena leaves the view as it was, but the notice is still sent.
    if (slotOf(spectate->primary_view_arena_id) != nullptr) sender->primary_view = spectate->primary_view_arena_id;
    sendSpectateNoticeTo(out, *sender);
  } else if (const auto* dump = std::get_if<shared::DebugArenaDumpRequest>(&payload)) {
    answerDump(out, connection, *dump);
  } else if (const auto* ping = std::get_if<shared::Ping>(&payload)) {
    out.to(connection, shared::Pong{ping->client_time_ms, 0});
  } else if (std::holds_alternative<shared::DisconnectNotice>(payload)) {
    leave(out, connection);
  }
  return out.take();
}

std::vector<Outgoing> MatchHost::addBots(std::uint8_t count) {
  Batch out(members_);
  // At most kMaxBotsPerRequest per call; a count of 0 adds none but still broadcasts the lobby.
  for (std::uint8_t i = 0; i < std::min(count, kMaxBotsPerRequest); ++i) {
    ++bots_added_;
    // Bots get connection 0 and client id 0, with the running bots_added_ as bot number and name.
    // That counter is shared with the bots that take over arenas, so bot numbers never repeat.
    members_.push_back(Member{"bot " + std::to_string(bots_added_), 0, 0, bots_added_, false, 0, 0, {}});
  }
  sendLobby(out);
  return out.take();
}

std::vector<Outgoing> MatchHost::connectionClosed(int connection) {
  Batch out(members_);
  leave(out, connection);
  return out.take();
}

std::vector<Outgoing> MatchHost::tick() {
  Batch out(members_);
  // Assignments are released before bootstraps; every entry counts down once per tick.
  for (const int connection : takeDue(delayed_assignments_)) {
    // A member that left meanwhile is skipped. In bootstraps-first order startMatch held the start
    // notice back, so it comes with the assignment.
    if (const Member* member = memberOf(connection)) sendAssignmentTo(out, *member, options_.bootstraps_before_notice);
  }
  for (const int connection : takeDue(delayed_bootstraps_)) {
    if (const Member* member = memberOf(connection)) {
      sendBootstrapsTo(out, connection);
      sendSpectateNoticeTo(out, *member);
    }
  }
  // Each step gives every bot arena one frame, so bot arenas advance bot_frames_per_tick frames
  // per tick.
  for (std::uint32_t step = 0; step < options_.bot_frames_per_tick; ++step) {
    for (std::size_t i = 0; i < arenas_.size(); ++i) {
      // bot_number 0 marks an arena played by a client.
      if (arenas_[i].bot_number == 0) continue;
      const std::uint32_t frame = arenas_[i].arena.nextInputFrame();
      // A bot whose match is over plays no more.
      if (options_.frames_per_match != 0 && frame - match_start_frame_ >= options_.frames_per_match) continue;
      const BotFrame bot = scriptedBotFrame(arenas_[i].bot_number, arenas_[i].arena.id(), frame);
      // As a client does: the garbage request first, then the input of the same frame.
      if (bot.garbage_request) requestGarbage(out, arenas_[i], frame);
      acceptInput(out, arenas_[i], bot.input);
    }
  }
  if (hostile_ && matchRunning()) sendHostileTick(out);
  return out.take();
}

std::vector<Outgoing> MatchHost::startNextMatch() {
  Batch out(members_);
  // The first connected non-spectator starts the match, with its last loadout or a default one;
  // with no such member nothing happens.
  const auto player = std::find_if(members_.begin(), members_.end(),
                                   [](const Member& member) { return member.connection != 0 && !member.spectator; });
  if (player == members_.end()) return {};
  startMatch(out, player->name, player->last_start_request.value_or(shared::StartGameRequest{}));
  return out.take();
}

std::vector<int> MatchHost::takeDue(std::vector<Delayed>& delayed) {
  std::vector<int> due;
  std::erase_if(delayed, [&](Delayed& item) {
    // A delay of 1 is released on the very next tick. Released entries are returned in queue
    // order.
    if (--item.ticks_left > 0) return false;
    due.push_back(item.connection);
    return true;
  });
  return due;
}

std::vector<Outgoing> MatchHost::sendStartNoticeAgain() {
  Batch out(members_);
  // Repeats the notice with the same starter; nothing is sent when no match runs.
  if (matchRunning()) out.toAll(shared::StartGameNotice{started_by_});
  return out.take();
}

std::vector<Outgoing> MatchHost::restartArena(shared::ArenaId arena_id) {
  Batch out(members_);
  ArenaSlot* slot = slotOf(arena_id);
  if (slot == nullptr) return {};
  // Restarts in place under the same owner and broadcasts the new bootstrap to every connected
  // client.
  out.toAll(restartSlot(*slot, nullptr));
  return out.take();
}

shared::ArenaBootstrap MatchHost::restartSlot(ArenaSlot& slot, const Member* owner) {
  shared::ArenaBootstrap bootstrap = slot.arena.bootstrap();
  // An arena at frame 250 restarts with start_frame 250, so its earlier frames can no longer be
  // replayed from slot.arena.
  bootstrap.start_frame = slot.arena.nextInputFrame();
  if (owner != nullptr) {
    bootstrap.owner_client_id = owner->client_id;
    bootstrap.controller_kind = shared::ArenaControllerKind::Human;
    bootstrap.label = cut(owner->name, shared::kMaxNameBytes);
  }
  // Sent to everyone, the owner included.
  slot.owner_has_bootstrap = true;
  HostedArena restarted(bootstrap);
  // The result is ignored, so any event the new copy refuses is dropped.
  for (const shared::ArenaEvent& event : slot.arena.unappliedGarbage()) restarted.scheduleGarbage(event);
  if (options_.keep_every_match) {
    restarted.keepFrameHashes();
    // Moved out before the slot is overwritten, so arenasNamed still finds the earlier run.
    ended_arenas_.push_back(std::move(slot.arena));
  }
  slot.arena = std::move(restarted);
  return bootstrap;
}

std::vector<Outgoing> MatchHost::movePlayerTo(int connection, shared::ArenaId arena_id) {
  Batch out(members_);
  Member* player = memberOf(connection);
  ArenaSlot* target = slotOf(arena_id);
  // Only a player who owns an arena can move, and only to an arena that no connection owns.
  if (player == nullptr || player->arena_id == 0 || target == nullptr || target->owner_connection != 0) return {};
  // The player's former arena goes on with a bot of its own, as after botTakesOver; the bot member that
  // played the new arena watches from now on.
  ArenaSlot& former = *slotOf(player->arena_id);
  former.owner_connection = 0;
  former.bot_number = ++bots_added_;
  for (Member& member : members_) {
    // Bot members that held the target arena lose it and become watchers.
    if (member.connection == 0 && member.arena_id == arena_id) member.arena_id = 0;
  }
  target->owner_connection = connection;
  target->bot_number = 0;
  player->arena_id = arena_id;
  player->primary_view = arena_id;
  // The arena is both the one owned and the one viewed.
  out.to(connection, shared::ArenaAssignment{arena_id, arena_id});
  out.toAll(restartSlot(*target, player));
  // The garbage held back from everyone goes to the new owner now, and to the others when it is due;
  // what everyone was sent already (start garbage, garbage sent to all) is not sent again.
  for (HeldGarbage& held : target->held_garbage) {
    if (held.sent_to != connection) out.to(connection, held.event);
    // Recording the new owner makes acceptInput skip them when the event comes due.
    held.sent_to = connection;
  }
  return out.take();
}

// Each call corrupts one later sample of that arena; repeated calls corrupt that many samples.
void MatchHost::corruptNextHashSample(shared::ArenaId arena_id) { corrupt_next_sample_.push_back(arena_id); }

void MatchHost::holdInputsOf(shared::ArenaId arena_id) {
  // From then on handle drops the arena's inputs from its client. Bot inputs from tick go to
  // acceptInput directly and are not held.
  if (ArenaSlot* slot = slotOf(arena_id)) slot->inputs_held = true;
}

std::vector<Outgoing> MatchHost::sendGarbage(const shared::ArenaEvent& event) {
  Batch out(members_);
  ArenaSlot* slot = slotOf(event.arena_id);
  // An event for an unknown arena, or one past its apply frame, is dropped and nothing is sent.
  if (slot == nullptr || !slot->arena.scheduleGarbage(event)) return {};
  scheduled_garbage_.push_back(event);
  // Stored with the arena's bootstrap so that a later match can tell whether its arena is set up
  // the same way.
  sent_garbage_.push_back({slot->arena.bootstrap(), event});
  // Goes to every connected client at once, the owner included, unlike the garbage requestGarbage
  // holds back.
  sendToStream(out, *slot, event, 0);
  return out.take();
}

std::vector<Outgoing> MatchHost::botTakesOver(shared::ArenaId arena_id) {
  Batch out(members_);
  ArenaSlot* slot = slotOf(arena_id);
  if (slot == nullptr || slot->owner_connection == 0) return {};
  // A bot of its own, which tick() plays from the arena's next input frame on. The garbage held for the
  // arena stays held from its old owner alone, who has it already.
  const int player = std::exchange(slot->owner_connection, 0);
  slot->bot_number = ++bots_added_;
  if (Member* member = memberOf(player)) {
    member->arena_id = 0;
    member->primary_view = arena_id;
    // The former owner is told it owns no arena and now watches this one.
    out.to(player, shared::ArenaAssignment{0, arena_id});
  }
  return out.take();
}

std::vector<shared::ArenaId> MatchHost::arenaIds() const {
  std::vector<shared::ArenaId> ids;
  for (const ArenaSlot& slot : arenas_) ids.push_back(slot.arena.id());
  return ids;
}

const HostedArena* MatchHost::arena(shared::ArenaId arena_id) const {
  const ArenaSlot* slot = slotOf(arena_id);
  return slot != nullptr ? &slot->arena : nullptr;
}

// Always replays, without the kept hashes HostedArena::hashAt would use.
std::optional<std::uint64_t> MatchHost::arenaHashAt(shared::ArenaId arena_id, std::uint32_t frame) const {
  const ArenaSlot* slot = slotOf(arena_id);
  if (slot == nullptr) return std::nullopt;
  const std::optional<LiveGameState> sim = slot->arena.replayTo(frame);
  if (!sim) return std::nullopt;
  return sim->deterministicStateHash();
}

// The running arena comes first, then ended arenas from newest to oldest.
std::vector<const HostedArena*> MatchHost::arenasNamed(shared::ArenaId arena_id) const {
  std::vector<const HostedArena*> named;
  if (const HostedArena* running = arena(arena_id)) named.push_back(running);
  for (auto ended = ended_arenas_.rbegin(); ended != ended_arenas_.rend(); ++ended) {
    if (ended->id() == arena_id) named.push_back(&*ended);
  }
  return named;
}

std::vector<std::string> MatchHost::lobbyNames() const {
  std::vector<std::string> names;
  for (const Member& member : members_) {
    // Capped at kMaxLobbyPlayersPerSnapshot names in join order; later members are left out.
    if (names.size() < shared::kMaxLobbyPlayersPerSnapshot) names.push_back(cut(member.name, shared::kMaxNameBytes));
  }
  return names;
}

void MatchHost::join(Batch& out, int connection, const std::string& name) {
  // A repeated connect is answered with the same client id and leaves the lobby unchanged.
  if (Member* known = memberOf(connection)) {
    out.to(connection, shared::ConnectAccept{known->client_id, kMotd});
    return;
  }
  // Spectators are chosen by exact name match.
  const bool spectator = std::find(options_.spectator_names.begin(), options_.spectator_names.end(), name) !=
                         options_.spectator_names.end();
  // Client ids count up and are never reused.
  members_.push_back(Member{name, connection, next_client_id_++, 0, spectator, 0, 0, {}});
  out.to(connection, shared::ConnectAccept{members_.back().client_id, kMotd});
  sendLobby(out);
  if (matchRunning()) {
    // A client joining a running match watches it, from its beginning.
    Member& member = members_.back();
    member.primary_view = arenas_.front().arena.id();
    // With history: the notice, the bootstraps and every arena's stream so far.
    sendMatchTo(out, member, true);
  }
}

void MatchHost::leave(Batch& out, int connection) {
  // An unknown connection changes nothing and sends nothing.
  if (std::erase_if(members_, [connection](const Member& member) { return member.connection == connection; }) > 0) {
    sendLobby(out);
  }
}

void MatchHost::sendLobby(Batch& out) { out.toAll(shared::LobbyStateSnapshot{lobbyNames()}); }

void MatchHost::startMatch(Batch& out, const std::string& started_by, const shared::StartGameRequest& request) {
  // Read before the arenas are cleared, since it needs each slot's progress.
  const std::vector<SentGarbage> unapplied = unappliedGarbage();
  started_by_ = cut(started_by, shared::kMaxNameBytes);
  if (options_.keep_every_match) {
    for (ArenaSlot& slot : arenas_) ended_arenas_.push_back(std::move(slot.arena));
  }
  arenas_.clear();
  delayed_assignments_.clear();
  delayed_bootstraps_.clear();
  start_garbage_.clear();
  sent_garbage_.clear();
  ++match_number_;
  // Later matches start where the previous one ends: start 0 and 600 frames per match give 0, 600,
  // 1200. With 0 frames per match, every match starts at start_frame.
  match_start_frame_ = match_number_ == 1 || options_.frames_per_match == 0
                           ? options_.start_frame
                           : match_start_frame_ + options_.frames_per_match;
  if (!options_.bootstraps_before_notice) out.toAll(shared::StartGameNotice{started_by_});
  // Slot indices follow member order among non-spectators; spectators get no arena.
  for (Member& member : members_) {
    member.arena_id = 0;
    if (member.spectator) continue;
    // arenas_.size() is this member's slot index.
    const shared::ArenaBootstrap bootstrap = bootstrapFor(member, arenas_.size(), request);
    arenas_.push_back(ArenaSlot{HostedArena(bootstrap), member.connection, member.bot_number, {}, {}, {}, 0, false});
    if (options_.keep_every_match) arenas_.back().arena.keepFrameHashes();
    member.arena_id = bootstrap.arena_id;
  }
  // Carried garbage is scheduled before the start garbage.
  carryGarbageInto(unapplied);
  if (options_.start_garbage) {
    for (ArenaSlot& slot : arenas_) {
      const shared::ArenaId id = slot.arena.id();
      // Each arena attacks itself at the match start, with its id modulo kGarbagePatternCount as
      // the pattern; arena 7 gets pattern 1.
      const shared::ArenaEvent event{id, match_start_frame_, shared::ArenaEventKind::GarbageAttackScheduled, id,
                                     id % kGarbagePatternCount};
      slot.arena.scheduleGarbage(event);
      scheduled_garbage_.push_back(event);
      start_garbage_.push_back(event);
    }
  }
  // Members without an arena watch the first arena, or 0 when there is none.
  const shared::ArenaId first = arenas_.empty() ? 0 : arenas_.front().arena.id();
  for (Member& member : members_) {
    member.primary_view = member.arena_id != 0 ? member.arena_id : first;
    // Bots own arenas but are sent nothing.
    if (member.connection != 0) sendMatchTo(out, member, false);
  }
  // With a delay, each member's start notice follows its assignment later on.
  if (options_.bootstraps_before_notice && options_.assignment_delay_ticks == 0) {
    out.toAll(shared::StartGameNotice{started_by_});
  }
}

shared::ArenaBootstrap MatchHost::bootstrapFor(const Member& member, std::size_t slot,
                                               const shared::StartGameRequest& request) {
  shared::ArenaBootstrap bootstrap;
  bootstrap.arena_id = arenaIdFor(slot);
  bootstrap.owner_client_id = member.client_id;
  bootstrap.controller_kind =
      member.connection != 0 ? shared::ArenaControllerKind::Human : shared::ArenaControllerKind::Bot;
  // Derived from the arena id, so arena 3 always gets seed 1003, match after match.
  bootstrap.random_seed = 1000 + bootstrap.arena_id;
  bootstrap.initial_rank = options_.initial_rank;
  bootstrap.enemy_pattern_preset = options_.enemy_pattern_preset;
  bootstrap.equipped_primary_shot = request.equipped_primary_shot;
  bootstrap.start_frame = match_start_frame_;
  bootstrap.equipped_player_abilities = request.equipped_player_abilities;
  bootstrap.label = cut(member.name, shared::kMaxNameBytes);
  // The hook runs last and may change any field.
  if (options_.bootstrap_changes) options_.bootstrap_changes(match_number_, bootstrap);
  return bootstrap;
}

std::vector<MatchHost::SentGarbage> MatchHost::unappliedGarbage() const {
  std::vector<SentGarbage> unapplied;
  for (const SentGarbage& sent : sent_garbage_) {
    const ArenaSlot* slot = slotOf(sent.event.arena_id);
    // Only garbage whose apply frame its arena has not yet passed; arenas no longer present are
    // skipped.
    if (slot != nullptr &&
        !netplay::frameBefore(slot->arena.garbageApplyFrame(sent.event), slot->arena.nextInputFrame())) {
      unapplied.push_back(sent);
    }
  }
  return unapplied;
}

void MatchHost::carryGarbageInto(const std::vector<SentGarbage>& unapplied) {
  for (const SentGarbage& sent : unapplied) {
    ArenaSlot* slot = slotOf(sent.event.arena_id);
    // Carried only into an arena with the same id and the same setup; the rest is lost.
    if (slot == nullptr || !sameStartParameters(slot->arena.bootstrap(), sent.bootstrap)) continue;
    // Only events scheduled again are kept for a later carry.
    if (slot->arena.scheduleGarbage(sent.event)) sent_garbage_.push_back({slot->arena.bootstrap(), sent.event});
  }
}

shared::ArenaId MatchHost::arenaIdFor(std::size_t slot) {
  // Without the callback, ids keep counting up across matches and never repeat.
  if (!options_.arena_ids) return next_arena_id_++;
  const shared::ArenaId id = options_.arena_ids(match_number_, slot);
  // The match's arenas so far are those of the slots before this one.
  if (id == 0 || slotOf(id) != nullptr) {
    throw std::logic_error("arena id " + std::to_string(id) + " of match " + std::to_string(match_number_) + " slot " +
                           std::to_string(slot) + " is 0 or already taken in the match");
  }
  return id;
}

void MatchHost::sendMatchTo(Batch& out, const Member& member, bool with_history) {
  // In this order startMatch has already broadcast the notice, so only a late joiner needs its own
  // copy first.
  const bool notice_first = !options_.bootstraps_before_notice;
  if (with_history && notice_first) out.to(member.connection, shared::StartGameNotice{started_by_});
  // A new match's assignment waits when delayed, behind the bootstraps in either order.
  if (!with_history && options_.assignment_delay_ticks != 0) {
    sendBootstrapsTo(out, member.connection);
    // tick sends the assignment and the spectate notice later.
    delayed_assignments_.push_back({member.connection, options_.assignment_delay_ticks});
    return;
  }
  const shared::ArenaAssignment assignment{member.arena_id, member.primary_view};
  // In the default order the assignment goes ahead of the bootstraps.
  if (!options_.assignment_after_bootstraps) out.to(member.connection, assignment);
  // Delayed bootstraps come with the spectate notice after them.
  if (!with_history && options_.bootstrap_delay_ticks != 0) {
    delayed_bootstraps_.push_back({member.connection, options_.bootstrap_delay_ticks});
    return;
  }
  sendBootstrapsTo(out, member.connection);
  if (options_.assignment_after_bootstraps) out.to(member.connection, assignment);
  sendSpectateNoticeTo(out, member);
  // In bootstraps-first order the notice follows the setup, as startMatch does for everyone.
  if (with_history && !notice_first) out.to(member.connection, shared::StartGameNotice{started_by_});
  if (!with_history) return;
  // Replays each arena's inputs, hash samples and released garbage in the order they went out,
  // arena by arena.
  for (const ArenaSlot& slot : arenas_) {
    for (const shared::PacketPayload& payload : slot.stream) out.to(member.connection, payload);
  }
}

void MatchHost::sendAssignmentTo(Batch& out, const Member& member, bool with_notice) {
  out.to(member.connection, shared::ArenaAssignment{member.arena_id, member.primary_view});
  sendSpectateNoticeTo(out, member);
  if (with_notice) out.to(member.connection, shared::StartGameNotice{started_by_});
}

void MatchHost::sendBootstrapsTo(Batch& out, int connection) {
  // The start garbage precedes all bootstraps.
  for (const shared::ArenaEvent& event : start_garbage_) out.to(connection, event);
  for (ArenaSlot& slot : arenas_) {
    out.to(connection, slot.arena.bootstrap());
    // Marks the owner so that handle accepts its inputs from now on.
    if (slot.owner_connection == connection) slot.owner_has_bootstrap = true;
  }
}

void MatchHost::sendSpectateNoticeTo(Batch& out, const Member& member) {
  // With this option, players who own an arena get no spectate notice.
  if (options_.spectate_notices_to_spectators_only && member.arena_id != 0) return;
  out.to(member.connection, spectateNotice(member.primary_view));
}

void MatchHost::acceptInput(Batch& out, ArenaSlot& slot, const shared::ArenaInputFrame& input) {
  const std::uint32_t frame = input.frame_index;
  const std::uint32_t start = slot.arena.bootstrap().start_frame;
  // Forwarded before stepping, to everyone but the owner. Bot arenas have owner 0, so every client
  // gets those inputs.
  sendToStream(out, slot, input, slot.owner_connection);
  // The input of this frame has arrived, so the arena's state at this frame is confirmed: hash it
  // before the garbage due now is applied and the input is stepped.
  if (options_.hash_interval_frames != 0 && (frame - start) % options_.hash_interval_frames == 0) {
    shared::ArenaHashSample sample{slot.arena.id(), frame, slot.arena.hash(),
                                   frame - std::min(frame, options_.confirmed_input_lag_frames)};
    // The first sample of the arena after a queued corruption consumes it and has its hash flipped
    // with a fixed pattern.
    if (const auto wrong = std::find(corrupt_next_sample_.begin(), corrupt_next_sample_.end(), slot.arena.id());
        wrong != corrupt_next_sample_.end()) {
      sample.state_hash ^= 0x5a5a5a5a5a5a5a5aull;
      corrupt_next_sample_.erase(wrong);
    }
    sent_hash_samples_.push_back(sample);
    out.toAll(sample);
    slot.stream.push_back(sample);
  }
  slot.arena.step(input);
  // Everyone but the owner has now received the inputs before the next frame: garbage applied then
  // goes out now, so that even a copy that queues it behind the frames received so far applies it
  // just before that frame, as the owner and this server do.
  const std::uint32_t next = frame + 1;
  std::vector<HeldGarbage> due;
  std::erase_if(slot.held_garbage, [&](const HeldGarbage& held) {
    // Held while the next frame is before the apply frame. With apply frame 120 the event stays
    // held after frame 118 and goes out after frame 119.
    if (netplay::frameBefore(next, slot.arena.garbageApplyFrame(held.event))) return false;
    due.push_back(held);
    return true;
  });
  // sent_to is excluded because it has the event already.
  for (const HeldGarbage& held : due) sendToStream(out, slot, held.event, held.sent_to);
}

void MatchHost::requestGarbage(Batch& out, ArenaSlot& source, std::uint32_t client_frame) {
  // With last 100 and cooldown 30, client frames up to 129 are refused.
  if (source.last_garbage_frame &&
      netplay::frameBefore(client_frame, *source.last_garbage_frame + options_.garbage_cooldown_frames)) {
    return;
  }
  // A lone arena has no other arena to attack.
  if (arenas_.size() < 2) return;
  // The attack goes to the next arena after the source's, wrapping round.
  const auto at = static_cast<std::size_t>(&source - arenas_.data());
  ArenaSlot& target = arenas_[(at + 1) % arenas_.size()];
  // The pattern rotates with each attack: arena 4 sends 4, 5, 0, 1 and so on.
  const std::uint32_t pattern = (source.arena.id() + source.attacks_sent) % kGarbagePatternCount;
  const std::uint32_t bonus = source.arena.sim().garbageAttackAuthoredRankBonusLevel();
  // The event's frame is the target's next input frame plus the lead. The rank bonus is shifted
  // above the pattern in the aux field.
  const shared::ArenaEvent event{target.arena.id(), target.arena.nextInputFrame() + options_.garbage_lead_frames,
                                 shared::ArenaEventKind::GarbageAttackScheduled, source.arena.id(),
                                 pattern | (bonus << shared::kGarbageAttackAuxBonusShift)};
  // A lead shorter than the start-up delay would put the apply frame in the past: not scheduled.
  if (!target.arena.scheduleGarbage(event)) return;
  // Cooldown and count advance only for an attack that was scheduled.
  source.last_garbage_frame = client_frame;
  ++source.attacks_sent;
  scheduled_garbage_.push_back(event);
  // The owner is ahead of the server and gets it at once; the others when their copies need it.
  const int owner = memberOf(target.owner_connection) != nullptr ? target.owner_connection : 0;
  out.to(owner, event);
  target.held_garbage.push_back({event, owner});
}

void MatchHost::sendToStream(Batch& out, ArenaSlot& slot, const shared::PacketPayload& payload, int except) {
  out.toAll(payload, except);
  // Everything broadcast for an arena is also kept in its stream for late joiners.
  slot.stream.push_back(payload);
}

void MatchHost::answerDump(Batch& out, int connection, const shared::DebugArenaDumpRequest& request) {
  const ArenaSlot* slot = slotOf(request.arena_id);
  const std::optional<LiveGameState> sim =
      slot != nullptr ? slot->arena.replayTo(request.frame_index) : std::optional<LiveGameState>{};
  const std::string where =
      "arena " + std::to_string(request.arena_id) + " frame " + std::to_string(request.frame_index);
  if (!sim) {
    out.to(connection, shared::ChatMessage{kServerName, "no dump for " + where});
    return;
  }
  const std::uint64_t hash = sim->deterministicStateHash();
  // The full dump stays on the host for tests to compare; only the hash goes over chat.
  dumps_.push_back(ServerDump{connection, request.arena_id, request.frame_index, hash, sim->deterministicStateDump()});
  out.to(connection, shared::ChatMessage{kServerName, "dump " + where + " hash " + std::to_string(hash)});
}

void MatchHost::sendHostileTick(Batch& out) {
  ++hostile_ticks_;
  for (const Member& member : members_) {
    if (member.connection == 0) continue;
    // A real arena's stream in disorder: far in the future, a duplicate and an old frame.
    const auto other = std::find_if(arenas_.begin(), arenas_.end(),
                                    [&](const ArenaSlot& slot) { return slot.owner_connection != member.connection; });
    if (other != arenas_.end()) {
      const std::uint32_t next = other->arena.nextInputFrame();
      const std::uint32_t start = other->arena.bootstrap().start_frame;
      for (const std::uint32_t frame :
           {next + kHostileFutureFrames, next > start ? next - 1 : start, next > start + 5 ? next - 5 : start}) {
        shared::ArenaInputFrame input;
        input.arena_id = other->arena.id();
        input.frame_index = frame;
        out.to(member.connection, input);
      }
    }
    // Floods for arenas that do not exist.
    for (std::uint32_t i = 0; i < kHostileFloodPerTick; ++i) {
      // Ids count up from kFirstUnknownArenaId, and the values are derived from the tick count.
      out.to(member.connection, shared::ArenaHashSample{kFirstUnknownArenaId + i, hostile_ticks_,
                                                        0x9e3779b97f4a7c15ull * (hostile_ticks_ + i), hostile_ticks_});
      out.to(member.connection, shared::ArenaEvent{kFirstUnknownArenaId + i, hostile_ticks_ + 60,
                                                   shared::ArenaEventKind::GarbageAttackScheduled, 1, 0});
    }
    // And one arena never heard of before, every tick.
    shared::ArenaInputFrame fresh;
    // A different id each tick.
    fresh.arena_id = kFirstNewArenaId + hostile_ticks_;
    out.to(member.connection, fresh);
  }
}

shared::SpectateNotice MatchHost::spectateNotice(shared::ArenaId primary) const {
  shared::SpectateNotice notice{primary, {}};
  for (const ArenaSlot& slot : arenas_) {
    // At most kMaxArenaIdsPerNotice ids, in slot order.
    if (notice.visible_arena_ids.size() < shared::kMaxArenaIdsPerNotice)
      notice.visible_arena_ids.push_back(slot.arena.id());
  }
  return notice;
}

MatchHost::Member* MatchHost::memberOf(int connection) {
  for (Member& member : members_) {
    // Called with 0, this returns the first bot member, if any.
    if (member.connection == connection) return &member;
  }
  return nullptr;
}

MatchHost::ArenaSlot* MatchHost::slotOf(shared::ArenaId arena_id) {
  for (ArenaSlot& slot : arenas_) {
    // Linear search returning the first slot with the id.
    if (slot.arena.id() == arena_id) return &slot;
  }
  return nullptr;
}

const MatchHost::ArenaSlot* MatchHost::slotOf(shared::ArenaId arena_id) const {
  for (const ArenaSlot& slot : arenas_) {
    if (slot.arena.id() == arena_id) return &slot;
  }
  return nullptr;
}

}  // namespace quorvantile::net::testing

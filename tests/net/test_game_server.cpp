/*
 * Runs host_ behind a WebSocket test server, and sends back whatever host_ returns. Each client
 * message that decodes is recorded, marks its connection as known, and is handed to host_. Each
 * reply is encoded with a per-connection sequence number and sent as a binary message. A clock
 * thread calls host_.tick() about 60 times a second and sends what it returns. One mutex_ guards
 * host_ and all recorded state, so socket callbacks, clock ticks and test calls run one at a time,
 * and every *Locked helper expects it held. After kill(), incoming packets, closures and ticks no
 * longer reach host_.
 */
#include "test_game_server.h"

#include <algorithm>
#include <span>
#include <utility>

namespace quorvantile::net::testing {

using shared::PacketType;

TestGameServer::TestGameServer() : TestGameServer(Options{}) {}

TestGameServer::TestGameServer(TestWebSocketServer::Options sockets)
    : TestGameServer(Options{std::move(sockets), {}}) {}

// host_ is built before sockets_ because it is declared first. The handlers below run on the
// socket server's own thread and reach this object through `this`.
TestGameServer::TestGameServer(Options options)
    : host_(std::move(options.match)), sockets_(std::move(options.sockets)) {
  sockets_.setMessageHandler([this](const TestWebSocketServer::Message& message) { onMessage(message); });
  sockets_.setClosureHandler([this](const TestWebSocketServer::Closure& closure) { onClosed(closure.connection); });
  // The clock starts last, after both handlers are set, and the destructor stops it before any
  // member goes away.
  clock_ = std::thread([this] { runClock(); });
}

// The clock thread reads stopping_ without the mutex and sees it after waking, so the join can
// wait about one tick interval plus any ticks in progress.
TestGameServer::~TestGameServer() {
  stopping_ = true;
  clock_.join();
}

// A copy is taken under the lock so the caller can use it while packets keep arriving.
std::vector<TestGameServer::Received> TestGameServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// Filters a fresh snapshot and keeps arrival order; items are moved out of the temporary copy, not
// out of received_.
std::vector<TestGameServer::Received> TestGameServer::received(PacketType type) const {
  std::vector<Received> result;
  for (Received& item : received()) {
    if (item.packet.header.type == type) result.push_back(std::move(item));
  }
  return result;
}

// Polls every 2 ms through waitUntil, and each poll copies and filters the whole received list.
bool TestGameServer::waitForPackets(PacketType type, std::size_t count, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return received(type).size() >= count; }, timeout);
}

// Reaches only connections that have sent at least one packet and are still open; a client that
// only finished the handshake gets nothing.
void TestGameServer::broadcast(const shared::PacketPayload& payload) {
  std::lock_guard lock(mutex_);
  for (const int connection : connections_) sendLocked(connection, payload);
}

void TestGameServer::sendTo(int connection, const shared::PacketPayload& payload) {
  std::lock_guard lock(mutex_);
  sendLocked(connection, payload);
}

void TestGameServer::corruptNextHashSample(shared::ArenaId arena_id) {
  std::lock_guard lock(mutex_);
  host_.corruptNextHashSample(arena_id);
}

// Packets host_ returns for the takeover go out at once, under the same lock the clock uses, so no
// tick interleaves.
void TestGameServer::botTakesOver(shared::ArenaId arena_id) {
  std::lock_guard lock(mutex_);
  deliverLocked(host_.botTakesOver(arena_id));
}

void TestGameServer::holdInputsOf(shared::ArenaId arena_id) {
  std::lock_guard lock(mutex_);
  host_.holdInputsOf(arena_id);
}

void TestGameServer::sendGarbage(const shared::ArenaEvent& event) {
  std::lock_guard lock(mutex_);
  deliverLocked(host_.sendGarbage(event));
}

void TestGameServer::startNextMatch() {
  std::lock_guard lock(mutex_);
  deliverLocked(host_.startNextMatch());
}

// killed_ is set before the socket kill is posted, so the closures that kill produces find it set
// and never reach host_.connectionClosed.
void TestGameServer::kill() {
  {
    std::lock_guard lock(mutex_);
    killed_ = true;
  }
  sockets_.kill();
}

void TestGameServer::addBots(std::uint8_t count) {
  std::lock_guard lock(mutex_);
  deliverLocked(host_.addBots(count));
}

void TestGameServer::setHostile(bool hostile) {
  std::lock_guard lock(mutex_);
  host_.setHostile(hostile);
}

void TestGameServer::setBotFramesPerTick(std::uint32_t frames) {
  std::lock_guard lock(mutex_);
  host_.setBotFramesPerTick(frames);
}

void TestGameServer::setSetUpOrder(bool bootstraps_before_notice, bool assignment_after_bootstraps,
                                   std::uint32_t assignment_delay_ticks) {
  std::lock_guard lock(mutex_);
  host_.setSetUpOrder(bootstraps_before_notice, assignment_after_bootstraps, assignment_delay_ticks);
}

std::vector<shared::ArenaId> TestGameServer::arenaIds() const {
  std::lock_guard lock(mutex_);
  return host_.arenaIds();
}

std::uint32_t TestGameServer::matchNumber() const {
  std::lock_guard lock(mutex_);
  return host_.matchNumber();
}

std::vector<shared::ArenaHashSample> TestGameServer::sentHashSamples() const {
  std::lock_guard lock(mutex_);
  return host_.sentHashSamples();
}

std::vector<shared::ArenaEvent> TestGameServer::scheduledGarbage() const {
  std::lock_guard lock(mutex_);
  return host_.scheduledGarbage();
}

std::vector<ServerDump> TestGameServer::dumps() const {
  std::lock_guard lock(mutex_);
  return host_.dumps();
}

std::optional<std::uint64_t> TestGameServer::arenaHashAt(shared::ArenaId arena_id, std::uint32_t frame) const {
  std::lock_guard lock(mutex_);
  return host_.arenaHashAt(arena_id, frame);
}

// The replay runs while mutex_ is held, so ticks and client packets wait until it finishes; an
// unknown arena gives nullopt.
std::optional<LiveGameState> TestGameServer::arenaAt(shared::ArenaId arena_id, std::uint32_t frame) const {
  std::lock_guard lock(mutex_);
  const HostedArena* arena = host_.arena(arena_id);
  if (arena == nullptr) return std::nullopt;
  return arena->replayTo(frame);
}

std::optional<std::uint32_t> TestGameServer::arenaFrame(shared::ArenaId arena_id) const {
  std::lock_guard lock(mutex_);
  const HostedArena* arena = host_.arena(arena_id);
  if (arena == nullptr) return std::nullopt;
  return arena->nextInputFrame();
}

// Runs on the socket server's thread. Decoding happens before locking, and bytes that are not a
// packet are ignored here, although TestWebSocketServer still records them in its messages().
void TestGameServer::onMessage(const TestWebSocketServer::Message& message) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data.data());
  shared::DecodeResult decoded = shared::decodePacket(std::span(bytes, message.data.size()));
  if (!decoded.packet) return;
  std::lock_guard lock(mutex_);
  if (killed_) return;
  // The match number is read before host_.handle, so the packet is tagged with the match host_ was
  // in before handling it.
  received_.push_back({message.connection, *decoded.packet, host_.matchNumber()});
  if (std::find(connections_.begin(), connections_.end(), message.connection) == connections_.end()) {
    connections_.push_back(message.connection);
  }
  deliverLocked(host_.handle(message.connection, *decoded.packet));
  // The link is dropped from connections_ at once so broadcasts skip it, then closed with code
  // 1000; the later onClosed finds it already gone but still tells host_.
  if (std::holds_alternative<shared::DisconnectNotice>(decoded.packet->payload)) {
    std::erase(connections_, message.connection);
    sockets_.close(message.connection, 1000, "client left");
  }
}

void TestGameServer::onClosed(int connection) {
  std::lock_guard lock(mutex_);
  std::erase(connections_, connection);
  if (!killed_) deliverLocked(host_.connectionClosed(connection));
}

void TestGameServer::deliverLocked(const std::vector<Outgoing>& packets) {
  for (const Outgoing& item : packets) sendLocked(item.connection, item.payload);
}

// Sequences count per connection and start at 1: the map yields 0 for a new connection and it is
// incremented first, so a connection's first packet carries 1 and its second carries 2.
void TestGameServer::sendLocked(int connection, const shared::PacketPayload& payload) {
  shared::Packet packet;
  packet.header.type = shared::packetTypeForPayload(payload);
  packet.header.sequence = ++next_sequence_[connection];
  packet.payload = payload;
  const std::vector<std::uint8_t> bytes = shared::encodePacket(packet);
  sockets_.send(connection, std::string(bytes.begin(), bytes.end()), true);
}

// Sleeps without the lock and only takes it to run the ticks that are due.
void TestGameServer::runClock() {
  // Ticks on a fixed schedule; after a stall it catches up a few ticks at a time, not all at once.
  constexpr int kMostTicksAtOnce = 4;
  auto next = std::chrono::steady_clock::now() + kTickInterval;
  while (!stopping_) {
    std::this_thread::sleep_until(next);
    int ticks = 0;
    // Example: after a 70 ms stall about four intervals are overdue; the loop advances next four
    // times and stops at the cap.
    while (next <= std::chrono::steady_clock::now() && ticks < kMostTicksAtOnce) {
      next += kTickInterval;
      ++ticks;
    }
    // Hitting the cap restarts the schedule one interval from now, so intervals still overdue
    // beyond the four are not run later.
    if (ticks == kMostTicksAtOnce) next = std::chrono::steady_clock::now() + kTickInterval;
    std::lock_guard lock(mutex_);
    // A killed server keeps looping without ticking, so the destructor can still stop it through
    // stopping_.
    if (killed_) continue;
    for (int i = 0; i < ticks; ++i) deliverLocked(host_.tick());
  }
}

}  // namespace quorvantile::net::testing

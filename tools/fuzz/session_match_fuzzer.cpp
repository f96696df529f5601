// Runs hostile packet scripts through the client session and the networked match, wired as the
// application wires them. A scripted transport hands the session what the script says arrived:
// links opening and closing, transport errors, messages (decoded as the real transport decodes them,
// so bytes that are no packet become decode errors), and packets built field by field from the script
// so that bootstraps, inputs, samples and garbage with chosen frames come often. The session's events
// go to the match's handlers; between them the script steps the controlled arena, replays the viewed
// arenas, moves the views and runs the diagnostics. Every request of the match goes back out through
// the session. Desync debugging is on, with a dump directory that can never be created, so the dump
// bounds are exercised without writing files.
//
// Besides the sanitizers' own checks it requires that nothing throws, that every queue and the
// record list stay within their bounds, that no step of a script floods the console, and that the
// automatic dump requests of one session stay within their bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "match_request_sending.h"
#include "net/client_session.h"
#include "network_match.h"
#include "quorvantile/shared/protocol.h"
#include "quorvantile/sim/match_rules.h"

namespace {

using namespace quorvantile;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "session and match fuzzer: %s\n", what.c_str());
  std::abort();
}

// Reads the script; past its end every read yields zeros.
class Script {
 public:
  explicit Script(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool done() const { return offset_ >= bytes_.size(); }
  std::uint8_t u8() { return offset_ < bytes_.size() ? bytes_[offset_++] : 0; }
  std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | (static_cast<std::uint32_t>(u16()) << 16); }
  std::uint64_t u64() { return static_cast<std::uint64_t>(u32()) | (static_cast<std::uint64_t>(u32()) << 32); }
  std::vector<std::uint8_t> bytes(std::size_t count) {
    std::vector<std::uint8_t> out;
    while (out.size() < count && !done()) out.push_back(u8());
    return out;
  }
  std::string text(std::size_t max_bytes) {
    const std::vector<std::uint8_t> raw = bytes(u8() % (max_bytes + 1));
    return std::string(raw.begin(), raw.end());
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// The link as the script tells it: what the server sends is queued for the session's next poll.
class ScriptedTransport final : public net::ClientTransport {
 public:
  bool connect(const std::string&, int, const std::string&, std::string& error) override {
    error.clear();
    return true;
  }
  void poll(int) override {}
  void send(const shared::Packet& packet) override {
    // What the session sends must always be encodable, as the real transport encodes it.
    try {
      (void)shared::encodePacket(packet);
    } catch (const std::exception& error) {
      fail(std::string("the session sent a packet that cannot be encoded: ") + error.what());
    }
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  std::vector<net::TransportEvent> drainEvents() override { return std::exchange(events_, {}); }

  void arrive(net::TransportEvent event) {
    if (event.type == net::TransportEventType::Opened) open_ = true;
    if (event.type == net::TransportEventType::Closed || event.type == net::TransportEventType::Error) open_ = false;
    events_.push_back(std::move(event));
  }
  // A message, decoded as the real transport decodes it.
  void arriveMessage(std::span<const std::uint8_t> bytes) {
    shared::DecodeResult decoded = shared::decodePacket(bytes);
    if (decoded.packet) {
      arrive({net::TransportEventType::Packet, {}, std::move(decoded.packet)});
    } else {
      arrive({net::TransportEventType::Error, "decode failed: " + decoded.error, {}});
    }
  }

 private:
  bool open_ = false;
  std::vector<net::TransportEvent> events_;
};

// Frames near a few chosen bases, so that scripts find the start frame, gaps, late inputs and the
// run past 2^32 without guessing 32-bit numbers.
std::uint32_t frameOf(Script& script) {
  static constexpr std::uint32_t kBases[] = {0, 300, 0x7FFFFF00u, 0xFFFFFF00u};
  const std::uint8_t choice = script.u8();
  return kBases[choice % 4] + script.u16() % 512;
}

shared::ArenaId arenaOf(Script& script) { return 100 + script.u8() % 6; }

shared::PacketPayload builtPayload(Script& script) {
  switch (script.u8() % 9) {
    case 0:
      return shared::ConnectAccept{script.u8(), script.text(shared::kMaxChatBytes)};
    case 1: {
      shared::ArenaBootstrap bootstrap;
      bootstrap.arena_id = arenaOf(script);
      bootstrap.random_seed = script.u64();
      bootstrap.initial_rank = script.u8();
      bootstrap.enemy_pattern_preset = script.u8();
      bootstrap.equipped_primary_shot = script.u8();
      bootstrap.arena_width = script.u16();
      bootstrap.arena_height = script.u16();
      bootstrap.start_frame = frameOf(script);
      for (std::uint8_t& ability : bootstrap.equipped_player_abilities) ability = script.u8();
      return bootstrap;
    }
    case 2: {
      shared::ArenaInputFrame input;
      input.arena_id = arenaOf(script);
      input.frame_index = frameOf(script);
      input.move_x = static_cast<std::int8_t>(script.u8());
      input.move_y = static_cast<std::int8_t>(script.u8());
      const std::uint8_t flags = script.u8();
      input.firing = (flags & 1) != 0;
      input.focused = (flags & 2) != 0;
      input.ability_triggered = {(flags & 4) != 0, (flags & 8) != 0, (flags & 16) != 0};
      return input;
    }
    case 3: {
      shared::ArenaEvent event;
      event.arena_id = arenaOf(script);
      event.frame_index = frameOf(script);
      event.kind = static_cast<shared::ArenaEventKind>(script.u8() % 7);
      event.value = arenaOf(script);
      event.aux_value = script.u16();
      return event;
    }
    case 4: {
      shared::ArenaHashSample sample;
      sample.arena_id = arenaOf(script);
      sample.frame_index = frameOf(script);
      sample.state_hash = script.u64();
      sample.confirmed_input_frame = frameOf(script);
      return sample;
    }
    case 5: {
      const std::uint8_t which = script.u8();
      return shared::ArenaAssignment{which % 2 == 0 ? 0 : arenaOf(script), arenaOf(script)};
    }
    case 6: {
      shared::SpectateNotice notice;
      notice.primary_view_arena_id = arenaOf(script);
      for (std::uint8_t count = script.u8() % 8; count > 0; --count)
        notice.visible_arena_ids.push_back(arenaOf(script));
      return notice;
    }
    case 7:
      return shared::StartGameNotice{script.text(shared::kMaxNameBytes)};
    default:
      return shared::DisconnectNotice{script.text(shared::kMaxChatBytes)};
  }
}

// The application's side, without the window: one match, the local arena it controls, and the
// session it talks through.
class Client final : public LocalArenaHost {
 public:
  Client() {
    connect();
    match_.setDebugDesyncEnabled(true);
    // A directory under a regular file can never be created: dumps fail at once, nothing is written.
    match_.setDumpDirectory("/dev/null/quorvantile-fuzz-dumps");
  }

  void run(Script& script) {
    while (!script.done()) {
      steps_ += 1;
      step(script);
      checkBounds();
    }
  }

 private:
  void step(Script& script) {
    switch (script.u8() % 9) {
      case 0:
        transport_->arrive({net::TransportEventType::Opened, "websocket connected", {}});
        break;
      case 8:
        arriveStream(script);
        break;
      case 1: {
        const std::vector<std::uint8_t> bytes = script.bytes(script.u8());
        transport_->arriveMessage(bytes);
        break;
      }
      case 2:
        arrivePacket(builtPayload(script));
        break;
      case 3:
        transport_->arrive({script.u8() % 2 == 0 ? net::TransportEventType::Closed : net::TransportEventType::Error,
                            script.text(40),
                            {}});
        break;
      case 4:
        pump();
        break;
      case 5:
        for (std::uint8_t steps = script.u8() % 7; steps > 0; --steps) localStep(script.u8());
        break;
      case 6:
        // A few rendered frames: the playback pass, then the diagnostics.
        for (std::uint8_t frames = 1 + script.u8() % 32; frames > 0; --frames) {
          match_.runPlaybackPass(local_ ? &*local_ : nullptr);
          match_.emitDiagnostics(static_cast<float>(script.u8()) / 64.0f,
                                 MatchDiagnosticsContext{match_.liveGameActive(), local_.has_value(), false,
                                                         local_ ? local_->simulationFrame() : 0});
          flush();
          steps_ += 1;
        }
        break;
      default:
        if (script.u8() % 2 == 0) {
          match_.cyclePrimaryArenaView(script.u8() % 2 == 0 ? 1 : -1);
        } else {
          match_.selectPrimaryArenaViewSlot(script.u8() % 10);
        }
        flush();
        break;
    }
  }

  void arrivePacket(shared::PacketPayload payload) {
    shared::Packet packet;
    packet.header.type = shared::packetTypeForPayload(payload);
    packet.payload = std::move(payload);
    std::vector<std::uint8_t> bytes;
    try {
      bytes = shared::encodePacket(packet);
    } catch (const std::exception& error) {
      fail(std::string("a built packet cannot be encoded: ") + error.what());
    }
    transport_->arriveMessage(bytes);
    messages_ += 1;
  }

  // A run of consecutive frames of one arena, each an input and a hash sample (right or wrong as
  // the script says): a long match in a few bytes of script.
  void arriveStream(Script& script) {
    const shared::ArenaId arena = arenaOf(script);
    const std::uint32_t first = frameOf(script);
    const std::uint8_t count = script.u8();
    const std::uint64_t hash = script.u64();
    for (std::uint32_t frame = first; frame != first + count; ++frame) {
      arrivePacket(shared::ArenaInputFrame{arena, frame, 1, 0, true, false, {}});
      arrivePacket(shared::ArenaHashSample{arena, frame + 1, hash, frame + 1});
    }
  }

  void pump() {
    session_->poll(0);
    for (const net::SessionEvent& event : session_->drainEvents()) {
      handle(event);
      flush();
    }
    // The application drops a session that ended; the player connects again.
    if (session_->state() == net::SessionState::Disconnected) connect();
  }

  void connect() {
    auto transport = std::make_unique<ScriptedTransport>();
    transport_ = transport.get();
    session_ = std::make_unique<net::ClientSession>(std::move(transport));
    std::string error;
    if (!session_->connect("server", 40123, "/", "fuzz", error)) fail("connect refused: " + error);
  }

  void handle(const net::SessionEvent& event) {
    switch (event.type) {
      case net::SessionEventType::StartGame:
        match_.startMatch(local_ ? local_->simulationFrame() : 0);
        break;
      case net::SessionEventType::ArenaBootstrap:
        if (event.arena_bootstrap) match_.handleArenaBootstrap(*event.arena_bootstrap, this);
        break;
      case net::SessionEventType::ArenaInputFrame:
        if (event.arena_input_frame) match_.handleArenaInputFrame(*event.arena_input_frame);
        break;
      case net::SessionEventType::ArenaEvent:
        if (event.arena_event) match_.handleArenaEvent(*event.arena_event);
        break;
      case net::SessionEventType::ArenaHashSample:
        if (event.arena_hash_sample) match_.handleArenaHashSample(*event.arena_hash_sample);
        break;
      case net::SessionEventType::ArenaAssignment:
        if (event.arena_assignment) match_.handleArenaAssignment(*event.arena_assignment, this);
        break;
      case net::SessionEventType::SpectateNotice:
        if (event.spectate_notice) match_.handleSpectateNotice(*event.spectate_notice);
        break;
      case net::SessionEventType::Disconnected:
        resetMatch();
        break;
      case net::SessionEventType::Error:
        if (session_->state() == net::SessionState::Disconnected) resetMatch();
        break;
      default:
        break;
    }
  }

  // The local arena the match flies, as the application keeps it.
  LiveGameState& startLocalArena(const shared::ArenaBootstrap& bootstrap) override {
    return local_.emplace(startArena(netplay::arenaStartOf(bootstrap)));
  }
  LiveGameState* localArena() override { return local_ ? &*local_ : nullptr; }
  void stopLocalArena() override { local_.reset(); }

  void resetMatch() {
    match_.reset();
    match_.setDebugDesyncEnabled(true);
    local_.reset();
    dump_requests_ = 0;
  }

  void localStep(std::uint8_t bits) {
    if (!local_) return;
    LiveGameInput input;
    input.move_x = static_cast<float>(bits % 3) - 1.0f;
    input.move_y = static_cast<float>((bits / 3) % 3) - 1.0f;
    input.firing = (bits & 16) != 0;
    input.garbage_triggered = (bits & 32) != 0;
    input.ability_triggered = {(bits & 64) != 0, (bits & 128) != 0, false};
    match_.stepControlledArena(*local_, input, true);
    flush();
  }

  // Hands the match's requests to the session and counts what it has to say, as the application does.
  void flush() {
    for (const MatchRequest& request : match_.takeRequests()) {
      if (std::holds_alternative<shared::DebugArenaDumpRequest>(request)) dump_requests_ += 1;
      sendMatchRequest(*session_, request);
    }
    for (const MatchNotice& notice : match_.takeNotices()) {
      if (notice.route == MatchNoticeRoute::ConsoleEcho) echoes_ += 1;
    }
  }

  void checkBounds() const {
    // Each message and each other step of a script gives a few console lines at most: the console
    // never fills faster than the script goes on.
    constexpr std::size_t kMaxEchoesPerStep = 4;
    if (echoes_ > kMaxEchoesPerStep * (steps_ + messages_)) {
      fail(std::to_string(steps_) + " steps and " + std::to_string(messages_) + " messages echoed " +
           std::to_string(echoes_) + " lines");
    }
    if (dump_requests_ > NetworkMatch::kMaxAutoDumps) fail("more automatic dumps than the session allows");
    if (match_.playbacks().size() > NetworkMatch::kMaxArenaRecords) fail("more arena records than the bound");
    std::size_t inputs = 0;
    for (const ArenaPlaybackState& record : match_.playbacks()) {
      inputs += record.pending_inputs.size();
      if (record.hold) inputs += record.hold->inputs.size();
      if (record.pending_hashes.size() > NetworkMatch::kMaxPendingHashSamples ||
          record.pending_events.size() > NetworkMatch::kMaxPendingArenaEvents) {
        fail("a playback queue grew past its bound");
      }
    }
    if (inputs > NetworkMatch::kMaxPendingInputFramesInAll) fail("the waiting input frames grew past their bound");
    // The local arena flies the controlled arena or none, and only while it runs.
    const shared::ArenaId flown = match_.flownArenaId();
    if (flown != 0 && (flown != match_.views().controlledArenaId() || !local_)) {
      fail("the local arena flies an arena this client does not control");
    }
    const KeptPlays& kept = match_.keptPlays();
    if (kept.flown().inputCount() > OwnPlay::kMaxInputs) fail("the kept own inputs grew past their bound");
    for (const ArenaPlaybackState& record : match_.playbacks()) {
      const OwnPlay* handed_over = kept.handedOver(record.arena_id);
      if (handed_over != nullptr && handed_over->inputCount() > OwnPlay::kMaxInputs) {
        fail("the kept own inputs of a handed-over arena grew past their bound");
      }
    }
  }

  ScriptedTransport* transport_ = nullptr;
  std::unique_ptr<net::ClientSession> session_;
  NetworkMatch match_;
  std::optional<LiveGameState> local_;
  std::size_t steps_ = 0;
  std::size_t messages_ = 0;  // built by the script, beyond one per step
  std::size_t echoes_ = 0;
  std::size_t dump_requests_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script script(std::span(data, size));
  try {
    Client client;
    client.run(script);
  } catch (const std::exception& error) {
    fail(std::string("an exception escaped: ") + error.what());
  }
  return 0;
}

#pragma once

// Packet records and their byte layout: the contract between the client and the game server.
// One packet travels per WebSocket message as a 20-byte little-endian header followed by the
// payload of its type. Everything here is pure (no state, no I/O), so encoding and decoding may
// run on any thread at once, and a server can link this component on its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorvantile::shared {

// "QVTL" read as a big-endian number; the wire bytes are 4C 54 56 51.
inline constexpr std::uint32_t kProtocolMagic = 0x5156544C;
inline constexpr std::uint16_t kProtocolVersion = 3;
// Limit of every name-like string: requested name, sender name, lobby names, started_by, bootstrap label.
inline constexpr std::size_t kMaxNameBytes = 24;
// Limit of every text string: motd, chat message, disconnect reason, error message.
inline constexpr std::size_t kMaxChatBytes = 240;
inline constexpr std::size_t kMaxLobbyPlayersPerSnapshot = 64;
inline constexpr std::size_t kMaxArenaIdsPerNotice = 64;
inline constexpr std::size_t kPlayerAbilitySlotCount = 3;
// A GarbageAttackScheduled event packs the garbage pattern into the low 8 bits of aux_value and
// the authored rank bonus level into the next 8 bits.
inline constexpr std::uint32_t kGarbageAttackAuxPatternMask = 255;
inline constexpr std::uint32_t kGarbageAttackAuxBonusShift = 8;

// Bytes of the fixed header that starts every packet.
inline constexpr std::size_t kPacketHeaderBytes = 20;

using ClientId = std::uint32_t;
using ArenaId = std::uint32_t;
using Sequence = std::uint32_t;

enum class PacketType : std::uint16_t {
  ConnectRequest = 1,
  ConnectAccept = 2,
  ChatMessage = 3,
  DisconnectNotice = 4,
  ErrorNotice = 5,
  Ping = 6,
  Pong = 7,
  LobbyStateSnapshot = 8,
  StartGameRequest = 9,
  StartGameNotice = 10,
  AddBotRequest = 11,
  ArenaBootstrap = 12,
  ArenaInputFrame = 13,
  ArenaEvent = 14,
  ArenaHashSample = 15,
  ArenaAssignment = 16,
  SpectateRequest = 17,
  SpectateNotice = 18,
  GarbageAttackRequest = 19,
  DebugArenaDumpRequest = 20,
};

// Neither enumeration is range-checked on decoding: any byte value is kept as it came.
enum class ArenaControllerKind : std::uint8_t {
  Human = 1,
  Spectator = 2,
  Bot = 3
};
enum class ArenaEventKind : std::uint8_t {
  None = 0,
  Reset = 1,
  LoadoutChanged = 2,
  PatternChanged = 3,
  RankChanged = 4,
  GarbageAttackScheduled = 5,
};

struct PacketHeader {
  std::uint32_t magic = kProtocolMagic;
  std::uint16_t version = kProtocolVersion;
  PacketType type = PacketType::ConnectRequest;
  ClientId client_id = 0;
  Sequence sequence = 0;
  Sequence ack = 0;

  bool operator==(const PacketHeader&) const = default;
};

struct ConnectRequest {
  std::string requested_name;
  bool operator==(const ConnectRequest&) const = default;
};

struct ConnectAccept {
  ClientId assigned_client_id = 0;
  std::string motd;
  bool operator==(const ConnectAccept&) const = default;
};

struct ChatMessage {
  std::string sender_name;
  std::string message;
  bool operator==(const ChatMessage&) const = default;
};

struct DisconnectNotice {
  std::string reason;
  bool operator==(const DisconnectNotice&) const = default;
};

struct ErrorNotice {
  std::string message;
  bool operator==(const ErrorNotice&) const = default;
};

struct Ping {
  std::uint64_t client_time_ms = 0;
  bool operator==(const Ping&) const = default;
};

struct Pong {
  std::uint64_t client_time_ms = 0;
  std::uint64_t server_time_ms = 0;
  bool operator==(const Pong&) const = default;
};

struct LobbyStateSnapshot {
  std::vector<std::string> player_names;
  bool operator==(const LobbyStateSnapshot&) const = default;
};

// The single bytes of shot, abilities and preset carry simulation enumerator values; the codec
// does not interpret them.
struct StartGameRequest {
  std::uint8_t equipped_primary_shot = 0;
  std::array<std::uint8_t, kPlayerAbilitySlotCount> equipped_player_abilities{};
  bool operator==(const StartGameRequest&) const = default;
};

struct AddBotRequest {
  std::uint8_t count = 0;
  bool operator==(const AddBotRequest&) const = default;
};

struct GarbageAttackRequest {
  ArenaId source_arena_id = 0;
  std::uint32_t client_frame = 0;
  bool operator==(const GarbageAttackRequest&) const = default;
};

struct DebugArenaDumpRequest {
  ArenaId arena_id = 0;
  std::uint32_t frame_index = 0;
  bool operator==(const DebugArenaDumpRequest&) const = default;
};

struct StartGameNotice {
  std::string started_by;
  bool operator==(const StartGameNotice&) const = default;
};

struct ArenaBootstrap {
  ArenaId arena_id = 0;
  ClientId owner_client_id = 0;
  ArenaControllerKind controller_kind = ArenaControllerKind::Human;
  std::uint16_t fixed_fps = 60;
  std::uint64_t random_seed = 1;
  std::uint32_t initial_rank = 1;
  std::uint8_t enemy_pattern_preset = 0;
  std::uint8_t equipped_primary_shot = 0;
  std::uint16_t arena_width = 480;
  std::uint16_t arena_height = 640;
  std::uint32_t start_frame = 0;
  std::array<std::uint8_t, kPlayerAbilitySlotCount> equipped_player_abilities{};
  std::string label;
  bool operator==(const ArenaBootstrap&) const = default;
};

// On the wire the five booleans share one flags byte: bit 0 firing, bit 1 focused, bits 2 to 4
// the ability slots in order; bits 5 to 7 are written as 0 and ignored when read.
struct ArenaInputFrame {
  ArenaId arena_id = 0;
  std::uint32_t frame_index = 0;
  std::int8_t move_x = 0;
  std::int8_t move_y = 0;
  bool firing = false;
  bool focused = false;
  std::array<bool, kPlayerAbilitySlotCount> ability_triggered{};
  bool operator==(const ArenaInputFrame&) const = default;
};

struct ArenaEvent {
  ArenaId arena_id = 0;
  std::uint32_t frame_index = 0;
  ArenaEventKind kind = ArenaEventKind::None;
  std::uint32_t value = 0;
  std::uint32_t aux_value = 0;
  bool operator==(const ArenaEvent&) const = default;
};

struct ArenaHashSample {
  ArenaId arena_id = 0;
  std::uint32_t frame_index = 0;
  std::uint64_t state_hash = 0;
  std::uint32_t confirmed_input_frame = 0;
  bool operator==(const ArenaHashSample&) const = default;
};

struct ArenaAssignment {
  ArenaId controlled_arena_id = 0;
  ArenaId primary_view_arena_id = 0;
  bool operator==(const ArenaAssignment&) const = default;
};

struct SpectateRequest {
  ArenaId primary_view_arena_id = 0;
  bool operator==(const SpectateRequest&) const = default;
};

struct SpectateNotice {
  ArenaId primary_view_arena_id = 0;
  std::vector<ArenaId> visible_arena_ids;
  bool operator==(const SpectateNotice&) const = default;
};

// The alternatives' order is not the numbering of PacketType (StartGameNotice is alternative 12
// but type 10); packetTypeForPayload maps one to the other.
using PacketPayload = std::variant<ConnectRequest,         // 0
                                   ConnectAccept,          // 1
                                   ChatMessage,            // 2
                                   DisconnectNotice,       // 3
                                   ErrorNotice,            // 4
                                   Ping,                   // 5
                                   Pong,                   // 6
                                   LobbyStateSnapshot,     // 7
                                   StartGameRequest,       // 8
                                   AddBotRequest,          // 9
                                   GarbageAttackRequest,   // 10
                                   DebugArenaDumpRequest,  // 11
                                   StartGameNotice,        // 12
                                   ArenaBootstrap,         // 13
                                   ArenaInputFrame,        // 14
                                   ArenaEvent,             // 15
                                   ArenaHashSample,        // 16
                                   ArenaAssignment,        // 17
                                   SpectateRequest,        // 18
                                   SpectateNotice>;        // 19

struct Packet {
  PacketHeader header;
  PacketPayload payload;
  bool operator==(const Packet&) const = default;
};

// One decoded packet, or the text of the first failure with no packet.
struct DecodeResult {
  std::optional<Packet> packet;
  std::string error;
};

// Raised by the encoder over the protocol limits and by Reader/Writer; its what() is one of the
// fixed error texts ("packet truncated", "string payload exceeds protocol limit", ...).
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Appends little-endian integers and length-prefixed strings to a growing byte vector.
class Writer {
 public:
  void reserve(std::size_t bytes) { data_.reserve(bytes); }
  void writeU8(std::uint8_t value);
  void writeU16(std::uint16_t value);
  void writeU32(std::uint32_t value);
  void writeU64(std::uint64_t value);
  // A u16 byte count then the bytes; throws ProtocolError when longer than limit_bytes.
  void writeString(std::string_view value, std::size_t limit_bytes);

  const std::vector<std::uint8_t>& data() const { return data_; }
  std::vector<std::uint8_t> takeData() { return std::move(data_); }

 private:
  std::vector<std::uint8_t> data_;
};

// Reads the same kinds from a byte span; every read past the end throws ProtocolError("packet truncated").
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t readU8();
  std::uint16_t readU16();
  std::uint32_t readU32();
  std::uint64_t readU64();
  // A length above limit_bytes fails with the limit error before the bytes' presence is checked.
  std::string readString(std::size_t limit_bytes);

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return bytes_.size() - offset_; }

 private:
  void require(std::size_t count) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// Writes the payload fields of the held alternative; throws ProtocolError over a limit.
void encodePayload(Writer& writer, const PacketPayload& payload);
// Reads the payload of one type; throws ProtocolError on truncation, a limit, or an unknown type.
PacketPayload decodePayload(PacketType type, Reader& reader);
PacketType packetTypeForPayload(const PacketPayload& payload);

// The bytes of one packet. The type written is the payload's, whatever the header's type says.
// Throws ProtocolError when a string or list is over its limit.
std::vector<std::uint8_t> encodePacket(const Packet& packet);
// Parses one whole message; never throws.
DecodeResult decodePacket(std::span<const std::uint8_t> bytes);

// The wire name ("connect_request", ...); "unknown" for 0 and any value above 20.
const char* packetTypeName(PacketType type);
// One-line debug text: header type name, client, seq, ack, then the payload's key=value pairs.
std::string packetSummary(const Packet& packet);

}  // namespace quorvantile::shared

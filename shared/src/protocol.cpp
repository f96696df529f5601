/*
 * Implements the packet codec: byte-level Writer and Reader, one field layout per payload record
 * in transferFields, and the packet-level encode, decode and summary functions. transferFields is
 * written once and driven by three visitors with the same method set: FieldSizer counts bytes,
 * FieldWriter appends them, and FieldReader consumes them. encodePacket runs the sizer so it can
 * reserve the whole buffer once, then writes the header and runs the writer over the same layout.
 * decodePacket reads and checks the header, then decodePayload finds the variant alternative whose
 * kTypeOfAlternative entry equals the wire type and fills a default record. Any exception during
 * decoding becomes the error text of a DecodeResult; the only shared data is constant tables.
 */
#include "quorvantile/shared/protocol.h"

#include <exception>
#include <type_traits>

namespace quorvantile::shared {

namespace {

// These texts are both the what() of thrown errors and, through decodePacket, the
// DecodeResult.error strings that callers see, so editing one changes observable output.
constexpr const char* kTruncatedText = "packet truncated";
constexpr const char* kStringLimitText = "string payload exceeds protocol limit";
constexpr const char* kLobbyLimitText = "lobby snapshot exceeds protocol player limit";
constexpr const char* kSpectateLimitText = "spectate notice exceeds arena id limit";

// Highest valid PacketType value; it bounds the type check in decodePacket and sizes kTypeNames,
// so a new packet type needs this raised together with both tables and a PacketPayload
// alternative.
constexpr std::uint16_t kLastPacketTypeValue = 20;

// PacketType of each PacketPayload alternative, indexed by the variant index.
constexpr std::array<PacketType, std::variant_size_v<PacketPayload>> kTypeOfAlternative = {
    PacketType::ConnectRequest,
    PacketType::ConnectAccept,
    PacketType::ChatMessage,
    PacketType::DisconnectNotice,
    PacketType::ErrorNotice,
    PacketType::Ping,
    PacketType::Pong,
    PacketType::LobbyStateSnapshot,
    PacketType::StartGameRequest,
    PacketType::AddBotRequest,
    PacketType::GarbageAttackRequest,
    PacketType::DebugArenaDumpRequest,
    PacketType::StartGameNotice,
    PacketType::ArenaBootstrap,
    PacketType::ArenaInputFrame,
    PacketType::ArenaEvent,
    PacketType::ArenaHashSample,
    PacketType::ArenaAssignment,
    PacketType::SpectateRequest,
    PacketType::SpectateNotice,
};

// Name text of each PacketType value; index 0 stands for every value outside 1..20.
constexpr std::array<const char*, kLastPacketTypeValue + 1> kTypeNames = {
    "unknown",
    "connect_request",
    "connect_accept",
    "chat_message",
    "disconnect_notice",
    "error_notice",
    "ping",
    "pong",
    "lobby_state_snapshot",
    "start_game_request",
    "start_game_notice",
    "add_bot_request",
    "arena_bootstrap",
    "arena_input_frame",
    "arena_event",
    "arena_hash_sample",
    "arena_assignment",
    "spectate_request",
    "spectate_notice",
    "garbage_attack_request",
    "debug_arena_dump_request",
};

// Bit positions of the ArenaInputFrame flags byte; ability slot s uses bit kFirstAbilityBit + s,
// so the three slots take bits 2, 3 and 4.
constexpr std::uint8_t kFiringBit = 1u << 0;
constexpr std::uint8_t kFocusedBit = 1u << 1;
constexpr unsigned kFirstAbilityBit = 2;

// Appends the low `Bytes` bytes of value, lowest first, with one capacity check.
template <std::size_t Bytes>
void appendLittleEndian(std::vector<std::uint8_t>& data, std::uint64_t value) {
  // The bytes are built in a local array first so the insert grows the vector once rather than
  // once per byte.
  std::array<std::uint8_t, Bytes> bytes;
  // Byte i is value shifted right by 8*i; for Bytes 4 and value 0x5156544C this yields 4C 54 56
  // 51, the magic as it appears on the wire.
  for (std::size_t i = 0; i < Bytes; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  data.insert(data.end(), bytes.begin(), bytes.end());
}

// The caller must already have checked that Bytes bytes are available; Reader does this with
// require before every call.
template <std::size_t Bytes>
std::uint64_t readLittleEndian(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  // Each byte is placed at 8*i bits, so reading 4C 54 56 51 gives back 0x5156544C.
  for (std::size_t i = 0; i < Bytes; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return value;
}

// Maps an enum to its underlying type and leaves any other type unchanged, so number() sizes and
// casts ArenaControllerKind or ArenaEventKind exactly like a plain integer of the same width.
template <class T>
using Raw = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;

// Writes record fields; the counterpart of FieldReader, so one field list serves both directions.
struct FieldWriter {
  Writer& out;

  template <class T>
  void number(T value) {
    // The width is chosen from the raw type's size; a signed value is written as its unsigned bit
    // pattern, so move_x of -1 becomes the byte FF.
    const auto raw = static_cast<Raw<T>>(value);
    if constexpr (sizeof(raw) == 1) {
      out.writeU8(static_cast<std::uint8_t>(raw));
    } else if constexpr (sizeof(raw) == 2) {
      out.writeU16(static_cast<std::uint16_t>(raw));
    } else if constexpr (sizeof(raw) == 4) {
      out.writeU32(static_cast<std::uint32_t>(raw));
    } else {
      // A field of any other width fails to compile here instead of being written with a wrong
      // size.
      static_assert(sizeof(raw) == 8);
      out.writeU64(static_cast<std::uint64_t>(raw));
    }
  }

  void string(const std::string& value, std::size_t limit_bytes) { out.writeString(value, limit_bytes); }

  template <class T, std::size_t N>
  void array(const std::array<T, N>& values) {
    // Fixed-size arrays carry no count on the wire; each element is written at its own width, so
    // three ability bytes take exactly three bytes.
    for (const T& value : values) number(value);
  }

  // The count is checked before any item is written, so an over-long list writes nothing.
  template <class T, class Item>
  void list(const std::vector<T>& items, std::size_t limit, const char* limit_text, Item item) {
    // Because the count is written as a u16, this check against limit (64 for both lists here)
    // also keeps the cast below from truncating.
    if (items.size() > limit) throw ProtocolError(limit_text);
    out.writeU16(static_cast<std::uint16_t>(items.size()));
    // The item callback receives this visitor, so the same generic lambda from transferFields
    // serves writing, reading and sizing.
    for (const T& value : items) item(*this, value);
  }

  void inputFlags(const ArenaInputFrame& frame) {
    std::uint8_t flags = 0;
    if (frame.firing) flags |= kFiringBit;
    if (frame.focused) flags |= kFocusedBit;
    for (std::size_t slot = 0; slot < kPlayerAbilitySlotCount; ++slot) {
      // Example: firing set and slot 2 triggered give 1 | (1 << 4) = 0x11.
      if (frame.ability_triggered[slot]) flags |= static_cast<std::uint8_t>(1u << (kFirstAbilityBit + slot));
    }
    out.writeU8(flags);
  }
};

// Mirrors FieldWriter with mutable references; every method consumes bytes in the same order that
// FieldWriter produces them, which is what lets transferFields describe both directions.
struct FieldReader {
  Reader& in;

  template <class T>
  void number(T& value) {
    using R = Raw<T>;
    if constexpr (sizeof(R) == 1) {
      // The unsigned read is cast to the raw type, then to T; for enums no range check happens,
      // and for int8_t the byte FF becomes -1.
      value = static_cast<T>(static_cast<R>(in.readU8()));
    } else if constexpr (sizeof(R) == 2) {
      value = static_cast<T>(static_cast<R>(in.readU16()));
    } else if constexpr (sizeof(R) == 4) {
      value = static_cast<T>(static_cast<R>(in.readU32()));
    } else {
      static_assert(sizeof(R) == 8);
      value = static_cast<T>(static_cast<R>(in.readU64()));
    }
  }

  void string(std::string& value, std::size_t limit_bytes) { value = in.readString(limit_bytes); }

  template <class T, std::size_t N>
  void array(std::array<T, N>& values) {
    for (T& value : values) number(value);
  }

  // The count is checked against its limit before any item is read.
  template <class T, class Item>
  void list(std::vector<T>& items, std::size_t limit, const char* limit_text, Item item) {
    const std::uint16_t count = in.readU16();
    // The count is rejected before reserve, so the reservation never exceeds limit items whatever
    // the count field says.
    if (count > limit) throw ProtocolError(limit_text);
    // Any earlier contents are replaced; if an item read throws partway, the partially filled
    // record is discarded by the exception unwinding through readAlternative.
    items.clear();
    items.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
      // Each item starts value-initialized so number() and string() write into a defined object.
      T value{};
      item(*this, value);
      items.push_back(std::move(value));
    }
  }

  void inputFlags(ArenaInputFrame& frame) {
    const std::uint8_t flags = in.readU8();
    frame.firing = (flags & kFiringBit) != 0;
    frame.focused = (flags & kFocusedBit) != 0;
    for (std::size_t slot = 0; slot < kPlayerAbilitySlotCount; ++slot) {
      // Only bits 0 to 4 are tested, so set bits 5 to 7 are accepted and dropped.
      frame.ability_triggered[slot] = ((flags >> (kFirstAbilityBit + slot)) & 1u) != 0;
    }
  }
};

// Counts the encoded bytes of a record, so the encoder allocates its output once.
struct FieldSizer {
  // The counted total only sizes the reservation in encodePacket; if it differed from what
  // FieldWriter writes, the vector would just grow again, not produce different bytes.
  std::size_t bytes = 0;

  template <class T>
  void number(T) {
    bytes += sizeof(T);
  }
  // Two bytes of length prefix plus the text, with no limit check; an over-long string is rejected
  // later by Writer::writeString. "Ann" counts 5 bytes.
  void string(const std::string& value, std::size_t) { bytes += 2 + value.size(); }
  template <class T, std::size_t N>
  void array(const std::array<T, N>&) {
    bytes += N * sizeof(T);
  }
  template <class T, class Item>
  void list(const std::vector<T>& items, std::size_t, const char*, Item item) {
    // The u16 count prefix, then each item counted through the callback.
    bytes += 2;
    for (const T& value : items) item(*this, value);
  }
  void inputFlags(const ArenaInputFrame&) { bytes += 1; }
};

// The byte layout of every payload, in wire order. Record is const when writing.
template <class Io, class Record>
void transferFields(Io& io, Record& r) {
  using T = std::remove_const_t<Record>;
  // Generic lambdas taking auto& so one lambda fits a const record while writing or sizing and a
  // mutable one while reading; each lobby player name is held to kMaxNameBytes.
  const auto name = [](auto& inner, auto& value) { inner.string(value, kMaxNameBytes); };
  const auto id = [](auto& inner, auto& value) { inner.number(value); };
  // Each branch lists its fields in wire order; reordering or retyping a field changes the byte
  // layout that client and server must share.
  if constexpr (std::is_same_v<T, ConnectRequest>) {
    io.string(r.requested_name, kMaxNameBytes);
  } else if constexpr (std::is_same_v<T, ConnectAccept>) {
    io.number(r.assigned_client_id);
    io.string(r.motd, kMaxChatBytes);
  } else if constexpr (std::is_same_v<T, ChatMessage>) {
    io.string(r.sender_name, kMaxNameBytes);
    io.string(r.message, kMaxChatBytes);
  } else if constexpr (std::is_same_v<T, DisconnectNotice>) {
    io.string(r.reason, kMaxChatBytes);
  } else if constexpr (std::is_same_v<T, ErrorNotice>) {
    io.string(r.message, kMaxChatBytes);
  } else if constexpr (std::is_same_v<T, Ping>) {
    io.number(r.client_time_ms);
  } else if constexpr (std::is_same_v<T, Pong>) {
    io.number(r.client_time_ms);
    io.number(r.server_time_ms);
  } else if constexpr (std::is_same_v<T, LobbyStateSnapshot>) {
    io.list(r.player_names, kMaxLobbyPlayersPerSnapshot, kLobbyLimitText, name);
  } else if constexpr (std::is_same_v<T, StartGameRequest>) {
    io.number(r.equipped_primary_shot);
    io.array(r.equipped_player_abilities);
  } else if constexpr (std::is_same_v<T, AddBotRequest>) {
    io.number(r.count);
  } else if constexpr (std::is_same_v<T, GarbageAttackRequest>) {
    io.number(r.source_arena_id);
    io.number(r.client_frame);
  } else if constexpr (std::is_same_v<T, DebugArenaDumpRequest>) {
    io.number(r.arena_id);
    io.number(r.frame_index);
  } else if constexpr (std::is_same_v<T, StartGameNotice>) {
    io.string(r.started_by, kMaxNameBytes);
  } else if constexpr (std::is_same_v<T, ArenaBootstrap>) {
    // The fixed part totals 36 bytes (4+4+1+2+8+4+1+1+2+2+4+3), then the label's 2-byte length and
    // text; label "bot" makes a 41-byte payload.
    io.number(r.arena_id);
    io.number(r.owner_client_id);
    io.number(r.controller_kind);
    io.number(r.fixed_fps);
    io.number(r.random_seed);
    io.number(r.initial_rank);
    io.number(r.enemy_pattern_preset);
    io.number(r.equipped_primary_shot);
    io.number(r.arena_width);
    io.number(r.arena_height);
    io.number(r.start_frame);
    io.array(r.equipped_player_abilities);
    io.string(r.label, kMaxNameBytes);
  } else if constexpr (std::is_same_v<T, ArenaInputFrame>) {
    // Eleven bytes: two u32 values, two signed bytes and one flags byte.
    io.number(r.arena_id);
    io.number(r.frame_index);
    io.number(r.move_x);
    io.number(r.move_y);
    io.inputFlags(r);
  } else if constexpr (std::is_same_v<T, ArenaEvent>) {
    io.number(r.arena_id);
    io.number(r.frame_index);
    io.number(r.kind);
    io.number(r.value);
    io.number(r.aux_value);
  } else if constexpr (std::is_same_v<T, ArenaHashSample>) {
    io.number(r.arena_id);
    io.number(r.frame_index);
    io.number(r.state_hash);
    io.number(r.confirmed_input_frame);
  } else if constexpr (std::is_same_v<T, ArenaAssignment>) {
    io.number(r.controlled_arena_id);
    io.number(r.primary_view_arena_id);
  } else if constexpr (std::is_same_v<T, SpectateRequest>) {
    io.number(r.primary_view_arena_id);
  } else if constexpr (std::is_same_v<T, SpectateNotice>) {
    io.number(r.primary_view_arena_id);
    io.list(r.visible_arena_ids, kMaxArenaIdsPerNotice, kSpectateLimitText, id);
  } else {
    // The condition depends on T, so it fires only when a PacketPayload alternative has no branch
    // above.
    static_assert(sizeof(T) == 0, "payload record without a byte layout");
  }
}

template <std::size_t Index>
PacketPayload readAlternative(Reader& reader) {
  // The record is default-constructed, then filled field by field; a throw leaves no partial
  // payload behind.
  std::variant_alternative_t<Index, PacketPayload> record{};
  FieldReader io{reader};
  transferFields(io, record);
  // The variant is built at the exact index that matched in kTypeOfAlternative rather than by type
  // lookup.
  return PacketPayload{std::in_place_index<Index>, std::move(record)};
}

template <std::size_t... Index>
PacketPayload readPayloadOfType(PacketType type, Reader& reader, std::index_sequence<Index...>) {
  PacketPayload payload;
  // The fold over || runs left to right and stops at the first alternative whose table entry
  // equals type, so at most one record is read; type 10 (StartGameNotice) matches at Index 12.
  const bool known =
      ((kTypeOfAlternative[Index] == type ? (payload = readAlternative<Index>(reader), true) : false) || ...);
  // decodePacket already rejects 0 and values above 20, so through that path this fires only if a
  // type in range has no alternative; direct callers of decodePayload reach it for any unmapped
  // value.
  if (!known) throw ProtocolError("unknown packet type");
  return payload;
}

}  // namespace

void Writer::writeU8(std::uint8_t value) { data_.push_back(value); }
void Writer::writeU16(std::uint16_t value) { appendLittleEndian<2>(data_, value); }
void Writer::writeU32(std::uint32_t value) { appendLittleEndian<4>(data_, value); }
void Writer::writeU64(std::uint64_t value) { appendLittleEndian<8>(data_, value); }

void Writer::writeString(std::string_view value, std::size_t limit_bytes) {
  // The UINT16_MAX test keeps the length representable in its u16 prefix even if a caller passes a
  // larger limit.
  if (value.size() > limit_bytes || value.size() > UINT16_MAX) throw ProtocolError(kStringLimitText);
  writeU16(static_cast<std::uint16_t>(value.size()));
  // The bytes are copied as they are, with no terminator and no encoding check.
  data_.insert(data_.end(), value.begin(), value.end());
}

void Reader::require(std::size_t count) const {
  // Comparing against remaining() rather than offset_ + count cannot overflow, and offset_ never
  // passes the span's size because every advance follows a successful require.
  if (remaining() < count) throw ProtocolError(kTruncatedText);
}

std::uint8_t Reader::readU8() {
  require(1);
  return bytes_[offset_++];
}

std::uint16_t Reader::readU16() {
  require(2);
  const auto value = static_cast<std::uint16_t>(readLittleEndian<2>(bytes_.data() + offset_));
  offset_ += 2;
  return value;
}

std::uint32_t Reader::readU32() {
  require(4);
  const auto value = static_cast<std::uint32_t>(readLittleEndian<4>(bytes_.data() + offset_));
  offset_ += 4;
  return value;
}

std::uint64_t Reader::readU64() {
  require(8);
  const std::uint64_t value = readLittleEndian<8>(bytes_.data() + offset_);
  offset_ += 8;
  return value;
}

std::string Reader::readString(std::size_t limit_bytes) {
  const std::uint16_t length = readU16();
  // The limit is checked first: an over-long length is a protocol violation even when cut short.
  if (length > limit_bytes) throw ProtocolError(kStringLimitText);
  require(length);
  // An empty string (length 0) passes require(0) and yields "".
  std::string value(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
  offset_ += length;
  return value;
}

PacketType packetTypeForPayload(const PacketPayload& payload) { return kTypeOfAlternative[payload.index()]; }

void encodePayload(Writer& writer, const PacketPayload& payload) {
  FieldWriter io{writer};
  // The generic lambda instantiates transferFields for whichever record the variant holds, with a
  // const record.
  std::visit([&io](const auto& record) { transferFields(io, record); }, payload);
}

PacketPayload decodePayload(PacketType type, Reader& reader) {
  return readPayloadOfType(type, reader, std::make_index_sequence<std::variant_size_v<PacketPayload>>{});
}

std::vector<std::uint8_t> encodePacket(const Packet& packet) {
  FieldSizer sizer;
  // Sizing pass first, so the output is allocated once; a Ping reserves 20 + 8 = 28 bytes.
  std::visit([&sizer](const auto& record) { transferFields(sizer, record); }, packet.payload);
  Writer writer;
  writer.reserve(kPacketHeaderBytes + sizer.bytes);
  // Magic and version are written as the header holds them, so a header whose values differ from
  // the constants encodes into bytes that decodePacket rejects.
  writer.writeU32(packet.header.magic);
  writer.writeU16(packet.header.version);
  writer.writeU16(static_cast<std::uint16_t>(packetTypeForPayload(packet.payload)));
  writer.writeU32(packet.header.client_id);
  writer.writeU32(packet.header.sequence);
  writer.writeU32(packet.header.ack);
  // A limit error thrown here propagates to the caller and the partly written buffer is dropped.
  encodePayload(writer, packet.payload);
  return writer.takeData();
}

DecodeResult decodePacket(std::span<const std::uint8_t> bytes) {
  DecodeResult result;
  try {
    Reader reader(bytes);
    PacketHeader header;
    header.magic = reader.readU32();
    // Magic is checked straight after its four bytes, so input that is not this protocol fails
    // with "invalid magic" before any further read.
    if (header.magic != kProtocolMagic) throw ProtocolError("invalid magic");
    header.version = reader.readU16();
    if (header.version != kProtocolVersion) throw ProtocolError("unsupported protocol version");
    // The whole header is read before the type is judged, so a short header reports truncation.
    const std::uint16_t type_value = reader.readU16();
    header.type = static_cast<PacketType>(type_value);
    header.client_id = reader.readU32();
    header.sequence = reader.readU32();
    header.ack = reader.readU32();
    // 0 and values above kLastPacketTypeValue are rejected here, after client, sequence and ack
    // have been read.
    if (type_value == 0 || type_value > kLastPacketTypeValue) throw ProtocolError("unknown packet type");
    PacketPayload payload = decodePayload(header.type, reader);
    // A message must hold exactly one packet; extra bytes after the payload fail the whole decode.
    if (reader.remaining() != 0) throw ProtocolError("unexpected trailing bytes");
    result.packet = Packet{header, std::move(payload)};
  } catch (const std::exception& error) {
    // Every failure yields only the error text; result.packet stays empty.
    result.error = error.what();
  }
  return result;
}

const char* packetTypeName(PacketType type) {
  const auto value = static_cast<std::uint16_t>(type);
  // Index 0 of kTypeNames is "unknown", so 0 and anything above 20 print the same name.
  return value <= kLastPacketTypeValue ? kTypeNames[value] : kTypeNames[0];
}

namespace {

// Builds the " key=value" pairs of a packet summary.
class SummaryText {
 public:
  // Holds a reference to the caller's string, so it must not outlive it; every method appends and
  // returns *this for chaining.
  explicit SummaryText(std::string& out) : out_(out) {}

  template <class T>
  SummaryText& number(const char* key, T value) {
    start(key);
    // bool is tested first because it is also integral and would otherwise print through
    // to_string; enums and uint8_t are widened to unsigned, so ArenaControllerKind::Bot prints 3
    // and an int8_t of -1 prints -1.
    if constexpr (std::is_same_v<T, bool>) {
      out_ += value ? '1' : '0';
    } else if constexpr (std::is_enum_v<T>) {
      out_ += std::to_string(static_cast<unsigned>(value));
    } else if constexpr (std::is_same_v<T, std::int8_t>) {
      out_ += std::to_string(static_cast<int>(value));
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
      out_ += std::to_string(static_cast<unsigned>(value));
    } else {
      out_ += std::to_string(value);
    }
    return *this;
  }

  SummaryText& quoted(const char* key, const std::string& value) {
    start(key);
    // The value is placed between quotes without escaping, so a quote inside the text is printed
    // as it stands.
    out_ += '"';
    out_ += value;
    out_ += '"';
    return *this;
  }

  SummaryText& text(const char* key, std::string_view value) {
    start(key);
    out_ += value;
    return *this;
  }

  template <class Range>
  SummaryText& list(const char* key, const Range& items) {
    start(key);
    out_ += '[';
    bool first = true;
    for (const auto& item : items) {
      if (!first) out_ += ", ";
      first = false;
      // Strings are appended directly and numbers widened to unsigned long long; visible ids 3 and
      // 7 print as " visible=[3, 7]".
      if constexpr (std::is_convertible_v<decltype(item), std::string_view>) {
        out_ += item;
      } else {
        out_ += std::to_string(static_cast<unsigned long long>(item));
      }
    }
    out_ += ']';
    return *this;
  }

 private:
  void start(const char* key) {
    // Every pair starts with a space, which separates it from the type name or the previous pair.
    out_ += ' ';
    out_ += key;
    out_ += '=';
  }

  std::string& out_;
};

void summarizePayload(SummaryText& s, const PacketPayload& payload) {
  std::visit(
      [&s](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, ConnectRequest>) {
          s.quoted("name", r.requested_name);
        } else if constexpr (std::is_same_v<T, ConnectAccept>) {
          s.number("assigned_client_id", r.assigned_client_id).quoted("motd", r.motd);
        } else if constexpr (std::is_same_v<T, ChatMessage>) {
          s.quoted("sender", r.sender_name).quoted("text", r.message);
        } else if constexpr (std::is_same_v<T, DisconnectNotice>) {
          s.quoted("reason", r.reason);
        } else if constexpr (std::is_same_v<T, ErrorNotice>) {
          s.quoted("error", r.message);
        } else if constexpr (std::is_same_v<T, Ping>) {
          s.number("client_time_ms", r.client_time_ms);
        } else if constexpr (std::is_same_v<T, Pong>) {
          s.number("client_time_ms", r.client_time_ms).number("server_time_ms", r.server_time_ms);
        } else if constexpr (std::is_same_v<T, LobbyStateSnapshot>) {
          s.list("players", r.player_names);
        } else if constexpr (std::is_same_v<T, StartGameRequest>) {
          // StartGameRequest has no flag field; "trigger=true" is fixed text printed for every
          // such packet.
          s.text("trigger", "true")
              .number("primary_shot", r.equipped_primary_shot)
              .list("abilities", r.equipped_player_abilities);
        } else if constexpr (std::is_same_v<T, AddBotRequest>) {
          s.number("count", r.count);
        } else if constexpr (std::is_same_v<T, GarbageAttackRequest>) {
          s.number("source_arena", r.source_arena_id).number("client_frame", r.client_frame);
        } else if constexpr (std::is_same_v<T, DebugArenaDumpRequest>) {
          s.number("arena", r.arena_id).number("frame_index", r.frame_index);
        } else if constexpr (std::is_same_v<T, StartGameNotice>) {
          s.quoted("started_by", r.started_by);
        } else if constexpr (std::is_same_v<T, ArenaBootstrap>) {
          s.number("arena", r.arena_id)
              .number("owner", r.owner_client_id)
              .number("controller", r.controller_kind)
              .number("seed", r.random_seed)
              .number("rank", r.initial_rank)
              .number("pattern", r.enemy_pattern_preset)
              .number("primary_shot", r.equipped_primary_shot)
              .quoted("label", r.label);
        } else if constexpr (std::is_same_v<T, ArenaInputFrame>) {
          s.number("arena", r.arena_id)
              .number("frame", r.frame_index)
              .text("move", "(" + std::to_string(r.move_x) + "," + std::to_string(r.move_y) + ")")
              .number("fire", r.firing)
              .number("focus", r.focused);
        } else if constexpr (std::is_same_v<T, ArenaEvent>) {
          s.number("arena", r.arena_id)
              .number("frame", r.frame_index)
              .number("kind", r.kind)
              .number("value", r.value)
              .number("aux", r.aux_value);
        } else if constexpr (std::is_same_v<T, ArenaHashSample>) {
          s.number("arena", r.arena_id)
              .number("frame", r.frame_index)
              .number("hash", r.state_hash)
              .number("confirmed_input", r.confirmed_input_frame);
        } else if constexpr (std::is_same_v<T, ArenaAssignment>) {
          s.number("controlled_arena", r.controlled_arena_id).number("primary_view_arena", r.primary_view_arena_id);
        } else if constexpr (std::is_same_v<T, SpectateRequest>) {
          s.number("primary_view_arena", r.primary_view_arena_id);
        } else if constexpr (std::is_same_v<T, SpectateNotice>) {
          s.number("primary_view_arena", r.primary_view_arena_id).list("visible", r.visible_arena_ids);
        } else {
          static_assert(sizeof(T) == 0, "payload record without a summary");
        }
      },
      payload);
}

}  // namespace

std::string packetSummary(const Packet& packet) {
  // The name comes from header.type, not the payload; for a decoded packet the two agree because
  // the payload was chosen by that type. A Ping from client 5 with seq 1, ack 0 and time 1000
  // prints "ping client=5 seq=1 ack=0 client_time_ms=1000".
  std::string out = packetTypeName(packet.header.type);
  SummaryText s(out);
  s.number("client", packet.header.client_id).number("seq", packet.header.sequence).number("ack", packet.header.ack);
  summarizePayload(s, packet.payload);
  return out;
}

}  // namespace quorvantile::shared

/*
 * Pins the wire format of every packet type by encoding, decoding and summarising hand-written
 * hex. everyTypeCases builds one WireCase for each payload alternative, pairing a packet with its
 * exact bytes and its summary line, and most tests loop over that list. Because
 * CasesCoverEveryPacketType checks the list against the variant's size, adding a payload
 * alternative without adding a case fails. A packet is a 20-byte header (a four-byte magic, a
 * two-byte version and type, then client id, sequence and ack) followed by the payload. Integers
 * are little-endian and strings carry a two-byte length prefix. Further tests cover edge rules:
 * the written type comes from the payload, input flag bits are masked, and enum bytes are kept
 * unchecked.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "quorvantile/shared/protocol.h"
#include "shared/protocol_test_bytes.h"

namespace quorvantile::shared {
namespace {

using test::headerHex;
using test::hexBytes;
using test::toHex;

// The defaults give every case the same " client=7 seq=258 ack=3" summary suffix. 258 is 0x0102,
// so its bytes "02010000" expose the byte order.
Packet packetOf(PacketType type, PacketPayload payload, ClientId client = 7, Sequence sequence = 258,
                Sequence ack = 3) {
  Packet packet;
  packet.header.type = type;
  packet.header.client_id = client;
  packet.header.sequence = sequence;
  packet.header.ack = ack;
  packet.payload = std::move(payload);
  return packet;
}

// hex is the exact expected encoding, with spaces only for readability; summary is the exact
// packetSummary output.
struct WireCase {
  Packet packet;
  std::string hex;
  std::string summary;
};

// Bootstrap fields get distinct values so a swapped or misplaced field shows up. For example, seed
// 0x0000000100000002 is written low word first as "0200000001000000" and summarised as 4294967298.
// Width 480 becomes E001, height 640 becomes 8002, and the three abilities take one byte each as
// 010203.
std::vector<WireCase> everyTypeCases() {
  ArenaBootstrap bootstrap;
  bootstrap.arena_id = 10;
  bootstrap.owner_client_id = 11;
  bootstrap.controller_kind = ArenaControllerKind::Bot;
  bootstrap.fixed_fps = 60;
  bootstrap.random_seed = 0x0000000100000002ull;
  bootstrap.initial_rank = 7;
  bootstrap.enemy_pattern_preset = 4;
  bootstrap.equipped_primary_shot = 1;
  bootstrap.arena_width = 480;
  bootstrap.arena_height = 640;
  bootstrap.start_frame = 0x00010000;
  bootstrap.equipped_player_abilities = {1, 2, 3};
  bootstrap.label = "L1";

  ArenaInputFrame input;
  input.arena_id = 2;
  input.frame_index = 256;
  // move_x -1 is written as the signed byte FF. The flags byte 09 is firing (0x01) plus ability
  // slot 1 (0x08).
  input.move_x = -1;
  input.move_y = 1;
  input.firing = true;
  input.focused = false;
  input.ability_triggered = {false, true, false};

  const std::string p = " client=7 seq=258 ack=3";
  // The first case writes its header out in full because it uses client 0, sequence 1 and ack 0
  // rather than the packetOf defaults.
  return {
      {packetOf(PacketType::ConnectRequest, ConnectRequest{"ab"}, 0, 1, 0),
       "4C545651 0300 0100 00000000 01000000 00000000 0200 6162", "connect_request client=0 seq=1 ack=0 name=\"ab\""},
      {packetOf(PacketType::ConnectAccept, ConnectAccept{0x11223344, "hi"}), headerHex("0200") + "44332211 0200 6869",
       "connect_accept" + p + " assigned_client_id=287454020 motd=\"hi\""},
      {packetOf(PacketType::ChatMessage, ChatMessage{"bo", "yo!"}), headerHex("0300") + "0200 626F 0300 796F21",
       "chat_message" + p + " sender=\"bo\" text=\"yo!\""},
      {packetOf(PacketType::DisconnectNotice, DisconnectNotice{""}), headerHex("0400") + "0000",
       "disconnect_notice" + p + " reason=\"\""},
      {packetOf(PacketType::ErrorNotice, ErrorNotice{"x"}), headerHex("0500") + "0100 78",
       "error_notice" + p + " error=\"x\""},
      {packetOf(PacketType::Ping, Ping{0x0102030405060708ull}), headerHex("0600") + "0807060504030201",
       "ping" + p + " client_time_ms=72623859790382856"},
      {packetOf(PacketType::Pong, Pong{1, 0x1122334455667788ull}),
       headerHex("0700") + "0100000000000000 8877665544332211",
       "pong" + p + " client_time_ms=1 server_time_ms=1234605616436508552"},
      {packetOf(PacketType::LobbyStateSnapshot, LobbyStateSnapshot{{"a", "bc"}}),
       headerHex("0800") + "0200 0100 61 0200 6263", "lobby_state_snapshot" + p + " players=[a, bc]"},
      {packetOf(PacketType::StartGameRequest, StartGameRequest{2, {1, 3, 0}}), headerHex("0900") + "02 01 03 00",
       "start_game_request" + p + " trigger=true primary_shot=2 abilities=[1, 3, 0]"},
      {packetOf(PacketType::StartGameNotice, StartGameNotice{"ann"}), headerHex("0A00") + "0300 616E6E",
       "start_game_notice" + p + " started_by=\"ann\""},
      {packetOf(PacketType::AddBotRequest, AddBotRequest{5}), headerHex("0B00") + "05",
       "add_bot_request" + p + " count=5"},
      {packetOf(PacketType::ArenaBootstrap, bootstrap),
       headerHex("0C00") +
           "0A000000 0B000000 03 3C00 0200000001000000 07000000 04 01 E001 8002 00000100 010203 0200 4C31",
       "arena_bootstrap" + p +
           " arena=10 owner=11 controller=3 seed=4294967298 rank=7 pattern=4 primary_shot=1 label=\"L1\""},
      {packetOf(PacketType::ArenaInputFrame, input), headerHex("0D00") + "02000000 00010000 FF 01 09",
       "arena_input_frame" + p + " arena=2 frame=256 move=(-1,1) fire=1 focus=0"},
      {packetOf(PacketType::ArenaEvent, ArenaEvent{1, 60, ArenaEventKind::GarbageAttackScheduled, 0x01020304, 0x0203}),
       headerHex("0E00") + "01000000 3C000000 05 04030201 03020000",
       "arena_event" + p + " arena=1 frame=60 kind=5 value=16909060 aux=515"},
      {packetOf(PacketType::ArenaHashSample, ArenaHashSample{3, 120, 0xDEADBEEFCAFEF00Dull, 119}),
       headerHex("0F00") + "03000000 78000000 0DF0FECAEFBEADDE 77000000",
       "arena_hash_sample" + p + " arena=3 frame=120 hash=16045690984503111693 confirmed_input=119"},
      {packetOf(PacketType::ArenaAssignment, ArenaAssignment{4, 5}), headerHex("1000") + "04000000 05000000",
       "arena_assignment" + p + " controlled_arena=4 primary_view_arena=5"},
      {packetOf(PacketType::SpectateRequest, SpectateRequest{6}), headerHex("1100") + "06000000",
       "spectate_request" + p + " primary_view_arena=6"},
      {packetOf(PacketType::SpectateNotice, SpectateNotice{7, {8, 256}}),
       headerHex("1200") + "07000000 0200 08000000 00010000",
       "spectate_notice" + p + " primary_view_arena=7 visible=[8, 256]"},
      {packetOf(PacketType::GarbageAttackRequest, GarbageAttackRequest{9, 300}),
       headerHex("1300") + "09000000 2C010000", "garbage_attack_request" + p + " source_arena=9 client_frame=300"},
      {packetOf(PacketType::DebugArenaDumpRequest, DebugArenaDumpRequest{10, 0xFFFFFFFFu}),
       headerHex("1400") + "0A000000 FFFFFFFF", "debug_arena_dump_request" + p + " arena=10 frame_index=4294967295"},
  };
}

// Payload indices run from 0 to n-1, so n distinct indices means every alternative has a case, and
// n distinct header types means no two cases share a type.
TEST(ProtocolCodec, CasesCoverEveryPacketType) {
  std::set<std::size_t> alternatives;
  std::set<PacketType> types;
  for (const WireCase& c : everyTypeCases()) {
    alternatives.insert(c.packet.payload.index());
    types.insert(c.packet.header.type);
  }
  EXPECT_EQ(alternatives.size(), std::variant_size_v<PacketPayload>);
  EXPECT_EQ(types.size(), std::variant_size_v<PacketPayload>);
}

TEST(ProtocolCodec, EncodesEveryTypeToItsHandWrittenBytes) {
  for (const WireCase& c : everyTypeCases()) {
    // Both sides are turned into hex text so a mismatch prints readable bytes and the failing
    // type's name.
    EXPECT_EQ(toHex(encodePacket(c.packet)), toHex(hexBytes(c.hex))) << packetTypeName(c.packet.header.type);
  }
}

TEST(ProtocolCodec, DecodesEveryTypeFromItsHandWrittenBytes) {
  for (const WireCase& c : everyTypeCases()) {
    const std::vector<std::uint8_t> bytes = hexBytes(c.hex);
    const DecodeResult result = decodePacket(bytes);
    ASSERT_TRUE(result.packet.has_value()) << c.summary << ": " << result.error;
    EXPECT_EQ(result.error, "");
    // Decoding must rebuild the whole packet, header fields included, equal to the one the bytes
    // were written from.
    EXPECT_EQ(*result.packet, c.packet) << c.summary;
  }
}

TEST(ProtocolCodec, SummarisesEveryType) {
  for (const WireCase& c : everyTypeCases()) EXPECT_EQ(packetSummary(c.packet), c.summary);
}

TEST(ProtocolCodec, PayloadAlternativeMapsToTheHeaderTypeOfItsCase) {
  for (const WireCase& c : everyTypeCases()) {
    EXPECT_EQ(packetTypeForPayload(c.packet.payload), c.packet.header.type) << c.summary;
  }
}

// The header says Ping but the payload is an ArenaEvent. The encoder writes type 14 at bytes 6 and
// 7, so the header's type field is ignored on encode, and decoding reports ArenaEvent.
TEST(ProtocolCodec, TypeOfTheWrittenPacketComesFromThePayload) {
  Packet packet = packetOf(PacketType::Ping, ArenaEvent{1, 2, ArenaEventKind::Reset, 3, 4});
  const std::vector<std::uint8_t> bytes = encodePacket(packet);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes[6], 14);
  EXPECT_EQ(bytes[7], 0);

  const DecodeResult decoded = decodePacket(bytes);
  ASSERT_TRUE(decoded.packet.has_value()) << decoded.error;
  EXPECT_EQ(decoded.packet->header.type, PacketType::ArenaEvent);
  EXPECT_EQ(decoded.packet->payload, packet.payload);
  // The summary names the header's own type, even when it disagrees with the payload.
  EXPECT_EQ(packetSummary(packet), "ping client=7 seq=258 ack=3 arena=1 frame=2 kind=1 value=3 aux=4");
}

// Magic and version are copied from the header as given rather than forced to the protocol
// constants: 0x01020304 is written as 04 03 02 01 and version 2 as 02 00.
TEST(ProtocolCodec, WritesMagicAndVersionAsTheHeaderHoldsThem) {
  Packet packet = packetOf(PacketType::Ping, Ping{0});
  packet.header.magic = 0x01020304;
  packet.header.version = 2;
  const std::vector<std::uint8_t> bytes = encodePacket(packet);
  EXPECT_EQ(toHex({bytes.begin(), bytes.begin() + 6}), "04 03 02 01 02 00");
}

// A default header still writes the standard magic and version 3, with all other header fields
// zero. A default ArenaBootstrap writes controller 1, fps 60 (3C00), seed 1, rank 1, width 480 and
// height 640. A default PacketPayload holds its first alternative, ConnectRequest, so type 1 is
// written with an empty name (0000).
TEST(ProtocolCodec, DefaultRecordsEncodeTheirDefaults) {
  Packet packet;
  packet.payload = ArenaBootstrap{};
  EXPECT_EQ(
      toHex(encodePacket(packet)),
      toHex(hexBytes("4C545651 0300 0C00 00000000 00000000 00000000 "
                     "00000000 00000000 01 3C00 0100000000000000 01000000 00 00 E001 8002 00000000 000000 0000")));
  packet.payload = PacketPayload{};
  EXPECT_EQ(toHex(encodePacket(packet)), toHex(hexBytes("4C545651 0300 0100 00000000 00000000 00000000 0000")));
}

// An empty list costs only its two-byte zero count, with no element bytes after it.
TEST(ProtocolCodec, EmptyListsEncodeAsZeroCount) {
  EXPECT_EQ(toHex(encodePacket(packetOf(PacketType::LobbyStateSnapshot, LobbyStateSnapshot{}))),
            toHex(hexBytes(headerHex("0800") + "0000")));
  EXPECT_EQ(toHex(encodePacket(packetOf(PacketType::SpectateNotice, SpectateNotice{9, {}}))),
            toHex(hexBytes(headerHex("1200") + "09000000 0000")));
}

// Move bytes are signed, so 7F is 127 and 80 is -128. Flags FF sets all five flags; the three high
// bits are dropped, and re-encoding writes 0x1F.
TEST(ProtocolCodec, InputFlagsIgnoreHighBitsAndReencodeWithoutThem) {
  const std::vector<std::uint8_t> bytes = hexBytes(headerHex("0D00") + "01000000 02000000 7F 80 FF");
  const DecodeResult result = decodePacket(bytes);
  ASSERT_TRUE(result.packet.has_value()) << result.error;
  const auto& frame = std::get<ArenaInputFrame>(result.packet->payload);
  EXPECT_EQ(frame.move_x, 127);
  EXPECT_EQ(frame.move_y, -128);
  EXPECT_TRUE(frame.firing);
  EXPECT_TRUE(frame.focused);
  EXPECT_EQ(frame.ability_triggered, (std::array<bool, 3>{true, true, true}));
  const std::vector<std::uint8_t> again = encodePacket(*result.packet);
  ASSERT_EQ(again.size(), bytes.size());
  EXPECT_EQ(again.back(), 0x1F);
}

// Bit map: 0x01 firing, 0x02 focused, and 0x04, 0x08 and 0x10 for ability slots 0 to 2. 0xE0 has
// only unused bits, so every flag stays false and the re-encoded byte is flags & 0x1F.
TEST(ProtocolCodec, EachInputFlagBitMapsToItsOwnField) {
  struct Case {
    std::uint8_t flags;
    bool firing, focused, slot0, slot1, slot2;
  };
  for (const Case& c : {Case{0x00, false, false, false, false, false}, Case{0x01, true, false, false, false, false},
                        Case{0x02, false, true, false, false, false}, Case{0x04, false, false, true, false, false},
                        Case{0x08, false, false, false, true, false}, Case{0x10, false, false, false, false, true},
                        Case{0xE0, false, false, false, false, false}}) {
    // Only the last byte, the flags, changes between cases; the rest is a zeroed input frame.
    std::vector<std::uint8_t> bytes = hexBytes(headerHex("0D00") + "00000000 00000000 00 00 00");
    bytes.back() = c.flags;
    const DecodeResult result = decodePacket(bytes);
    ASSERT_TRUE(result.packet.has_value()) << result.error;
    const auto& frame = std::get<ArenaInputFrame>(result.packet->payload);
    EXPECT_EQ(frame.firing, c.firing) << int(c.flags);
    EXPECT_EQ(frame.focused, c.focused) << int(c.flags);
    EXPECT_EQ(frame.ability_triggered, (std::array<bool, 3>{c.slot0, c.slot1, c.slot2})) << int(c.flags);
    EXPECT_EQ(encodePacket(*result.packet).back(), c.flags & 0x1F);
  }
}

// Event kind 200 (C8) is not validated on decode and is written back unchanged at header + 8,
// after the arena id and frame. Bootstrap controller 0 is also kept, though a default bootstrap
// uses 1.
TEST(ProtocolCodec, UncheckedEnumerationBytesAreKeptAsTheyCame) {
  const DecodeResult event = decodePacket(hexBytes(headerHex("0E00") + "00000000 00000000 C8 00000000 00000000"));
  ASSERT_TRUE(event.packet.has_value()) << event.error;
  EXPECT_EQ(static_cast<int>(std::get<ArenaEvent>(event.packet->payload).kind), 200);
  EXPECT_EQ(encodePacket(*event.packet)[kPacketHeaderBytes + 8], 200);

  const DecodeResult bootstrap = decodePacket(hexBytes(
      headerHex("0C00") + "00000000 00000000 00 3C00 0100000000000000 01000000 00 00 E001 8002 00000000 000000 0000"));
  ASSERT_TRUE(bootstrap.packet.has_value()) << bootstrap.error;
  EXPECT_EQ(static_cast<int>(std::get<ArenaBootstrap>(bootstrap.packet->payload).controller_kind), 0);
}

// Values 1 to 20 have names; 0, 21 and 0xFFFF all map to "unknown", so anything outside that range
// does too.
TEST(ProtocolCodec, PacketTypeNames) {
  struct Case {
    std::uint16_t value;
    std::string name;
  };
  for (const Case& c : {Case{0, "unknown"},
                        {1, "connect_request"},
                        {2, "connect_accept"},
                        {3, "chat_message"},
                        {4, "disconnect_notice"},
                        {5, "error_notice"},
                        {6, "ping"},
                        {7, "pong"},
                        {8, "lobby_state_snapshot"},
                        {9, "start_game_request"},
                        {10, "start_game_notice"},
                        {11, "add_bot_request"},
                        {12, "arena_bootstrap"},
                        {13, "arena_input_frame"},
                        {14, "arena_event"},
                        {15, "arena_hash_sample"},
                        {16, "arena_assignment"},
                        {17, "spectate_request"},
                        {18, "spectate_notice"},
                        {19, "garbage_attack_request"},
                        {20, "debug_arena_dump_request"},
                        {21, "unknown"},
                        {0xFFFF, "unknown"}}) {
    EXPECT_EQ(packetTypeName(static_cast<PacketType>(c.value)), c.name) << c.value;
  }
}

// Strings are quoted but not escaped, so an inner quote appears bare. An empty list prints as
// "[]", moves print as signed numbers and booleans print as 0 or 1.
TEST(ProtocolCodec, SummaryPrintsStringsRawAndListsEmpty) {
  EXPECT_EQ(packetSummary(packetOf(PacketType::ChatMessage, ChatMessage{"a\"b", "x y"})),
            "chat_message client=7 seq=258 ack=3 sender=\"a\"b\" text=\"x y\"");
  EXPECT_EQ(packetSummary(packetOf(PacketType::LobbyStateSnapshot, LobbyStateSnapshot{})),
            "lobby_state_snapshot client=7 seq=258 ack=3 players=[]");
  ArenaInputFrame still;
  still.move_x = -128;
  still.move_y = 127;
  still.focused = true;
  EXPECT_EQ(packetSummary(packetOf(PacketType::ArenaInputFrame, still)),
            "arena_input_frame client=7 seq=258 ack=3 arena=0 frame=0 move=(-128,127) fire=0 focus=1");
}

}  // namespace
}  // namespace quorvantile::shared

/*
 * Covers the failure paths of the codec. decodePacket must return no packet and one exact error
 * text for each kind of malformed input, reached in a fixed check order. encodePacket must throw
 * ProtocolError with the same texts when a string or list goes past a protocol limit. Packets
 * sitting exactly at each limit must round-trip at their computed sizes. The limits shown are 24
 * bytes for names and labels, 240 bytes for longer texts, 64 lobby players and 64 spectated arena
 * ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvantile/shared/protocol.h"
#include "shared/protocol_test_bytes.h"

namespace quorvantile::shared {
namespace {

using test::headerHex;
using test::hexBytes;

// The same texts are expected from both decode failures and encode exceptions.
constexpr const char* kTruncated = "packet truncated";
constexpr const char* kStringLimit = "string payload exceeds protocol limit";
constexpr const char* kLobbyLimit = "lobby snapshot exceeds protocol player limit";
constexpr const char* kSpectateLimit = "spectate notice exceeds arena id limit";

// The check order these cases pin down: magic once four bytes exist, then version once six exist
// (so version 4 beats an unknown type), then a whole 20-byte header before the type is judged.
// After that come each field's limit, judged before its bytes are required (length 25 gives the
// limit error, 24 gives truncation), then truncation, and trailing bytes last.
TEST(ProtocolDecodeErrors, EachFailureReportsItsTextInCheckOrder) {
  struct Case {
    std::string what;
    std::string hex;
    std::string error;
  };
  // Lobby and spectate counts above 64 fail on the count alone, even when no element bytes follow.
  const std::vector<Case> cases = {
      {"empty message", "", kTruncated},
      {"three bytes", "4C5456", kTruncated},
      {"wrong magic in four bytes", "4C545650", "invalid magic"},
      {"wrong magic before a whole header", "5156544C 0300 0100 00000000 00000000 00000000 0000", "invalid magic"},
      {"magic then one byte", "4C545651 03", kTruncated},
      {"version 2 with nothing after", "4C545651 0200", "unsupported protocol version"},
      {"version 2 with a whole packet", "4C545651 0200 0600 07000000 02010000 03000000 0000000000000000",
       "unsupported protocol version"},
      {"version 4 and an unknown type", "4C545651 0400 1500", "unsupported protocol version"},
      {"no type", "4C545651 0300", kTruncated},
      {"half a type", "4C545651 0300 01", kTruncated},
      {"type 21 cut to 12 bytes", "4C545651 0300 1500 07000000", kTruncated},
      {"type 21 cut to 19 bytes", "4C545651 0300 1500 07000000 02010000 030000", kTruncated},
      {"type 21", headerHex("1500"), "unknown packet type"},
      {"type 0", headerHex("0000"), "unknown packet type"},
      {"type 65535", headerHex("FFFF") + "00", "unknown packet type"},
      {"header without payload", headerHex("0100"), kTruncated},
      {"half a string length", headerHex("0100") + "02", kTruncated},
      {"name length 25 with no bytes", headerHex("0100") + "1900", kStringLimit},
      {"name length 24 with no bytes", headerHex("0100") + "1800", kTruncated},
      {"name shorter than its length", headerHex("0100") + "0300 6162", kTruncated},
      {"motd length 241", headerHex("0200") + "01000000 F100", kStringLimit},
      {"chat sender length 25", headerHex("0300") + "1900", kStringLimit},
      {"chat message length 241", headerHex("0300") + "0000 F100", kStringLimit},
      {"chat message missing", headerHex("0300") + "0100 61", kTruncated},
      {"reason length 241", headerHex("0400") + "F100", kStringLimit},
      {"error text length 65535", headerHex("0500") + "FFFF", kStringLimit},
      {"ping with seven bytes", headerHex("0600") + "01020304050607", kTruncated},
      {"pong without its second time", headerHex("0700") + "0100000000000000", kTruncated},
      {"lobby count 65", headerHex("0800") + "4100", kLobbyLimit},
      {"lobby count 65535", headerHex("0800") + "FFFF 0000", kLobbyLimit},
      {"lobby name length 25", headerHex("0800") + "0100 1900", kStringLimit},
      {"lobby with fewer names than its count", headerHex("0800") + "0200 0100 61", kTruncated},
      {"start request with two ability bytes", headerHex("0900") + "01 02 03", kTruncated},
      {"started_by length 25", headerHex("0A00") + "1900", kStringLimit},
      {"bot request without a count", headerHex("0B00"), kTruncated},
      {"bootstrap label length 25",
       headerHex("0C00") + "00000000 00000000 01 3C00 0100000000000000 01000000 00 00 E001 8002 00000000 000000 1900",
       kStringLimit},
      {"bootstrap without its label",
       headerHex("0C00") + "00000000 00000000 01 3C00 0100000000000000 01000000 00 00 E001 8002 00000000 000000",
       kTruncated},
      {"input frame without flags", headerHex("0D00") + "00000000 00000000 00 00", kTruncated},
      {"event without aux", headerHex("0E00") + "00000000 00000000 05 00000000", kTruncated},
      {"hash sample without confirmed frame", headerHex("0F00") + "00000000 00000000 0000000000000000", kTruncated},
      {"assignment with one id", headerHex("1000") + "01000000", kTruncated},
      {"spectate request with three bytes", headerHex("1100") + "010000", kTruncated},
      {"spectate count 65", headerHex("1200") + "01000000 4100", kSpectateLimit},
      {"spectate with fewer ids than its count", headerHex("1200") + "01000000 0200 02000000", kTruncated},
      {"garbage request with one field", headerHex("1300") + "01000000", kTruncated},
      {"dump request with one field", headerHex("1400") + "01000000", kTruncated},
      {"connect request and one more byte", headerHex("0100") + "0100 61 00", "unexpected trailing bytes"},
      {"ping and one more byte", headerHex("0600") + "0000000000000000 00", "unexpected trailing bytes"},
      {"empty lobby and one more byte", headerHex("0800") + "0000 00", "unexpected trailing bytes"},
      {"spectate notice and one more byte", headerHex("1200") + "01000000 0000 00", "unexpected trailing bytes"},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = hexBytes(c.hex);
    const DecodeResult result = decodePacket(bytes);
    EXPECT_FALSE(result.packet.has_value()) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
  }
}

// Prefixes start at six bytes, with magic and version intact. Lengths 6 to 19 show that a cut
// header reports truncation before the type is checked, and longer ones show that each payload
// field needs all its bytes.
TEST(ProtocolDecodeErrors, EveryShorterPrefixOfAValidPacketIsTruncated) {
  const std::vector<std::uint8_t> whole = hexBytes(headerHex("0C00") +
                                                   "0A000000 0B000000 03 3C00 0200000001000000 07000000 04 01 "
                                                   "E001 8002 00000100 010203 0200 4C31");
  ASSERT_TRUE(decodePacket(whole).packet.has_value());
  for (std::size_t size = 6; size < whole.size(); ++size) {
    // The span views the first size bytes of whole, so every prefix comes from the same buffer.
    const DecodeResult result = decodePacket(std::span(whole.data(), size));
    EXPECT_FALSE(result.packet.has_value()) << size;
    EXPECT_EQ(result.error, kTruncated) << size;
  }
}

// The header type is taken from the payload, so each case only has to name a payload.
Packet packetWith(PacketPayload payload) {
  Packet packet;
  packet.header.type = packetTypeForPayload(payload);
  packet.payload = std::move(payload);
  return packet;
}

// Each value is one over its limit: 25 bytes for names and the label, 241 for texts, and 65 list
// entries.
TEST(ProtocolEncodeLimits, OverLongStringsAndListsThrowTheirTexts) {
  const std::string name25(25, 'n');
  const std::string chat241(241, 'c');
  ArenaBootstrap bootstrap;
  bootstrap.label = name25;
  struct Case {
    std::string what;
    PacketPayload payload;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"requested name", ConnectRequest{name25}, kStringLimit},
      {"motd", ConnectAccept{1, chat241}, kStringLimit},
      {"chat sender", ChatMessage{name25, ""}, kStringLimit},
      {"chat message", ChatMessage{"", chat241}, kStringLimit},
      {"disconnect reason", DisconnectNotice{chat241}, kStringLimit},
      {"error message", ErrorNotice{chat241}, kStringLimit},
      {"lobby name", LobbyStateSnapshot{{"ok", name25}}, kStringLimit},
      // The count is judged before any name, so over-long names in an over-long list report the list.
      {"lobby of 65 over-long names", LobbyStateSnapshot{std::vector<std::string>(65, name25)}, kLobbyLimit},
      {"started_by", StartGameNotice{name25}, kStringLimit},
      {"bootstrap label", bootstrap, kStringLimit},
      {"spectate list of 65", SpectateNotice{1, std::vector<ArenaId>(65, 2)}, kSpectateLimit},
  };
  for (const Case& c : cases) {
    // A call that returns instead of throwing is recorded as a failure; an exception of another
    // type would escape the loop and fail the test.
    try {
      encodePacket(packetWith(c.payload));
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ProtocolError& error) {
      EXPECT_EQ(std::string(error.what()), c.error) << c.what;
    }
  }
}

// Sizes worked through the format: a name is 2 + 24 = 26; motd is 4 + 2 + 240 = 246; a lobby is 2
// + 64 × 26 = 1666. The bootstrap's fixed fields take 36 bytes plus 26 for the label, giving 62,
// and the spectate list is 4 + 2 + 64 × 4 = 262.
TEST(ProtocolEncodeLimits, PacketsAtEveryLimitRoundTrip) {
  const std::string name24(24, 'n');
  const std::string chat240(240, 'c');
  ArenaBootstrap bootstrap;
  bootstrap.label = name24;
  struct Case {
    std::string what;
    PacketPayload payload;
    std::size_t payload_bytes;
  };
  const std::vector<Case> cases = {
      {"requested name", ConnectRequest{name24}, 26},
      {"motd", ConnectAccept{1, chat240}, 246},
      {"chat", ChatMessage{name24, chat240}, 268},
      {"disconnect reason", DisconnectNotice{chat240}, 242},
      {"error message", ErrorNotice{chat240}, 242},
      {"lobby", LobbyStateSnapshot{std::vector<std::string>(64, name24)}, 1666},
      {"started_by", StartGameNotice{name24}, 26},
      {"bootstrap", bootstrap, 62},
      {"spectate list", SpectateNotice{1, std::vector<ArenaId>(64, 0xA1B2C3D4u)}, 262},
  };
  for (const Case& c : cases) {
    const Packet packet = packetWith(c.payload);
    const std::vector<std::uint8_t> bytes = encodePacket(packet);
    // The length must equal header plus payload exactly, so no padding or extra bytes are written.
    EXPECT_EQ(bytes.size(), kPacketHeaderBytes + c.payload_bytes) << c.what;
    const DecodeResult result = decodePacket(bytes);
    ASSERT_TRUE(result.packet.has_value()) << c.what << ": " << result.error;
    EXPECT_EQ(*result.packet, packet) << c.what;
  }
}

}  // namespace
}  // namespace quorvantile::shared

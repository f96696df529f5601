/*
 * Checks that every packet payload alternative survives encodePacket followed by decodePacket
 * unchanged. RandomPackets builds one packet for a given variant index from a seeded mt19937,
 * filling each field with random values within the protocol limits. expectRoundTrips walks every
 * index once per round. For each packet it asserts that the decoded packet equals the original and
 * that re-encoding it gives the same bytes. One test runs a single seed for 200 rounds, and the
 * other runs four seeds on four threads at once.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "quorvantile/shared/protocol.h"

namespace quorvantile::shared {
namespace {

// Fills every field of every record with random values within the protocol limits, so a field
// that is skipped, swapped or cut short on either side shows up as a mismatch.
class RandomPackets {
 public:
  // Seeding makes a run replay the same packet sequence, so a failing packet comes back with the
  // same seed.
  explicit RandomPackets(std::uint32_t seed) : engine_(seed) {}

  Packet next(std::size_t alternative) {
    Packet packet;
    packet.header.client_id = u32();
    packet.header.sequence = u32();
    packet.header.ack = u32();
    packet.payload = payload(alternative);
    // The type is taken from the payload after it is chosen, so the header always names the
    // alternative that is actually encoded.
    packet.header.type = packetTypeForPayload(packet.payload);
    return packet;
  }

 private:
  std::uint8_t u8() { return static_cast<std::uint8_t>(engine_()); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(engine_()); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(engine_()); }
  // Each mt19937 draw yields 32 bits, so two draws supply the two halves of the 64-bit value.
  std::uint64_t u64() { return (static_cast<std::uint64_t>(engine_()) << 32) | engine_(); }
  bool flag() { return (engine_() & 1u) != 0; }
  // The bound is inclusive, so both empty lengths and lengths at exactly the protocol maximum can
  // come up.
  std::size_t upTo(std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit)(engine_); }

  // Any byte values, including zero bytes and bytes that are not valid text.
  std::string text(std::size_t limit) {
    std::string value(upTo(limit), '\0');
    for (char& c : value) c = static_cast<char>(u8());
    return value;
  }

  std::array<std::uint8_t, kPlayerAbilitySlotCount> abilities() { return {u8(), u8(), u8()}; }

  // Maps a variant index to the matching PacketPayload alternative. Index 19 and above fall to the
  // default branch, which builds a SpectateNotice.
  PacketPayload payload(std::size_t alternative) {
    switch (alternative) {
      case 0:
        return ConnectRequest{text(kMaxNameBytes)};
      case 1:
        return ConnectAccept{u32(), text(kMaxChatBytes)};
      case 2:
        return ChatMessage{text(kMaxNameBytes), text(kMaxChatBytes)};
      case 3:
        return DisconnectNotice{text(kMaxChatBytes)};
      case 4:
        return ErrorNotice{text(kMaxChatBytes)};
      case 5:
        return Ping{u64()};
      case 6:
        return Pong{u64(), u64()};
      case 7: {
        LobbyStateSnapshot lobby;
        lobby.player_names.resize(upTo(kMaxLobbyPlayersPerSnapshot));
        for (std::string& name : lobby.player_names) name = text(kMaxNameBytes);
        return lobby;
      }
      case 8:
        return StartGameRequest{u8(), abilities()};
      case 9:
        return AddBotRequest{u8()};
      case 10:
        return GarbageAttackRequest{u32(), u32()};
      case 11:
        return DebugArenaDumpRequest{u32(), u32()};
      case 12:
        return StartGameNotice{text(kMaxNameBytes)};
      case 13:
        return ArenaBootstrap{u32(),
                              u32(),
                              static_cast<ArenaControllerKind>(u8()),
                              u16(),
                              u64(),
                              u32(),
                              u8(),
                              u8(),
                              u16(),
                              u16(),
                              u32(),
                              abilities(),
                              text(kMaxNameBytes)};
      case 14:
        return ArenaInputFrame{u32(),  u32(),  static_cast<std::int8_t>(u8()), static_cast<std::int8_t>(u8()),
                               flag(), flag(), {flag(), flag(), flag()}};
      case 15:
        return ArenaEvent{u32(), u32(), static_cast<ArenaEventKind>(u8()), u32(), u32()};
      case 16:
        return ArenaHashSample{u32(), u32(), u64(), u32()};
      case 17:
        return ArenaAssignment{u32(), u32()};
      case 18:
        return SpectateRequest{u32()};
      default: {
        // The id list runs from empty up to kMaxArenaIdsPerNotice entries, so both ends of the
        // length range get exercised.
        SpectateNotice notice{u32(), {}};
        notice.visible_arena_ids.resize(upTo(kMaxArenaIdsPerNotice));
        for (ArenaId& id : notice.visible_arena_ids) id = u32();
        return notice;
      }
    }
  }

  std::mt19937 engine_;
};

// A single RandomPackets per call keeps the sequence tied to the seed alone. A failed assertion
// ends the call, and the streamed message names the packet via packetSummary.
void expectRoundTrips(std::uint32_t seed, int rounds) {
  RandomPackets random(seed);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t alternative = 0; alternative < std::variant_size_v<PacketPayload>; ++alternative) {
      const Packet packet = random.next(alternative);
      // Guards that payload() builds the alternatives in variant order. Without this check, a
      // misnumbered case would test one type twice and another never.
      ASSERT_EQ(packet.payload.index(), alternative);
      const std::vector<std::uint8_t> bytes = encodePacket(packet);
      const DecodeResult result = decodePacket(bytes);
      ASSERT_TRUE(result.packet.has_value()) << packetSummary(packet) << ": " << result.error;
      ASSERT_EQ(*result.packet, packet) << packetSummary(packet);
      // Byte equality on re-encode also covers anything that operator== might not compare.
      ASSERT_EQ(encodePacket(*result.packet), bytes) << packetSummary(packet);
    }
  }
}

TEST(ProtocolRoundTrip, RandomPacketsOfEveryTypeDecodeToThemselves) { expectRoundTrips(20261212u, 200); }

// Encoding and decoding hold no state, so threads may use them at once (the network thread
// decodes while the main thread encodes).
TEST(ProtocolRoundTrip, ThreadsEncodeAndDecodeAtOnce) {
  std::vector<std::thread> threads;
  // Each thread owns its own RandomPackets and seed, so the protocol functions are the only code
  // the threads share.
  for (std::uint32_t seed = 1; seed <= 4; ++seed) threads.emplace_back([seed] { expectRoundTrips(seed, 100); });
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace quorvantile::shared

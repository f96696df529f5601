// Encode and decode throughput of the packet codec; items per second are packets per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "quorvantile/shared/protocol.h"

namespace {

using namespace quorvantile::shared;

// Fixed field values, so every iteration encodes and decodes the same bytes.
Packet inputFramePacket() {
  ArenaInputFrame frame;
  frame.arena_id = 3;
  frame.frame_index = 3600;
  frame.move_x = -1;
  frame.move_y = 1;
  frame.firing = true;
  frame.ability_triggered = {false, true, false};
  Packet packet;
  packet.header.type = PacketType::ArenaInputFrame;
  packet.header.client_id = 2;
  packet.header.sequence = 3601;
  packet.payload = frame;
  return packet;
}

// The largest packet the protocol allows: a lobby of 64 names of 24 bytes each (1686 bytes).
Packet largestPacket() {
  LobbyStateSnapshot lobby;
  for (std::size_t i = 0; i < kMaxLobbyPlayersPerSnapshot; ++i) {
    // Starting the suffix at 10 keeps it two digits (10 to 73 for the 64 players), so each name is
    // exactly kMaxNameBytes long.
    lobby.player_names.push_back(std::string(kMaxNameBytes - 2, 'p') + std::to_string(10 + i));
  }
  Packet packet;
  packet.header.type = PacketType::LobbyStateSnapshot;
  packet.header.sequence = 7;
  packet.payload = std::move(lobby);
  return packet;
}

void encodeBench(benchmark::State& state, const Packet& packet) {
  // Holds the last encoding's size; every iteration encodes the same packet, so it is the
  // per-packet size used for the byte rate.
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> encoded = encodePacket(packet);
    bytes = encoded.size();
    // Keeps the compiler from dropping the encode as unused work.
    benchmark::DoNotOptimize(encoded.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void decodeBench(benchmark::State& state, const Packet& packet) {
  // Encoded once before the loop, so only decoding is timed.
  const std::vector<std::uint8_t> encoded = encodePacket(packet);
  for (auto _ : state) {
    DecodeResult result = decodePacket(encoded);
    // A packet that fails to decode ends the run with the decoder's message instead of reporting a
    // throughput.
    if (!result.packet) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(encoded.size()));
}

// Each packet is built once, outside the timed loop.
void BM_EncodeArenaInputFrame(benchmark::State& state) { encodeBench(state, inputFramePacket()); }
void BM_DecodeArenaInputFrame(benchmark::State& state) { decodeBench(state, inputFramePacket()); }
void BM_EncodeLargestPacket(benchmark::State& state) { encodeBench(state, largestPacket()); }
void BM_DecodeLargestPacket(benchmark::State& state) { decodeBench(state, largestPacket()); }

BENCHMARK(BM_EncodeArenaInputFrame);
BENCHMARK(BM_DecodeArenaInputFrame);
BENCHMARK(BM_EncodeLargestPacket);
BENCHMARK(BM_DecodeLargestPacket);

}  // namespace

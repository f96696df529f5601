// Writes one encoded packet of every packet type into the directory given as the only argument,
// named after the type ("arena_input_frame.bin", ...): the starting corpus of the protocol fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorvantile/shared/protocol.h"

namespace {

using namespace quorvantile::shared;

// Fills the fields with nonzero, mutually distinct values so that the encoded seeds carry content
// instead of defaults.
std::vector<PacketPayload> onePayloadOfEveryType() {
  ArenaBootstrap bootstrap;
  bootstrap.arena_id = 3;
  bootstrap.owner_client_id = 2;
  bootstrap.controller_kind = ArenaControllerKind::Bot;
  bootstrap.random_seed = 0x9E3779B97F4A7C15ull;
  bootstrap.initial_rank = 4;
  bootstrap.enemy_pattern_preset = 2;
  bootstrap.equipped_primary_shot = 1;
  bootstrap.start_frame = 600;
  bootstrap.equipped_player_abilities = {0, 1, 2};
  bootstrap.label = "bot arena";

  ArenaInputFrame input;
  input.arena_id = 3;
  input.frame_index = 61;
  input.move_x = -1;
  input.move_y = 1;
  input.firing = true;
  input.ability_triggered = {false, false, true};

  // Packs a base value of 4 into the low bits and a bonus of 2 shifted up by
  // kGarbageAttackAuxBonusShift into one aux field.
  const std::uint32_t garbage_aux = 4u | (2u << kGarbageAttackAuxBonusShift);
  return {
      ConnectRequest{"player"},
      ConnectAccept{2, "welcome to the arena"},
      ChatMessage{"player", "good luck"},
      DisconnectNotice{"client quit"},
      ErrorNotice{"match already running"},
      Ping{123456789},
      Pong{123456789, 987654321},
      LobbyStateSnapshot{{"player", "bot 1", "bot 2"}},
      StartGameRequest{1, {0, 1, 2}},
      AddBotRequest{2},
      GarbageAttackRequest{3, 1200},
      DebugArenaDumpRequest{3, 1800},
      StartGameNotice{"player"},
      bootstrap,
      input,
      ArenaEvent{3, 900, ArenaEventKind::GarbageAttackScheduled, 5, garbage_aux},
      ArenaHashSample{3, 960, 0x0123456789ABCDEFull, 959},
      ArenaAssignment{3, 3},
      SpectateRequest{4},
      SpectateNotice{4, {3, 4, 5}},
  };
}

}  // namespace

// Exits with 2 on a wrong argument count and with 1 when the directory cannot be created or a file
// cannot be written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::error_code error;
  // The error_code overload reports failure through error instead of throwing, and a directory
  // that already exists is not an error.
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", directory.c_str(), error.message().c_str());
    return 1;
  }
  // Sequence numbers start at 1 and rise by one per packet, so each seed carries a distinct header
  // sequence.
  Sequence sequence = 1;
  for (PacketPayload& payload : onePayloadOfEveryType()) {
    Packet packet;
    // The header type is derived from the payload so that the two agree, which the protocol fuzzer
    // demands of every decoded packet.
    packet.header.type = packetTypeForPayload(payload);
    packet.header.client_id = 2;
    packet.header.sequence = sequence++;
    packet.payload = std::move(payload);
    const std::vector<std::uint8_t> bytes = encodePacket(packet);
    const std::filesystem::path file = directory / (std::string(packetTypeName(packet.header.type)) + ".bin");
    // Truncation replaces a seed file left by an earlier run instead of appending to it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state checked here covers both a file that failed to open and a failed write.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

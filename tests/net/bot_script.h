#pragma once

#include <cstdint>

#include <quorvantile/shared/protocol.h>

namespace quorvantile::net::testing {

// One frame of a bot's play: its input frame, and whether it asks for a garbage attack first.
struct BotFrame {
  shared::ArenaInputFrame input;
  bool garbage_request = false;
};

// A bot's scripted play, a pure function of its number and the frame so that every run sees the
// same inputs: it sweeps through eight directions with pauses, fires most of the time, focuses now
// and then, triggers each ability slot every four seconds and asks for a garbage attack every seven.
BotFrame scriptedBotFrame(std::uint32_t bot_number, shared::ArenaId arena_id, std::uint32_t frame_index);

}  // namespace quorvantile::net::testing

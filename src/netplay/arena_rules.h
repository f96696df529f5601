#pragma once

// The rules every copy of a networked arena follows, whoever holds it: the controlling client, each
// client that replays it and the server. They start the arena from the same bootstrap, apply a garbage
// event before the same wire frame and step on the same decoded input, so that their state hashes
// agree frame by frame. Header-only and free of I/O: every function touches only its arguments.

#include <cstddef>
#include <cstdint>

#include <quorvantile/shared/protocol.h>

#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"
#include "quorvantile/sim/pattern_runtime_fwd.h"

namespace quorvantile::netplay {

// Wire frames are 32-bit and run on past 2^32 back to 0 (a long match, or a server that starts its
// arenas high in the range), so they are ordered as serial numbers, never with a plain `<`: a frame
// lies before another when it is less than half the number range behind it. Every frame a match holds
// at once lies within minutes of the others, far inside that half.
inline bool frameBefore(std::uint32_t frame, std::uint32_t other) {
  return static_cast<std::int32_t>(frame - other) < 0;
}

inline bool frameAtOrBefore(std::uint32_t frame, std::uint32_t other) { return !frameBefore(other, frame); }

inline std::uint32_t laterFrame(std::uint32_t frame, std::uint32_t other) {
  return frameBefore(frame, other) ? other : frame;
}

// The start parameters of an arena as the server sent them, in the form every arena starts from.
inline ArenaStart arenaStartOf(const shared::ArenaBootstrap& bootstrap) {
  ArenaStart start;
  for (std::size_t slot = 0; slot < start.loadout.size(); ++slot) {
    start.loadout[slot] = static_cast<PlayerAbilityKind>(bootstrap.equipped_player_abilities[slot]);
  }
  start.shot = static_cast<PlayerPrimaryShotKind>(bootstrap.equipped_primary_shot);
  start.preset = static_cast<pattern::Preset>(bootstrap.enemy_pattern_preset);
  start.seed = bootstrap.random_seed;
  start.rank = bootstrap.initial_rank;
  start.width = static_cast<float>(bootstrap.arena_width);
  start.height = static_cast<float>(bootstrap.arena_height);
  return start;
}

// A garbage attack is scheduled into an arena the same number of frames before it spawns as an attack
// the arena fires itself (its start-up delay), and every copy of the arena (the controlling client's,
// every replaying client's and the server's) applies it before stepping that same wire frame. So the
// random draw it makes, and the queued attack the state hash feeds, fall on the same frame everywhere;
// an attack due before the arena's start applies at the start.
inline std::uint32_t garbageApplyFrame(const shared::ArenaEvent& event, std::uint32_t start_frame,
                                       std::uint32_t startup_frames) {
  const std::uint32_t due = event.frame_index - startup_frames;
  return frameBefore(due, start_frame) ? start_frame : due;
}

// Only garbage attacks change an arena. The receiving arena first draws a pattern of its own and
// discards it (the draw still moves its random stream), then queues the attack with the pattern and
// bonus level the event carries, in the low and the next 8 bits of its aux value. The spawn frame is
// converted from the wire to the arena's own frame count (an attack due before the start spawns at once).
inline void applyArenaEventToSim(LiveGameState& sim, const shared::ArenaEvent& event, std::uint32_t start_frame) {
  if (event.kind != shared::ArenaEventKind::GarbageAttackScheduled) return;
  sim.sampleGarbageEmitterPattern();
  const std::uint32_t spawn_frame = frameBefore(start_frame, event.frame_index) ? event.frame_index - start_frame : 0;
  sim.scheduleGarbageAttack(
      spawn_frame, event.value,
      static_cast<GarbageEmitterPattern>(event.aux_value & shared::kGarbageAttackAuxPatternMask),
      (event.aux_value >> shared::kGarbageAttackAuxBonusShift) & shared::kGarbageAttackAuxPatternMask);
}

// An input axis as it goes on the wire: 1 above 0.25, -1 below -0.25, else 0.
inline std::int8_t quantizedAxis(float value) {
  if (value > 0.25f) return 1;
  if (value < -0.25f) return -1;
  return 0;
}

// The input frame sent for one step; the garbage flag is never carried (garbage goes by request).
inline shared::ArenaInputFrame encodeArenaInputFrame(std::uint32_t arena_id, std::uint32_t frame_index,
                                                     const LiveGameInput& input) {
  shared::ArenaInputFrame frame;
  frame.arena_id = arena_id;
  frame.frame_index = frame_index;
  frame.move_x = quantizedAxis(input.move_x);
  frame.move_y = quantizedAxis(input.move_y);
  frame.firing = input.firing;
  frame.focused = input.focused;
  frame.ability_triggered = input.ability_triggered;
  return frame;
}

// The simulation input an input frame carries, whoever sent it; the garbage flag stays clear.
inline LiveGameInput decodeArenaInputFrame(const shared::ArenaInputFrame& frame) {
  LiveGameInput input;
  input.move_x = static_cast<float>(frame.move_x);
  input.move_y = static_cast<float>(frame.move_y);
  input.firing = frame.firing;
  input.focused = frame.focused;
  input.ability_triggered = frame.ability_triggered;
  return input;
}

}  // namespace quorvantile::netplay

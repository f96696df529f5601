#pragma once

// The records of a replay: the session that seeds and configures an arena, the input changes frame by
// frame, and the footer that lets playback confirm it reached the recorded state.

#include <array>
#include <cstdint>
#include <vector>

#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"
#include "quorvantile/sim/pattern_runtime_fwd.h"

namespace quorvantile::replay {

inline constexpr std::uint16_t kSchemaVersion = 2;

// Player one's ids 0..13, player two's the same ids plus kPlayerTwoIdOffset, then the round restart.
// Files that hold only ids 0..8 are the original format and read unchanged; the later ids make a
// practice round reproducible (player two's input, garbage presses, analogue sticks, round restarts).
enum class ReplayInputId : std::uint8_t {
  Left = 0,
  Right = 1,
  Up = 2,
  Down = 3,
  Fire = 4,
  Focus = 5,
  Ability1 = 6,
  Ability2 = 7,
  Ability3 = 8,
  Garbage = 9,
  // An axis value other than -1, 0 or 1, as the float's bits in the event's value field, low half
  // first; it follows the direction events of the same frame and overrides the value they set.
  MoveXLow = 10,
  MoveXHigh = 11,
  MoveYLow = 12,
  MoveYHigh = 13,
  // A new practice round started before this frame's step (see nextRoundSeed).
  RoundRestart = 32,
};

inline constexpr std::uint8_t kPlayerTwoIdOffset = 16;

enum class ReplayPlayer : std::uint8_t {
  One,
  Two
};

// The id of `base` (one of Left..MoveYHigh) for the given player.
constexpr ReplayInputId playerInputId(ReplayInputId base, ReplayPlayer player) {
  return player == ReplayPlayer::One ? base
                                     : static_cast<ReplayInputId>(static_cast<std::uint8_t>(base) + kPlayerTwoIdOffset);
}

struct ReplaySessionConfig {
  std::uint16_t schema_version = kSchemaVersion;
  std::uint32_t fixed_fps = 60;
  std::uint64_t random_seed = 1;
  std::uint32_t initial_rank = 1;
  pattern::Preset enemy_pattern_preset = pattern::Preset::Off;
  PlayerPrimaryShotKind equipped_primary_shot = PlayerPrimaryShotKind::Straight;
  std::array<PlayerAbilityKind, kPlayerAbilitySlotCount> equipped_player_abilities = {
      PlayerAbilityKind::DodgeRoll, PlayerAbilityKind::Bomb, PlayerAbilityKind::AttackBoost};
};

struct ReplayInputEvent {
  std::uint32_t frame_index = 0;
  ReplayInputId input_id = ReplayInputId::Left;
  bool pressed = false;
  // Stored in the two bytes the original format reserves (written 0 there); only the axis ids use it.
  std::uint16_t value = 0;

  friend bool operator==(const ReplayInputEvent&, const ReplayInputEvent&) = default;
};

struct ReplayDocument {
  ReplaySessionConfig session;
  std::uint32_t total_frames = 0;
  std::vector<ReplayInputEvent> input_events;
  std::uint64_t final_state_hash = 0;
};

// Whether the id's input is on in `input`: Left is move_x < 0, Right move_x > 0, Up move_y < 0,
// Down move_y > 0, then the flags; player two's ids read the same fields. Other ids are false.
bool inputStateForId(const LiveGameInput& input, ReplayInputId id);

// Applies a press or release of a direction or flag id to `input`: Left pressed sets move_x to -1 and
// released clears it only while negative, and so on; flags take `pressed`. Other ids change nothing.
void setInputById(LiveGameInput& input, ReplayInputId id, bool pressed);

// How a replay's arenas start: with its loadout, shot, pattern preset, seed and rank.
ArenaStart arenaStartOf(const ReplaySessionConfig& session);

// The seed of the practice round that starts after a round of seed `seed` while a replay records or
// plays: derived, not drawn, so that playback starts the same round.
std::uint64_t nextRoundSeed(std::uint64_t seed);

}  // namespace quorvantile::replay

/*
 * Maps replay input ids onto LiveGameInput fields in both directions. The recorder uses
 * inputStateForId to detect changes, and the timeline uses setInputById to apply events to a
 * player's held state. Player two's ids are shifted back to player one's before the switch, so
 * both players share one mapping. Also derives the next round's seed and builds an arena start
 * from a session.
 */
#include "replay/replay_records.h"

namespace quorvantile::replay {
namespace {

// Player one's ids end here, so player two's run from 16 to 29.
constexpr std::uint8_t kLastPlayerInputId = static_cast<std::uint8_t>(ReplayInputId::MoveYHigh);

// Player two's ids read and write the same fields as player one's.
ReplayInputId baseInputId(ReplayInputId id) {
  const auto raw = static_cast<std::uint8_t>(id);
  // For example, 17 becomes Right. RoundRestart (32) is outside this range and is returned
  // unchanged.
  if (raw >= kPlayerTwoIdOffset && raw <= kPlayerTwoIdOffset + kLastPlayerInputId) {
    return static_cast<ReplayInputId>(raw - kPlayerTwoIdOffset);
  }
  return id;
}

// A release clears the axis only if it still points the pressed way. For example, Left pressed
// gives -1 and Right pressed gives 1; releasing Left then leaves the axis at 1.
void pressAxis(float& axis, float direction, bool pressed) {
  if (pressed) {
    axis = direction;
  } else if ((direction < 0.0f && axis < 0.0f) || (direction > 0.0f && axis > 0.0f)) {
    axis = 0.0f;
  }
}

}  // namespace

// Axis ids and RoundRestart fall to the default case and read as false.
bool inputStateForId(const LiveGameInput& input, ReplayInputId id) {
  switch (baseInputId(id)) {
    case ReplayInputId::Left:
      return input.move_x < 0.0f;
    case ReplayInputId::Right:
      return input.move_x > 0.0f;
    case ReplayInputId::Up:
      return input.move_y < 0.0f;
    case ReplayInputId::Down:
      return input.move_y > 0.0f;
    case ReplayInputId::Fire:
      return input.firing;
    case ReplayInputId::Focus:
      return input.focused;
    case ReplayInputId::Ability1:
      return input.ability_triggered[0];
    case ReplayInputId::Ability2:
      return input.ability_triggered[1];
    case ReplayInputId::Ability3:
      return input.ability_triggered[2];
    case ReplayInputId::Garbage:
      return input.garbage_triggered;
    default:
      return false;
  }
}

// The trigger cases take `pressed` as given; the timeline always passes true for them.
void setInputById(LiveGameInput& input, ReplayInputId id, bool pressed) {
  switch (baseInputId(id)) {
    case ReplayInputId::Left:
      pressAxis(input.move_x, -1.0f, pressed);
      break;
    case ReplayInputId::Right:
      pressAxis(input.move_x, 1.0f, pressed);
      break;
    case ReplayInputId::Up:
      pressAxis(input.move_y, -1.0f, pressed);
      break;
    case ReplayInputId::Down:
      pressAxis(input.move_y, 1.0f, pressed);
      break;
    case ReplayInputId::Fire:
      input.firing = pressed;
      break;
    case ReplayInputId::Focus:
      input.focused = pressed;
      break;
    case ReplayInputId::Ability1:
      input.ability_triggered[0] = pressed;
      break;
    case ReplayInputId::Ability2:
      input.ability_triggered[1] = pressed;
      break;
    case ReplayInputId::Ability3:
      input.ability_triggered[2] = pressed;
      break;
    case ReplayInputId::Garbage:
      input.garbage_triggered = pressed;
      break;
    default:
      break;
  }
}

std::uint64_t nextRoundSeed(std::uint64_t seed) {
  // One step of SplitMix64: well spread, cheap, and the same on every machine.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // A result of zero is replaced by 1, so the returned seed is never zero.
  return z == 0 ? 1 : z;
}

// Only these five session fields are copied; schema_version and fixed_fps are not.
ArenaStart arenaStartOf(const ReplaySessionConfig& session) {
  return ArenaStart{.loadout = session.equipped_player_abilities,
                    .shot = session.equipped_primary_shot,
                    .preset = session.enemy_pattern_preset,
                    .seed = session.random_seed,
                    .rank = session.initial_rank};
}

}  // namespace quorvantile::replay

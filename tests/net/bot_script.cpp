#include "bot_script.h"

#include <array>

namespace quorvantile::net::testing {

namespace {

struct Direction {
  std::int8_t x;
  std::int8_t y;
};

// Eight directions, then a pause, so the ship wanders without pinning itself to one wall.
constexpr std::array<Direction, 9> kSweep{
    {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {0, 0}}};
constexpr std::uint32_t kFramesPerDirection = 45;
constexpr std::uint32_t kAbilityPeriodFrames = 240;
constexpr std::uint32_t kGarbagePeriodFrames = 420;

}  // namespace

BotFrame scriptedBotFrame(std::uint32_t bot_number, shared::ArenaId arena_id, std::uint32_t frame_index) {
  // Bots start out of step with each other.
  const std::uint32_t t = frame_index + bot_number * 37;
  const Direction direction = kSweep[(t / kFramesPerDirection) % kSweep.size()];
  BotFrame frame;
  frame.input.arena_id = arena_id;
  frame.input.frame_index = frame_index;
  frame.input.move_x = direction.x;
  frame.input.move_y = direction.y;
  frame.input.firing = (t / 120) % 5 != 4;
  frame.input.focused = (t / 90) % 4 == 3;
  for (std::uint32_t slot = 0; slot < frame.input.ability_triggered.size(); ++slot) {
    frame.input.ability_triggered[slot] = t % kAbilityPeriodFrames == 60 + 60 * slot;
  }
  frame.garbage_request = t % kGarbagePeriodFrames == 200;
  return frame;
}

}  // namespace quorvantile::net::testing

#pragma once

// The notice shown near the player's ship when an ability is pressed while it is still cooling
// down: the slot and the seconds left, for a short time.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "quorvantile/sim/live_game_state.h"
#include "raylib.h"

namespace quorvantile {

struct CooldownFeedbackNotice {
  std::uint64_t slot_index = 0;
  float seconds_remaining = 0.0f;
};

class CooldownFeedbackState {
 public:
  // How long the application shows each notice.
  static constexpr float kDefaultDisplaySeconds = 0.85f;

  // Shows (or replaces) the notice for `display_seconds`; a notice with nothing left to wait for, or
  // no time to be shown, clears the widget instead.
  void show(std::uint64_t slot_index, float seconds_remaining, float display_seconds);
  void tick(float dt_seconds);
  void updateRemainingSeconds(float seconds);
  void clear();
  bool active() const { return notice_.has_value(); }
  const std::optional<CooldownFeedbackNotice>& notice() const { return notice_; }

 private:
  std::optional<CooldownFeedbackNotice> notice_;
  float display_remaining_seconds_ = 0.0f;
};

// The first ability slot pressed in `input` that holds an ability still cooling down in `state`.
std::optional<CooldownFeedbackNotice> buildCooldownFeedbackNotice(const LiveGameState& state,
                                                                  const LiveGameInput& input);

enum class CooldownFeedbackPlacement : std::int32_t {
  Below = 0,
  Side = 1
};

struct CooldownFeedbackAnchor {
  Vector2 position{};  // top-left corner of the notice box
  CooldownFeedbackPlacement placement = CooldownFeedbackPlacement::Below;
};

// The notice box, (text_width + 20) by (text_height + 12), goes 10 pixels below the ship's circle
// when it fits 4 pixels inside the panel, else beside the ship (left when there is room); it never
// leaves the panel's 4-pixel inset unless the panel is smaller than the box.
CooldownFeedbackAnchor resolveCooldownFeedbackAnchor(Rectangle panel, Vector2 player_position, float player_radius,
                                                     float text_width, float text_height);

}  // namespace quorvantile

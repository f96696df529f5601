/*
 * CooldownFeedbackState holds at most one notice together with a countdown of how long to show it.
 * show sets or replaces the notice, and tick counts down both the notice's cooldown seconds and
 * the display time, clearing the notice once display time runs out. updateRemainingSeconds
 * overwrites the seconds with a fresh value. buildCooldownFeedbackNotice picks the notice from an
 * input, and resolveCooldownFeedbackAnchor places its box near the ship inside the panel.
 */
#include "hud/cooldown_feedback.h"

#include <algorithm>

namespace quorvantile {

namespace {

constexpr float kPanelInset = 4.0f;
constexpr float kShipClearance = 10.0f;
constexpr float kBoxPaddingX = 20.0f;
constexpr float kBoxPaddingY = 12.0f;

// The lower limit wins: in a span too short for the box it sits at the low end (the panel's top-left
// inset) rather than past the panel's left or top edge.
float clampLowerWins(float value, float low, float high) { return std::max(low, std::min(value, high)); }

}  // namespace

void CooldownFeedbackState::show(std::uint64_t slot_index, float seconds_remaining, float display_seconds) {
  // The negated test also clears the notice on NaN.
  if (!(seconds_remaining > 0.0f && display_seconds > 0.0f)) {
    clear();
    return;
  }
  notice_ = CooldownFeedbackNotice{slot_index, seconds_remaining};
  display_remaining_seconds_ = display_seconds;
}

void CooldownFeedbackState::tick(float dt_seconds) {
  if (!notice_) {
    return;
  }
  if (dt_seconds > 0.0f) {
    // The seconds never go below zero; a non-positive dt leaves them unchanged.
    notice_->seconds_remaining = std::max(notice_->seconds_remaining - dt_seconds, 0.0f);
  }
  // The display countdown is updated on every tick, whatever the sign of dt, and the notice clears
  // once it reaches zero.
  display_remaining_seconds_ -= dt_seconds;
  if (display_remaining_seconds_ <= 0.0f) {
    clear();
  }
}

void CooldownFeedbackState::updateRemainingSeconds(float seconds) {
  if (notice_) {
    // Has no effect while no notice is shown.
    notice_->seconds_remaining = std::max(seconds, 0.0f);
  }
}

void CooldownFeedbackState::clear() {
  notice_.reset();
  display_remaining_seconds_ = 0.0f;
}

std::optional<CooldownFeedbackNotice> buildCooldownFeedbackNotice(const LiveGameState& state,
                                                                  const LiveGameInput& input) {
  // Slots are scanned in order, and the first pressed slot still cooling down wins. Pressed slots
  // that are ready or empty are skipped.
  for (std::size_t slot = 0; slot < kPlayerAbilitySlotCount; ++slot) {
    if (!input.ability_triggered[slot] || state.playerAbilityInSlot(slot) == PlayerAbilityKind::None) {
      continue;
    }
    const float remaining = state.playerAbilityCooldownRemaining(slot);
    if (remaining > 0.0f) {
      return CooldownFeedbackNotice{slot, remaining};
    }
  }
  return std::nullopt;
}

CooldownFeedbackAnchor resolveCooldownFeedbackAnchor(Rectangle panel, Vector2 player_position, float player_radius,
                                                     float text_width, float text_height) {
  const float box_width = text_width + kBoxPaddingX;
  const float box_height = text_height + kBoxPaddingY;
  const float left_limit = panel.x + kPanelInset;
  const float right_limit = panel.x + panel.width - kPanelInset - box_width;
  const float top_limit = panel.y + kPanelInset;
  const float bottom_limit = panel.y + panel.height - kPanelInset - box_height;

  const float below_y = player_position.y + player_radius + kShipClearance;
  // The bottom of the box is tested against the panel's inset bottom. Only x is clamped; y stays
  // exactly below the ship.
  if (below_y + box_height <= panel.y + panel.height - kPanelInset) {
    const float x = clampLowerWins(player_position.x - box_width * 0.5f, left_limit, right_limit);
    return {{x, below_y}, CooldownFeedbackPlacement::Below};
  }

  const float y = clampLowerWins(player_position.y - box_height * 0.5f, top_limit, bottom_limit);
  // Example: panel x 0 and width 480, player x 30 with radius 8, box width 60: the left spot is 30
  // − 8 − 10 − 60 = −48, which is under 4. So the box goes right at 48, within [4, 416].
  const float left_of_ship = player_position.x - player_radius - kShipClearance - box_width;
  const float x = left_of_ship >= left_limit
                      ? left_of_ship
                      : clampLowerWins(player_position.x + player_radius + kShipClearance, left_limit, right_limit);
  return {{x, y}, CooldownFeedbackPlacement::Side};
}

}  // namespace quorvantile

/*
 * Turns a LiveGameInput into per-control flags and lays out the two gutter columns that show them.
 * buildInputDisplaySnapshot turns the movement axes into direction flags by a threshold.
 * InputDisplayState keeps the latest snapshot from capture and a frame counter for each of the
 * four trigger controls; capture refills a counter whenever its trigger is pressed, and tick
 * counts the counters down. snapshot() then shows each trigger as active while its counter runs,
 * so a press that lasts one frame stays visible.
 */
#include "hud/input_display.h"

#include <algorithm>

namespace quorvantile {

namespace {

constexpr std::size_t index(InputDisplayControl control) { return static_cast<std::size_t>(control); }

constexpr std::array<InputDisplayControl, 4> kTriggerControls = {
    InputDisplayControl::Ability1, InputDisplayControl::Ability2, InputDisplayControl::Ability3,
    InputDisplayControl::Garbage};

constexpr float kColumnMinimumWidth = 52.0f;
constexpr float kColumnGap = 10.0f;
constexpr float kGutterPadding = 16.0f;
constexpr float kColumnInset = 8.0f;
constexpr float kMinimumBandHeight = 80.0f;
constexpr float kMinimumRowHeight = 4.0f;
constexpr float kChipSpacing = 5.0f;

}  // namespace

InputDisplaySnapshot buildInputDisplaySnapshot(const LiveGameInput& input, float threshold) {
  InputDisplaySnapshot snapshot;
  snapshot.move_x = input.move_x;
  snapshot.move_y = input.move_y;
  // Example: with threshold 0.3, a move_x of −0.5 lights Left and a move_x of 0.2 lights neither.
  snapshot.active[index(InputDisplayControl::Left)] = input.move_x <= -threshold;
  snapshot.active[index(InputDisplayControl::Right)] = input.move_x >= threshold;
  snapshot.active[index(InputDisplayControl::Up)] = input.move_y <= -threshold;
  snapshot.active[index(InputDisplayControl::Down)] = input.move_y >= threshold;
  snapshot.active[index(InputDisplayControl::Fire)] = input.firing;
  snapshot.active[index(InputDisplayControl::Focus)] = input.focused;
  for (std::size_t slot = 0; slot < kPlayerAbilitySlotCount; ++slot) {
    // Ability slots map to consecutive controls, starting at Ability1.
    snapshot.active[index(InputDisplayControl::Ability1) + slot] = input.ability_triggered[slot];
  }
  snapshot.active[index(InputDisplayControl::Garbage)] = input.garbage_triggered;
  return snapshot;
}

void InputDisplayState::capture(const LiveGameInput& input) {
  held_snapshot_ = buildInputDisplaySnapshot(input, kMoveThreshold);
  for (const InputDisplayControl control : kTriggerControls) {
    if (held_snapshot_.isActive(control)) {
      // Every frame a trigger is held refills its counter, so the pulse lasts kTriggerHoldFrames
      // after the last press.
      pulse_frames_[index(control)] = kTriggerHoldFrames;
    }
  }
}

void InputDisplayState::tick() {
  for (std::uint32_t& frames : pulse_frames_) {
    // Counters stop at zero rather than wrapping.
    if (frames != 0) {
      --frames;
    }
  }
}

InputDisplaySnapshot InputDisplayState::snapshot() const {
  InputDisplaySnapshot shown = held_snapshot_;
  for (const InputDisplayControl control : kTriggerControls) {
    // The captured values of the four triggers are replaced, so only their counters decide what is
    // shown.
    shown.active[index(control)] = pulse_frames_[index(control)] != 0;
  }
  return shown;
}

void InputDisplayState::clear() {
  held_snapshot_ = {};
  pulse_frames_ = {};
}

InputDisplayLayout resolveInputDisplayLayout(Rectangle left_panel, Rectangle right_panel, float content_top,
                                             float content_bottom) {
  const float gutter_x = left_panel.x + left_panel.width;
  const float gutter = right_panel.x - gutter_x;
  const float column_width = gutter <= kGutterPadding
                                 ? kColumnMinimumWidth
                                 : std::max((gutter - kGutterPadding - kColumnGap) * 0.5f, kColumnMinimumWidth);
  // Centres the pair. For 150 pixels the pair is 134 wide, giving an offset of 8. For 100 pixels
  // the pair is 114 wide, so the offset is 0 and the columns run past the gutter.
  const float offset = gutter > 0.0f ? std::max((gutter - (2.0f * column_width + kColumnGap)) * 0.5f, 0.0f) : 0.0f;

  const float band_height = content_bottom - content_top;
  float gutter_height = kMinimumBandHeight;
  float column_height = kMinimumBandHeight - 2.0f * kColumnInset - kInputDisplayTitleBand;
  float row_height = kMinimumRowHeight;
  // A band of 80 pixels or less keeps the fixed minimum heights and 4-pixel rows.
  if (band_height > kMinimumBandHeight) {
    gutter_height = band_height;
    column_height = band_height - 2.0f * kColumnInset - kInputDisplayTitleBand;
    // The rows share what is left below the header, where the first chip is placed.
    const float rows_height = column_height - kInputDisplayChipTop;
    // Only more than 40 pixels of rows are divided among the controls; anything less falls back to
    // 4-pixel rows.
    row_height = rows_height > 40.0f ? rows_height / static_cast<float>(kInputDisplayControlCount) : kMinimumRowHeight;
  }

  InputDisplayLayout layout;
  // A negative gutter, where the panels overlap, is clamped to zero width.
  layout.gutter_bounds = {gutter_x, content_top, gutter > 0.0f ? gutter : 0.0f, gutter_height};
  const float column_y = content_top + kColumnInset + kInputDisplayTitleBand;
  layout.left = {{gutter_x + offset, column_y, column_width, column_height}, row_height};
  layout.right = {{layout.left.bounds.x + column_width + kColumnGap, column_y, column_width, column_height},
                  row_height};
  return layout;
}

Rectangle inputDisplayChipRect(const InputDisplayColumnLayout& layout, std::size_t row) {
  const Rectangle& bounds = layout.bounds;
  // Chip `row` starts kInputDisplayChipTop below the column's top, one row height per row. Its
  // height is the row height minus the spacing, and never less than the minimum chip height.
  return {bounds.x, bounds.y + kInputDisplayChipTop + static_cast<float>(row) * layout.row_height, bounds.width,
          std::max(layout.row_height - kChipSpacing, kInputDisplayMinimumChipHeight)};
}

}  // namespace quorvantile

#pragma once

// Which controls of one local player are active, for the input columns between the two arenas.
// Directions, fire and focus show while held; the one-step triggers (abilities, garbage) are
// stretched into pulses of a few rendered frames so a single press stays visible.

#include <array>
#include <cstddef>
#include <cstdint>

#include "quorvantile/sim/live_game_state.h"
#include "raylib.h"

namespace quorvantile {

enum class InputDisplayControl : std::uint64_t {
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
  Count = 10,
};

inline constexpr std::size_t kInputDisplayControlCount = static_cast<std::size_t>(InputDisplayControl::Count);

struct InputDisplaySnapshot {
  float move_x = 0.0f;
  float move_y = 0.0f;
  std::array<bool, kInputDisplayControlCount> active{};

  bool isActive(InputDisplayControl control) const { return active[static_cast<std::size_t>(control)]; }
};

// A direction lights once its axis reaches the threshold; screen y grows downward, so a positive
// move_y is Down.
InputDisplaySnapshot buildInputDisplaySnapshot(const LiveGameInput& input, float threshold);

class InputDisplayState {
 public:
  // Rendered frames a trigger stays lit after the step that carried it.
  static constexpr std::uint32_t kTriggerHoldFrames = 8;
  static constexpr float kMoveThreshold = 0.25f;

  // Once per simulation step of the display's arena.
  void capture(const LiveGameInput& input);
  // Once per rendered frame.
  void tick();
  InputDisplaySnapshot snapshot() const;
  void clear();

 private:
  static bool isTrigger(InputDisplayControl control);

  InputDisplaySnapshot held_snapshot_{};
  std::array<std::uint32_t, kInputDisplayControlCount> pulse_frames_{};
};

// ---- Layout of the two columns in the gutter between the arena panels ----

struct InputDisplayColumnLayout {
  Rectangle bounds{};
  float row_height = 0.0f;
};

struct InputDisplayLayout {
  Rectangle gutter_bounds{};
  InputDisplayColumnLayout left;
  InputDisplayColumnLayout right;
};

// Room at the top of the gutter panel for its title; the columns start below it.
inline constexpr float kInputDisplayTitleBand = 24.0f;
// Room at the top of a column for its header and the two axis values; the chips start below it.
inline constexpr float kInputDisplayChipTop = 54.0f;
inline constexpr float kInputDisplayMinimumChipHeight = 18.0f;

// Two columns with a 10-pixel gap, centred in the gutter between the panels, 8 pixels inside the
// content band from `content_top` to `content_bottom` and below the panel's title. The ten rows share
// the column height below the column's header, so the last chip ends inside its column.
InputDisplayLayout resolveInputDisplayLayout(Rectangle left_panel, Rectangle right_panel, float content_top,
                                             float content_bottom);

// The order the chips are drawn in, top to bottom.
inline constexpr std::array<InputDisplayControl, kInputDisplayControlCount> kInputDisplayChipOrder = {
    InputDisplayControl::Up,       InputDisplayControl::Left,     InputDisplayControl::Right,
    InputDisplayControl::Down,     InputDisplayControl::Fire,     InputDisplayControl::Focus,
    InputDisplayControl::Ability1, InputDisplayControl::Ability2, InputDisplayControl::Ability3,
    InputDisplayControl::Garbage};

// Chip `row` (0 .. 9, in kInputDisplayChipOrder) of a column: one row apart, 5 pixels shorter than a
// row but never below 18 pixels.
Rectangle inputDisplayChipRect(const InputDisplayColumnLayout& layout, std::size_t row);

}  // namespace quorvantile

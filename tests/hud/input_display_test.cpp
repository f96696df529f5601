#include <gtest/gtest.h>

#include "hud/input_display.h"

namespace quorvantile {
namespace {

using Control = InputDisplayControl;

TEST(InputDisplaySnapshot, DirectionsLightAtTheThresholdAndScreenYGrowsDownward) {
  struct Case {
    float move_x;
    float move_y;
    bool left, right, up, down;
  };
  const Case cases[] = {
      {-0.25f, 0.0f, true, false, false, false},       {-0.2499f, 0.0f, false, false, false, false},
      {0.25f, 0.0f, false, true, false, false},        {0.0f, 0.25f, false, false, false, true},
      {0.0f, -1.0f, false, false, true, false},        {-1.0f, 1.0f, true, false, false, true},
      {0.2499f, -0.2499f, false, false, false, false},
  };
  for (const Case& c : cases) {
    const InputDisplaySnapshot snapshot = buildInputDisplaySnapshot(LiveGameInput{c.move_x, c.move_y}, 0.25f);
    EXPECT_EQ(snapshot.isActive(Control::Left), c.left) << c.move_x << " " << c.move_y;
    EXPECT_EQ(snapshot.isActive(Control::Right), c.right) << c.move_x << " " << c.move_y;
    EXPECT_EQ(snapshot.isActive(Control::Up), c.up) << c.move_x << " " << c.move_y;
    EXPECT_EQ(snapshot.isActive(Control::Down), c.down) << c.move_x << " " << c.move_y;
    EXPECT_FLOAT_EQ(snapshot.move_x, c.move_x);
    EXPECT_FLOAT_EQ(snapshot.move_y, c.move_y);
  }
}

TEST(InputDisplaySnapshot, ButtonsMapToTheirControls) {
  LiveGameInput input;
  input.firing = true;
  input.ability_triggered = {false, false, true};
  const InputDisplaySnapshot fire_a3 = buildInputDisplaySnapshot(input, 0.25f);
  for (std::size_t i = 0; i < kInputDisplayControlCount; ++i) {
    const auto control = static_cast<Control>(i);
    EXPECT_EQ(fire_a3.isActive(control), control == Control::Fire || control == Control::Ability3) << i;
  }
  LiveGameInput other;
  other.focused = true;
  other.garbage_triggered = true;
  other.ability_triggered = {true, true, false};
  const InputDisplaySnapshot rest = buildInputDisplaySnapshot(other, 0.25f);
  for (std::size_t i = 0; i < kInputDisplayControlCount; ++i) {
    const auto control = static_cast<Control>(i);
    const bool expected = control == Control::Focus || control == Control::Garbage || control == Control::Ability1 ||
                          control == Control::Ability2;
    EXPECT_EQ(rest.isActive(control), expected) << i;
  }
}

TEST(InputDisplayState, TriggersPulseForEightTicksAndHeldControlsFollowTheLastCapture) {
  InputDisplayState display;
  LiveGameInput press;
  press.ability_triggered[1] = true;
  press.firing = true;
  display.capture(press);
  const LiveGameInput idle_but_firing{0.0f, 0.0f, true};
  display.capture(idle_but_firing);
  // The trigger stays lit through eight ticks after the step that carried it, then goes dark.
  for (std::uint32_t tick = 0; tick < InputDisplayState::kTriggerHoldFrames; ++tick) {
    EXPECT_TRUE(display.snapshot().isActive(Control::Ability2)) << tick;
    display.tick();
  }
  EXPECT_FALSE(display.snapshot().isActive(Control::Ability2));
  // Fire is held as the last capture had it; ticks do not touch it.
  EXPECT_TRUE(display.snapshot().isActive(Control::Fire));
  EXPECT_FALSE(display.snapshot().isActive(Control::Ability1));

  // A new press restarts the pulse, also in the middle of one.
  display.capture(press);
  for (int tick = 0; tick < 5; ++tick) display.tick();
  display.capture(press);
  for (std::uint32_t tick = 0; tick < InputDisplayState::kTriggerHoldFrames - 1; ++tick) display.tick();
  EXPECT_TRUE(display.snapshot().isActive(Control::Ability2));
  display.tick();
  EXPECT_FALSE(display.snapshot().isActive(Control::Ability2));

  // Garbage pulses like the abilities; clear drops pulses and held controls alike.
  LiveGameInput garbage;
  garbage.garbage_triggered = true;
  garbage.move_x = -1.0f;
  display.capture(garbage);
  display.capture(LiveGameInput{-1.0f});
  EXPECT_TRUE(display.snapshot().isActive(Control::Garbage));
  display.clear();
  const InputDisplaySnapshot cleared = display.snapshot();
  for (std::size_t i = 0; i < kInputDisplayControlCount; ++i) EXPECT_FALSE(cleared.active[i]) << i;
  EXPECT_EQ(cleared.move_x, 0.0f);
}

TEST(InputDisplayLayout, ColumnsCentredInTheGutterBelowTheTitle) {
  struct Case {
    float gutter;
    float top;
    float bottom;
    float column_width;
    float left_offset;  // from the gutter's x
    float right_offset;
    float gutter_width;
    float gutter_height;
    float column_height;
    float row_height;
  };
  // Band 56..656 (600 high): columns 560 high below the 8-pixel inset and the 24-pixel title band;
  // the rows share the 506 pixels below the 54-pixel header.
  const Case cases[] = {
      {100, 56, 656, 52, 0, 62, 100, 600, 560, 50.6f},
      {176, 56, 656, 75, 8, 93, 176, 600, 560, 50.6f},
      {16, 56, 656, 52, 0, 62, 16, 600, 560, 50.6f},
      {0, 56, 656, 52, 0, 62, 0, 600, 560, 50.6f},
      {-30, 56, 656, 52, 0, 62, 0, 600, 560, 50.6f},
      // A band no taller than 80 pixels gets the minimum layout.
      {176, 100, 160, 75, 8, 93, 176, 80, 40, 4},
      // Rows too short to hold their chips fall back to the 4-pixel minimum row.
      {176, 0, 130, 75, 8, 93, 176, 130, 90, 4},
  };
  for (const Case& c : cases) {
    const Rectangle left_panel{34, c.top, 300, 400};
    const Rectangle right_panel{334 + c.gutter, c.top, 300, 400};
    const InputDisplayLayout layout = resolveInputDisplayLayout(left_panel, right_panel, c.top, c.bottom);
    EXPECT_FLOAT_EQ(layout.gutter_bounds.x, 334) << c.gutter;
    EXPECT_FLOAT_EQ(layout.gutter_bounds.y, c.top) << c.gutter;
    EXPECT_FLOAT_EQ(layout.gutter_bounds.width, c.gutter_width) << c.gutter;
    EXPECT_FLOAT_EQ(layout.gutter_bounds.height, c.gutter_height) << c.gutter;
    for (const auto& [column, offset] : {std::pair{layout.left, c.left_offset}, {layout.right, c.right_offset}}) {
      EXPECT_FLOAT_EQ(column.bounds.x, 334 + offset) << c.gutter;
      EXPECT_FLOAT_EQ(column.bounds.y, c.top + 8 + kInputDisplayTitleBand) << c.gutter;
      EXPECT_FLOAT_EQ(column.bounds.width, c.column_width) << c.gutter;
      EXPECT_FLOAT_EQ(column.bounds.height, c.column_height) << c.gutter << " " << c.bottom - c.top;
      EXPECT_NEAR(column.row_height, c.row_height, 1e-4f) << c.gutter << " " << c.bottom - c.top;
    }
  }
}

// The title (18 pixels high at the panel's top + 8) sits above both columns, and the ten chips end
// inside their column for every band tall enough for 18-pixel chips.
TEST(InputDisplayLayout, ChipsFitTheirColumnBelowTheHeaderAndTitle) {
  for (const float band : {274.0f, 300.0f, 400.0f, 510.0f, 630.0f, 1000.0f}) {
    const InputDisplayLayout layout = resolveInputDisplayLayout({34, 56, 300, 400}, {510, 56, 300, 400}, 56, 56 + band);
    for (const InputDisplayColumnLayout& column : {layout.left, layout.right}) {
      EXPECT_GE(column.bounds.y, layout.gutter_bounds.y + 8 + 18) << band;
      const float column_bottom = column.bounds.y + column.bounds.height;
      EXPECT_LE(column_bottom, layout.gutter_bounds.y + layout.gutter_bounds.height) << band;
      const Rectangle first = inputDisplayChipRect(column, 0);
      // The two axis values end 43 pixels below the column's top.
      EXPECT_GE(first.y, column.bounds.y + 43) << band;
      const Rectangle last = inputDisplayChipRect(column, kInputDisplayControlCount - 1);
      EXPECT_LE(last.y + last.height, column_bottom + 1e-3f) << band;
      EXPECT_GE(last.height, kInputDisplayMinimumChipHeight) << band;
      // Neighbouring chips do not overlap.
      for (std::size_t row = 1; row < kInputDisplayControlCount; ++row) {
        const Rectangle above = inputDisplayChipRect(column, row - 1);
        EXPECT_LE(above.y + above.height, inputDisplayChipRect(column, row).y + 1e-3f) << band << " " << row;
      }
    }
  }
}

TEST(InputDisplayLayout, ChipRectanglesFollowTheRowHeight) {
  struct Case {
    float row_height;
    float chip_height;
  };
  for (const Case c : {Case{20, 18}, {4, 18}, {23, 18}, {30, 25}, {55, 50}}) {
    const InputDisplayColumnLayout column{{100, 64, 75, 584}, c.row_height};
    for (std::size_t row = 0; row < kInputDisplayControlCount; ++row) {
      const Rectangle chip = inputDisplayChipRect(column, row);
      EXPECT_FLOAT_EQ(chip.x, 100);
      EXPECT_FLOAT_EQ(chip.width, 75);
      EXPECT_FLOAT_EQ(chip.y, 64 + 54 + static_cast<float>(row) * c.row_height) << c.row_height;
      EXPECT_FLOAT_EQ(chip.height, c.chip_height) << c.row_height;
    }
  }
}

}  // namespace
}  // namespace quorvantile

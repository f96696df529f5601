// The gamepad viewer's layout: its two panels, and the axis bars filled from their centres.

#include <gtest/gtest.h>

#include <cmath>

#include "diagnostic_screens.h"

namespace quorvantile {
namespace {

TEST(PadViewerLayout, AxisBarsFillFromTheCentreClampedToTheirHalves) {
  const PadViewerLayout layout = computePadViewerLayout(1280, 720);
  EXPECT_FLOAT_EQ(layout.buttons_panel.width, 0.36f * 1280.0f);
  EXPECT_FLOAT_EQ(layout.axes_panel.x, 40.0f + 0.36f * 1280.0f + 24.0f);
  EXPECT_FLOAT_EQ(layout.axes_panel.width, 1280.0f - layout.axes_panel.x - 40.0f);
  EXPECT_FLOAT_EQ(computePadViewerLayout(640, 480).buttons_panel.width, 320.0f);  // never narrower than 320
  struct Case {
    float value;
    float fill_from_centre;  // in halves of the bar: negative to the left
  };
  for (auto [value, fill] : {Case{0.0f, 0.0f}, {-0.5f, -0.5f}, {1.2f, 1.0f}, {-3.0f, -1.0f}, {0.25f, 0.25f}}) {
    const PadViewerAxisBar bar = padViewerAxisBar(layout, 2, value);
    const float half = bar.track.width / 2.0f;
    EXPECT_FLOAT_EQ(bar.track.y, 238.0f + 52.0f * 2.0f + 4.0f) << value;
    EXPECT_FLOAT_EQ(bar.centre_top.x, bar.track.x + half) << value;
    EXPECT_FLOAT_EQ(bar.fill.width, std::fabs(fill) * half) << value;
    EXPECT_FLOAT_EQ(fill >= 0.0f ? bar.fill.x : bar.fill.x + bar.fill.width, bar.centre_top.x) << value;
  }
  // Rows past the panel are still laid out below it.
  EXPECT_GT(padViewerAxisBar(layout, 12, 0.0f).track.y, layout.axes_panel.y + layout.axes_panel.height);
}

}  // namespace
}  // namespace quorvantile

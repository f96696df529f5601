// The profiler panel's layout: rows that read zero before any sample, the designed edges, and every row
// inside the panel and the panel inside the window whatever the timings read.

#include <gtest/gtest.h>

#include <string>

#include "diagnostic_screens.h"
#include "profiler/frame_profiler.h"
#include "profiler_panel_support.h"

namespace quorvantile {
namespace {

using testing_support::expectPanelFits;
using testing_support::readRow;
using testing_support::RowNumbers;

TEST(ProfilerPanelRows, WithoutSamplesEveryNumberReadsZero) {
  const FrameProfiler empty;
  for (const ProfilerPanelRow& row : layoutProfilerPanel(empty, true, 1280).rows) {
    const RowNumbers numbers = readRow(row.text);
    EXPECT_EQ(row.text, numbers.name + " 0.00 ms  avg 0.00  max 0.00");
  }
  // The panel keeps its designed top and right edge; its rows start 14 pixels in, 18 apart.
  const ProfilerPanel title = layoutProfilerPanel(empty, false, 1280);
  ASSERT_EQ(title.rows.size(), 8u);
  EXPECT_EQ(title.rect.x + title.rect.width, 1280 - 34);
  EXPECT_EQ(title.rect.y, 48);
  EXPECT_EQ(title.rows[0].position.x, title.rect.x + 14);
  EXPECT_EQ(title.rows[0].position.y, 48 + 40);
  EXPECT_EQ(title.rows[7].position.y, 48 + 40 + 18 * 7);
  EXPECT_EQ(title.rect.height, 40 + 18 * 7 + 16 + 12);
}

// Whatever the timings read (none yet, a usual frame, a hitch of seconds), on every screen the panel is
// drawn over and at each size checked, every row is inside the panel and the panel inside the window;
// the panel grows leftwards from its designed right edge, 34 pixels in.
TEST(ProfilerPanelFit, EveryRowInsideThePanelAndThePanelInsideTheWindow) {
  const FrameProfiler empty;
  FrameProfiler usual;
  FrameProfiler hitch;
  for (std::size_t metric = 0; metric < kProfilerMetricCount; ++metric) {
    usual.series[metric].push(4.25);
    usual.series[metric].push(16.7);
    hitch.series[metric].push(16.7);
    hitch.series[metric].push(2345.67);
  }
  struct Timings {
    const char* name;
    const FrameProfiler* profiler;
  };
  struct Window {
    int width;
    int height;
  };
  for (const Window window : {Window{1280, 720}, {1024, 600}, {800, 600}}) {
    for (const Timings timings : {Timings{"no samples", &empty}, {"usual", &usual}, {"hitch", &hitch}}) {
      for (const bool in_play : {false, true}) {
        const std::string where = std::to_string(window.width) + "x" + std::to_string(window.height) + ", " +
                                  timings.name + (in_play ? ", in play" : ", title");
        const ProfilerPanel panel = layoutProfilerPanel(*timings.profiler, in_play, window.width);
        expectPanelFits(panel, window.width, window.height, where);
        EXPECT_FLOAT_EQ(panel.rect.x + panel.rect.width, static_cast<float>(window.width) - 34.0f) << where;
        EXPECT_EQ(panel.rows.size(), in_play ? 13u : 8u) << where;
      }
    }
  }
}

}  // namespace
}  // namespace quorvantile

// The profiler panel's layout: rows that read zero before any sample, the designed edges, and every row
// inside the panel and the panel inside the window whatever the timings read.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "diagnostic_screens.h"
#include "profiler/frame_profiler.h"
#include "profiler_panel_support.h"
#include "quorvantile/sim/live_game_state.h"
#include "screen_draw.h"
#include "screen_layout.h"
#include "text_fit_support.h"

namespace quorvantile {
namespace {

using testing_support::expectPanelFits;
using testing_support::overlap;
using testing_support::readRow;
using testing_support::RowNumbers;

TEST(ProfilerPanelRows, WithoutSamplesEveryNumberReadsZero) {
  const FrameProfiler empty;
  for (const ProfilerPanelRow& row : layoutProfilerPanel(empty, true, 1280, 0.0f).rows) {
    const RowNumbers numbers = readRow(row.text);
    EXPECT_EQ(row.text, numbers.name + " 0.00 ms  avg 0.00  max 0.00");
  }
  // The panel keeps its designed top and right edge; its rows start 14 pixels in, 18 apart.
  const ProfilerPanel title = layoutProfilerPanel(empty, false, 1280, 0.0f);
  ASSERT_EQ(title.rows.size(), 8u);
  EXPECT_EQ(title.rect.x + title.rect.width, 1280 - 34);
  EXPECT_EQ(title.rect.y, 48);
  EXPECT_EQ(title.rows[0].position.x, title.rect.x + 14);
  EXPECT_EQ(title.rows[0].position.y, 48 + 40);
  EXPECT_EQ(title.rows[7].position.y, 48 + 40 + 18 * 7);
  EXPECT_EQ(title.rect.height, 40 + 18 * 7 + 16 + 12);
}

// Whatever the timings read (none yet, a usual frame, a hitch of seconds), on every screen the panel is
// drawn over and at each size checked, every row is inside the panel and the panel inside the window
// (in play under a match header of two rows, the lowest the panel goes); the panel grows leftwards
// from its designed right edge, 34 pixels in.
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
        const float header_bottom = in_play ? 14.0f + 2.0f * kMatchHeaderRowHeight : 0.0f;
        const ProfilerPanel panel = layoutProfilerPanel(*timings.profiler, in_play, window.width, header_bottom);
        expectPanelFits(panel, window.width, window.height, where);
        EXPECT_FLOAT_EQ(panel.rect.x + panel.rect.width, static_cast<float>(window.width) - 34.0f) << where;
        EXPECT_EQ(panel.rows.size(), in_play ? 13u : 8u) << where;
      }
    }
  }
}

// The panel keeps its designed top, 48, under a header bar of one row (which ends at 42) or none, and
// stays 6 pixels under a bar that grew a second row; over a practice round at each size allowed, it
// meets neither the header bar nor any of the header's texts.
TEST(ProfilerPanelFit, ThePanelStaysUnderTheMatchHeaderBar) {
  const FrameProfiler empty;
  struct Case {
    float header_bottom;
    float top;
  };
  for (const Case c : {Case{0.0f, 48.0f}, {42.0f, 48.0f}, {70.0f, 76.0f}, {98.0f, 104.0f}}) {
    const ProfilerPanel panel = layoutProfilerPanel(empty, true, 1280, c.header_bottom);
    EXPECT_EQ(panel.rect.y, c.top) << c.header_bottom;
    EXPECT_EQ(panel.title.y, c.top + 12) << c.header_bottom;
    EXPECT_EQ(panel.rows[0].position.y, c.top + 40) << c.header_bottom;
  }

  static const LiveGameState arena_one(makeDefaultLiveGameConfig());
  static const LiveGameState arena_two(makeDefaultLiveGameConfig());
  for (const auto& [width, height] : {std::pair{1280, 720}, {1024, 600}, {kMinimumWindowWidth, kMinimumWindowHeight}}) {
    for (const int fps : {60, 144}) {
      MatchScreenInputs inputs;
      inputs.practice = true;
      inputs.fps = fps;
      inputs.primary = &arena_one;
      inputs.secondary = &arena_two;
      const MatchLayout layout = layoutMatchScreen(inputs, width, height);
      const Rectangle& bar = layout.header_bar;
      const ProfilerPanel panel = layoutProfilerPanel(empty, true, width, bar.y + bar.height);
      const std::string where = std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(fps);
      EXPECT_FALSE(overlap(panel.rect, bar)) << where;
      const MatchHeaderTexts texts = matchHeaderTexts(inputs);
      const MatchHeaderTextWidths widths = measureMatchHeaderTexts(texts);
      const auto box = [](TextPosition at, int text_width, int font_size) {
        return Rectangle{static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(text_width),
                         static_cast<float>(font_size)};
      };
      EXPECT_FALSE(overlap(panel.rect, box(layout.header.countdown, widths.countdown, kMatchCountdownFontSize)))
          << where << ": countdown";
      EXPECT_FALSE(overlap(panel.rect, box(layout.header.fps, widths.fps, kMatchHeaderFontSize))) << where << ": fps";
      EXPECT_FALSE(
          overlap(panel.rect, box(layout.header.secondary_score, widths.secondary_score, kMatchHeaderFontSize)))
          << where << ": second score line";
    }
  }
}

}  // namespace
}  // namespace quorvantile

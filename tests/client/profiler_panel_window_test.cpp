// The profiler panel of the running application, switched on with its console command: its rows carry
// the application's own frame timings and are drawn where and how the panel's rows say, in the title
// and in a practice round, where every row is drawn whole inside the panel and the panel inside the
// window at 1280x720 and 800x600. The layout, whatever the timings read, is checked without a window in
// tests/ui.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/test_artifacts.h"
#include "app_console_support.h"
#include "app_test_support.h"
#include "diagnostic_screens.h"
#include "screen_draw.h"
#include "ui/profiler_panel_support.h"

namespace quorvantile {
namespace {

bool sameRgb(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

bool anyPixelOf(const platform_test::ScreenCapture& screen, Rectangle area, Color color) {
  for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y) {
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
      if (sameRgb(screen.at(x, y), color)) return true;
    }
  }
  return false;
}

using testing_support::expectPanelFits;
using testing_support::readRow;
using testing_support::rowBox;
using testing_support::RowNumbers;

std::vector<std::string> rowNames(const std::vector<ProfilerPanelRow>& rows) {
  std::vector<std::string> names;
  for (const ProfilerPanelRow& row : rows) names.push_back(readRow(row.text).name);
  return names;
}

class ProfilerPanelAppTest : public testing_support::RunningClientAppTest {
 protected:
  void frameWith(const std::function<void(FrameInput&)>& add) {
    app_->setFrameInputHook(add);
    frame();
    app_->setFrameInputHook({});
  }
  testing_support::ConsoleReply command(const std::string& line) {
    return testing_support::runAppCommand(*app_, line, [this](const auto& add) { frameWith(add); });
  }

  // Every row's text is drawn in its colour inside its line; the panel's title above them.
  void expectRowsOnScreen(const ProfilerPanel& panel) {
    const auto screen = drawScreen();
    EXPECT_TRUE(anyPixelOf(*screen, Rectangle{panel.title.x, panel.title.y, 100, 20}, Color{200, 228, 255, 255}));
    for (const ProfilerPanelRow& row : panel.rows) {
      EXPECT_TRUE(anyPixelOf(*screen, Rectangle{row.position.x, row.position.y, 200, 16}, row.color)) << row.text;
    }
  }
};

TEST_F(ProfilerPanelAppTest, TitleShowsEightRowsOfTheApplicationsOwnTimings) {
  const std::vector<ProfilerPanelRow> hidden = app_->profilerPanel().rows;
  {
    const auto screen = drawScreen();
    EXPECT_FALSE(anyPixelOf(*screen, Rectangle{hidden[0].position.x, hidden[0].position.y, 200, 16}, hidden[0].color))
        << "the panel is off until switched on";
  }
  ASSERT_TRUE(command("profiler on").success);
  ASSERT_TRUE(app_->profilerOverlayEnabled());
  for (int i = 0; i < 5; ++i) frame();

  const ProfilerPanel panel = app_->profilerPanel();
  const std::vector<ProfilerPanelRow>& rows = panel.rows;
  EXPECT_EQ(rowNames(rows), (std::vector<std::string>{"frame", "update", "render", "present", "network", "audio",
                                                      "background", "gui"}));
  const RowNumbers frame_row = readRow(rows[0].text);
  EXPECT_GT(frame_row.last, 0.0) << rows[0].text;
  EXPECT_GT(frame_row.average, 0.0) << rows[0].text;
  EXPECT_GE(frame_row.max, frame_row.last) << rows[0].text;
  EXPECT_GT(readRow(rows[2].text).last, 0.0) << rows[2].text;  // render
  expectRowsOnScreen(panel);
}

TEST_F(ProfilerPanelAppTest, APracticeRoundAddsTheFiveArenaRowsWithTheirTimings) {
  ASSERT_TRUE(command("profiler on").success);
  app_->enterPracticeState();
  app_->setFrameTimeOverride(1.0f / 60.0f);
  for (int i = 0; i < 5; ++i) frame();

  const ProfilerPanel panel = app_->profilerPanel();
  const std::vector<ProfilerPanelRow>& rows = panel.rows;
  EXPECT_EQ(rowNames(rows), (std::vector<std::string>{"frame", "update", "render", "present", "network", "audio",
                                                      "background", "arena_local_upd", "arena_remote_upd",
                                                      "arena_playback", "arena_primary", "arena_secondary", "gui"}));
  // Both arenas step and draw every frame; nothing is played back from a server. The rows show the
  // profiler's own values to two decimals (an arena step may take less than 0.005 ms).
  const FrameProfiler& profiler = app_->frameProfiler();
  const std::pair<std::size_t, ProfilerMetric> arena_rows[] = {{7, ProfilerMetric::ArenaUpdateLocal},
                                                               {8, ProfilerMetric::ArenaUpdateSecondary},
                                                               {9, ProfilerMetric::ArenaPlaybackStep},
                                                               {10, ProfilerMetric::RenderArenaPrimary},
                                                               {11, ProfilerMetric::RenderArenaSecondary}};
  for (const auto& [row, metric] : arena_rows) {
    const ProfilerSeries& series = profiler.metric(metric);
    EXPECT_EQ(series.last_ms > 0.0, metric != ProfilerMetric::ArenaPlaybackStep) << rows[row].text;
    EXPECT_NEAR(readRow(rows[row].text).last, series.last_ms, 0.005) << rows[row].text;
    EXPECT_NEAR(readRow(rows[row].text).max, series.max_ms, 0.005) << rows[row].text;
  }
  expectRowsOnScreen(panel);

  ASSERT_TRUE(command("profiler off").success);
  const auto screen = drawScreen();
  EXPECT_FALSE(anyPixelOf(*screen, Rectangle{rows[7].position.x, rows[7].position.y, 200, 16}, rows[7].color));
}

// The running practice round at both sizes: the panel takes in the widest row, every row is drawn to
// the end of its measured width (its "max" column whole), and nothing of it runs past the window's edge.
TEST_F(ProfilerPanelAppTest, InAPracticeRoundEveryRowIsDrawnWholeInsideThePanelAndTheWindow) {
  ASSERT_TRUE(command("profiler on").success);
  app_->enterPracticeState();
  app_->setFrameTimeOverride(1.0f / 60.0f);
  struct Window {
    int width;
    int height;
  };
  for (const Window window : {Window{1280, 720}, {800, 600}}) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), window.width, window.height);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(GetScreenWidth(), window.width);
    ASSERT_EQ(GetScreenHeight(), window.height);
    const ProfilerPanel panel = app_->profilerPanel();
    const std::string size = std::to_string(window.width) + "x" + std::to_string(window.height);
    expectPanelFits(panel, window.width, window.height, size);

    const auto screen = drawScreen();
    for (const ProfilerPanelRow& row : panel.rows) {
      const Rectangle box = rowBox(row);
      int rightmost = -1;
      for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
        for (int x = static_cast<int>(box.x); x < window.width; ++x) {
          if (sameRgb(screen->at(x, y), row.color)) rightmost = std::max(rightmost, x);
        }
      }
      EXPECT_NEAR(rightmost, box.x + box.width, 3) << size << ": " << row.text;
    }
  }
}

// The panel over a practice round stays under the match header, whose bar grows a second row at
// 800x600: with the panel on, every pixel of the bar (the score lines and the round's countdown) is as
// it is with the panel off, and the frame rate is drawn in its place. Kept as a screenshot per size.
TEST_F(ProfilerPanelAppTest, InAPracticeRoundThePanelLeavesTheHeaderBarAsItIs) {
  app_->enterPracticeState();
  app_->setFrameTimeOverride(1.0f / 60.0f);
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_TRUE(app_->secondLiveGameInitialized());
  app_->setFrameTimeOverride(0.0f);
  const Color fps_color{164, 234, 186, 255};
  struct Window {
    int width;
    int height;
  };
  for (const Window window : {Window{1280, 720}, {kMinimumWindowWidth, kMinimumWindowHeight}}) {
    ASSERT_NO_FATAL_FAILURE(resizeWindow(window.width, window.height));
    const std::string size = std::to_string(window.width) + "x" + std::to_string(window.height);
    ASSERT_TRUE(command("profiler off").success);
    const auto without_panel = drawScreen();
    ASSERT_TRUE(command("profiler on").success);
    const auto with_panel = drawScreen();
    EXPECT_TRUE(testing_support::keepScreenshot(with_panel->image(), "practice_profiler_" + size + ".png"));

    const MatchScreenInputs inputs = testing_support::practiceHeaderInputs(*app_);
    const MatchLayout layout = layoutMatchScreen(inputs, window.width, window.height);
    const Rectangle& bar = layout.header_bar;
    // The frame rate may read another figure from one frame to the next: its place is left out of the
    // comparison, and its own colour looked for there.
    const int fps_width = MeasureText(matchHeaderTexts(inputs).fps.c_str(), kMatchHeaderFontSize);
    const Rectangle fps{static_cast<float>(layout.header.fps.x) - 8.0f, static_cast<float>(layout.header.fps.y),
                        static_cast<float>(fps_width) + 16.0f, static_cast<float>(kMatchHeaderFontSize)};
    int changed = 0;
    int fps_pixels = 0;
    for (int y = static_cast<int>(bar.y); y < static_cast<int>(bar.y + bar.height); ++y) {
      for (int x = static_cast<int>(bar.x); x < static_cast<int>(bar.x + bar.width); ++x) {
        if (CheckCollisionPointRec(Vector2{static_cast<float>(x), static_cast<float>(y)}, fps)) {
          fps_pixels += sameRgb(with_panel->at(x, y), fps_color) ? 1 : 0;
        } else {
          changed += sameRgb(with_panel->at(x, y), without_panel->at(x, y)) ? 0 : 1;
        }
      }
    }
    EXPECT_EQ(changed, 0) << size << ": the panel covers part of the header bar";
    EXPECT_GT(fps_pixels, 30) << size << ": the frame rate is drawn";
  }
}

}  // namespace
}  // namespace quorvantile

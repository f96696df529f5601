// The frame profiler in the running application: every stage of a practice frame is timed where it runs.

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "client_app.h"

namespace quorvantile {
namespace {

class AppProfilerTest : public testing_support::RunningClientAppTest {};

TEST_F(AppProfilerTest, APracticeFrameTimesEveryStageAndNestedStagesCountInBoth) {
  tap(SDL_SCANCODE_Z);  // "continue" on the title starts practice
  ASSERT_EQ(app_->appState(), ClientAppState::Practice);
  app_->setFrameTimeOverride(0.1f);
  frame();
  ASSERT_GT(app_->liveGame().simulationFrame(), 0u);

  const ClientApp::FrameProfiler& profiler = app_->frameProfiler();
  const auto last = [&](ProfilerMetric metric) { return profiler.metric(metric).last_ms; };
  for (ProfilerMetric metric :
       {ProfilerMetric::FrameTotal, ProfilerMetric::NetworkPump, ProfilerMetric::AppUpdate,
        ProfilerMetric::ArenaUpdateLocal, ProfilerMetric::AudioUpdate, ProfilerMetric::BackgroundUpdate,
        ProfilerMetric::ArenaUpdateSecondary, ProfilerMetric::RenderCpu, ProfilerMetric::RenderGui,
        ProfilerMetric::RenderArenaPrimary, ProfilerMetric::RenderArenaSecondary, ProfilerMetric::Present}) {
    EXPECT_GT(last(metric), 0.0) << static_cast<int>(metric);
  }
  // Six steps of both arenas lie inside the state update; the panels and the GUI inside the drawing.
  EXPECT_GE(last(ProfilerMetric::AppUpdate),
            last(ProfilerMetric::ArenaUpdateLocal) + last(ProfilerMetric::ArenaUpdateSecondary));
  EXPECT_GE(last(ProfilerMetric::RenderCpu), last(ProfilerMetric::RenderGui) +
                                                 last(ProfilerMetric::RenderArenaPrimary) +
                                                 last(ProfilerMetric::RenderArenaSecondary));
  EXPECT_GE(last(ProfilerMetric::FrameTotal),
            last(ProfilerMetric::AppUpdate) + last(ProfilerMetric::RenderCpu) + last(ProfilerMetric::Present));
  // No remote arena was played back: that stage records zero for the frame, but records it.
  EXPECT_EQ(last(ProfilerMetric::ArenaPlaybackStep), 0.0);

  // Every frame pushes one sample of every stage, the title's frames included.
  const std::size_t frames_so_far = profiler.metric(ProfilerMetric::FrameTotal).sample_count;
  EXPECT_GE(frames_so_far, 3u);
  for (std::size_t i = 0; i < kProfilerMetricCount; ++i) {
    EXPECT_EQ(profiler.series[i].sample_count, frames_so_far) << i;
  }
}

}  // namespace
}  // namespace quorvantile

// The local play without a window, in a networked match: each of the frame's fixed steps goes to the
// controlled arena's hook on player one's input (the frame's press in the first step only), then the
// replayed arenas' pass and the diagnostics of the frame's time follow, in that order.

#include "local_play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvantile {
namespace {

class LocalPlayNetworkedTest : public ::testing::Test {
 protected:
  LocalPlayHooks hooks() {
    return LocalPlayHooks{
        .networked_match = [] { return true; },
        .step_controlled_arena =
            [this](const LiveGameInput& input) { calls_.push_back(input.garbage_triggered ? "step+garbage" : "step"); },
        .network_playback_pass = [this] { calls_.push_back("pass"); },
        .network_diagnostics = [this](float dt) { calls_.push_back("diagnostics " + std::to_string(dt)); },
        .generate_seed = [] { return std::uint64_t{7}; },
    };
  }

  std::vector<std::string> calls_;
  Logger logger_;
  OverlayMenu menu_;
  AppStateMachine states_{menu_, [](ClientAppState, bool) {}};
  LocalMatch match_;
  ReplaySession replay_{match_, states_, logger_,
                        ReplaySessionHooks{.start_local_session = [](std::uint64_t) { return LocalLoadout{}; },
                                           .clear_latched_presses = [] {},
                                           .echo = [](std::string, LogLevel) {}}};
  InputSettings input_settings_{logger_};
  DebugSwitches debug_switches_{logger_};
  FrameProfiler profiler_;
  AppEventList events_;
  LocalPlay play_{match_, replay_, states_, input_settings_, debug_switches_, profiler_, events_, hooks()};
};

TEST_F(LocalPlayNetworkedTest, StepsGoToTheControlledArenaThenThePassAndTheDiagnostics) {
  states_.enter(ClientAppState::LiveGame, AppStateMachine::Menu::Close);
  FrameInput frame;
  frame.press(input_settings_.controls().keyFor(ControlAction::SendGarbage));
  const float two_steps = 2.5f * kFixedStepSeconds;
  play_.playFrame(frame, false, two_steps);
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"step+garbage", "step", "pass", "diagnostics " + std::to_string(two_steps)}));

  // A frame too short for a step still runs the pass and the diagnostics; the press waits for a step.
  calls_.clear();
  frame.press(input_settings_.controls().keyFor(ControlAction::SendGarbage));
  play_.playFrame(frame, false, 0.25f * kFixedStepSeconds);
  EXPECT_EQ(calls_, (std::vector<std::string>{"pass", "diagnostics " + std::to_string(0.25f * kFixedStepSeconds)}));
  calls_.clear();
  play_.playFrame(FrameInput{}, false, kFixedStepSeconds);
  EXPECT_EQ(calls_.front(), "step+garbage");
  // The controlled arena's steps push no events of the local play's own: its hook sounds them.
  EXPECT_TRUE(events_.events().empty());
}

}  // namespace
}  // namespace quorvantile

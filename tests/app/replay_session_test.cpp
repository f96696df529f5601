// The replay session without a window: a recording that goes on across a practice round's restart
// keeps its own frame count and plays back to its recorded final hash, also when it ends right where
// the next round starts.

#include "replay_session.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/temp_directory.h"
#include "replay/replay_file.h"

namespace quorvantile {
namespace {

// Both players' inputs of a step: movement, fire and focus changing every few steps, a garbage press now
// and then, so that every kind of event is recorded.
std::pair<LiveGameInput, LiveGameInput> scriptedInputs(std::uint32_t step) {
  LiveGameInput one;
  one.move_x = (step / 7) % 3 == 0 ? -1.0f : 1.0f;
  one.move_y = (step / 11) % 2 == 0 ? 0.0f : 1.0f;
  one.firing = (step / 5) % 2 == 0;
  one.focused = (step / 13) % 2 == 0;
  one.garbage_triggered = step % 17 == 0;
  LiveGameInput two;
  two.move_x = (step / 9) % 2 == 0 ? 1.0f : 0.0f;
  two.firing = (step / 3) % 2 == 0;
  two.garbage_triggered = step % 23 == 0;
  return {one, two};
}

class ReplaySessionTest : public ::testing::Test {
 protected:
  // A practice step as the frame's driver takes it: recorded, then both arenas stepped.
  void recordedStep(std::uint32_t step) {
    const auto [one, two] = scriptedInputs(step);
    session_.recordStep(one, two, true);
    match_.stepPractice(one, two, false);
  }

  // Plays the replay to its end as the frame's driver does; returns the steps run.
  std::uint32_t playToTheEnd() {
    std::uint32_t steps = 0;
    while (const std::optional<std::pair<LiveGameInput, LiveGameInput>> inputs = session_.takeStepInputs()) {
      match_.stepPractice(inputs->first, inputs->second, false);
      session_.stepTaken();
      ++steps;
    }
    return steps;
  }

  OverlayMenu menu_;
  AppStateMachine states_{menu_, [](ClientAppState, bool) {}};
  LocalMatch match_;
  Logger logger_;
  const LocalLoadout equipped_{kDefaultPlayerAbilityLoadout, PlayerPrimaryShotKind::Wide};
  std::vector<std::string> echoes_;

  ReplaySessionHooks hooks() {
    return ReplaySessionHooks{.start_local_session =
                                  [this](std::uint64_t seed) {
                                    match_.start(seed, 1, equipped_.abilities, equipped_.shot);
                                    return equipped_;
                                  },
                              .clear_latched_presses = [] {},
                              .echo = [this](std::string text, LogLevel) { echoes_.push_back(std::move(text)); }};
  }

  ReplaySession session_{match_, states_, logger_, hooks()};
  testing_support::TempDirectory files_;
};

TEST_F(ReplaySessionTest, ARecordingAcrossARoundRestartPlaysBackToItsFinalHash) {
  struct Case {
    std::uint32_t before_restart;
    std::uint32_t after_restart;
  };
  for (const auto [before, after] : {Case{150, 90}, Case{150, 0}}) {
    SCOPED_TRACE(testing::Message() << before << " steps, a restart, " << after << " steps");
    const std::filesystem::path path = files_.path() / ("after_" + std::to_string(after) + ".qvr");
    session_.startRecording(path, 41);
    for (std::uint32_t step = 0; step < before; ++step) {
      recordedStep(step);
    }
    session_.restartRecordedRound();
    EXPECT_EQ(match_.seed(), replay::nextRoundSeed(41));
    for (std::uint32_t step = before; step < before + after; ++step) {
      recordedStep(step);
    }
    const std::uint64_t recorded_hash = match_.playerOneArena().deterministicStateHash();
    std::string error;
    ASSERT_TRUE(session_.finishRecording(error)) << error;

    replay::ReplayDocument document;
    ASSERT_TRUE(replay::loadReplayFromFile(path, document, error)) << error;
    // The recording's own count: the arena's frame went back to 0 at the restart.
    EXPECT_EQ(document.total_frames, before + after);
    EXPECT_EQ(document.final_state_hash, recorded_hash);
    EXPECT_EQ(document.session.equipped_primary_shot, PlayerPrimaryShotKind::Wide);

    match_.start(7, 3, kDefaultPlayerAbilityLoadout, PlayerPrimaryShotKind::Straight);
    session_.startPlayback(document);
    EXPECT_EQ(playToTheEnd(), before + after);
    EXPECT_TRUE(session_.playback().finished());
    // The restart the recording ended on is started before the hash is compared.
    EXPECT_EQ(match_.seed(), replay::nextRoundSeed(41));
    EXPECT_EQ(match_.playerOneArena().deterministicStateHash(), recorded_hash);
    EXPECT_EQ(echoes_, std::vector<std::string>{});
    session_.stopPlayback();
  }
}

TEST_F(ReplaySessionTest, ARecordingThatReachesItsMostEventsEndsSavedBeforeTheStepThatCouldPassThem) {
  constexpr std::size_t kMostEvents = 300;
  ReplaySession session(match_, states_, logger_, hooks(), kMostEvents);
  const std::filesystem::path path = files_.path() / "longest.qvr";
  session.startRecording(path, 41);
  std::uint32_t recorded = 0;
  std::uint64_t hash_before_step = 0;
  for (std::uint32_t step = 0; step < 2000 && session.recording(); ++step) {
    hash_before_step = match_.playerOneArena().deterministicStateHash();
    const auto [one, two] = scriptedInputs(step);
    session.recordStep(one, two, true);
    match_.stepPractice(one, two, false);
    recorded += session.recording() ? 1 : 0;
  }
  ASSERT_FALSE(session.recording());
  EXPECT_FALSE(session.recorder().hasUnsavedRecording());
  EXPECT_EQ(echoes_, std::vector<std::string>{"replay recording reached the most input events a replay holds (300) "
                                              "and was saved to " +
                                              path.string()});

  replay::ReplayDocument document;
  std::string error;
  ASSERT_TRUE(replay::loadReplayFromFile(path, document, error)) << error;
  EXPECT_LE(document.input_events.size(), kMostEvents);
  // The file ends before the step it did not record: its frames, and the state they reached.
  EXPECT_EQ(document.total_frames, recorded);
  EXPECT_EQ(document.final_state_hash, hash_before_step);
  session.startPlayback(document);
  while (const std::optional<std::pair<LiveGameInput, LiveGameInput>> inputs = session.takeStepInputs()) {
    match_.stepPractice(inputs->first, inputs->second, false);
    session.stepTaken();
  }
  EXPECT_EQ(match_.playerOneArena().deterministicStateHash(), hash_before_step);
  EXPECT_EQ(echoes_.size(), 1u) << "no hash warning";
}

}  // namespace
}  // namespace quorvantile

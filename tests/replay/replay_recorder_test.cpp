/*
 * Tests the replay recorder and the input timeline as a pair: the recorder turns per-frame
 * LiveGameInput values into a list of ReplayInputEvent, and the timeline rebuilds per-frame inputs
 * from such a list. The helpers record a frame list starting at frame 0 under a default session
 * and compare inputs field by field. The tests cover which input changes produce events, the
 * recorder's begin, cancel, finish and save-again states and its footer, the event cap and when
 * full() turns true, playback of unordered or skipped frames, analogue stick values next to the
 * older id range, a random round trip through encode and decode, and the round seed function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "common/temp_directory.h"
#include "replay/replay_file.h"
#include "replay/replay_recorder.h"
#include "replay/replay_timeline.h"

namespace quorvantile::replay {
namespace {

using testing_support::TempDirectory;

// Builds an input with only the stick axes set; y defaults to the centre, so most cases exercise a
// single axis.
LiveGameInput moving(float x, float y = 0.0f) {
  LiveGameInput input;
  input.move_x = x;
  input.move_y = y;
  return input;
}

// The slot is zero-based: ability(1) sets the second trigger, which the first test expects to be
// recorded as Ability2.
LiveGameInput ability(std::size_t slot) {
  LiveGameInput input;
  input.ability_triggered[slot] = true;
  return input;
}

// Records each frame at its index, 0 to n-1, as player one only, and returns the events the
// recorder kept. A fresh recorder per call means the first frame is always compared against no
// earlier input.
std::vector<ReplayInputEvent> record(const std::vector<LiveGameInput>& frames) {
  ReplayRecorder recorder;
  recorder.begin(ReplaySessionConfig{});
  for (std::size_t frame = 0; frame < frames.size(); ++frame) {
    recorder.appendInputState(static_cast<std::uint32_t>(frame), frames[frame]);
  }
  return recorder.document()->input_events;
}

// Compares every field the timeline rebuilds. The floats are compared exactly because playback
// must return the recorded values unchanged, not just close ones.
bool sameInput(const LiveGameInput& a, const LiveGameInput& b) {
  return a.move_x == b.move_x && a.move_y == b.move_y && a.firing == b.firing && a.focused == b.focused &&
         a.garbage_triggered == b.garbage_triggered && a.ability_triggered == b.ability_triggered;
}

TEST(ReplayRecorder, RecordsChangesOfHeldInputsAndEveryFrameOfAPress) {
  struct Case {
    const char* what;
    std::vector<LiveGameInput> frames;
    std::vector<ReplayInputEvent> events;
  };
  // Ten frames holding Left and then one idle frame: the case expects a press at 0 and a release
  // at 10, and nothing for frames 1 to 9.
  std::vector<LiveGameInput> left_then_idle(10, moving(-1.0f));
  left_then_idle.push_back({});
  LiveGameInput fire_focus;
  fire_focus.firing = true;
  fire_focus.focused = true;
  LiveGameInput garbage;
  garbage.garbage_triggered = true;
  // From these cases, held inputs (directions, fire, focus) are recorded only when they change,
  // while ability and garbage triggers record a press on every frame they are set and never a
  // release. Within one frame the events come in a fixed order that does not depend on press or
  // release: Left's press comes before Right's release, and Up's release before Down's press.
  const Case cases[] = {
      {"Left held 0..9", left_then_idle, {{0, ReplayInputId::Left, true}, {10, ReplayInputId::Left, false}}},
      {"ability held three frames",
       {ability(1), ability(1), ability(1), {}},
       {{0, ReplayInputId::Ability2, true}, {1, ReplayInputId::Ability2, true}, {2, ReplayInputId::Ability2, true}}},
      {"Right to Left in one frame",
       {moving(1.0f), moving(-1.0f)},
       {{0, ReplayInputId::Right, true}, {1, ReplayInputId::Left, true}, {1, ReplayInputId::Right, false}}},
      {"held on the first frame counts as a press",
       {fire_focus, fire_focus},
       {{0, ReplayInputId::Fire, true}, {0, ReplayInputId::Focus, true}}},
      {"up then down",
       {moving(0.0f, -1.0f), moving(0.0f, 1.0f)},
       {{0, ReplayInputId::Up, true}, {1, ReplayInputId::Up, false}, {1, ReplayInputId::Down, true}}},
      {"garbage press", {garbage, {}}, {{0, ReplayInputId::Garbage, true}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record(c.frames), c.events) << c.what;
  }
}

TEST(ReplayRecorder, DoesNothingWhenNotRecordingAndFinishingUnstartedFails) {
  ReplayRecorder recorder;
  // No begin() has been called yet, so the append is dropped and the recorder stays inactive.
  recorder.appendInputState(0, moving(1.0f));
  EXPECT_FALSE(recorder.isRecording());

  TempDirectory dir;
  std::string error;
  // Finishing an unstarted recorder fails with a fixed message and must not create the file.
  EXPECT_FALSE(recorder.finishAndSave(dir.path() / "never.qvr", 10, 1, error));
  EXPECT_EQ(error, "replay recorder is not active");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "never.qvr"));

  recorder.begin(ReplaySessionConfig{});
  recorder.appendInputState(0, moving(1.0f));
  // cancel() ends a recording that has events; the second test below shows that a later begin()
  // starts a fresh document.
  recorder.cancel();
  EXPECT_FALSE(recorder.isRecording());
}

TEST(ReplayRecorder, FinishWritesTheFooterAndEndsTheRecordingKeepingItWhenTheSaveFails) {
  TempDirectory dir;
  ReplayRecorder recorder;
  ReplaySessionConfig session;
  session.random_seed = 77;
  recorder.begin(session);
  recorder.appendInputState(0, moving(-1.0f));
  std::string error;
  // The frame count and the hash passed here become the footer that is read back below, together
  // with the session seed given to begin().
  ASSERT_TRUE(recorder.finishAndSave(dir.path() / "run.qvr", 120, 0xABCDEF, error)) << error;
  EXPECT_FALSE(recorder.isRecording());
  ReplayDocument loaded;
  ASSERT_TRUE(loadReplayFromFile(dir.path() / "run.qvr", loaded, error)) << error;
  EXPECT_EQ(loaded.session.random_seed, 77u);
  EXPECT_EQ(loaded.total_frames, 120u);
  EXPECT_EQ(loaded.final_state_hash, 0xABCDEFu);
  EXPECT_EQ(loaded.input_events.size(), 1u);

  recorder.begin(session);
  recorder.appendInputState(0, moving(1.0f));
  // A directory at the target path makes the write fail. The recording still ends, but its
  // document stays available through hasUnsavedRecording and saveUnsaved.
  std::filesystem::create_directory(dir.path() / "dir-in-the-way");
  EXPECT_FALSE(recorder.finishAndSave(dir.path() / "dir-in-the-way", 30, 0x55, error));
  EXPECT_EQ(error, "failed to write replay file");
  EXPECT_FALSE(recorder.isRecording());
  ASSERT_TRUE(recorder.hasUnsavedRecording());
  // The ended recording takes no more frames, and a second finish keeps its own footer.
  recorder.appendInputState(1, moving(-1.0f));
  // This call fails because the recorder is no longer recording. The reload below shows that the
  // footer 30/0x55 and the single Right event survived, so neither the late append nor this second
  // finish changed the document.
  EXPECT_FALSE(recorder.finishAndSave(dir.path() / "dir-in-the-way", 99, 0x99, error));
  ASSERT_TRUE(recorder.saveUnsaved(dir.path() / "elsewhere.qvr", error)) << error;
  EXPECT_FALSE(recorder.hasUnsavedRecording());
  ASSERT_TRUE(loadReplayFromFile(dir.path() / "elsewhere.qvr", loaded, error)) << error;
  EXPECT_EQ(loaded.total_frames, 30u);
  EXPECT_EQ(loaded.final_state_hash, 0x55u);
  EXPECT_EQ(loaded.input_events, (std::vector<ReplayInputEvent>{{0, ReplayInputId::Right, true}}));
  // After a successful saveUnsaved there is nothing left to save, and the error text is the same
  // as for a recorder that was never started.
  EXPECT_FALSE(recorder.saveUnsaved(dir.path() / "again.qvr", error));
  EXPECT_EQ(error, "replay recorder is not active");
}

TEST(ReplayRecorder, BeginDropsTheDocumentAndForgetsThePreviousInput) {
  ReplayRecorder recorder;
  recorder.begin(ReplaySessionConfig{});
  recorder.appendInputState(0, moving(-1.0f));
  // Calling begin() again while recording replaces the document and clears the remembered previous
  // input.
  recorder.begin(ReplaySessionConfig{});
  recorder.appendInputState(5, moving(-1.0f));
  // Left is a press again: the held input of the dropped document is not carried over.
  EXPECT_EQ(recorder.document()->input_events, (std::vector<ReplayInputEvent>{{5, ReplayInputId::Left, true}}));
}

// An input that changes every held id, sets both axes between the stops and presses everything: the most
// events a frame can record. Odd frames mirror even ones so that every frame is a change.
LiveGameInput busiestInput(std::uint32_t frame) {
  // The side alternates between -0.5 and +0.5 and y is its negative, so both axes sit between the
  // stops and change sign on every frame.
  const float side = frame % 2 == 0 ? -0.5f : 0.5f;
  LiveGameInput input = moving(side, -side);
  input.firing = frame % 2 == 0;
  input.focused = frame % 2 == 0;
  input.ability_triggered = {true, true, true};
  input.garbage_triggered = true;
  return input;
}

// The busiest step there is, after a round restart; returns the events it added.
std::size_t recordBusiestStep(ReplayRecorder& recorder, std::uint32_t frame) {
  // Counts the events before and after the step instead of inspecting them, because the document
  // keeps growing across steps.
  const std::size_t before = recorder.document()->input_events.size();
  recorder.appendRoundRestart(frame);
  recorder.appendInputState(frame, busiestInput(frame));
  // Player two gets frame+1's input, the mirror of player one's, so both players change in the
  // same step.
  recorder.appendPlayerTwoInputState(frame, busiestInput(frame + 1));
  return recorder.document()->input_events.size() - before;
}

TEST(ReplayRecorder, IsFullWhileAnotherStepCouldTakeItPastItsMostEvents) {
  {
    // The busiest step adds exactly the most a step can (the first frame changes less, from nothing).
    ReplayRecorder recorder;
    recorder.begin(ReplaySessionConfig{});
    std::size_t busiest = 0;
    // Frame 0 starts from no earlier input and adds fewer events, so the maximum is taken over
    // several frames to be sure it includes a full step.
    for (std::uint32_t frame = 0; frame < 4; ++frame) {
      busiest = std::max(busiest, recordBusiestStep(recorder, frame));
    }
    EXPECT_EQ(busiest, ReplayRecorder::kMaxEventsPerStep);
  }
  // For each cap, busiest steps are recorded until full() reports true. The event count must never
  // pass the cap, and full() may turn true only once one more busiest step could go past it.
  // full() is false while nothing is being recorded.
  for (std::size_t most : {std::size_t{29}, std::size_t{30}, std::size_t{57}, std::size_t{58}, std::size_t{1000}}) {
    ReplayRecorder recorder(most);
    EXPECT_EQ(recorder.maxEvents(), most);
    EXPECT_FALSE(recorder.full()) << "not recording";
    recorder.begin(ReplaySessionConfig{});
    std::uint32_t frame = 0;
    // The frame limit ends the loop if full() never turns true, so a broken full() fails the
    // assertions instead of hanging the test.
    while (!recorder.full() && frame < 1000) {
      recordBusiestStep(recorder, frame++);
    }
    const std::size_t events = recorder.document()->input_events.size();
    EXPECT_LE(events, most) << most;
    // Not full any earlier than it must be.
    EXPECT_GT(events + ReplayRecorder::kMaxEventsPerStep, most) << most;
  }
  // By default a recording ends where a load stops accepting.
  EXPECT_EQ(ReplayRecorder{}.maxEvents(), kMaxReplayEvents);
}

TEST(ReplayTimeline, RebuildsInputsFromEventsGivenInAnyOrder) {
  // The events are deliberately given out of frame order. Right is held from 0, so move_x is 1 at
  // frame 0. At frame 1 Left is pressed and Right released, giving -1, and Ability1 is set for
  // that frame only. Ability3 at frame 2 carries a false flag but still plays as set. Left is
  // released at frame 3, giving 0.
  ReplayInputTimeline timeline({{1, ReplayInputId::Ability1, true},
                                {1, ReplayInputId::Left, true},
                                {1, ReplayInputId::Right, false},
                                {0, ReplayInputId::Right, true},
                                {3, ReplayInputId::Left, false},
                                {2, ReplayInputId::Ability3, false}});
  struct Expect {
    float move_x;
    bool ability1;
    bool ability3;
  };
  const Expect expected[] = {
      {1.0f, false, false}, {-1.0f, true, false}, {-1.0f, false, true}, {0.0f, false, false}, {0.0f, false, false}};
  for (std::uint32_t frame = 0; frame < 5; ++frame) {
    const LiveGameInput input = timeline.inputForFrame(frame);
    EXPECT_EQ(input.move_x, expected[frame].move_x) << frame;
    EXPECT_EQ(input.ability_triggered[0], expected[frame].ability1) << frame;
    // A press is applied as pressed whatever its stored flag.
    EXPECT_EQ(input.ability_triggered[2], expected[frame].ability3) << frame;
  }

  // reset() rewinds the timeline so that frame 0 can be asked for again and rebuilds from the
  // first event.
  timeline.reset();
  EXPECT_EQ(timeline.inputForFrame(0).move_x, 1.0f);
}

TEST(ReplayTimeline, StopsAtTheFirstFrameNeverAskedFor) {
  // After frame 0, the timeline is asked for frame 3. Fire then stays held and frame 4 has no
  // Left, so events from the frame that was never asked for onward are not applied.
  ReplayInputTimeline timeline(
      {{0, ReplayInputId::Fire, true}, {2, ReplayInputId::Fire, false}, {3, ReplayInputId::Left, true}});
  EXPECT_TRUE(timeline.inputForFrame(0).firing);
  // Frame 2 is skipped: its release is never consumed, and nothing after it either.
  EXPECT_TRUE(timeline.inputForFrame(3).firing);
  EXPECT_EQ(timeline.inputForFrame(4).move_x, 0.0f);
}

TEST(ReplayTimeline, AStickBetweenTheStopsPlaysBackExactlyWhileTheOriginalFormatSeesADirection) {
  // Mixes values between the stops (0.3, -0.75, 0.5) with stop values (1, 0), and repeats 0.3 so
  // an unchanged analogue value is also covered.
  const std::vector<LiveGameInput> frames = {moving(0.3f), moving(0.3f), moving(1.0f), moving(-0.75f, 0.5f),
                                             moving(0.0f)};
  const std::vector<ReplayInputEvent> events = record(frames);
  ReplayInputTimeline timeline(events);
  for (std::uint32_t frame = 0; frame < frames.size(); ++frame) {
    const LiveGameInput played = timeline.inputForFrame(frame);
    EXPECT_EQ(played.move_x, frames[frame].move_x) << frame;
    EXPECT_EQ(played.move_y, frames[frame].move_y) << frame;
  }

  // A reader of the original format knows only ids up to Ability3: 0.3 is a Right press, played as 1.
  std::vector<ReplayInputEvent> original;
  for (const ReplayInputEvent& event : events) {
    // The filter relies on the id enumeration order: every id up to Ability3 is one the original
    // format knows, and every later one is dropped.
    if (event.input_id <= ReplayInputId::Ability3) {
      original.push_back(event);
    }
  }
  ReplayInputTimeline original_timeline(original);
  EXPECT_EQ(original_timeline.inputForFrame(0).move_x, 1.0f);
}

// Random inputs of both players with restarts, recorded, written, read and played back frame by frame.
TEST(ReplayTimeline, PlaysBackBothPlayersAndRestartsExactlyAsRecorded) {
  std::mt19937 random(12345);
  // pick(n) returns a value in [0, n). The repeated 0 and 1 entries in axis_values make stop
  // values more frequent than the in-between ones.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const float axis_values[] = {-1.0f, 0.0f, 1.0f, 0.0f, 1.0f, -0.4f, 0.61f};
  const auto randomInput = [&](const LiveGameInput& previous) {
    LiveGameInput input = previous;
    if (pick(4) == 0) input.move_x = axis_values[pick(7)];
    if (pick(4) == 0) input.move_y = axis_values[pick(7)];
    if (pick(6) == 0) input.firing = !input.firing;
    if (pick(8) == 0) input.focused = !input.focused;
    // Garbage and ability triggers are drawn fresh each frame as presses, while the axes, fire and
    // focus carry over from the previous frame and only sometimes change, like held inputs.
    input.garbage_triggered = pick(10) == 0;
    for (bool& trigger : input.ability_triggered) trigger = pick(12) == 0;
    return input;
  };

  constexpr std::uint32_t kFrames = 3000;
  std::vector<ReplayFrameInputs> frames;
  ReplayRecorder recorder;
  recorder.begin(ReplaySessionConfig{});
  ReplayFrameInputs current;
  for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
    current.player_one = randomInput(current.player_one);
    current.player_two = randomInput(current.player_two);
    // A restart happens on about one frame in 500, and it is appended before that frame's inputs,
    // as the recorder's other callers do.
    current.round_restart = pick(500) == 0;
    if (current.round_restart) recorder.appendRoundRestart(frame);
    recorder.appendInputState(frame, current.player_one);
    recorder.appendPlayerTwoInputState(frame, current.player_two);
    frames.push_back(current);
  }

  ReplayDocument decoded;
  std::string error;
  // Round-trips through encodeReplay and decodeReplay, so the file format itself, not only the
  // in-memory document, must carry the axes, both players and the restarts.
  ASSERT_TRUE(decodeReplay(encodeReplay(*recorder.document()), decoded, error)) << error;
  ReplayInputTimeline timeline(decoded.input_events);
  for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
    const ReplayFrameInputs played = timeline.frameInputs(frame);
    ASSERT_TRUE(sameInput(played.player_one, frames[frame].player_one)) << "player one, frame " << frame;
    ASSERT_TRUE(sameInput(played.player_two, frames[frame].player_two)) << "player two, frame " << frame;
    ASSERT_EQ(played.round_restart, frames[frame].round_restart) << frame;
  }
}

// The seed step must be deterministic, differ between different seeds, not return its input for
// seed 1, and never give 0 for the inputs 0, 1 or all bits set.
TEST(ReplayRecords, NextRoundSeedIsFixedAndNeverZero) {
  EXPECT_EQ(nextRoundSeed(1), nextRoundSeed(1));
  EXPECT_NE(nextRoundSeed(1), nextRoundSeed(2));
  EXPECT_NE(nextRoundSeed(1), 1u);
  for (std::uint64_t seed : {0ull, 1ull, ~0ull}) {
    EXPECT_NE(nextRoundSeed(seed), 0u) << seed;
  }
}

}  // namespace
}  // namespace quorvantile::replay

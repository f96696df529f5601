#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "replay/replay_file.h"
#include "replay/replay_recorder.h"
#include "replay/replay_timeline.h"

namespace quorvantile::replay {
namespace {

// A recorded replay of both players with presses, analogue values and a restart, as the base to mutate.
std::string baseReplayBytes() {
  ReplayRecorder recorder;
  recorder.begin(ReplaySessionConfig{});
  for (std::uint32_t frame = 0; frame < 40; ++frame) {
    LiveGameInput one;
    one.move_x = frame % 7 < 3 ? -1.0f : 0.5f;
    one.firing = frame % 5 < 2;
    one.ability_triggered[frame % 3] = frame % 4 == 0;
    one.garbage_triggered = frame % 9 == 0;
    LiveGameInput two;
    two.move_y = frame % 6 < 2 ? 1.0f : 0.0f;
    two.focused = frame % 8 < 4;
    if (frame == 20) recorder.appendRoundRestart(frame);
    recorder.appendInputState(frame, one);
    recorder.appendPlayerTwoInputState(frame, two);
  }
  ReplayDocument document = *recorder.document();
  document.total_frames = 40;
  document.final_state_hash = 0x1234;
  return encodeReplay(document);
}

std::string mutate(const std::string& base, std::mt19937& random) {
  std::string bytes = base;
  const auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  const int edits = 1 + static_cast<int>(below(4));
  for (int edit = 0; edit < edits; ++edit) {
    switch (below(6)) {
      case 0:  // flip one bit
        if (!bytes.empty()) bytes[below(bytes.size())] ^= static_cast<char>(1 << below(8));
        break;
      case 1:  // set one byte
        if (!bytes.empty()) bytes[below(bytes.size())] = static_cast<char>(random());
        break;
      case 2:  // cut
        bytes.resize(below(bytes.size() + 1));
        break;
      case 3:  // append
        bytes.append(below(24), static_cast<char>(random()));
        break;
      case 4: {  // a new event count
        if (bytes.size() >= 40) {
          const std::uint32_t count =
              below(3) == 0 ? static_cast<std::uint32_t>(random()) : static_cast<std::uint32_t>(below(200));
          for (int i = 0; i < 4; ++i) bytes[36 + i] = static_cast<char>(count >> (8 * i));
        }
        break;
      }
      default: {  // a new total frame count
        if (bytes.size() >= 36) {
          const auto total = static_cast<std::uint32_t>(below(400));
          for (int i = 0; i < 4; ++i) bytes[32 + i] = static_cast<char>(total >> (8 * i));
        }
        break;
      }
    }
  }
  return bytes;
}

// Mutated files either load or fail with a text; a loaded one holds exactly what its bytes announce and
// plays back through the timeline without fault (the sanitizer build runs this too).
TEST(ReplayMutation, HundredThousandMutatedFilesNeverCrashAndNeverOverReserve) {
  const std::string base = baseReplayBytes();
  std::mt19937 random(2024);
  int loaded = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::string bytes = mutate(base, random);
    ReplayDocument document;
    std::string error;
    if (!decodeReplay(bytes, document, error)) {
      ASSERT_FALSE(error.empty()) << i;
      ASSERT_LE(document.input_events.capacity() * kReplayEventSize, bytes.size()) << i;
      continue;
    }
    ++loaded;
    ASSERT_GE(bytes.size(), kReplayHeaderSize + kReplayEventSize * document.input_events.size() + kReplayFooterSize)
        << i;
    ReplayInputTimeline timeline(document.input_events);
    const std::uint32_t frames = std::min<std::uint32_t>(document.total_frames, 400);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
      const ReplayFrameInputs inputs = timeline.frameInputs(frame);
      // Whatever the bytes, the arena is never handed a movement outside the stick's range (nor NaN).
      for (float axis :
           {inputs.player_one.move_x, inputs.player_one.move_y, inputs.player_two.move_x, inputs.player_two.move_y}) {
        ASSERT_TRUE(axis >= -1.0f && axis <= 1.0f) << i << " frame " << frame;
      }
    }
  }
  // The mutations must leave some files loadable, or the playback half of the test never runs.
  EXPECT_GT(loaded, 1000);
}

}  // namespace
}  // namespace quorvantile::replay

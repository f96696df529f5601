// Cost of recording one frame, playing one frame back and loading a replay of one million events.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "replay/replay_file.h"
#include "replay/replay_recorder.h"
#include "replay/replay_timeline.h"

namespace {

using namespace quorvantile;
using namespace quorvantile::replay;

// A frame's input that changes often: a held direction flips every 8 frames, fire every 5, an ability
// is pressed every 16.
LiveGameInput busyInput(std::uint32_t frame) {
  // Fields left unset keep LiveGameInput's defaults; only horizontal move, fire and ability slot 0
  // vary from frame to frame.
  LiveGameInput input;
  // Frames 0–7 give -1 and frames 8–15 give +1, so the held direction reverses every eighth frame.
  input.move_x = (frame / 8) % 2 == 0 ? -1.0f : 1.0f;
  input.firing = (frame / 5) % 2 == 0;
  // True on one frame in sixteen (0, 16, 32 and so on), so each press is a single-frame tap.
  input.ability_triggered[0] = frame % 16 == 0;
  return input;
}

void BM_RecordFrame(benchmark::State& state) {
  ReplayRecorder recorder;
  recorder.begin(ReplaySessionConfig{});
  std::uint32_t frame = 0;
  for (auto _ : state) {
    recorder.appendInputState(frame, busyInput(frame));
    ++frame;
    // Restarting the session after one million frames keeps the frame counter and the recording
    // bounded. The pause keeps the cost of begin out of the timing.
    if (frame == 1'000'000) {
      state.PauseTiming();
      recorder.begin(ReplaySessionConfig{});
      frame = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordFrame);

// Records frames 0 to frames-1 with busyInput and returns a copy of the document's event list.
std::vector<ReplayInputEvent> recordedEvents(std::uint32_t frames) {
  ReplayRecorder recorder;
  recorder.begin(ReplaySessionConfig{});
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    recorder.appendInputState(frame, busyInput(frame));
  }
  return recorder.document()->input_events;
}

void BM_PlayFrame(benchmark::State& state) {
  constexpr std::uint32_t kFrames = 1'000'000;
  ReplayInputTimeline timeline(recordedEvents(kFrames));
  std::uint32_t frame = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(timeline.frameInputs(frame));
    // After the last recorded frame the timeline is reset and lookups start again at frame 0.
    if (++frame == kFrames) {
      timeline.reset();
      frame = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayFrame);

void BM_LoadMillionEventReplay(benchmark::State& state) {
  ReplayDocument document;
  document.input_events.reserve(1'000'000);
  for (std::uint32_t i = 0; i < 1'000'000; ++i) {
    // Event i lands on frame i/3, so there are three events per frame, and its id cycles through
    // nine values. For example, i = 7 gives frame 2, id 7, not pressed.
    document.input_events.push_back({i / 3, static_cast<ReplayInputId>(i % 9), i % 2 == 0});
  }
  // The last event's frame is 999,999/3 = 333,333, so 333,334 frames cover every event.
  document.total_frames = 1'000'000 / 3 + 1;
  // The process id in the name keeps concurrent runs from writing the same file.
  const auto path = std::filesystem::temp_directory_path() / ("quorvantile-bench-" + std::to_string(getpid()) + ".qvr");
  std::string error;
  if (!saveReplayToFile(path, document, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    ReplayDocument loaded;
    if (!loadReplayFromFile(path, loaded, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(loaded.input_events.data());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadMillionEventReplay)->Unit(benchmark::kMillisecond);

}  // namespace

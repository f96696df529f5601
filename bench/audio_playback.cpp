// Costs of the audio work the client does on its main thread: the cues of one gameplay step of a
// busy arena, and the per-frame audio update (director glide, mix, music refill), on the real sound
// pack through SDL's dummy driver, which mixes in its own thread like a sound card.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio/audio_director.h"
#include "audio/audio_system.h"

namespace quorvantile {
namespace {

class OpenAudio {
 public:
  OpenAudio() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    ready_ = audio_.init(QV_ASSET_DIR, error) && audio_.hasCue(AudioCueSlot::EnemyDeath);
  }
  ~OpenAudio() { audio_.shutdown(); }
  bool ready() const { return ready_; }
  AudioSystem& audio() { return audio_; }

 private:
  AudioSystem audio_;
  bool ready_ = false;
};

// A step with shots, hits, emitter fire and kills: seven cues, the most one step plays alone.
void BM_ProcessGameplayAudioFrame(benchmark::State& state) {
  OpenAudio open;
  if (!open.ready()) {
    state.SkipWithError("no audio device or sound pack");
    return;
  }
  const LiveGameAudioFrame frame{1, 0, 0, 0, 3, 2, 4};
  const GameplayAudioContext context{GameplayAudioSource::LocalPrimary, false};
  for (auto _ : state) {
    open.audio().processGameplayAudioFrame(frame, context);
  }
}
BENCHMARK(BM_ProcessGameplayAudioFrame);

// One frame's audio work, as the frame loop does it: the director glides, the mix is applied and the
// music stream is refilled with what the device played since the last frame (one frame's pause,
// untimed, between iterations, so each refill decodes a real frame's worth).
void BM_AudioUpdatePerFrame(benchmark::State& state) {
  OpenAudio open;
  if (!open.ready()) {
    state.SkipWithError("no audio device or sound pack");
    return;
  }
  AudioDirector director;
  director.reset();
  bool menu = false;
  for (auto _ : state) {
    director.update(1.0f / 60.0f);
    open.audio().setMix(director.mix());
    open.audio().update(1.0f / 60.0f);
    state.PauseTiming();
    menu = !menu;  // keep the mix gliding so every iteration applies a changed mix
    director.setOverlayMenuVisible(menu);
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AudioUpdatePerFrame)->Iterations(240);

}  // namespace
}  // namespace quorvantile

#pragma once

#include <cstdint>
#include <vector>

#include "audio/audio_cues.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

class AudioSystem;

enum class SoundEventKind : std::uint8_t { MenuNavigate, MenuConfirm, GameplayStep, CountdownValue, RoundEnd };

struct SoundEvent {
  SoundEventKind kind = SoundEventKind::MenuNavigate;
  LiveGameAudioFrame gameplay;     // GameplayStep: the counts of one step of one local arena
  GameplayAudioContext context;    // GameplayStep: which arena it was
  unsigned countdown_value = 0;    // CountdownValue
};

// What the application wants heard during one frame, in the order it happened. The menu, the local
// arenas' steps and the round clock push events as they go; the frame's audio stage plays the list and
// empties it, so nothing calls the audio system from the middle of a step.
class SoundEventList {
 public:
  void menuNavigate() { push(SoundEventKind::MenuNavigate); }
  void menuConfirm() { push(SoundEventKind::MenuConfirm); }
  void gameplayStep(const LiveGameAudioFrame& frame, GameplayAudioContext context) {
    SoundEvent& event = push(SoundEventKind::GameplayStep);
    event.gameplay = frame;
    event.context = context;
  }
  void countdownValue(unsigned value) { push(SoundEventKind::CountdownValue).countdown_value = value; }
  void roundEnd() { push(SoundEventKind::RoundEnd); }

  const std::vector<SoundEvent>& events() const { return events_; }
  // Keeps the storage, so a frame after the first allocates nothing.
  void clear() { events_.clear(); }

 private:
  SoundEvent& push(SoundEventKind kind) {
    SoundEvent& event = events_.emplace_back();
    event.kind = kind;
    return event;
  }

  std::vector<SoundEvent> events_;
};

// Plays every event of the list in order: menu cues and countdown values at the interface gain, gameplay
// steps through their arena's cue rules and the round end (a boss-death blast) at the effects gain.
void playSoundEvents(AudioSystem& audio, const SoundEventList& events);

}  // namespace quorvantile

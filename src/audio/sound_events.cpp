/*
 * Plays one frame's queued sound events through the audio system, in the order they were pushed.
 * Each SoundEventKind maps to one AudioSystem call, and RoundEnd reuses the boss-death cue.
 */
#include "audio/sound_events.h"

#include "audio/audio_system.h"

namespace quorvantile {

void playSoundEvents(AudioSystem& audio, const SoundEventList& events) {
  for (const SoundEvent& event : events.events()) {
    switch (event.kind) {
      case SoundEventKind::MenuNavigate: audio.playMenuNavigate(); break;
      case SoundEventKind::MenuConfirm: audio.playMenuConfirm(); break;
      case SoundEventKind::GameplayStep: audio.processGameplayAudioFrame(event.gameplay, event.context); break;
      case SoundEventKind::CountdownValue: audio.playCountdownValue(event.countdown_value); break;
      case SoundEventKind::RoundEnd: audio.playBossDeath(); break;
    }
  }
}

}  // namespace quorvantile

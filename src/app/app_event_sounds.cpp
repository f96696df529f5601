/*
 * Turns each event of a frame into a call on the audio system, in list order. A local arena step
 * also carries its arena's role, which gameplayAudioSourceOf turns into the gameplay source its
 * cue rules use.
 */
#include "app_event_sounds.h"

namespace quorvantile {

GameplayAudioSource gameplayAudioSourceOf(LocalArenaRole role) {
  switch (role) {
    case LocalArenaRole::PlayerOne:
      return GameplayAudioSource::LocalPrimary;
    case LocalArenaRole::PlayerTwo:
      return GameplayAudioSource::LocalSecondary;
    case LocalArenaRole::DelayedCopy:
      return GameplayAudioSource::Remote;
  }
  // A role outside the three named values sounds as a remote arena, the same as the delayed copy.
  return GameplayAudioSource::Remote;
}

void playAppEventSounds(AudioSystem& audio, std::span<const AppEvent> events) {
  for (const AppEvent& event : events) {
    switch (event.kind) {
      case AppEventKind::MenuNavigated:
        audio.playMenuNavigate();
        break;
      case AppEventKind::MenuConfirmed:
        audio.playMenuConfirm();
        break;
      case AppEventKind::CountdownAnnounced:
        audio.playCountdownValue(event.countdown_value);
        break;
      case AppEventKind::PracticeRoundEnded:
        audio.playBossDeath();
        break;
      case AppEventKind::LocalArenaStepped:
        audio.processGameplayAudioFrame(event.audio_frame,
                                        {gameplayAudioSourceOf(event.arena), event.local_multiplayer});
        break;
    }
  }
}

}  // namespace quorvantile

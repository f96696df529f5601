/*
 * Maps each cue slot to its sound file and decides which gameplay cues one simulation step sounds.
 * Each slot has a playback mode, which shouldPlayGameplayCue checks against the arena's source and
 * whether two local players share the screen. gameplayCuesForFrame walks the step's event counts
 * in a fixed order and keeps the allowed cues.
 */
#include "audio/audio_cues.h"

#include <string>

namespace quorvantile {

std::string_view defaultAudioCueAssetPath(AudioCueSlot slot) {
  // Several cues share one sound: the menu moves, shots and emitter fire are the same short blip.
  switch (slot) {
    case AudioCueSlot::UiNavigate:
    case AudioCueSlot::PlayerShot:
    case AudioCueSlot::EmitterFire:
      return "audio/sfx/emitter_fire.wav";
    case AudioCueSlot::UiConfirm:
    case AudioCueSlot::PlayerAbilityActivate:
    case AudioCueSlot::PickupCollect:
      return "audio/sfx/player_field_activate.wav";
    case AudioCueSlot::PlayerHit:
      return "audio/sfx/player_hit.wav";
    case AudioCueSlot::EnemyHit:
      return "audio/sfx/enemy_hit.wav";
    case AudioCueSlot::EnemyDeath:
      return "audio/sfx/enemy_death.wav";
    case AudioCueSlot::BossDeath:
      return "audio/sfx/boss_death.wav";
    // The music slot and Count have no cue file and fall through to an empty view.
    case AudioCueSlot::BgmMainLoop:
    case AudioCueSlot::Count:
      break;
  }
  return {};
}

// For example, value 3 gives "audio/sfx/countdown_3.wav"; the value is not range-checked here.
std::string countdownAudioAssetPath(unsigned value) { return "audio/sfx/countdown_" + std::to_string(value) + ".wav"; }

AudioCuePlaybackMode defaultAudioCuePlaybackMode(AudioCueSlot slot) {
  switch (slot) {
    case AudioCueSlot::PlayerShot:
    case AudioCueSlot::PickupCollect:
    case AudioCueSlot::EmitterFire:
    case AudioCueSlot::EnemyDeath:
      return AudioCuePlaybackMode::DisallowLocalMultiplayer;
    case AudioCueSlot::PlayerAbilityActivate:
    case AudioCueSlot::PlayerHit:
      return AudioCuePlaybackMode::LocalOnly;
    // UI cues, enemy hits, boss deaths and the music slot play for any arena.
    default:
      return AudioCuePlaybackMode::Unrestricted;
  }
}

bool shouldPlayGameplayCue(AudioCuePlaybackMode mode, GameplayAudioSource source, bool local_multiplayer_active) {
  switch (mode) {
    case AudioCuePlaybackMode::DisallowLocalMultiplayer:
      // These cues are skipped for every arena, the player's own included, while local multiplayer
      // is on.
      return !local_multiplayer_active;
    case AudioCuePlaybackMode::PrimaryPlayerOnly:
      return source == GameplayAudioSource::LocalPrimary;
    case AudioCuePlaybackMode::LocalOnly:
      return source != GameplayAudioSource::Remote;
    case AudioCuePlaybackMode::Unrestricted:
      break;
  }
  // Unrestricted and any value outside the enum play.
  return true;
}

GameplayCueList gameplayCuesForFrame(const LiveGameAudioFrame& frame, GameplayAudioContext context) {
  struct Rule {
    std::uint32_t count;
    AudioCueSlot slot;
    bool repeats;  // a second play when the count is above 1
  };
  // The array order is the play order. Seven rules, two of which can add a second entry, give at
  // most 9 cues, the size of GameplayCueList::slots.
  const Rule rules[] = {
      {frame.player_ability_activated_count, AudioCueSlot::PlayerAbilityActivate, false},
      {frame.player_shot_count, AudioCueSlot::PlayerShot, false},
      {frame.player_hit_count, AudioCueSlot::PlayerHit, false},
      {frame.pickup_collected_count, AudioCueSlot::PickupCollect, false},
      {frame.enemy_hit_count, AudioCueSlot::EnemyHit, false},
      {frame.emitter_fire_count, AudioCueSlot::EmitterFire, true},
      {frame.enemy_destroyed_count, AudioCueSlot::EnemyDeath, true},
  };
  GameplayCueList cues;
  for (const Rule& rule : rules) {
    if (rule.count == 0 || !shouldPlayGameplayCue(defaultAudioCuePlaybackMode(rule.slot), context.source,
                                                  context.local_multiplayer_active)) {
      continue;
    }
    cues.slots[cues.count++] = rule.slot;
    // Emitter fire and enemy deaths cap at two plays: a count of 5 adds two EmitterFire entries,
    // not five.
    if (rule.repeats && rule.count > 1) {
      cues.slots[cues.count++] = rule.slot;
    }
  }
  return cues;
}

}  // namespace quorvantile

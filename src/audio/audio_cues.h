#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// The one-shot cues and the music, used as array indices.
enum class AudioCueSlot : std::uint64_t {
  BgmMainLoop = 0,
  UiNavigate = 1,
  UiConfirm = 2,
  PlayerShot = 3,
  PlayerAbilityActivate = 4,
  PlayerHit = 5,
  PickupCollect = 6,
  EnemyHit = 7,
  EmitterFire = 8,
  EnemyDeath = 9,
  BossDeath = 10,
  Count = 11,
};

// Which arenas may sound a gameplay cue.
enum class AudioCuePlaybackMode : std::uint8_t {
  Unrestricted = 0,
  LocalOnly = 1,
  DisallowLocalMultiplayer = 2,
  PrimaryPlayerOnly = 3,
};

enum class GameplayAudioSource : std::uint8_t {
  LocalPrimary = 0,    // the player's own local arena
  LocalSecondary = 1,  // the second local arena of a two-player local game
  Remote = 2,          // an arena replayed from someone else's input
};

struct GameplayAudioContext {
  GameplayAudioSource source = GameplayAudioSource::LocalPrimary;
  bool local_multiplayer_active = false;  // two local players share the screen
};

inline constexpr std::size_t kAudioCueSlotCount = static_cast<std::size_t>(AudioCueSlot::Count);
inline constexpr std::size_t kCountdownSlotCount = 11;

// The file of a cue slot relative to the asset root; empty for the music slot and values outside the cues.
std::string_view defaultAudioCueAssetPath(AudioCueSlot slot);
inline constexpr std::string_view kBackgroundMusicAssetPath = "audio/bgm/main_loop.wav";
// "audio/sfx/countdown_<value>.wav" for the spoken values 0..10.
std::string countdownAudioAssetPath(unsigned value);

AudioCuePlaybackMode defaultAudioCuePlaybackMode(AudioCueSlot slot);
bool shouldPlayGameplayCue(AudioCuePlaybackMode mode, GameplayAudioSource source, bool local_multiplayer_active);

// The cues one simulation step of one arena sounds, in the order they are played: each count above 0
// gives its cue once, emitter fire and enemy deaths twice when more than one happened, and only the
// cues the arena's context allows.
struct GameplayCueList {
  std::array<AudioCueSlot, 9> slots{};
  std::size_t count = 0;
};
GameplayCueList gameplayCuesForFrame(const LiveGameAudioFrame& frame, GameplayAudioContext context);

}  // namespace quorvantile

#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "audio/audio_cues.h"
#include "audio/audio_director.h"
#include "quorvantile/sim/live_game_state.h"
#include "raylib.h"

namespace quorvantile {

// Owns the audio device, the looping background music, the one-shot cues and the spoken countdown
// values, all loaded from WAV files under the asset root. Every file is optional: a missing one leaves
// its slot silent. Main thread only; the device's own thread does the mixing.
class AudioSystem {
 public:
  struct LoadedSoundAsset {
    Sound sound{};
    bool loaded = false;
  };
  struct LoadedMusicAsset {
    Music music{};
    bool loaded = false;
    bool playing = false;
  };

  AudioSystem() = default;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Opens the device and loads every asset; true when the device is ready, whatever files were missing.
  bool init(const std::filesystem::path& asset_root, std::string& error);
  void shutdown();
  // Once per frame: keeps the music stream fed.
  void update(float dt_seconds);
  void setMix(const AudioMixSnapshot& mix);

  bool ready() const { return audio_ready_; }
  bool hasCue(AudioCueSlot slot) const;
  bool hasCountdownCue(unsigned value) const;

  void playMenuNavigate() { playOneShot(cue(AudioCueSlot::UiNavigate), mix_.ui_gain); }
  void playMenuConfirm() { playOneShot(cue(AudioCueSlot::UiConfirm), mix_.ui_gain); }
  void playPlayerShot() { playGameplayCue(AudioCueSlot::PlayerShot); }
  void playPlayerAbilityActivate() { playGameplayCue(AudioCueSlot::PlayerAbilityActivate); }
  void playPlayerHit() { playGameplayCue(AudioCueSlot::PlayerHit); }
  void playPickupCollect() { playGameplayCue(AudioCueSlot::PickupCollect); }
  void playEnemyHit() { playGameplayCue(AudioCueSlot::EnemyHit); }
  void playEmitterFire() { playGameplayCue(AudioCueSlot::EmitterFire); }
  void playEnemyDeath() { playGameplayCue(AudioCueSlot::EnemyDeath); }
  void playBossDeath() { playGameplayCue(AudioCueSlot::BossDeath); }
  // Values above 10 are ignored.
  void playCountdownValue(unsigned value);

  // Plays the cues of one simulation step of one arena at the effects gain.
  void processGameplayAudioFrame(const LiveGameAudioFrame& frame, GameplayAudioContext context);

 private:
  static bool loadSoundAsset(const std::filesystem::path& path, LoadedSoundAsset& asset);
  static bool loadMusicAsset(const std::filesystem::path& path, LoadedMusicAsset& asset);
  void loadSoundSlot(AudioCueSlot slot, const std::filesystem::path& asset_root, std::string_view relative_path);
  static void unloadSound(LoadedSoundAsset& asset);
  void unloadMusic();
  void stopMusic();
  void startBgmIfNeeded();
  void applyBgmMix();
  void playOneShot(const LoadedSoundAsset& asset, float gain);
  void playGameplayCue(AudioCueSlot slot) { playOneShot(cue(slot), mix_.sfx_gain); }
  const LoadedSoundAsset& cue(AudioCueSlot slot) const { return cues_[static_cast<std::size_t>(slot)]; }

  bool audio_ready_ = false;
  AudioMixSnapshot mix_;
  LoadedMusicAsset bgm_;
  // The music slot of this array stays empty: the music lives in bgm_.
  std::array<LoadedSoundAsset, kAudioCueSlotCount> cues_{};
  std::array<LoadedSoundAsset, kCountdownSlotCount> countdown_{};
};

}  // namespace quorvantile

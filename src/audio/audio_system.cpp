/*
 * Loads and plays the game's audio through raylib. init opens the device, loads the music and each
 * cue and countdown slot, then starts the music. Every load goes through fileExists, so a missing
 * file only leaves its slot's loaded flag false, and playOneShot checks that flag and audio_ready_
 * before touching raylib. update must run each frame to keep the music stream fed, and setMix
 * stores the gains that later plays read. shutdown unloads everything and closes the device; init
 * calls it first, so a second init starts from nothing.
 */
#include "audio/audio_system.h"

#include <system_error>

namespace quorvantile {
namespace {

// The error_code overload turns a filesystem error into "not there" instead of an exception, so a
// bad path only silences its slot.
bool fileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

bool AudioSystem::init(const std::filesystem::path& asset_root, std::string& error) {
  error.clear();
  // Releasing any earlier device and assets first makes a repeated init leak nothing.
  shutdown();
  InitAudioDevice();
  audio_ready_ = IsAudioDeviceReady();
  if (!audio_ready_) {
    error = "audio device unavailable";
    return false;
  }
  // The mix goes back to its defaults here, so a setMix made before init is lost and has to be
  // repeated afterwards.
  mix_ = AudioMixSnapshot{};
  loadMusicAsset(asset_root / kBackgroundMusicAssetPath, bgm_);
  // Walks the enum's numeric values from UiNavigate to BossDeath. loadSoundSlot skips BgmMainLoop
  // and any index past cues_, so a music slot inside this range loads nothing into cues_.
  for (auto slot = static_cast<std::size_t>(AudioCueSlot::UiNavigate);
       slot <= static_cast<std::size_t>(AudioCueSlot::BossDeath); ++slot) {
    const auto cue_slot = static_cast<AudioCueSlot>(slot);
    loadSoundSlot(cue_slot, asset_root, defaultAudioCueAssetPath(cue_slot));
  }
  for (unsigned value = 0; value < kCountdownSlotCount; ++value) {
    loadSoundAsset(asset_root / countdownAudioAssetPath(value), countdown_[value]);
  }
  if (bgm_.loaded) {
    SetMusicVolume(bgm_.music, AudioDirector::clampGain(mix_.music_gain));
    startBgmIfNeeded();
  }
  return true;
}

void AudioSystem::shutdown() {
  for (LoadedSoundAsset& asset : countdown_) {
    unloadSound(asset);
  }
  for (LoadedSoundAsset& asset : cues_) {
    unloadSound(asset);
  }
  unloadMusic();
  if (audio_ready_) {
    CloseAudioDevice();
    audio_ready_ = false;
  }
}

void AudioSystem::update(float /*dt_seconds*/) {
  // With no device or no music there is no stream to feed.
  if (!audio_ready_ || !bgm_.loaded) {
    return;
  }
  // This returns at once while bgm_.playing is set, so on most frames only the stream refill below
  // does work.
  startBgmIfNeeded();
  // raylib music streams play only as long as this refills their buffers, so skipping update lets
  // the music run dry.
  UpdateMusicStream(bgm_.music);
}

void AudioSystem::setMix(const AudioMixSnapshot& mix) {
  // The mix is stored even without a device, but the next init resets it to the defaults.
  mix_ = mix;
  if (!audio_ready_) {
    return;
  }
  // The device cannot amplify, so the master gain is limited like the others; that also keeps a value
  // that is not a number away from the mixer.
  SetMasterVolume(AudioDirector::clampGain(mix_.master_gain));
  applyBgmMix();
}

bool AudioSystem::hasCue(AudioCueSlot slot) const {
  if (slot == AudioCueSlot::BgmMainLoop) {
    return bgm_.loaded;
  }
  const auto index = static_cast<std::size_t>(slot);
  // The index is checked against cues_, so a slot value past the array gives false instead of
  // reading out of range.
  return index < cues_.size() && cues_[index].loaded;
}

bool AudioSystem::hasCountdownCue(unsigned value) const {
  return value < countdown_.size() && countdown_[value].loaded;
}

void AudioSystem::playCountdownValue(unsigned value) {
  // Values without a countdown slot are dropped silently.
  if (value < countdown_.size()) {
    playOneShot(countdown_[value], mix_.ui_gain);
  }
}

void AudioSystem::processGameplayAudioFrame(const LiveGameAudioFrame& frame, GameplayAudioContext context) {
  // gameplayCuesForFrame picks the slots this step produced. Each plays in list order at the
  // effects gain through playGameplayCue.
  const GameplayCueList cues = gameplayCuesForFrame(frame, context);
  for (std::size_t i = 0; i < cues.count; ++i) {
    playGameplayCue(cues.slots[i]);
  }
}

bool AudioSystem::loadSoundAsset(const std::filesystem::path& path, LoadedSoundAsset& asset) {
  if (!fileExists(path)) {
    return false;
  }
  asset.sound = LoadSound(path.c_str());
  // A file raylib cannot decode yields an invalid Sound; IsSoundValid turns that into loaded =
  // false, and that flag is what every play checks.
  asset.loaded = IsSoundValid(asset.sound);
  return asset.loaded;
}

bool AudioSystem::loadMusicAsset(const std::filesystem::path& path, LoadedMusicAsset& asset) {
  if (!fileExists(path)) {
    return false;
  }
  asset.music = LoadMusicStream(path.c_str());
  asset.loaded = IsMusicValid(asset.music);
  if (asset.loaded) {
    // Looping is set on the stream itself, so the music restarts at its end without any restart
    // from update.
    asset.music.looping = true;
  }
  return asset.loaded;
}

void AudioSystem::loadSoundSlot(AudioCueSlot slot, const std::filesystem::path& asset_root,
                                std::string_view relative_path) {
  const auto index = static_cast<std::size_t>(slot);
  // Skips the music slot (it lives in bgm_), a slot with no default path, and any index the array
  // cannot hold.
  if (slot == AudioCueSlot::BgmMainLoop || relative_path.empty() || index >= cues_.size()) {
    return;
  }
  loadSoundAsset(asset_root / relative_path, cues_[index]);
}

void AudioSystem::unloadSound(LoadedSoundAsset& asset) {
  if (asset.loaded) {
    UnloadSound(asset.sound);
  }
  // Resetting to the empty asset makes a second unload, such as init's shutdown after a normal
  // one, do nothing.
  asset = LoadedSoundAsset{};
}

void AudioSystem::unloadMusic() {
  if (bgm_.loaded) {
    // The stream is stopped before it is freed.
    stopMusic();
    UnloadMusicStream(bgm_.music);
  }
  bgm_ = LoadedMusicAsset{};
}

void AudioSystem::stopMusic() {
  if (bgm_.playing) {
    StopMusicStream(bgm_.music);
    bgm_.playing = false;
  }
}

void AudioSystem::startBgmIfNeeded() {
  if (!audio_ready_ || !bgm_.loaded || bgm_.playing) {
    return;
  }
  // The volume is set on every start, so a gain change made while the music was stopped applies
  // from the first sample.
  SetMusicVolume(bgm_.music, AudioDirector::clampGain(mix_.music_gain));
  PlayMusicStream(bgm_.music);
  bgm_.playing = true;
}

void AudioSystem::applyBgmMix() {
  if (bgm_.loaded) {
    SetMusicVolume(bgm_.music, AudioDirector::clampGain(mix_.music_gain));
  }
}

void AudioSystem::playOneShot(const LoadedSoundAsset& asset, float gain) {
  if (!audio_ready_ || !asset.loaded) {
    return;
  }
  SetSoundVolume(asset.sound, AudioDirector::clampGain(gain));
  // The pitch is set back to 1.0 on each play of the shared Sound.
  SetSoundPitch(asset.sound, 1.0f);
  PlaySound(asset.sound);
}

}  // namespace quorvantile

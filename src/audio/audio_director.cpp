/*
 * Computes each bus's target gain from the mode's base level, the menu's ducking and the user's
 * gains, and moves the live mix toward it by a fixed amount per second. User gains are stored
 * clamped to 0..1, and a NaN leaves the old value.
 */
#include "audio/audio_director.h"

#include <cmath>

namespace quorvantile {
namespace {

constexpr float kGlideRatePerSecond = 3.5f;
constexpr float kMenuMusicDuck = 0.42f;
constexpr float kMenuSfxDuck = 0.25f;

struct ModeBase {
  float music = 1.0f;
  float sfx = 1.0f;
  float ui = 1.0f;
};

ModeBase modeBase(AudioMode mode) {
  switch (mode) {
    case AudioMode::Title:
      // For example, Title with the menu visible targets music at 0.8 × 0.42 = 0.336 times the
      // user's music gain.
      return {0.8f, 0.7f, 1.0f};
    case AudioMode::Lobby:
      return {0.7f, 0.65f, 1.0f};
    case AudioMode::Practice:
      return {0.88f, 0.95f, 0.95f};
    case AudioMode::LiveGame:
      return {0.92f, 1.0f, 0.9f};
  }
  // A mode outside the enum gets the full level on every bus.
  return {};
}

// The user gain of one bus in a mix, or null for a value outside the four buses.
template <typename Mix>
auto userGainField(Mix& mix, AudioBus bus) -> decltype(&mix.master_gain) {
  switch (bus) {
    case AudioBus::Master:
      return &mix.master_gain;
    case AudioBus::Music:
      return &mix.music_gain;
    case AudioBus::Sfx:
      return &mix.sfx_gain;
    case AudioBus::Ui:
      return &mix.ui_gain;
  }
  // Out-of-range buses give null, which setUserGain ignores and userGain answers with 1.0.
  return nullptr;
}

// A user gain that is not a number keeps the gain stored before it.
void storeUserGain(float& stored, float gain) {
  if (!std::isnan(gain)) {
    stored = AudioDirector::clampGain(gain);
  }
}

}  // namespace

void AudioDirector::reset() {
  mode_ = AudioMode::Title;
  overlay_menu_visible_ = true;
  user_mix_ = AudioMixSnapshot{};
  // The mix is set to the target directly, so a reset snaps with no glide.
  mix_ = targetMix();
}

void AudioDirector::setUserMix(const AudioMixSnapshot& mix) {
  storeUserGain(user_mix_.master_gain, mix.master_gain);
  storeUserGain(user_mix_.music_gain, mix.music_gain);
  storeUserGain(user_mix_.sfx_gain, mix.sfx_gain);
  storeUserGain(user_mix_.ui_gain, mix.ui_gain);
}

void AudioDirector::setUserGain(AudioBus bus, float gain) {
  if (float* field = userGainField(user_mix_, bus)) {
    storeUserGain(*field, gain);
  }
}

float AudioDirector::userGain(AudioBus bus) const {
  const float* field = userGainField(user_mix_, bus);
  return field != nullptr ? *field : 1.0f;
}

AudioMixSnapshot AudioDirector::targetMix() const {
  ModeBase base = modeBase(mode_);
  if (overlay_menu_visible_) {
    base.music *= kMenuMusicDuck;
    base.sfx *= kMenuSfxDuck;
    // UI is forced to full under the menu: Practice's 0.95 becomes 1.0.
    base.ui = 1.0f;
  }
  // Master takes only the user's gain; modes and the menu never scale it.
  return {user_mix_.master_gain, base.music * user_mix_.music_gain, base.sfx * user_mix_.sfx_gain,
          base.ui * user_mix_.ui_gain};
}

void AudioDirector::update(float dt_seconds) {
  // At 60 frames per second a step is 3.5/60 ≈ 0.058, so a full 0 to 1 glide takes about 0.29 s. A
  // zero, negative or NaN delta gives a step of 0 and freezes the mix.
  const float step = dt_seconds > 0.0f ? kGlideRatePerSecond * dt_seconds : 0.0f;
  const AudioMixSnapshot target = targetMix();
  mix_.master_gain = approach(mix_.master_gain, target.master_gain, step);
  mix_.music_gain = approach(mix_.music_gain, target.music_gain, step);
  mix_.sfx_gain = approach(mix_.sfx_gain, target.sfx_gain, step);
  mix_.ui_gain = approach(mix_.ui_gain, target.ui_gain, step);
}

float AudioDirector::approach(float current, float target, float max_delta) {
  // Snapping to the target when it lies within one step keeps the gain from overshooting and
  // oscillating.
  if (max_delta >= std::fabs(target - current)) {
    return target;
  }
  return target > current ? current + max_delta : current - max_delta;
}

float AudioDirector::clampGain(float gain) {
  if (std::isnan(gain) || gain < 0.0f) {
    return 0.0f;
  }
  return gain > 1.0f ? 1.0f : gain;
}

}  // namespace quorvantile

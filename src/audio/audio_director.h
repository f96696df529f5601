#pragma once

#include <cstdint>

namespace quorvantile {

enum class AudioMode : std::uint32_t {
  Title = 0,
  Lobby = 1,
  Practice = 2,
  LiveGame = 3
};

enum class AudioBus : std::uint32_t {
  Master = 0,
  Music = 1,
  Sfx = 2,
  Ui = 3
};

// Four linear gains, 1.0 full level and 0.0 silence.
struct AudioMixSnapshot {
  float master_gain = 1.0f;
  float music_gain = 1.0f;
  float sfx_gain = 1.0f;
  float ui_gain = 1.0f;
};

// Decides how loud each bus should be from the application mode, the overlay menu (which ducks music
// and effects) and the user's own gains, and glides the current mix toward that target so a change of
// mode or menu never jumps.
class AudioDirector {
 public:
  void reset();

  void setMode(AudioMode mode) { mode_ = mode; }
  void setOverlayMenuVisible(bool visible) { overlay_menu_visible_ = visible; }
  void setUserMix(const AudioMixSnapshot& mix);
  void setUserGain(AudioBus bus, float gain);
  float userGain(AudioBus bus) const;

  AudioMode mode() const { return mode_; }
  bool overlayMenuVisible() const { return overlay_menu_visible_; }
  const AudioMixSnapshot& mix() const { return mix_; }
  const AudioMixSnapshot& userMix() const { return user_mix_; }
  AudioMixSnapshot targetMix() const;

  void update(float dt_seconds);

  static float approach(float current, float target, float max_delta);
  // Limits a gain to 0..1; a value that is not a number gives 0, so it can never reach the mixer.
  static float clampGain(float gain);

 private:
  AudioMode mode_ = AudioMode::Title;
  bool overlay_menu_visible_ = true;
  AudioMixSnapshot mix_;
  AudioMixSnapshot user_mix_;
};

}  // namespace quorvantile

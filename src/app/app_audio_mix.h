#pragma once

// The audio mix as the application drives it: the director's mode and menu flag follow the application
// state and the overlay menu, and the sound page steps the user gains. Each change is applied to the
// playback at once.

#include "audio/audio_director.h"
#include "audio/audio_system.h"
#include "overlay_menu_rules.h"

namespace quorvantile {

class AppAudioMix {
 public:
  AppAudioMix(AudioDirector& director, AudioSystem& system) : director_(director), system_(system) {}

  // The mode of the state (a value outside the states leaves the mode as it is) and the menu flag.
  void follow(ClientAppState state, bool menu_visible);
  // Steps one user gain by `delta`; false when it was at its limit already, and nothing changed.
  bool nudgeUserGain(AudioBus bus, float delta);

 private:
  AudioDirector& director_;
  AudioSystem& system_;
};

}  // namespace quorvantile

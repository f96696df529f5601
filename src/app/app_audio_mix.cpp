#include "app_audio_mix.h"

#include <optional>

namespace quorvantile {
namespace {

// The audio mode of each application state; none for a value outside them, which leaves the mode.
std::optional<AudioMode> audioModeFor(ClientAppState state) {
  switch (state) {
    case ClientAppState::Title:
      return AudioMode::Title;
    case ClientAppState::Lobby:
      return AudioMode::Lobby;
    case ClientAppState::Practice:
      return AudioMode::Practice;
    case ClientAppState::LiveGame:
      return AudioMode::LiveGame;
  }
  return std::nullopt;
}

}  // namespace

void AppAudioMix::follow(ClientAppState state, bool menu_visible) {
  if (const std::optional<AudioMode> mode = audioModeFor(state)) {
    director_.setMode(*mode);
  }
  director_.setOverlayMenuVisible(menu_visible);
  system_.setMix(director_.mix());
}

bool AppAudioMix::nudgeUserGain(AudioBus bus, float delta) {
  const float before = director_.userGain(bus);
  director_.setUserGain(bus, before + delta);
  if (director_.userGain(bus) == before) {
    return false;
  }
  system_.setMix(director_.mix());
  return true;
}

}  // namespace quorvantile

#pragma once

// The screens of the application: the screen of the state with the overlay menu over it and the
// profiler panel on top, or the gamepad viewer alone. The drawing itself lives in screen_draw; this
// gathers what each screen needs from the components it reads.

#include <array>
#include <optional>

#include "app_state_machine.h"
#include "audio/audio_director.h"
#include "audio/audio_system.h"
#include "background_shader.h"
#include "debug_switches.h"
#include "diagnostic_screens.h"
#include "frame_input.h"
#include "hud/cooldown_feedback.h"
#include "hud/input_display.h"
#include "hud/meter_renderer.h"
#include "input_settings.h"
#include "local_match.h"
#include "network_client.h"
#include "overlay_menu.h"
#include "pad_viewer.h"
#include "profiler/frame_profiler.h"
#include "projectile_renderer.h"
#include "screen_draw.h"

namespace quorvantile {

// The components the screens read.
struct ScreenSources {
  const AppStateMachine& states;
  const OverlayMenu& menu;
  const PadViewer& pad_viewer;
  const FrameInput& input;
  const DebugSwitches& debug_switches;
  const LocalMatch& local_match;
  // The session's state, the lobby's players and the networked match.
  const NetworkClient& network;
  const InputSettings& input_settings;
  const std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>& abilities;
  const AudioDirector& audio_director;
  const AudioSystem& audio_system;
  const BackgroundShader& background;
  const ProjectileRenderer& sprites;
  const MeterRenderer& meters;
  const InputDisplayState& primary_input_display;
  const InputDisplayState& secondary_input_display;
  const CooldownFeedbackState& cooldown_feedback;
  // Timing is no part of what is shown: the drawing records its stages in it.
  FrameProfiler& profiler;
};

class AppScreens {
 public:
  explicit AppScreens(const ScreenSources& sources) : sources_(sources) {}

  // Called inside the frame's drawing.
  void draw() const;
  // The network information panel's lines as the match screen shows them now.
  std::optional<NetworkPanelText> networkPanelText() const;
  // The profiler panel as it is drawn now on a screen `width` x `height`: under the match header in
  // play.
  ProfilerPanel profilerPanel(int width, int height) const;
  // What the match screen shows now.
  MatchScreenInputs matchInputs() const;

 private:
  void drawLobby(int height) const;
  void drawMatch(int width, int height) const;
  // In a networked match: which arena each panel shows, and the network information panel.
  void showNetworkArenas(MatchScreenInputs& inputs) const;
  void drawMenu(int width, int height) const;

  ScreenSources sources_;
};

}  // namespace quorvantile

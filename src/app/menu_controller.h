#pragma once

// The overlay menu's actions. Each frame's update hands the frame's input to the menu and carries out
// what the menu returns: its moves and confirmations become frame events (the menu's sounds), the sound
// page's gain steps change the mix, a main-page row does its action, an equipment row opens its picker
// and the picker's choice is equipped. What an action reaches beyond the menu, the state, the mix, the
// equipment and the local match goes through the targets the owner gives.

#include <cstddef>
#include <functional>
#include <string>

#include "app_audio_mix.h"
#include "app_events.h"
#include "app_state_machine.h"
#include "frame_input.h"
#include "input_settings.h"
#include "local_match.h"
#include "overlay_menu.h"

namespace quorvantile {

struct MenuTargets {
  // The live game is a networked match (its main page has three rows).
  std::function<bool()> networked_match;
  // Starts the practice state.
  std::function<void()> enter_practice;
  // Stops the replay's playback and finishes its recording, as the game is left.
  std::function<void()> end_replay;
  // Disconnects the networked match's session with that reason, when there is a session.
  std::function<void(const std::string& reason)> disconnect;
};

class MenuController {
 public:
  using AbilityLoadout = LocalMatch::AbilityLoadout;

  // The menu reads player one's key map and changes the equipped shot in `input_settings`, the equipped
  // abilities in `abilities`, and the shot of the running arenas in `local_match`.
  MenuController(OverlayMenu& menu, AppStateMachine& states, AppAudioMix& mix, AppEventList& events,
                 InputSettings& input_settings, AbilityLoadout& abilities, LocalMatch& local_match,
                 MenuTargets targets);

  OverlayMenuContext context() const;
  int itemCount(OverlayMenuPage page) const { return menu_.itemCount(page, context()); }
  // The main page's "exit game" was chosen.
  bool exitRequested() const { return exit_requested_; }

  // One frame of the menu: the menu's update, then what it asked for, in order.
  void update(const FrameInput& input);
  // The action of the main page's highlighted row; nothing when the stack is empty.
  void activateSelected();
  // Changes one user gain of the sound page; a change is answered by the navigate cue.
  void nudgeGain(AudioBus bus, float delta);
  // The picker of one equipment row (0 the primary shot, 1..3 the ability slots).
  void openPicker(std::size_t row);
  // Equips the picker's highlighted option and goes back to the equipment list; nothing on a disabled one.
  void confirmPicker();

 private:
  // Practice goes back to the title under the open menu; a live game to the lobby without it.
  void leaveGame();

  OverlayMenu& menu_;
  AppStateMachine& states_;
  AppAudioMix& mix_;
  AppEventList& events_;
  InputSettings& input_settings_;
  AbilityLoadout& abilities_;
  LocalMatch& local_match_;
  MenuTargets targets_;
  bool exit_requested_ = false;
};

}  // namespace quorvantile

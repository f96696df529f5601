#pragma once

// The local play of each frame in practice and a live game: both local players' input built from the
// frame (their presses latched for the next fixed step), the loadout the local arenas play with, the
// frame's fixed steps of the local match with the events they push, and the HUD widgets fed from them
// (the ability-cooldown notice and each local arena's input display). While the replay session plays
// back, it supplies the steps' inputs; while it records, it keeps them. In a networked match player
// one's arena is the controlled one, stepped through a hook.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app_events.h"
#include "app_state_machine.h"
#include "debug_switches.h"
#include "frame_input.h"
#include "gameplay_commands.h"
#include "hud/cooldown_feedback.h"
#include "hud/input_display.h"
#include "input_settings.h"
#include "local_input.h"
#include "local_match.h"
#include "profiler/frame_profiler.h"
#include "quorvantile/sim/pattern_runtime_fwd.h"
#include "replay_session.h"

namespace quorvantile {

// What the local play asks of the networked match and of the application around it.
struct LocalPlayHooks {
  // A networked match is running: player one's arena is the controlled one and player two plays none.
  std::function<bool()> networked_match;
  // One step of the networked match's controlled arena on player one's step input.
  std::function<void(const LiveGameInput&)> step_controlled_arena;
  // After the frame's steps of a networked match: the arenas replayed from the network catch up.
  std::function<void()> network_playback_pass;
  // The networked match's diagnostics over the frame's time; outside a match they only rest their timers.
  std::function<void(float dt)> network_diagnostics;
  // A fresh session seed.
  std::function<std::uint64_t()> generate_seed;
};

// Equips the shot: on the player (the input settings it is saved with) and on the running local arenas,
// at once. Whether the choice is saved is the caller's: the console command saves it, the menu at exit.
void equipShot(InputSettings& input_settings, LocalMatch& match, PlayerPrimaryShotKind shot);

class LocalPlay final : public LocalPlayControl {
 public:
  using AbilityLoadout = LocalMatch::AbilityLoadout;

  // The local play steps `match` and hands `replay` the steps it records or plays; it reads the state
  // from `states`, the key maps, player two's pad and the equipped shot from `input_settings` (the shot
  // command changes and saves it), automatic garbage from `debug_switches`, times the arenas' updates
  // in `profiler` and pushes what the steps did to `events`.
  LocalPlay(LocalMatch& match, ReplaySession& replay, const AppStateMachine& states, InputSettings& input_settings,
            const DebugSwitches& debug_switches, FrameProfiler& profiler, AppEventList& events, LocalPlayHooks hooks);

  // ---- Each frame ----
  // The HUD widgets run in the practice and live-game states, also under the open menu, and are
  // cleared in every other state.
  void tickHudWidgets(float dt);
  // Practice and a live game: the local session (started or kept on the active loadout), both players'
  // input, then the fixed steps over the frame's time. While the console is open the keyboard is the
  // console's.
  void playFrame(const FrameInput& frame, bool console_visible, float dt);

  // ---- Sessions ----
  // Equips the abilities and starts both local arenas on the equipped loadout.
  void startEquippedSession(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities);
  // Both local arenas start a session on that loadout; the player's equipment is left as it is.
  void startSession(std::uint64_t seed, std::uint32_t rank, const LocalLoadout& loadout);
  // The second local arena alone, on the equipped shot.
  void startSecondArena(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities);
  // Drops the presses of both players latched for the next step.
  void clearLatchedPresses();

  // ---- Reading ----
  // The equipped abilities; the menu's equipment picker changes them.
  AbilityLoadout& equippedAbilities() { return equipped_abilities_; }
  const AbilityLoadout& equippedAbilities() const { return equipped_abilities_; }
  const CooldownFeedbackState& cooldownFeedback() const { return cooldown_feedback_; }
  const InputDisplayState& primaryInputDisplay() const { return primary_input_display_; }
  const InputDisplayState& secondaryInputDisplay() const { return secondary_input_display_; }

  // ---- What the gameplay commands ask of the local session ----
  bool inGame() const override { return states_.inGame(); }
  bool networkedMatch() const override { return hooks_.networked_match(); }
  const LocalMatch& localMatch() const override { return match_; }
  LocalLoadout equippedLoadout() const override;
  bool equipPrimaryShot(PlayerPrimaryShotKind shot, std::string& error) override;
  std::uint64_t newSeed() const override { return hooks_.generate_seed(); }
  void ensureSession() override;
  void setRank(std::uint32_t rank) override;
  void restartWithPattern(pattern::Preset preset) override;

 private:
  // The frame's inputs of player one and player two.
  using PlayerInputs = std::pair<LiveGameInput, LiveGameInput>;

  // A session from a fresh seed at rank 1 on the equipped loadout.
  void startFreshSession();
  LocalInputProfile playerOneInputProfile() const;
  LocalInputProfile playerTwoInputProfile() const;
  // The shot and abilities the local arenas play with: the replay's during playback, else the equipped.
  LocalLoadout activeLoadout() const;
  // Both players' input built from the frame, presses latched for the next step, displays and the
  // cooldown notice fed.
  PlayerInputs readPlayerInputs(const FrameInput& gameplay_input);
  // A finished practice round waits for either player's primary control to start the next.
  void holdFinishedRound(const FrameInput& gameplay_input);
  // A finished practice round starts over: while recording with a seed derived from the last one,
  // which the recording marks, so that playback starts the same round.
  void restartPracticeRound();
  // The fixed-step loop over the frame's time, then the network arenas' pass and diagnostics.
  void runFixedSteps(const PlayerInputs& frame_inputs, float dt);
  // This step's inputs of both players, from the replay or from the frame's controls (automatic garbage
  // included); none once the replay has fed its last frame.
  std::optional<PlayerInputs> takeStepInputs(const LiveGameInput& player_one, const LiveGameInput& player_two);
  // Each local arena's update timed under its own profiler stage (used by the steps below).
  auto timeArenaUpdates();
  // Returns false when the round ended in this step and the update must stop.
  bool runPracticeStep(const LiveGameInput& player_one, const LiveGameInput& player_two);
  void runOfflineLiveGameStep(const LiveGameInput& player_one);
  bool practice() const { return states_.state() == ClientAppState::Practice; }

  LocalMatch& match_;
  ReplaySession& replay_;
  const AppStateMachine& states_;
  InputSettings& input_settings_;
  const DebugSwitches& debug_switches_;
  FrameProfiler& profiler_;
  AppEventList& events_;
  LocalPlayHooks hooks_;
  AbilityLoadout equipped_abilities_ = kDefaultPlayerAbilityLoadout;
  PendingGameplayTriggers pending_primary_triggers_;
  PendingGameplayTriggers pending_secondary_triggers_;
  CooldownFeedbackState cooldown_feedback_;
  InputDisplayState primary_input_display_;
  InputDisplayState secondary_input_display_;
};

}  // namespace quorvantile

/*
 * Runs local play each frame. playFrame keeps the local match started on the active loadout, turns
 * the frame into each player's LiveGameInput and latches their presses, and runFixedSteps then
 * consumes the frame's time in fixed steps. Each step takes its inputs from the replay while it
 * plays, otherwise from the latched triggers. Every step is handed to the replay session and then
 * sent to one of three places: the networked hook, the practice pair, or the offline live game
 * with its delayed copy. Each local arena step pushes a LocalArenaStepped event. The cooldown
 * notice and both input displays are fed along the way and emptied outside the game states.
 */
#include "local_play.h"

#include "raylib.h"

namespace quorvantile {

LocalPlay::LocalPlay(LocalMatch& match, ReplaySession& replay, const AppStateMachine& states,
                     InputSettings& input_settings, const DebugSwitches& debug_switches, FrameProfiler& profiler,
                     AppEventList& events, LocalPlayHooks hooks)
    : match_(match),
      replay_(replay),
      states_(states),
      input_settings_(input_settings),
      debug_switches_(debug_switches),
      profiler_(profiler),
      events_(events),
      hooks_(std::move(hooks)) {}

// Outside the game states all three widgets are emptied, so a later game never starts with a
// leftover notice or captured input.
void LocalPlay::tickHudWidgets(float dt) {
  if (!states_.inGame()) {
    cooldown_feedback_.clear();
    primary_input_display_.clear();
    secondary_input_display_.clear();
    return;
  }
  cooldown_feedback_.tick(dt);
  primary_input_display_.tick();
  secondary_input_display_.tick();
  // The notice counts down with the arena's own cooldown, not only with the frame time.
  if (cooldown_feedback_.active() && match_.started()) {
    // notice() is dereferenced only once active() holds, and its slot index picks the player-one
    // arena cooldown it follows.
    cooldown_feedback_.updateRemainingSeconds(
        match_.playerOneArena().playerAbilityCooldownRemaining(cooldown_feedback_.notice()->slot_index));
  }
}

void LocalPlay::playFrame(const FrameInput& frame, bool console_visible, float dt) {
  // Outside a networked match, an unstarted match gets a fresh session, and a started one has the
  // active loadout (the replay's during playback) applied again every frame.
  if (!hooks_.networked_match()) {
    if (!match_.started()) {
      startFreshSession();
    } else {
      const LocalLoadout loadout = activeLoadout();
      match_.applyEquipment(loadout.abilities, loadout.shot);
    }
  }

  // While the console is open the keyboard is the console's: neither arena sees a key (so nothing typed
  // moves, fires or is latched for later), while the mouse and player two's gamepad still play.
  const FrameInput gameplay_input = console_visible ? withoutKeyboard(frame) : frame;
  // During playback inputs stays default-constructed, since takeStepInputs then takes every step's
  // input from the replay instead.
  PlayerInputs inputs{};
  if (replay_.playing()) {
    // The replay drives both players; nothing typed reaches the arenas, and the displays stay dark.
    clearLatchedPresses();
    primary_input_display_.capture(LiveGameInput{});
    secondary_input_display_.capture(LiveGameInput{});
  } else {
    inputs = readPlayerInputs(gameplay_input);
    // In practice a finished round stops the frame here, before any step; the inputs just read
    // have only fed the latches and displays.
    if (practice() && match_.roundFinished()) {
      holdFinishedRound(gameplay_input);
      return;
    }
  }
  runFixedSteps(inputs, dt);
}

// The rank passes through unchanged: startFreshSession uses 1, and restartWithPattern keeps the
// current one.
void LocalPlay::startEquippedSession(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities) {
  equipped_abilities_ = abilities;
  startSession(seed, rank, equippedLoadout());
}

// Presses latched before the start are dropped, so none of them fires in the new session's first
// step.
void LocalPlay::startSession(std::uint64_t seed, std::uint32_t rank, const LocalLoadout& loadout) {
  match_.start(seed, rank, loadout.abilities, loadout.shot);
  clearLatchedPresses();
}

// Unlike startSession, this leaves the latched presses alone and takes the shot from the input
// settings.
void LocalPlay::startSecondArena(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities) {
  match_.startSecondArena(seed, rank, abilities, input_settings_.primaryShot());
}

void LocalPlay::clearLatchedPresses() {
  pending_primary_triggers_.clear();
  pending_secondary_triggers_.clear();
}

LocalLoadout LocalPlay::equippedLoadout() const {
  return LocalLoadout{equipped_abilities_, input_settings_.primaryShot()};
}

void equipShot(InputSettings& input_settings, LocalMatch& match, PlayerPrimaryShotKind shot) {
  input_settings.setPrimaryShot(shot);
  match.applyPrimaryShot(shot);
}

// The shot is equipped before saving, so when persist fails (false, with error filled) it stays
// equipped in memory and on the arenas.
bool LocalPlay::equipPrimaryShot(PlayerPrimaryShotKind shot, std::string& error) {
  equipShot(input_settings_, match_, shot);
  return input_settings_.persist(error);
}

void LocalPlay::ensureSession() {
  if (!match_.started()) {
    startFreshSession();
  }
}

void LocalPlay::startFreshSession() { startEquippedSession(hooks_.generate_seed(), 1, equipped_abilities_); }

// Player one's arena always takes the rank; in a networked match the second arena and the round
// clock are left as they are.
void LocalPlay::setRank(std::uint32_t rank) {
  match_.playerOneArena().setRank(rank);
  if (hooks_.networked_match()) {
    return;
  }
  match_.secondArena().setRank(rank);
  // The practice round starts over at the new rank.
  match_.restartRoundClock();
}

void LocalPlay::restartWithPattern(pattern::Preset preset) {
  const bool started = match_.started();
  // Before any session, e.g. at the title, this gives rank 1 and a fresh seed; otherwise the
  // current seed and player one's rank are kept, so only the pattern changes.
  const std::uint32_t rank = started ? match_.playerOneArena().stats().rank : 1;
  const std::uint64_t seed = started ? match_.seed() : hooks_.generate_seed();
  // Both arenas start with the arena's preset, the second arena taking player one's.
  match_.playerOneArena().setEnemyPatternPreset(preset);
  startEquippedSession(seed, rank, equipped_abilities_);
}

LocalInputProfile LocalPlay::playerOneInputProfile() const {
  // Both profiles use KEY_RIGHT_SHIFT; only player two gets a gamepad, read from the input
  // settings.
  return LocalInputProfile{input_settings_.controls(), KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT, true, nullptr};
}

LocalInputProfile LocalPlay::playerTwoInputProfile() const {
  return LocalInputProfile{input_settings_.controlsPlayerTwo(), KEY_SPACE, KEY_RIGHT_SHIFT, false,
                           &input_settings_.playerTwoGamepad()};
}

LocalLoadout LocalPlay::activeLoadout() const { return replay_.playbackLoadout().value_or(equippedLoadout()); }

LocalPlay::PlayerInputs LocalPlay::readPlayerInputs(const FrameInput& gameplay_input) {
  const bool networked = hooks_.networked_match();
  PlayerInputs inputs{};
  inputs.first = buildLocalInput(playerOneInputProfile(), gameplay_input);
  // Latches persist across frames until a step takes them, so a press on a frame with no due step
  // still reaches the next step.
  pending_primary_triggers_.latch(inputs.first);
  primary_input_display_.capture(inputs.first);
  // In a networked match player two's latches are emptied and inputs.second stays default, so the
  // second display captures an empty input.
  if (networked) {
    pending_secondary_triggers_.clear();
  } else {
    inputs.second = buildLocalInput(playerTwoInputProfile(), gameplay_input);
    pending_secondary_triggers_.latch(inputs.second);
  }
  // Beside a networked match the second column stays dark; the delayed copy's is captured as it steps.
  if (networked || practice()) {
    secondary_input_display_.capture(inputs.second);
  }
  // The cooldown notice reads player one's arena, so it is built only once the match has started.
  if (match_.started()) {
    if (const std::optional<CooldownFeedbackNotice> notice =
            buildCooldownFeedbackNotice(match_.playerOneArena(), inputs.first)) {
      cooldown_feedback_.show(notice->slot_index, notice->seconds_remaining,
                              CooldownFeedbackState::kDefaultDisplaySeconds);
    }
  }
  return inputs;
}

void LocalPlay::holdFinishedRound(const FrameInput& gameplay_input) {
  // A finished round stays frozen until either player presses their primary control.
  if (primaryPressedForProfile(playerOneInputProfile(), gameplay_input) ||
      primaryPressedForProfile(playerTwoInputProfile(), gameplay_input)) {
    restartPracticeRound();
  }
  // The waiting frames' time is dropped, so it is not stepped through once the next round begins.
  match_.dropFrameTime();
}

void LocalPlay::restartPracticeRound() {
  if (replay_.recording()) {
    replay_.restartRecordedRound();
    return;
  }
  // Outside a recording the next round gets a fresh random seed at rank 1.
  startFreshSession();
}

void LocalPlay::runFixedSteps(const PlayerInputs& frame_inputs, float dt) {
  match_.addFrameTime(dt);
  // The loop ends when no step is due, when playback has no more input, or when a practice round
  // ends.
  while (match_.stepDue()) {
    const std::optional<PlayerInputs> inputs = takeStepInputs(frame_inputs.first, frame_inputs.second);
    if (!inputs) {
      break;
    }
    const auto& [step_one, step_two] = *inputs;
    const bool networked = hooks_.networked_match();
    // Every step is handed to the replay before it runs, and stepTaken follows it even when the
    // round ends in that step.
    replay_.recordStep(step_one, step_two, practice() && !networked);
    bool round_goes_on = true;
    if (networked) {
      hooks_.step_controlled_arena(step_one);
    } else if (practice()) {
      round_goes_on = runPracticeStep(step_one, step_two);
    } else {
      runOfflineLiveGameStep(step_one);
    }
    replay_.stepTaken();
    // An ended round skips finishStep and returns before the network pass and diagnostics;
    // runPracticeStep has already called the diagnostics with zero time.
    if (!round_goes_on) {
      return;
    }
    match_.finishStep();
  }
  if (hooks_.networked_match()) {
    hooks_.network_playback_pass();
  }
  hooks_.network_diagnostics(dt);
}

std::optional<LocalPlay::PlayerInputs> LocalPlay::takeStepInputs(const LiveGameInput& player_one,
                                                                 const LiveGameInput& player_two) {
  if (replay_.playing()) {
    return replay_.takeStepInputs();
  }
  // Every step repeats the frame's movement, fire and focus; only the first carries the presses.
  const LiveGameInput step_one = pending_primary_triggers_.takeStepInput(player_one);
  // In a networked match player two's step input stays empty.
  LiveGameInput step_two{};
  if (!hooks_.networked_match()) {
    step_two = pending_secondary_triggers_.takeStepInput(player_two);
    // Garbage is added only in practice, with the switch on and the second arena started.
    if (practice() && debug_switches_.auto_garbage && match_.secondArenaStarted()) {
      applyAutomaticGarbage(match_.secondArena(), step_two);
    }
  }
  return PlayerInputs{step_one, step_two};
}

// Times each local arena's update under its own profiler stage.
auto LocalPlay::timeArenaUpdates() {
  // The match calls this with each arena and its update, so the two arenas' updates are timed
  // under separate metrics.
  return [this](PracticeArena arena, const auto& update) {
    ScopedMetricTimer timer(profiler_, arena == PracticeArena::PlayerOne ? ProfilerMetric::ArenaUpdateLocal
                                                                         : ProfilerMetric::ArenaUpdateSecondary);
    update();
  };
}

bool LocalPlay::runPracticeStep(const LiveGameInput& player_one, const LiveGameInput& player_two) {
  // Automatic garbage is already part of player two's step input (takeStepInputs), so that a recording
  // holds it and playback needs no switch of its own.
  const PracticeStepOutcome outcome = match_.stepPractice(player_one, player_two, false, timeArenaUpdates());
  // Every practice step pushes one event per arena, each with that arena's latest audio frame.
  events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                        .arena = LocalArenaRole::PlayerOne,
                        .local_multiplayer = true,
                        .audio_frame = match_.playerOneArena().recentAudioFrame()});
  events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                        .arena = LocalArenaRole::PlayerTwo,
                        .local_multiplayer = true,
                        .audio_frame = match_.secondArena().recentAudioFrame()});
  if (outcome.countdown_announced) {
    events_.push(AppEvent{.kind = AppEventKind::CountdownAnnounced, .countdown_value = *outcome.countdown_announced});
  }
  if (outcome.round_ended) {
    events_.push(AppEventKind::PracticeRoundEnded);
    // Outside a networked match this only rests the diagnostics' timers, so no frame time is needed.
    hooks_.network_diagnostics(0.0f);
    return false;
  }
  return true;
}

void LocalPlay::runOfflineLiveGameStep(const LiveGameInput& player_one) {
  const OfflineStepOutcome outcome = match_.stepOfflineLiveGame(player_one, timeArenaUpdates());
  events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                        .arena = LocalArenaRole::PlayerOne,
                        .audio_frame = match_.playerOneArena().recentAudioFrame()});
  // The delayed copy does not step on every step; when it does, its input feeds the second display
  // and gets its own event.
  if (outcome.delayed_input_stepped) {
    secondary_input_display_.capture(*outcome.delayed_input_stepped);
    events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                          .arena = LocalArenaRole::DelayedCopy,
                          .audio_frame = match_.secondArena().recentAudioFrame()});
  }
}

}  // namespace quorvantile

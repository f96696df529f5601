/*
 * Drives player one's arena and the second arena through sessions, the fixed-step accumulator and
 * the practice round clock. In an offline live game each step queues player one's input in a
 * deque, and the second arena steps on the oldest queued input only once more than the delay count
 * are queued. After each practice step, advanceRoundClock turns the clock reading into at most one
 * announcement per countdown number. When the round ends, it decides the winner from the two
 * scores and empties the accumulator.
 */
#include "local_match.h"

namespace quorvantile {

LocalMatch::LocalMatch() : live_game_(makeDefaultLiveGameConfig()), second_arena_(makeDefaultLiveGameConfig()) {}

void LocalMatch::start(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities,
                       PlayerPrimaryShotKind shot) {
  // Seed 0 is mapped to 1 here, so start never passes 0 to startArena; startPlayerOneArenaAs keeps
  // the seed exactly as given.
  live_game_seed_ = seed == 0 ? 1 : seed;
  startArena(live_game_, ArenaStart{.loadout = abilities, .shot = shot, .seed = live_game_seed_, .rank = rank});
  live_game_initialized_ = true;
  accumulator_seconds_ = 0.0f;
  practice_round_timer_frames_ = kPracticeRoundFrames;
  practice_round_finished_ = false;
  practice_round_start_frame_ = live_game_.simulationFrame();
  practice_round_winner_ = PracticeRoundWinner::None;
  last_announced_countdown_seconds_.reset();
  // Must follow startArena on live_game_, because the second arena copies player one's
  // enemyPatternPreset, which startArena has just set.
  startSecondArena(live_game_seed_, rank, abilities, shot);
}

void LocalMatch::startSecondArena(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities,
                                  PlayerPrimaryShotKind shot) {
  second_arena_seed_ = seed == 0 ? 1 : seed;
  startArena(second_arena_, ArenaStart{.loadout = abilities,
                                       .shot = shot,
                                       .preset = live_game_.enemyPatternPreset(),
                                       .seed = second_arena_seed_,
                                       .rank = rank});
  second_arena_started_ = true;
  second_arena_delay_frames_ = kSecondArenaDelayFrames;
  second_arena_delayed_inputs_.clear();
}

void LocalMatch::startNextRound(std::uint64_t seed, const AbilityLoadout& abilities, PlayerPrimaryShotKind shot) {
  // start zeroes the accumulator; saving and restoring it lets the frame's remaining steps still
  // run after a mid-frame round restart.
  const float kept_seconds = accumulator_seconds_;
  start(seed, 1, abilities, shot);
  accumulator_seconds_ = kept_seconds;
}

void LocalMatch::restartRoundClock() {
  practice_round_timer_frames_ = kPracticeRoundFrames;
  practice_round_start_frame_ = live_game_.simulationFrame();
  practice_round_finished_ = false;
  practice_round_winner_ = PracticeRoundWinner::None;
}

void LocalMatch::startPlayerOneArenaAs(const ArenaStart& start) {
  startArena(live_game_, start);
  live_game_seed_ = start.seed;
  live_game_initialized_ = true;
}

void LocalMatch::enterPractice() {
  // Unlike stop, this leaves the accumulator untouched and does not stop the second arena.
  live_game_initialized_ = false;
  practice_round_timer_frames_ = kPracticeRoundFrames;
  practice_round_start_frame_ = 0;
  practice_round_finished_ = false;
  practice_round_winner_ = PracticeRoundWinner::None;
  last_announced_countdown_seconds_.reset();
}

void LocalMatch::stop() {
  live_game_initialized_ = false;
  accumulator_seconds_ = 0.0f;
}

void LocalMatch::applyEquipment(const AbilityLoadout& abilities, PlayerPrimaryShotKind shot) {
  for (LiveGameState* arena : {&live_game_, &second_arena_}) {
    arena->setPlayerAbilityLoadout(abilities);
    arena->setPlayerPrimaryShotKind(shot);
  }
}

void LocalMatch::applyPrimaryShot(PlayerPrimaryShotKind shot) {
  live_game_.setPlayerPrimaryShotKind(shot);
  second_arena_.setPlayerPrimaryShotKind(shot);
}

std::optional<LiveGameInput> LocalMatch::takeDelayedInput(const LiveGameInput& player_one) {
  // The input is queued even before the second arena has started. With a delay of 90, pushing the
  // 91st input releases the first, so the copy runs exactly 90 steps behind.
  second_arena_delayed_inputs_.push_back(player_one);
  if (!second_arena_started_ || second_arena_delayed_inputs_.size() <= second_arena_delay_frames_) {
    return std::nullopt;
  }
  const LiveGameInput delayed = second_arena_delayed_inputs_.front();
  second_arena_delayed_inputs_.pop_front();
  return delayed;
}

PracticeStepOutcome LocalMatch::advanceRoundClock() {
  PracticeStepOutcome outcome;
  // frames_remaining is stored on every step, so roundTimerFrames follows the clock even before
  // any countdown number appears.
  const PracticeClockReading clock = readPracticeClock(live_game_.simulationFrame(), practice_round_start_frame_);
  practice_round_timer_frames_ = clock.frames_remaining;
  // Outside the countdown the last announcement is forgotten, so after a round restart the same
  // numbers are announced again.
  if (!clock.countdown_number) {
    last_announced_countdown_seconds_.reset();
    return outcome;
  }
  // A countdown number lasts for many steps; comparing it with the last announced one reports it
  // only on its first step.
  if (last_announced_countdown_seconds_ != clock.countdown_number) {
    last_announced_countdown_seconds_ = clock.countdown_number;
    outcome.countdown_announced = clock.countdown_number;
  }
  if (!clock.round_over) {
    return outcome;
  }
  practice_round_finished_ = true;
  // Without a started second arena, the winner is decided from player one's score alone, with the
  // other score passed as none.
  const std::optional<std::uint64_t> second_score =
      second_arena_started_ ? std::optional<std::uint64_t>(second_arena_.stats().score) : std::nullopt;
  practice_round_winner_ = decidePracticeRoundWinner(live_game_.stats().score, second_score);
  // Leftover frame time is discarded at the round's end, so no further steps run from time
  // gathered before it ended.
  accumulator_seconds_ = 0.0f;
  outcome.round_ended = true;
  return outcome;
}

std::uint32_t LocalMatch::roundFramesRemaining() const {
  // Computed from the arena's current frame, not from the timer the last step cached; before start
  // it reports as an unstarted session.
  return practiceFramesRemaining(live_game_initialized_, live_game_.simulationFrame(), practice_round_start_frame_);
}

}  // namespace quorvantile

#pragma once

// The local match: player one's arena and the second local arena (player two's arena in a practice
// round, the copy that replays player one's inputs 90 steps late in an offline live game), the
// fixed-step clock that drives them and the practice round's clock and outcome. Headless: it takes
// each step's inputs and says what happened, and the application turns that into its frame events.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "fixed_step.h"
#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"

namespace quorvantile {

// The shot and abilities the local arenas play with.
struct LocalLoadout {
  std::array<PlayerAbilityKind, kPlayerAbilitySlotCount> abilities;
  PlayerPrimaryShotKind shot;
};

// What one practice step did, besides stepping both arenas.
struct PracticeStepOutcome {
  // A countdown number reached for the first time in this step (10 .. 1, and 0 at the end).
  std::optional<std::uint32_t> countdown_announced;
  // The round reached its last frame in this step; the arenas are frozen from now on.
  bool round_ended = false;
};

// What one step of an offline live game did: the delayed copy steps only once 90 inputs are queued.
struct OfflineStepOutcome {
  std::optional<LiveGameInput> delayed_input_stepped;
};

// The default of the steps' `around_update`: each arena's update just runs. A caller may pass its own,
// called as around_update(PracticeArena, update) and calling update() once (to time the arenas apart).
struct RunUpdate {
  template <typename Update>
  void operator()(PracticeArena, const Update& update) const {
    update();
  }
};

class LocalMatch {
 public:
  using AbilityLoadout = std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>;

  LocalMatch();

  // ---- Sessions ----
  // A new session of both arenas from one seed (0 becomes 1) and rank; the round clock starts afresh.
  void start(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities, PlayerPrimaryShotKind shot);
  // The second arena alone, with player one's pattern preset and an empty delay queue.
  void startSecondArena(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities,
                        PlayerPrimaryShotKind shot);
  // Player one's arena started exactly as given, with no round clock or second arena: the arena a
  // networked match's bootstrap describes (its seed as sent, even 0).
  void startPlayerOneArenaAs(const ArenaStart& start);
  // The next round of both arenas in the middle of a frame's steps (a replay's recorded round restart):
  // as start at rank 1, but the fixed-step clock keeps its time.
  void startNextRound(std::uint64_t seed, const AbilityLoadout& abilities, PlayerPrimaryShotKind shot);
  // The practice round starts over from the arena's current frame (the rank command).
  void restartRoundClock();
  // Entering a practice round: the session starts at the next update, with a full round clock.
  void enterPractice();
  // Leaving the game: the session ends and the clock holds no time.
  void stop();
  // Equipment changes take effect at once in both arenas.
  void applyEquipment(const AbilityLoadout& abilities, PlayerPrimaryShotKind shot);
  void applyPrimaryShot(PlayerPrimaryShotKind shot);

  // ---- Fixed-step clock ----
  void addFrameTime(float seconds) { accumulator_seconds_ = accumulateFrameTime(accumulator_seconds_, seconds); }
  bool stepDue() const { return fixedStepDue(accumulator_seconds_); }
  void finishStep() { accumulator_seconds_ -= kFixedStepSeconds; }
  void dropFrameTime() { accumulator_seconds_ = 0.0f; }

  // ---- Steps ----
  // One practice step of both arenas (garbage exchange and rank rule included), then the round clock.
  template <typename AroundUpdate = RunUpdate>
  PracticeStepOutcome stepPractice(const LiveGameInput& player_one, const LiveGameInput& player_two,
                                   bool player_two_auto_garbage, AroundUpdate&& around_update = {}) {
    stepPracticeArenas(live_game_, second_arena_, player_one, player_two, player_two_auto_garbage, around_update);
    return advanceRoundClock();
  }

  // One step of an offline live game: player one's arena fires its own garbage; the second arena
  // replays player one's inputs exactly 90 steps later (PracticeArena::PlayerTwo to `around_update`).
  template <typename AroundUpdate = RunUpdate>
  OfflineStepOutcome stepOfflineLiveGame(const LiveGameInput& player_one, AroundUpdate&& around_update = {}) {
    around_update(PracticeArena::PlayerOne,
                  [&] { live_game_.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, player_one); });
    applyOfflineRankRule(live_game_);
    OfflineStepOutcome outcome;
    outcome.delayed_input_stepped = takeDelayedInput(player_one);
    if (outcome.delayed_input_stepped) {
      around_update(PracticeArena::PlayerTwo, [&] {
        second_arena_.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, *outcome.delayed_input_stepped);
      });
      applyOfflineRankRule(second_arena_);
    }
    return outcome;
  }

  // ---- Reading ----
  LiveGameState& playerOneArena() { return live_game_; }
  const LiveGameState& playerOneArena() const { return live_game_; }
  LiveGameState& secondArena() { return second_arena_; }
  const LiveGameState& secondArena() const { return second_arena_; }
  bool started() const { return live_game_initialized_; }
  // Player one's arena once started, else none: the controlled arena of a networked match, say,
  // exists only once its bootstrap started it.
  const LiveGameState* startedPlayerOneArena() const { return live_game_initialized_ ? &live_game_ : nullptr; }
  LiveGameState* startedPlayerOneArena() { return live_game_initialized_ ? &live_game_ : nullptr; }
  bool secondArenaStarted() const { return second_arena_started_; }
  float accumulatorSeconds() const { return accumulator_seconds_; }
  std::uint64_t seed() const { return live_game_seed_; }
  std::uint32_t secondArenaDelayFrames() const { return second_arena_delay_frames_; }
  bool roundFinished() const { return practice_round_finished_; }
  PracticeRoundWinner roundWinner() const { return practice_round_winner_; }
  std::uint64_t roundStartFrame() const { return practice_round_start_frame_; }
  // The round clock as the last step left it (the screen's countdown).
  std::uint32_t roundTimerFrames() const { return practice_round_timer_frames_; }
  std::uint32_t roundFramesRemaining() const;
  std::optional<std::uint32_t> lastAnnouncedCountdownSeconds() const { return last_announced_countdown_seconds_; }

 private:
  // Advances the round clock after a step; says whether a number was reached and whether the round ended.
  PracticeStepOutcome advanceRoundClock();
  // Queues player one's input for the delayed copy and hands back the one it steps on now, if any.
  std::optional<LiveGameInput> takeDelayedInput(const LiveGameInput& player_one);

  LiveGameState live_game_;
  bool live_game_initialized_ = false;
  float accumulator_seconds_ = 0.0f;
  std::uint64_t live_game_seed_ = 1;
  std::uint32_t practice_round_timer_frames_ = kPracticeRoundFrames;
  std::uint64_t practice_round_start_frame_ = 0;
  bool practice_round_finished_ = false;
  PracticeRoundWinner practice_round_winner_ = PracticeRoundWinner::None;
  std::optional<std::uint32_t> last_announced_countdown_seconds_;
  LiveGameState second_arena_;
  bool second_arena_started_ = false;
  std::uint64_t second_arena_seed_ = 1;
  std::deque<LiveGameInput> second_arena_delayed_inputs_;
  std::uint32_t second_arena_delay_frames_ = kSecondArenaDelayFrames;
};

}  // namespace quorvantile

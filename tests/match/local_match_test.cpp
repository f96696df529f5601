// The local match without a window: the offline live game's delayed copy, the practice round's clock
// as the steps report it, and the session start of both arenas.

#include "local_match.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quorvantile {
namespace {

LiveGameInput sweep(int step) {
  LiveGameInput input;
  input.move_x = (step / 40) % 2 == 0 ? 1.0f : -1.0f;
  input.firing = step % 30 < 20;
  input.ability_triggered[1] = step == 150;
  input.garbage_triggered = step == 200;
  return input;
}

TEST(LocalMatchOffline, TheSecondArenaReplaysPlayerOnesInputsNinetyStepsLate) {
  LocalMatch match;
  match.start(77, 1, kDefaultPlayerAbilityLoadout, PlayerPrimaryShotKind::Homing);
  ASSERT_EQ(match.secondArena().deterministicStateHash(), match.playerOneArena().deterministicStateHash());
  std::vector<std::uint64_t> player_one_hashes;
  for (int step = 0; step < 400; ++step) {
    const OfflineStepOutcome outcome = match.stepOfflineLiveGame(sweep(step));
    player_one_hashes.push_back(match.playerOneArena().deterministicStateHash());
    // Nothing reaches the copy until 91 inputs are queued; then it takes the oldest.
    EXPECT_EQ(outcome.delayed_input_stepped.has_value(), step >= 90) << step;
    if (step >= 90) {
      EXPECT_EQ(outcome.delayed_input_stepped->move_x, sweep(step - 90).move_x) << step;
      EXPECT_EQ(match.secondArena().deterministicStateHash(), player_one_hashes[static_cast<std::size_t>(step - 90)])
          << step;
    }
  }
  EXPECT_EQ(match.secondArena().simulationFrame() + 90, match.playerOneArena().simulationFrame());
}

TEST(LocalMatchPractice, StepsAnnounceEachCountdownNumberOnceAndEndTheRound) {
  LocalMatch match;
  match.enterPractice();
  EXPECT_EQ(match.roundFramesRemaining(), kPracticeRoundFrames);
  match.start(5, 1, kDefaultPlayerAbilityLoadout, kDefaultPlayerPrimaryShot);
  std::vector<std::uint32_t> announced;
  int steps = 0;
  bool ended = false;
  while (!ended && steps < 7000) {
    const PracticeStepOutcome outcome = match.stepPractice({}, {}, false);
    ++steps;
    if (outcome.countdown_announced) {
      announced.push_back(*outcome.countdown_announced);
    }
    ended = outcome.round_ended;
  }
  EXPECT_EQ(steps, static_cast<int>(kPracticeRoundFrames));
  EXPECT_EQ(announced, (std::vector<std::uint32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_TRUE(match.roundFinished());
  EXPECT_EQ(match.roundTimerFrames(), 0u);
  // Idle players on one seed score alike.
  EXPECT_EQ(match.roundWinner(), PracticeRoundWinner::Tie);
  EXPECT_EQ(match.accumulatorSeconds(), 0.0f);

  // A new session starts a fresh round.
  match.start(6, 1, kDefaultPlayerAbilityLoadout, kDefaultPlayerPrimaryShot);
  EXPECT_FALSE(match.roundFinished());
  EXPECT_EQ(match.roundWinner(), PracticeRoundWinner::None);
  EXPECT_EQ(match.roundFramesRemaining(), kPracticeRoundFrames);
  EXPECT_FALSE(match.lastAnnouncedCountdownSeconds().has_value());
}

TEST(LocalMatchSession, BothArenasStartFromOneSeedWithTheEquipmentAndPlayerOnesPreset) {
  LocalMatch match;
  match.playerOneArena().setEnemyPatternPreset(pattern::Preset::DriftSandbox);
  const LocalMatch::AbilityLoadout loadout{PlayerAbilityKind::Gap, PlayerAbilityKind::Bomb, PlayerAbilityKind::None};
  match.start(0, 40, loadout, PlayerPrimaryShotKind::Wide);
  EXPECT_EQ(match.seed(), 1u) << "seed 0 becomes 1";
  for (const LiveGameState* arena : {&match.playerOneArena(), &match.secondArena()}) {
    EXPECT_EQ(arena->randomSeed(), 1u);
    EXPECT_EQ(arena->stats().rank, 40u);
    EXPECT_EQ(arena->playerAbilityInSlot(0), PlayerAbilityKind::Gap);
    EXPECT_EQ(arena->playerPrimaryShotKind(), PlayerPrimaryShotKind::Wide);
    EXPECT_EQ(arena->enemyPatternPreset(), pattern::Preset::DriftSandbox);
  }
  // The fixed-step clock: a 0.1 s frame runs six steps and keeps less than one step.
  match.addFrameTime(0.25f);
  int steps = 0;
  while (match.stepDue()) {
    match.finishStep();
    ++steps;
  }
  EXPECT_EQ(steps, 6);
  EXPECT_LT(match.accumulatorSeconds(), kFixedStepSeconds);
}

}  // namespace
}  // namespace quorvantile

// The match rules every local match and tool share: how an arena starts, the practice round's step
// with its garbage exchange and rank rule, and the round clock and outcome.

#include "quorvantile/sim/match_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "live_game_test_support.h"

namespace quorvantile {
namespace {

TEST(ArenaStart, EveryParameterReachesTheArenaAndTheRankSurvivesTheReset) {
  const ArenaStart start{.loadout = {PlayerAbilityKind::Gap, PlayerAbilityKind::None, PlayerAbilityKind::Bomb},
                         .shot = PlayerPrimaryShotKind::Wide,
                         .preset = pattern::Preset::OrbitSplit,
                         .seed = 0x1234'0000'0007ull,
                         .rank = 77};
  // startArena builds and returns a new arena from the start description; the checks below compare
  // each ArenaStart field with what the arena reports.
  const LiveGameState arena = startArena(start);
  EXPECT_EQ(arena.playerAbilityInSlot(0), PlayerAbilityKind::Gap);
  EXPECT_EQ(arena.playerAbilityInSlot(1), PlayerAbilityKind::None);
  EXPECT_EQ(arena.playerAbilityInSlot(2), PlayerAbilityKind::Bomb);
  EXPECT_EQ(arena.playerPrimaryShotKind(), PlayerPrimaryShotKind::Wide);
  EXPECT_EQ(arena.enemyPatternPreset(), pattern::Preset::OrbitSplit);
  EXPECT_EQ(arena.randomSeed(), start.seed);
  // The rank is set after the reset, which would otherwise put the starting rank back.
  EXPECT_EQ(arena.stats().rank, 77u);
  // Frame 0 shows that starting an arena runs no update, so the first step a caller makes is frame
  // 0.
  EXPECT_EQ(arena.simulationFrame(), 0u);
  EXPECT_EQ(arena.arenaWidth(), kArenaWorldWidth);
  EXPECT_EQ(arena.arenaHeight(), kArenaWorldHeight);
  // The player stands where a reset puts it.
  EXPECT_EQ(arena.player().id, 1u);
}

// The two-argument startArena restarts an existing arena in place; an ArenaStart that names no
// preset leaves the arena's FanVortex in place.
TEST(ArenaStart, WithoutAPresetTheArenaKeepsItsOwnAndARestartEqualsAFreshStart) {
  LiveGameState arena = startArena(ArenaStart{.preset = pattern::Preset::FanVortex, .seed = 5});
  // Two hundred frames of firing leave projectiles, score and frame count behind, so the restart
  // has real state to clear.
  testing::step(arena, testing::firing(), 200);
  startArena(arena, ArenaStart{.seed = 9, .rank = 3});
  EXPECT_EQ(arena.enemyPatternPreset(), pattern::Preset::FanVortex);

  // A used arena started again is indistinguishable from a new one started alike.
  const LiveGameState fresh = startArena(ArenaStart{.preset = pattern::Preset::FanVortex, .seed = 9, .rank = 3});
  // The dump is compared as well as the hash so that any difference shows up as readable text.
  EXPECT_EQ(arena.deterministicStateHash(), fresh.deterministicStateHash());
  EXPECT_EQ(arena.deterministicStateDump(), fresh.deterministicStateDump());
}

// Both arenas share seed 11, so differences between them come only from the inputs and the garbage
// exchange.
class PracticeStep : public ::testing::Test {
 protected:
  LiveGameState one_ = startArena(ArenaStart{.seed = 11});
  LiveGameState two_ = startArena(ArenaStart{.seed = 11});
};

TEST_F(PracticeStep, EachGarbagePressGoesIntoTheOtherArena) {
  struct Case {
    bool one_presses;
    bool two_presses;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    // Each case restarts both arenas so a cooldown or scheduled attack from the previous case
    // cannot carry over.
    one_ = startArena(ArenaStart{.seed = 11});
    two_ = startArena(ArenaStart{.seed = 11});
    LiveGameInput press;
    press.garbage_triggered = true;
    // The final false turns off automatic garbage, so only the pressed inputs send anything.
    stepPracticeArenas(one_, two_, c.one_presses ? press : LiveGameInput{}, c.two_presses ? press : LiveGameInput{},
                       false);
    // Due after the receiver's start-up, counted from the frame it was sent in, named by the sender.
    const std::uint32_t due = 0 + one_.garbageAttackStartupFrames();
    EXPECT_EQ(two_.nextScheduledGarbageAttackSourceArenaId(),
              c.one_presses ? std::optional<std::uint32_t>(kPracticePlayerOneArenaId) : std::nullopt);
    EXPECT_EQ(one_.nextScheduledGarbageAttackSourceArenaId(),
              c.two_presses ? std::optional<std::uint32_t>(kPracticePlayerTwoArenaId) : std::nullopt);
    if (c.one_presses) {
      EXPECT_EQ(two_.nextScheduledGarbageAttackFrame(), due);
      EXPECT_FALSE(one_.canTriggerGarbageAttack()) << "the sender's cooldown runs";
    }
    // Neither arena fires its own: when the attack comes due, only the receiver holds an emitter.
    testing::step(one_, {}, 60);
    testing::step(two_, {}, 60);
    EXPECT_EQ(one_.garbageEmitters().size(), c.two_presses ? 1u : 0u);
    EXPECT_EQ(two_.garbageEmitters().size(), c.one_presses ? 1u : 0u);
  }
}

// With the final argument true, player two sends garbage on any frame it is able to, with no input
// pressed.
TEST_F(PracticeStep, AutomaticGarbageFiresPlayerTwoWheneverItCan) {
  int sent = 0;
  for (int frame = 0; frame < 700; ++frame) {
    // Readiness is read before the step, so the count reflects what the step itself saw.
    const bool ready = two_.canTriggerGarbageAttack();
    stepPracticeArenas(one_, two_, {}, {}, true);
    sent += ready ? 1 : 0;
    // A ready arena always sends, so the step leaves the cooldown running.
    if (ready) {
      EXPECT_FALSE(two_.canTriggerGarbageAttack()) << frame;
    }
  }
  // Once at the start, then once per 300-frame cooldown, all into player one's arena.
  EXPECT_EQ(sent, 3);
  // Player one never sends, so player two's arena never receives an emitter.
  EXPECT_TRUE(two_.garbageEmitters().empty());
  // The last attack may still be waiting for its start-up, so player one must hold either an
  // emitter or a scheduled attack.
  EXPECT_FALSE(one_.garbageEmitters().empty() && !one_.nextScheduledGarbageAttackFrame());
}

TEST_F(PracticeStep, TheRankFollowsTheScoreInBothArenasEverySixtiethFrame) {
  one_.setRank(50);
  two_.setRank(90);
  // Fifty-nine steps cover frames 0 to 58, so neither rank may change yet.
  for (int frame = 1; frame < 60; ++frame) {
    stepPracticeArenas(one_, two_, {}, {}, false);
  }
  EXPECT_EQ(one_.stats().rank, 50u);
  EXPECT_EQ(two_.stats().rank, 90u);
  // The sixtieth step brings simulationFrame to 60, which is when the rank rule applies.
  stepPracticeArenas(one_, two_, {}, {}, false);
  ASSERT_EQ(one_.simulationFrame(), 60u);
  // A score of 0 to 999 gives rank 1, and 1000 gives rank 2; the last check pins this case to rank
  // 1.
  EXPECT_EQ(one_.stats().rank, one_.stats().score / 1000 + 1);
  EXPECT_EQ(two_.stats().rank, two_.stats().score / 1000 + 1);
  EXPECT_LT(one_.stats().score, 1000u);
}

// A round lasts 5940 frames counted from the start frame, and the remaining count clamps at 0. The
// countdown number appears only in the last 600 frames and equals the remaining count divided by
// 60, rounded up: 541 gives 10, 540 gives 9, and 61 gives 2.
TEST(PracticeClock, RemainingFramesAndCountdownNumbers) {
  struct Case {
    std::uint64_t frame;
    std::uint64_t start;
    std::uint32_t remaining;
    std::optional<std::uint32_t> number;
    bool over;
  };
  // The start frame shifts the whole clock, so frame 100 started at 100 reads the same as frame 0
  // started at 0.
  const Case cases[] = {
      {0, 0, 5940, std::nullopt, false},
      {100, 100, 5940, std::nullopt, false},
      {1, 0, 5939, std::nullopt, false},
      {5339, 0, 601, std::nullopt, false},
      {5340, 0, 600, 10, false},
      {5399, 0, 541, 10, false},
      {5400, 0, 540, 9, false},
      {5879, 0, 61, 2, false},
      {5880, 0, 60, 1, false},
      {5939, 0, 1, 1, false},
      {5940, 0, 0, 0, true},
      {7000, 0, 0, 0, true},
      {1000 + 5940, 1000, 0, 0, true},
      {1000 + 5340, 1000, 600, 10, false},
  };
  for (const Case& c : cases) {
    const PracticeClockReading reading = readPracticeClock(c.frame, c.start);
    EXPECT_EQ(reading.frames_remaining, c.remaining) << c.frame << " from " << c.start;
    EXPECT_EQ(reading.countdown_number, c.number) << c.frame << " from " << c.start;
    EXPECT_EQ(reading.round_over, c.over) << c.frame << " from " << c.start;
  }
}

// Numbers are recorded only when they change, so eleven distinct values, from 10 down to 0, each
// appear once.
TEST(PracticeClock, CountdownAnnouncesTenDownToZeroOncePerSecond) {
  std::vector<std::uint32_t> announced;
  std::optional<std::uint32_t> last;
  for (std::uint64_t frame = 1; frame <= kPracticeRoundFrames; ++frame) {
    const PracticeClockReading reading = readPracticeClock(frame, 0);
    if (reading.countdown_number && reading.countdown_number != last) {
      announced.push_back(*reading.countdown_number);
    }
    last = reading.countdown_number;
  }
  EXPECT_EQ(announced, (std::vector<std::uint32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

// With the first argument false, the full 5940 is returned whatever the frame; a frame past the
// round clamps to 0.
TEST(PracticeClock, FramesRemainingForTheScreen) {
  EXPECT_EQ(practiceFramesRemaining(false, 3000, 0), 5940u);
  EXPECT_EQ(practiceFramesRemaining(true, 0, 0), 5940u);
  EXPECT_EQ(practiceFramesRemaining(true, 3000, 0), 2940u);
  EXPECT_EQ(practiceFramesRemaining(true, 9000, 0), 0u);
}

// A missing player-two score counts as 0, so a player-one score of 0 ties and a score of 1 wins.
TEST(PracticeRound, WinnerFollowsTheScores) {
  struct Case {
    std::uint64_t one;
    std::optional<std::uint64_t> two;
    PracticeRoundWinner winner;
  };
  for (const Case c : {Case{10, 5, PracticeRoundWinner::PlayerOne}, Case{5, 10, PracticeRoundWinner::PlayerTwo},
                       Case{7, 7, PracticeRoundWinner::Tie}, Case{0, std::nullopt, PracticeRoundWinner::Tie},
                       Case{1, std::nullopt, PracticeRoundWinner::PlayerOne}, Case{0, 0, PracticeRoundWinner::Tie}}) {
    EXPECT_EQ(decidePracticeRoundWinner(c.one, c.two), c.winner) << c.one;
  }
}

// A rank is produced only on multiples of 60 frames. It is the score divided by 1000 plus 1,
// capped at 255: 254999 gives 255, and 255000 would give 256 but is held at 255.
TEST(OfflineRank, FollowsScoreEverySixtiethFrame) {
  struct Case {
    std::uint64_t frame;
    std::uint64_t score;
    std::optional<std::uint32_t> rank;
  };
  for (const Case c :
       {Case{60, 0, 1}, Case{59, 5000, std::nullopt}, Case{61, 5000, std::nullopt}, Case{120, 999, 1},
        Case{120, 1000, 2}, Case{180, 254999, 255}, Case{240, 255000, 255}, Case{300, 10'000'000, 255}}) {
    EXPECT_EQ(offlineRankAfterStep(c.frame, c.score), c.rank) << c.frame << " " << c.score;
  }
}

}  // namespace
}  // namespace quorvantile

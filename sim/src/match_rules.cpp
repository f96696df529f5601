/*
 * Starts an arena from an ArenaStart, applies the offline rank rule on fixed frame periods, passes
 * garbage attacks from one arena to another, and reads the practice round clock and winner. The
 * practice helpers work on two arenas with their inputs, and each call consumes both garbage
 * flags, so an attack request is acted on once.
 */
#include "quorvantile/sim/match_rules.h"

#include <algorithm>

namespace quorvantile {

// Order matters. The preset is set before reset, which rebuilds the pattern runtime from it; the
// seed is set before reset, which reseeds from it; and the rank is set after reset, which restores
// the starting rank.
void startArena(LiveGameState& arena, const ArenaStart& start) {
  arena.setPlayerAbilityLoadout(start.loadout);
  arena.setPlayerPrimaryShotKind(start.shot);
  if (start.preset) {
    arena.setEnemyPatternPreset(*start.preset);
  }
  arena.setRandomSeed(start.seed);
  arena.reset(start.width, start.height);
  arena.setRank(start.rank);
}

LiveGameState startArena(const ArenaStart& start) {
  LiveGameState arena(makeDefaultLiveGameConfig());
  startArena(arena, start);
  return arena;
}

// Fires only on frames that are multiples of kRankRulePeriodFrames, frame 0 included. A score of
// 4500 gives rank 5, scores from 254000 up give 255, and setRank still clamps the result.
std::optional<std::uint32_t> offlineRankAfterStep(std::uint64_t frame, std::uint64_t score) {
  if (frame % kRankRulePeriodFrames != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(255, score / 1000 + 1));
}

void applyOfflineRankRule(LiveGameState& arena) {
  if (const std::optional<std::uint32_t> rank = offlineRankAfterStep(arena.simulationFrame(), arena.stats().score)) {
    arena.setRank(*rank);
  }
}

// A sender with no attack ready sends nothing. The attack lands garbageAttackStartupFrames after
// the receiver's current frame, with that frame number truncated to 32 bits.
void sendGarbageAttack(LiveGameState& sender, LiveGameState& receiver, std::uint32_t source_arena_id) {
  if (!sender.tryConsumeGarbageAttack()) {
    return;
  }
  const GarbageEmitterPattern pattern = receiver.sampleGarbageEmitterPattern();
  const std::uint32_t bonus_level = sender.garbageAttackAuthoredRankBonusLevel();
  const auto spawn_frame =
      static_cast<std::uint32_t>(receiver.simulationFrame() + receiver.garbageAttackStartupFrames());
  // The pattern and frame are always in range, and the sender's cooldown of seconds keeps the receiving
  // queue far below its bound, so the attack is always taken.
  receiver.scheduleGarbageAttack(spawn_frame, source_arena_id, pattern, bonus_level);
}

void applyAutomaticGarbage(const LiveGameState& player_two_arena, LiveGameInput& player_two) {
  if (player_two_arena.canTriggerGarbageAttack()) {
    player_two.garbage_triggered = true;
  }
}

// Automatic garbage is decided first, so it is sent in the same call. Player one's attack goes out
// before player two's, and both flags are cleared so each request is sent once.
void exchangePracticeGarbage(LiveGameState& player_one_arena, LiveGameState& player_two_arena,
                             LiveGameInput& player_one, LiveGameInput& player_two, bool player_two_auto_garbage) {
  if (player_two_auto_garbage) {
    applyAutomaticGarbage(player_two_arena, player_two);
  }
  if (player_one.garbage_triggered) {
    sendGarbageAttack(player_one_arena, player_two_arena, kPracticePlayerOneArenaId);
  }
  if (player_two.garbage_triggered) {
    sendGarbageAttack(player_two_arena, player_one_arena, kPracticePlayerTwoArenaId);
  }
  player_one.garbage_triggered = false;
  player_two.garbage_triggered = false;
}

void stepPracticeArenas(LiveGameState& player_one_arena, LiveGameState& player_two_arena, LiveGameInput player_one,
                        LiveGameInput player_two, bool player_two_auto_garbage) {
  stepPracticeArenas(player_one_arena, player_two_arena, player_one, player_two, player_two_auto_garbage,
                     [](PracticeArena, const auto& update) { update(); });
}

// At or before the start frame the reading stays default-constructed. The countdown appears only
// in the last kPracticeCountdownFrames and equals the frames left divided by 60, rounded up: 61
// frames show 2, and 60 frames show 1.
PracticeClockReading readPracticeClock(std::uint64_t frame, std::uint64_t start_frame) {
  PracticeClockReading reading;
  if (frame <= start_frame) {
    return reading;
  }
  const std::uint64_t elapsed = frame - start_frame;
  if (elapsed >= kPracticeRoundFrames) {
    reading.frames_remaining = 0;
    reading.countdown_number = 0;
    reading.round_over = true;
    return reading;
  }
  reading.frames_remaining = kPracticeRoundFrames - static_cast<std::uint32_t>(elapsed);
  // Frames left plus 59, so the number is the remaining whole seconds rounded up.
  const std::uint64_t rounding = (kPracticeRoundFrames + 59) - elapsed;
  if (reading.frames_remaining <= kPracticeCountdownFrames) {
    reading.countdown_number = static_cast<std::uint32_t>(rounding / 60);
  }
  return reading;
}

std::uint32_t practiceFramesRemaining(bool arena_started, std::uint64_t frame, std::uint64_t start_frame) {
  if (!arena_started) {
    return kPracticeRoundFrames;
  }
  return readPracticeClock(frame, start_frame).frames_remaining;
}

// A missing second score counts as 0, so player one wins any such round with a positive score.
PracticeRoundWinner decidePracticeRoundWinner(std::uint64_t player_one_score,
                                              std::optional<std::uint64_t> player_two_score) {
  const std::uint64_t other = player_two_score.value_or(0);
  if (player_one_score > other) {
    return PracticeRoundWinner::PlayerOne;
  }
  if (player_one_score == other) {
    return PracticeRoundWinner::Tie;
  }
  return PracticeRoundWinner::PlayerTwo;
}

}  // namespace quorvantile

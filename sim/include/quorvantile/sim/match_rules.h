#pragma once

// The rules of a local match, headless and deterministic: how an arena starts from its session
// parameters, the practice round's step (garbage exchange, both updates, the rank rule), the round
// clock and its outcome. The client's practice round, arena_replay --versus, the benchmarks and the
// tests all call these, so there is one definition of each.
//
//   LiveGameState arena = startArena(ArenaStart{.seed = 42});
//   stepPracticeArenas(one, two, input_one, input_two, false);

#include <array>
#include <cstdint>
#include <optional>

#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/pattern_runtime_fwd.h"

namespace quorvantile {

// ---- Starting an arena ----

// The session parameters an arena starts from. The defaults are those of a fresh practice round
// before the seed is drawn.
struct ArenaStart {
  std::array<PlayerAbilityKind, kPlayerAbilitySlotCount> loadout = kDefaultPlayerAbilityLoadout;
  PlayerPrimaryShotKind shot = kDefaultPlayerPrimaryShot;
  // Set only where the session changes the preset; empty keeps the arena's own.
  std::optional<pattern::Preset> preset = std::nullopt;
  std::uint64_t seed = 1;
  std::uint32_t rank = 1;
  float width = kArenaWorldWidth;
  float height = kArenaWorldHeight;
};

// Starts `arena` afresh, in the one order every arena is started in: loadout, primary shot, preset
// (when given), seed, reset to the arena size, rank. Because reset rebuilds the pattern runtime
// before the rank is set, the runtime is built for the configuration's starting rank.
void startArena(LiveGameState& arena, const ArenaStart& start);

// A new arena from the default configuration, started as above.
LiveGameState startArena(const ArenaStart& start);

// ---- Rank rule of offline arenas ----

inline constexpr std::uint64_t kRankRulePeriodFrames = 60;

// Every 60th frame an offline arena's rank follows its score: min(255, score / 1000 + 1).
std::optional<std::uint32_t> offlineRankAfterStep(std::uint64_t frame, std::uint64_t score);

// Applies the rule above to an arena after its update.
void applyOfflineRankRule(LiveGameState& arena);

// ---- Practice round step ----

// How the two practice arenas name each other as the source of a garbage attack.
inline constexpr std::uint32_t kPracticePlayerOneArenaId = 1;
inline constexpr std::uint32_t kPracticePlayerTwoArenaId = 2;

// A garbage press of the sender, when its cooldown allows, schedules an attack in the receiver: the
// pattern is drawn from the receiver first, then the sender's bonus level and the receiver's clock
// are read; the attack is due after the receiver's start-up delay.
void sendGarbageAttack(LiveGameState& sender, LiveGameState& receiver, std::uint32_t source_arena_id);

// One fixed step of a practice round: with `player_two_auto_garbage`, player two presses garbage
// whenever the second arena allows it; each player's garbage press goes into the other arena (an
// arena never fires its own), then player one's arena and player two's arena update and the rank
// rule runs on player two's arena, then on player one's.
void stepPracticeArenas(LiveGameState& player_one_arena, LiveGameState& player_two_arena, LiveGameInput player_one,
                        LiveGameInput player_two, bool player_two_auto_garbage);

enum class PracticeArena {
  PlayerOne,
  PlayerTwo
};

// With automatic garbage, player two presses garbage whenever the second arena allows it.
void applyAutomaticGarbage(const LiveGameState& player_two_arena, LiveGameInput& player_two);

// The garbage half of a practice step: automatic garbage, then each press into the other arena; both
// presses are then cleared, since an arena never fires its own in practice.
void exchangePracticeGarbage(LiveGameState& player_one_arena, LiveGameState& player_two_arena,
                             LiveGameInput& player_one, LiveGameInput& player_two, bool player_two_auto_garbage);

// The practice step above, with each arena's update handed to `around_update(arena, update)`, which
// must call `update()` once (a caller times the two arenas apart this way).
template <typename AroundUpdate>
void stepPracticeArenas(LiveGameState& player_one_arena, LiveGameState& player_two_arena, LiveGameInput player_one,
                        LiveGameInput player_two, bool player_two_auto_garbage, AroundUpdate&& around_update) {
  exchangePracticeGarbage(player_one_arena, player_two_arena, player_one, player_two, player_two_auto_garbage);
  around_update(PracticeArena::PlayerOne,
                [&] { player_one_arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, player_one); });
  around_update(PracticeArena::PlayerTwo, [&] {
    player_two_arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, player_two);
    applyOfflineRankRule(player_two_arena);
  });
  applyOfflineRankRule(player_one_arena);
}

// ---- Practice round clock and outcome ----

inline constexpr std::uint32_t kPracticeRoundFrames = 5940;
// Countdown numbers are announced only in the last 600 frames of the round.
inline constexpr std::uint32_t kPracticeCountdownFrames = 600;

enum class PracticeRoundWinner : std::int32_t {
  None = 0,
  PlayerOne = 1,
  PlayerTwo = 2,
  Tie = 3,
};

struct PracticeClockReading {
  std::uint32_t frames_remaining = kPracticeRoundFrames;
  // The number to announce this step (10 .. 1, and 0 at the end); empty outside the last 600 frames
  // and before the round has started.
  std::optional<std::uint32_t> countdown_number;
  bool round_over = false;
};

// The round clock after a step that left the arena at `frame`, for a round started at `start_frame`.
PracticeClockReading readPracticeClock(std::uint64_t frame, std::uint64_t start_frame);

// Frames left for the screen: the whole round until the arena has passed the start frame.
std::uint32_t practiceFramesRemaining(bool arena_started, std::uint64_t frame, std::uint64_t start_frame);

// Higher score wins; equal scores are a tie. A missing second arena scores 0.
PracticeRoundWinner decidePracticeRoundWinner(std::uint64_t player_one_score,
                                              std::optional<std::uint64_t> player_two_score);

}  // namespace quorvantile

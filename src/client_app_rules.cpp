/*
 * Implements the header's stateless rules: capping the frame accumulator, reading the practice
 * round's clock from frame numbers, choosing the round winner, the periodic offline rank, and the
 * overlay menu's row tables and index wrapping. Nothing keeps state between calls; callers pass
 * counters, scores and menu state in and keep the results.
 */
#include "client_app_rules.h"

#include <algorithm>
#include <span>

namespace quorvantile {

float accumulateFrameTime(float accumulator_seconds, float frame_seconds) {
  const float sum = accumulator_seconds + frame_seconds;
  // Example: an accumulator of 0.02 s plus a 0.5 s stall gives 0.52, which becomes 0.1. The rest
  // of the stall is dropped instead of being simulated in a burst.
  return sum < kMaxAccumulatedSeconds ? sum : kMaxAccumulatedSeconds;
}

bool fixedStepDue(float accumulator_seconds) { return accumulator_seconds >= kFixedStepSeconds; }

PracticeClockReading readPracticeClock(std::uint64_t frame, std::uint64_t start_frame) {
  PracticeClockReading reading;
  // At or before the start frame the reading keeps its defaults: the full round, no number and not
  // over.
  if (frame <= start_frame) {
    return reading;
  }
  const std::uint64_t elapsed = frame - start_frame;
  // From 5940 elapsed frames on, the round is over and 0 is the number to announce.
  if (elapsed >= kPracticeRoundFrames) {
    reading.frames_remaining = 0;
    reading.countdown_number = 0;
    reading.round_over = true;
    return reading;
  }
  // elapsed is below 5940 here, so the narrowing cast cannot lose bits.
  reading.frames_remaining = kPracticeRoundFrames - static_cast<std::uint32_t>(elapsed);
  // Frames left plus 59, so the number is the remaining whole seconds rounded up.
  const std::uint64_t rounding = (kPracticeRoundFrames + 59) - elapsed;
  if (reading.frames_remaining <= kPracticeCountdownFrames) {
    // Set on every step inside the last 600 frames. Examples: elapsed 5340 leaves 600 frames,
    // (5999 - 5340) / 60 = 10; elapsed 5400 leaves 540, giving 9; elapsed 5939 leaves 1, giving 60
    // / 60 = 1.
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

PracticeRoundWinner decidePracticeRoundWinner(std::uint64_t player_one_score,
                                              std::optional<std::uint64_t> player_two_score) {
  // A missing second arena counts as 0, so a solo round is a win with any positive score and a tie
  // at 0.
  const std::uint64_t other = player_two_score.value_or(0);
  if (player_one_score > other) {
    return PracticeRoundWinner::PlayerOne;
  }
  if (player_one_score == other) {
    return PracticeRoundWinner::Tie;
  }
  return PracticeRoundWinner::PlayerTwo;
}

std::optional<std::uint32_t> offlineRankAfterStep(std::uint64_t frame, std::uint64_t score) {
  // Only frames that are multiples of 60, frame 0 included, produce a rank; otherwise the result
  // is empty.
  if (frame % kRankRulePeriodFrames != 0) {
    return std::nullopt;
  }
  // Example: a score of 4500 gives 4 + 1 = 5; any score from 254000 up gives the cap of 255.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(255, score / 1000 + 1));
}

namespace {

// What each main-page row does, top to bottom, in a state.
std::span<const MainMenuAction> mainMenuRows(ClientAppState state, bool networked_live_game) {
  // A networked live game offers no leave or equipment row, only close, disconnect and exit.
  if (state == ClientAppState::LiveGame && networked_live_game) {
    static constexpr MainMenuAction kNetworkedRows[] = {MainMenuAction::CloseMenu, MainMenuAction::DisconnectFromMatch,
                                                        MainMenuAction::ExitGame};
    return kNetworkedRows;
  }
  if (state == ClientAppState::Practice || state == ClientAppState::LiveGame) {
    // Row 2 is the equipment entry, shown locked while a game runs.
    static constexpr MainMenuAction kGameRows[] = {MainMenuAction::CloseMenu,   MainMenuAction::LeaveGame,
                                                   MainMenuAction::None,        MainMenuAction::PushControls,
                                                   MainMenuAction::PushSound,   MainMenuAction::PushHelp,
                                                   MainMenuAction::ExitGame};
    return kGameRows;
  }
  // Title and lobby share the list; only the first row differs (see mainMenuAction).
  static constexpr MainMenuAction kTitleAndLobbyRows[] = {MainMenuAction::CloseMenu,    MainMenuAction::PushEquipment,
                                                          MainMenuAction::PushControls, MainMenuAction::PushSound,
                                                          MainMenuAction::PushHelp,     MainMenuAction::ExitGame};
  return kTitleAndLobbyRows;
}

}  // namespace

int mainMenuItemCount(ClientAppState state, bool networked_live_game) {
  return static_cast<int>(mainMenuRows(state, networked_live_game).size());
}

MainMenuAction mainMenuAction(ClientAppState state, bool networked_live_game, int index) {
  const std::span<const MainMenuAction> rows = mainMenuRows(state, networked_live_game);
  // Out-of-range rows, negative ones included, do nothing.
  if (index < 0 || index >= static_cast<int>(rows.size())) {
    return MainMenuAction::None;
  }
  // Title and Lobby share a table, but Title's first row enters practice while Lobby's closes the
  // menu.
  if (index == 0 && state == ClientAppState::Title) {
    return MainMenuAction::EnterPractice;
  }
  return rows[static_cast<std::size_t>(index)];
}

int overlayMenuItemCount(OverlayMenuPage page, ClientAppState state, bool networked_live_game,
                         int modal_option_count) {
  switch (page) {
    case OverlayMenuPage::Main:
      return mainMenuItemCount(state, networked_live_game);
    case OverlayMenuPage::Equipment:
      return 4;
    case OverlayMenuPage::SelectionModal:
      // A negative option count is treated as an empty picker.
      return std::max(0, modal_option_count);
    case OverlayMenuPage::Sound:
      return 3;
    case OverlayMenuPage::Controls:
    case OverlayMenuPage::Help:
      return 0;
  }
  // Reached only for a value outside the enum's named pages.
  return 0;
}

int wrapMenuIndex(int index, int count, int delta) {
  if (count <= 0) {
    // Avoids dividing by zero on a page without rows.
    return index;
  }
  // A stale index (the page shrank) is brought back into range before it moves.
  const int base = ((index % count) + count) % count;
  // delta is reduced first, so base + count + delta % count is never negative. Example: index 7,
  // count 6, delta -1 gives base 1, then (1 + 6 - 1) % 6 = 0.
  return (base + count + delta % count) % count;
}

std::vector<OverlayMenuState> freshOverlayMenuStack() { return {OverlayMenuState{OverlayMenuPage::Main, 0}}; }

bool equipmentEditingLocked(ClientAppState state) {
  return state == ClientAppState::Practice || state == ClientAppState::LiveGame;
}

}  // namespace quorvantile

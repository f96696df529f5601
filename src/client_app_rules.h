#pragma once

// Window-free rules of the application: the fixed-step clock, the practice round's clock and outcome,
// the offline rank rule, and the overlay menu's pages and main-page actions. ClientApp drives them;
// tests call them directly.

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvantile {

enum class ClientAppState : std::int32_t {
  Title = 0,
  Lobby = 1,
  Practice = 2,
  LiveGame = 3,
};

enum class PracticeRoundWinner : std::int32_t {
  None = 0,
  PlayerOne = 1,
  PlayerTwo = 2,
  Tie = 3,
};

// ---- Fixed-step clock ----

// One simulation step: 1/60 s as a float (0.016666668).
inline constexpr float kFixedStepSeconds = 1.0f / 60.0f;
// Unsimulated time never exceeds this, so one frame runs at most six steps.
inline constexpr float kMaxAccumulatedSeconds = 0.1f;
inline constexpr float kArenaWorldWidth = 480.0f;
inline constexpr float kArenaWorldHeight = 640.0f;

// Adds a frame's time to the accumulator; a sum that is not below the cap becomes exactly the cap.
float accumulateFrameTime(float accumulator_seconds, float frame_seconds);
// True while the accumulator holds at least one whole step.
bool fixedStepDue(float accumulator_seconds);

// ---- Practice round ----

inline constexpr std::uint32_t kPracticeRoundFrames = 5940;
// Countdown numbers are announced only in the last 600 frames of the round.
inline constexpr std::uint32_t kPracticeCountdownFrames = 600;
// How the two practice arenas name each other as the source of a garbage attack.
inline constexpr std::uint32_t kPracticePlayerOneArenaId = 1;
inline constexpr std::uint32_t kPracticePlayerTwoArenaId = 2;
// The second local arena of an offline live game replays the player's inputs this many steps late.
inline constexpr std::uint32_t kSecondArenaDelayFrames = 90;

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

// ---- Offline rank rule ----

inline constexpr std::uint64_t kRankRulePeriodFrames = 60;

// Every 60th frame an offline arena's rank follows its score: min(255, score / 1000 + 1).
std::optional<std::uint32_t> offlineRankAfterStep(std::uint64_t frame, std::uint64_t score);

// ---- Overlay menu ----

enum class OverlayMenuPage : std::int32_t {
  Main = 0,
  Equipment = 1,
  SelectionModal = 2,
  Controls = 3,
  Sound = 4,
  Help = 5,
};

struct OverlayMenuState {
  OverlayMenuPage page = OverlayMenuPage::Main;
  std::int32_t selected_index = 0;
};

// What activating a main-page row does.
enum class MainMenuAction {
  None,
  CloseMenu,
  DisconnectFromMatch,
  EnterPractice,
  LeaveGame,
  PushEquipment,
  PushControls,
  PushSound,
  PushHelp,
  ExitGame,
};

int mainMenuItemCount(ClientAppState state, bool networked_live_game);
MainMenuAction mainMenuAction(ClientAppState state, bool networked_live_game, int index);

// Rows of a page; `modal_option_count` is the option count of the open picker (0 without one).
int overlayMenuItemCount(OverlayMenuPage page, ClientAppState state, bool networked_live_game,
                         int modal_option_count);

// Moves a highlight by `delta` with wrap-around at both ends; a page without rows keeps its index.
int wrapMenuIndex(int index, int count, int delta);

// The stack every open and close starts from: the main page with its first row highlighted.
std::vector<OverlayMenuState> freshOverlayMenuStack();

// The equipment list is read-only while a game is running.
bool equipmentEditingLocked(ClientAppState state);

}  // namespace quorvantile

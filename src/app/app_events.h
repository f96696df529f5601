#pragma once

// What happened in the application during one frame, in order, for the services that react to it
// (sound cues for menu moves, the countdown and the round's end, the gameplay sound of each local arena
// step). The frame clears the list at its start; the update appends; services read it after the update,
// so nothing calls them from the middle of the frame.

#include <cstdint>
#include <span>
#include <vector>

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// Which local arena a step belongs to.
enum class LocalArenaRole : std::uint8_t {
  PlayerOne = 0,    // the player's own arena
  PlayerTwo = 1,    // player two's arena in a practice round
  DelayedCopy = 2,  // the offline live game's copy replaying player one's inputs 90 steps late
};

enum class AppEventKind : std::uint8_t {
  MenuNavigated,       // the menu's highlight moved
  MenuConfirmed,       // a menu row was confirmed or a page backed out of
  CountdownAnnounced,  // the practice round's countdown reached `countdown_value`
  PracticeRoundEnded,  // the practice round reached its last frame
  LocalArenaStepped,   // a local arena stepped once; `audio_frame` is what it sounded
};

struct AppEvent {
  AppEventKind kind = AppEventKind::MenuNavigated;
  std::uint32_t countdown_value = 0;
  LocalArenaRole arena = LocalArenaRole::PlayerOne;
  // Two local players share the screen (a practice round).
  bool local_multiplayer = false;
  LiveGameAudioFrame audio_frame{};
};

class AppEventList {
 public:
  void clear() { events_.clear(); }
  void push(const AppEvent& event) { events_.push_back(event); }
  void push(AppEventKind kind) { events_.push_back(AppEvent{.kind = kind}); }
  std::span<const AppEvent> events() const { return events_; }

 private:
  std::vector<AppEvent> events_;
};

}  // namespace quorvantile

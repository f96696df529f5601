#pragma once

// Rebuilds each frame's inputs from a replay's change events, for frames asked in order 0, 1, 2, ...

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "replay/replay_records.h"

namespace quorvantile::replay {

struct ReplayFrameInputs {
  LiveGameInput player_one;
  LiveGameInput player_two;
  // A new practice round starts before this frame's step.
  bool round_restart = false;
};

class ReplayInputTimeline {
 public:
  // Sorts the events by frame, then id: within a frame, held changes come before presses.
  explicit ReplayInputTimeline(std::vector<ReplayInputEvent> events);

  // Player one's input of the frame (consumes the frame's events).
  LiveGameInput inputForFrame(std::uint32_t frame);
  // Both players' inputs of the frame and whether a round restarts before it (consumes its events).
  ReplayFrameInputs frameInputs(std::uint32_t frame);
  void reset();

 private:
  struct PlayerTrack {
    LiveGameInput held;
    std::uint16_t pending_axis_low = 0;
  };

  std::vector<ReplayInputEvent> events_;
  std::size_t cursor_ = 0;
  // Held inputs of player one and player two; their press flags stay false.
  std::array<PlayerTrack, 2> held_{};
};

}  // namespace quorvantile::replay

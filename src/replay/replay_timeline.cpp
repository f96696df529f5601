/*
 * Rebuilds per-frame inputs from sorted events by moving a cursor forward through the events. For
 * each player, a track keeps the held state that persists between frames. Presses are set only in
 * the returned frame input, and a stick's low bits wait in the track until the matching high event
 * arrives. Events are consumed only when their exact frame is asked for, so frames must be asked
 * for in order, and reset starts again from frame 0.
 */
#include "replay/replay_timeline.h"

#include <algorithm>
#include <bit>

namespace quorvantile::replay {
namespace {

enum class EventKind {
  Held,
  Press,
  AxisLow,
  AxisHigh,
  RoundRestart,
  Unknown
};

// player indexes held_, with 0 for player one and 1 for player two.
struct ClassifiedEvent {
  EventKind kind = EventKind::Unknown;
  std::size_t player = 0;
  ReplayInputId base = ReplayInputId::Left;
};

// For example, 29 gives player 1 and MoveYHigh. Ids 14 and 15, and shifted ids with no case,
// become Unknown with player 0.
ClassifiedEvent classify(ReplayInputId id) {
  if (id == ReplayInputId::RoundRestart) {
    return {EventKind::RoundRestart};
  }
  auto raw = static_cast<std::uint8_t>(id);
  std::size_t player = 0;
  if (raw >= kPlayerTwoIdOffset) {
    raw = static_cast<std::uint8_t>(raw - kPlayerTwoIdOffset);
    player = 1;
  }
  const auto base = static_cast<ReplayInputId>(raw);
  switch (base) {
    case ReplayInputId::Left:
    case ReplayInputId::Right:
    case ReplayInputId::Up:
    case ReplayInputId::Down:
    case ReplayInputId::Fire:
    case ReplayInputId::Focus:
      return {EventKind::Held, player, base};
    case ReplayInputId::Ability1:
    case ReplayInputId::Ability2:
    case ReplayInputId::Ability3:
    case ReplayInputId::Garbage:
      return {EventKind::Press, player, base};
    case ReplayInputId::MoveXLow:
    case ReplayInputId::MoveYLow:
      return {EventKind::AxisLow, player, base};
    case ReplayInputId::MoveXHigh:
    case ReplayInputId::MoveYHigh:
      return {EventKind::AxisHigh, player, base};
    default:
      return {};
  }
}

// The held fields of `held` with the press flags of `frame_input`.
void copyHeldFields(LiveGameInput& frame_input, const LiveGameInput& held) {
  // Press flags already set in frame_input are kept, so a later held or axis event within the same
  // frame does not erase them.
  frame_input.move_x = held.move_x;
  frame_input.move_y = held.move_y;
  frame_input.firing = held.firing;
  frame_input.focused = held.focused;
}

}  // namespace

// Sorting by id puts, within each frame, the held ids (0-5) before presses and before the axis low
// and high ids (10-13), so an axis value overrides its direction event and the low half comes
// before the high half.
ReplayInputTimeline::ReplayInputTimeline(std::vector<ReplayInputEvent> events) : events_(std::move(events)) {
  std::sort(events_.begin(), events_.end(), [](const ReplayInputEvent& a, const ReplayInputEvent& b) {
    if (a.frame_index != b.frame_index) {
      return a.frame_index < b.frame_index;
    }
    return static_cast<std::uint8_t>(a.input_id) < static_cast<std::uint8_t>(b.input_id);
  });
}

// Player two's input and the restart flag are dropped, but their events are still consumed.
LiveGameInput ReplayInputTimeline::inputForFrame(std::uint32_t frame) { return frameInputs(frame).player_one; }

ReplayFrameInputs ReplayInputTimeline::frameInputs(std::uint32_t frame) {
  ReplayFrameInputs result;
  // Each frame starts from the held state, so inputs that did not change carry over and press
  // flags start false.
  copyHeldFields(result.player_one, held_[0].held);
  copyHeldFields(result.player_two, held_[1].held);
  for (; cursor_ < events_.size() && events_[cursor_].frame_index == frame; ++cursor_) {
    const ReplayInputEvent& event = events_[cursor_];
    const ClassifiedEvent kind = classify(event.input_id);
    PlayerTrack& track = held_[kind.player];
    LiveGameInput& frame_input = kind.player == 0 ? result.player_one : result.player_two;
    switch (kind.kind) {
      case EventKind::Held:
        setInputById(track.held, kind.base, event.pressed);
        copyHeldFields(frame_input, track.held);
        break;
      case EventKind::Press:
        // A press event sets its flag whatever its pressed field says.
        setInputById(frame_input, kind.base, true);
        break;
      case EventKind::AxisLow:
        // Kept until the high event of the same track arrives.
        track.pending_axis_low = event.value;
        break;
      case EventKind::AxisHigh: {
        // For example, a low value of 0x0000 and a high value of 0xBF00 give bits 0xBF000000,
        // which is -0.5.
        const float value =
            std::bit_cast<float>(static_cast<std::uint32_t>(event.value) << 16 | track.pending_axis_low);
        // A recorded stick is always within its range; anything else comes from a damaged file.
        if (value >= -1.0f && value <= 1.0f) {
          (kind.base == ReplayInputId::MoveXHigh ? track.held.move_x : track.held.move_y) = value;
          copyHeldFields(frame_input, track.held);
        }
        break;
      }
      case EventKind::RoundRestart:
        result.round_restart = true;
        break;
      case EventKind::Unknown:
        break;
    }
  }
  return result;
}

// Clears both the held state and any pending low half, so playback can start again from frame 0.
void ReplayInputTimeline::reset() {
  cursor_ = 0;
  held_ = {};
}

}  // namespace quorvantile::replay

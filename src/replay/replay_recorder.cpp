/*
 * Records a session's inputs as change events into a ReplayDocument, from begin until
 * finishAndSave. For each frame, appendPlayerInput compares a player's input with the one stored
 * from that player's previous frame. A held id is written when its state changes, an axis only
 * when it leaves the -1/0/1 stops, and a trigger on every frame it is on. Appends do nothing until
 * begin has run, and nothing after the footer is set. A successful save clears the document
 * through cancel, while a failed save keeps it as an unsaved recording.
 */
#include "replay/replay_recorder.h"

#include <bit>
#include <iterator>

#include "replay/replay_file.h"

namespace quorvantile::replay {
namespace {

// Compared with the previous frame, so these are written only on a change.
constexpr ReplayInputId kHeldInputIds[] = {ReplayInputId::Left, ReplayInputId::Right, ReplayInputId::Up,
                                           ReplayInputId::Down, ReplayInputId::Fire,  ReplayInputId::Focus};
// These are not compared with the previous frame: one is written on every frame it is on.
constexpr ReplayInputId kTriggerInputIds[] = {ReplayInputId::Ability1, ReplayInputId::Ability2, ReplayInputId::Ability3,
                                              ReplayInputId::Garbage};

// These are the only values that setInputById can set (pressAxis writes -1, 0 or 1), so direction
// events alone rebuild them.
bool isDigitalAxis(float value) { return value == -1.0f || value == 0.0f || value == 1.0f; }

// An axis whose value the direction events cannot rebuild (a stick between the stops, or a return
// from such a value to a stop) is recorded exactly, as the float's bits in two events.
void appendAxisIfAnalog(std::vector<ReplayInputEvent>& events, std::uint32_t frame, float previous, float current,
                        ReplayInputId low_id, ReplayInputId high_id) {
  // For example, 1.0 to 0.5 is written, and 0.5 to 1.0 is too: Right stays on across that change,
  // so no direction event would restore 1.0.
  if (std::bit_cast<std::uint32_t>(previous) == std::bit_cast<std::uint32_t>(current) ||
      (isDigitalAxis(previous) && isDigitalAxis(current))) {
    return;
  }
  // For example, 0.5f has bits 0x3F000000, which gives a low event of 0x0000 and a high event of
  // 0x3F00.
  const auto bits = std::bit_cast<std::uint32_t>(current);
  // The low half goes first, because playback keeps it until the high event arrives and then joins
  // the two.
  events.push_back({frame, low_id, false, static_cast<std::uint16_t>(bits & 0xFFFF)});
  events.push_back({frame, high_id, false, static_cast<std::uint16_t>(bits >> 16)});
}

// Per player: every held id changing, two events for each axis's value and every press.
static_assert(ReplayRecorder::kMaxEventsPerStep ==
              2 * (std::size(kHeldInputIds) + 4 + std::size(kTriggerInputIds)) + 1);

}  // namespace

// Replaces any document, including one kept unsaved after a failed save.
void ReplayRecorder::begin(const ReplaySessionConfig& session) {
  document_ = ReplayDocument{};
  finished_ = false;
  // The session is stored now; the footer fields are filled in only by finishAndSave.
  document_->session = session;
  previous_input_ = {};
  previous_player_two_input_ = {};
  has_previous_input_ = false;
}

void ReplayRecorder::appendInputState(std::uint32_t frame, const LiveGameInput& input) {
  if (!isRecording()) {
    return;
  }
  // On the first frame of player one, the previous input counts as all zero, so anything already
  // held at that frame is written as a change.
  if (!has_previous_input_) {
    previous_input_ = {};
    has_previous_input_ = true;
  }
  appendPlayerInput(frame, input, previous_input_, ReplayPlayer::One);
}

// Player two's previous input is cleared only by begin and cancel.
void ReplayRecorder::appendPlayerTwoInputState(std::uint32_t frame, const LiveGameInput& input) {
  if (isRecording()) {
    appendPlayerInput(frame, input, previous_player_two_input_, ReplayPlayer::Two);
  }
}

// Within one call the order is held ids, then axes, then triggers, and the previous input is
// updated last.
void ReplayRecorder::appendPlayerInput(std::uint32_t frame, const LiveGameInput& input, LiveGameInput& previous,
                                       ReplayPlayer player) {
  std::vector<ReplayInputEvent>& events = document_->input_events;
  for (ReplayInputId base : kHeldInputIds) {
    const ReplayInputId id = playerInputId(base, player);
    // Directions are read from the axes. A stick at -0.3 counts as Left, so 0 to -0.3 writes Left
    // pressed and then the exact axis bits.
    const bool pressed = inputStateForId(input, id);
    if (inputStateForId(previous, id) != pressed) {
      events.push_back({frame, id, pressed});
    }
  }
  appendAxisIfAnalog(events, frame, previous.move_x, input.move_x, playerInputId(ReplayInputId::MoveXLow, player),
                     playerInputId(ReplayInputId::MoveXHigh, player));
  appendAxisIfAnalog(events, frame, previous.move_y, input.move_y, playerInputId(ReplayInputId::MoveYLow, player),
                     playerInputId(ReplayInputId::MoveYHigh, player));
  for (ReplayInputId base : kTriggerInputIds) {
    const ReplayInputId id = playerInputId(base, player);
    if (inputStateForId(input, id)) {
      events.push_back({frame, id, true});
    }
  }
  // Saved so that the next frame of this player compares against this one.
  previous = input;
}

// A restart event is shared by both players and carries no player offset.
void ReplayRecorder::appendRoundRestart(std::uint32_t frame) {
  if (!isRecording()) {
    return;
  }
  document_->input_events.push_back({frame, ReplayInputId::RoundRestart, true});
}

// Drops the document whether it is being recorded or waiting to be saved.
void ReplayRecorder::cancel() {
  document_.reset();
  finished_ = false;
  previous_input_ = {};
  previous_player_two_input_ = {};
  has_previous_input_ = false;
}

bool ReplayRecorder::finishAndSave(const std::filesystem::path& path, std::uint32_t total_frames,
                                   std::uint64_t final_state_hash, std::string& error) {
  // When the recording has already finished, or was never begun, the footer given here is ignored.
  if (isRecording()) {
    document_->total_frames = total_frames;
    document_->final_state_hash = final_state_hash;
    finished_ = true;
  }
  return saveUnsaved(path, error);
}

bool ReplayRecorder::saveUnsaved(const std::filesystem::path& path, std::string& error) {
  if (!hasUnsavedRecording()) {
    error = "replay recorder is not active";
    return false;
  }
  // On failure, the document and finished_ stay as they are, so hasUnsavedRecording remains true
  // and a later save can retry.
  if (!saveReplayToFile(path, *document_, error)) {
    return false;
  }
  // After a successful write, the document is cleared and the recorder is idle.
  cancel();
  return true;
}

}  // namespace quorvantile::replay

#pragma once

// Turns the inputs of each fixed step into change events: a held input (direction, fire, focus) is
// recorded when it changes, a press (abilities, garbage) on every frame it is set.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "replay/replay_file.h"
#include "replay/replay_records.h"

namespace quorvantile::replay {

class ReplayRecorder {
 public:
  // The most events one step adds: both players' held changes, axis values and presses, and a round
  // restart before it.
  static constexpr std::size_t kMaxEventsPerStep = 29;

  // A recording holds at most `max_events` events: by default the longest replay a load accepts.
  explicit ReplayRecorder(std::size_t max_events = kMaxReplayEvents) : max_events_(max_events) {}

  // Starts a new document (dropping any being recorded); the previous inputs count as all zero.
  void begin(const ReplaySessionConfig& session);
  bool isRecording() const { return document_.has_value() && !finished_; }
  // A recording that ended but could not be written is kept, so that a later save can still write it.
  bool hasUnsavedRecording() const { return document_.has_value() && finished_; }
  // Player one's input of one frame; does nothing when not recording.
  void appendInputState(std::uint32_t frame, const LiveGameInput& input);
  // Player two's input of one frame, for a practice round with two players.
  void appendPlayerTwoInputState(std::uint32_t frame, const LiveGameInput& input);
  // A new practice round starts before the step of `frame`. Held inputs carry on across it.
  void appendRoundRestart(std::uint32_t frame);
  void cancel();
  std::size_t maxEvents() const { return max_events_; }
  // Another step could take the recording past its most events: it has to end before that step.
  bool full() const { return isRecording() && document_->input_events.size() + kMaxEventsPerStep > max_events_; }
  // Ends the recording with its footer and saves it (saveUnsaved). A recording that ended unsaved
  // before is saved as it was, whatever the footer given now.
  bool finishAndSave(const std::filesystem::path& path, std::uint32_t total_frames, std::uint64_t final_state_hash,
                     std::string& error);
  // Writes the recording that ended; forgotten once written, kept when the save fails.
  bool saveUnsaved(const std::filesystem::path& path, std::string& error);

  // The document being recorded or kept unsaved, for tests and benchmarks.
  const std::optional<ReplayDocument>& document() const { return document_; }

 private:
  void appendPlayerInput(std::uint32_t frame, const LiveGameInput& input, LiveGameInput& previous, ReplayPlayer player);

  std::size_t max_events_;
  std::optional<ReplayDocument> document_;
  // The document's footer is stored and no frame is added any more; it waits to be saved.
  bool finished_ = false;
  LiveGameInput previous_input_;
  bool has_previous_input_ = false;
  LiveGameInput previous_player_two_input_;
};

}  // namespace quorvantile::replay

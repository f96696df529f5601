#pragma once

// Turns the inputs of each fixed step into change events: a held input (direction, fire, focus) is
// recorded when it changes, a press (abilities, garbage) on every frame it is set.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "replay/replay_records.h"

namespace quorvantile::replay {

class ReplayRecorder {
 public:
  // Starts a new document (dropping any being recorded); the previous inputs count as all zero.
  void begin(const ReplaySessionConfig& session);
  bool isRecording() const { return document_.has_value(); }
  // Player one's input of one frame; does nothing when not recording.
  void appendInputState(std::uint32_t frame, const LiveGameInput& input);
  // Player two's input of one frame, for a practice round with two players.
  void appendPlayerTwoInputState(std::uint32_t frame, const LiveGameInput& input);
  // A new practice round starts before the step of `frame`. Held inputs carry on across it.
  void appendRoundRestart(std::uint32_t frame);
  void cancel();
  // Stores the footer, saves, and ends the recording whatever the save's result.
  bool finishAndSave(const std::filesystem::path& path, std::uint32_t total_frames, std::uint64_t final_state_hash,
                     std::string& error);

  // The document being recorded, for tests and benchmarks.
  const std::optional<ReplayDocument>& document() const { return document_; }

 private:
  void appendPlayerInput(std::uint32_t frame, const LiveGameInput& input, LiveGameInput& previous, ReplayPlayer player);

  std::optional<ReplayDocument> document_;
  LiveGameInput previous_input_;
  bool has_previous_input_ = false;
  LiveGameInput previous_player_two_input_;
};

}  // namespace quorvantile::replay

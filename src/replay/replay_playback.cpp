/*
 * Steps a replay one fixed frame at a time: start() builds the timeline from the document's
 * events, nextStepInputs() gives the current frame's inputs, and stepTaken() advances the frame
 * afterwards, setting finished once it reaches total_frames.
 */
#include "replay/replay_playback.h"

#include <utility>

namespace quorvantile::replay {

void ReplayPlayback::start(ReplayDocument document) {
  // The timeline is built from the events before the document is moved from.
  timeline_.emplace(document.input_events);
  document_ = std::move(document);
  frame_ = 0;
  // A replay of no frames has nothing to feed: it is finished as it starts.
  finished_ = document_->total_frames == 0;
}

void ReplayPlayback::stop() {
  document_.reset();
  timeline_.reset();
  frame_ = 0;
  finished_ = false;
}

std::optional<ReplayFrameInputs> ReplayPlayback::nextStepInputs() {
  if (!active() || frame_ >= document_->total_frames) {
    // With nothing loaded this leaves finished false.
    finished_ = active();
    return std::nullopt;
  }
  return timeline_->frameInputs(frame_);
}

void ReplayPlayback::stepTaken() {
  if (!active()) {
    return;
  }
  ++frame_;
  if (frame_ >= document_->total_frames) {
    finished_ = true;
  }
}

bool ReplayPlayback::finalRoundRestart() {
  // frame_ is then total_frames, the frame just past the last one fed.
  return finished_ && timeline_ && timeline_->frameInputs(frame_).round_restart;
}

}  // namespace quorvantile::replay

#pragma once

// A replay being played back: the loaded document, its input timeline and the next frame to feed.
// The application asks for each fixed step's inputs; once every recorded frame has been fed the
// playback is finished and the arena stays as the last step left it.

#include <cstdint>
#include <optional>

#include "replay/replay_records.h"
#include "replay/replay_timeline.h"

namespace quorvantile::replay {

class ReplayPlayback {
 public:
  // Starts playing `document` from its first frame (finished at once when it has no frames).
  void start(ReplayDocument document);
  // Drops the document and timeline; the frame goes back to 0 and the playback is not finished.
  void stop();

  // A document and its timeline are held (also once finished).
  bool active() const { return document_.has_value() && timeline_.has_value(); }
  const std::optional<ReplayDocument>& document() const { return document_; }
  std::uint32_t frame() const { return frame_; }
  bool finished() const { return finished_; }

  // The inputs of the next step, or none once every frame has been fed (the playback is then finished).
  std::optional<ReplayFrameInputs> nextStepInputs();
  // The step of the inputs last taken has run.
  void stepTaken();
  // Once finished: whether the recording ended right after a round restarted (before any step of it).
  bool finalRoundRestart();

 private:
  std::optional<ReplayDocument> document_;
  std::optional<ReplayInputTimeline> timeline_;
  std::uint32_t frame_ = 0;
  bool finished_ = false;
};

}  // namespace quorvantile::replay

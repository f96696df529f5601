// Feeds arbitrary bytes to the replay loader as a file on disk, and plays what loads through both
// practice arenas as the application does. Besides the sanitizers' own checks it requires that the file
// loader and the byte decoder agree, that a failure carries an error text, that a loaded replay encodes
// back to the bytes it came from (up to the bytes the format does not check), and that playback feeds
// exactly the recorded frames.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "quorvantile/sim/match_rules.h"
#include "replay/replay_file.h"
#include "replay/replay_playback.h"

namespace {

using namespace quorvantile;

// Frames played of each loaded replay: enough to run every kind of event, few enough for thousands
// of inputs a second.
constexpr std::uint32_t kPlayedFrames = 90;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "replay fuzzer: %s\n", what);
  std::abort();
}

std::filesystem::path replayPath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quorvantile-replay-fuzz-" + std::to_string(getpid()) + ".qvr");
  return path;
}

// The bytes as the encoder writes them: the unchecked reserved byte 0, pressed flags 0 or 1.
std::string canonicalBytes(std::string_view bytes, std::size_t event_count) {
  std::string canonical(
      bytes.substr(0, replay::kReplayHeaderSize + replay::kReplayEventSize * event_count + replay::kReplayFooterSize));
  canonical[31] = 0;
  for (std::size_t i = 0; i < event_count; ++i) {
    char& pressed = canonical[replay::kReplayHeaderSize + replay::kReplayEventSize * i + 5];
    pressed = pressed != 0 ? 1 : 0;
  }
  return canonical;
}

void play(const replay::ReplayDocument& document) {
  const replay::ReplaySessionConfig& session = document.session;
  const ArenaStart start = replay::arenaStartOf(session);
  LiveGameState one = startArena(start);
  LiveGameState two = startArena(start);
  replay::ReplayPlayback playback;
  playback.start(document);
  std::uint64_t seed = session.random_seed;
  std::uint32_t fed = 0;
  while (fed < kPlayedFrames) {
    const std::optional<replay::ReplayFrameInputs> inputs = playback.nextStepInputs();
    if (!inputs) {
      break;
    }
    if (inputs->round_restart) {
      seed = replay::nextRoundSeed(seed);
      ArenaStart next = start;
      next.seed = seed;
      next.rank = 1;
      startArena(one, next);
      startArena(two, next);
    }
    stepPracticeArenas(one, two, inputs->player_one, inputs->player_two, false);
    playback.stepTaken();
    ++fed;
  }
  if (fed != std::min(document.total_frames, kPlayedFrames)) fail("playback fed another number of frames");
  if (document.total_frames <= kPlayedFrames && !playback.finished()) fail("playback did not finish");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(replayPath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  replay::ReplayDocument loaded;
  std::string load_error;
  const bool ok = replay::loadReplayFromFile(replayPath(), loaded, load_error);
  replay::ReplayDocument decoded;
  std::string decode_error;
  const bool decoded_ok = replay::decodeReplay(bytes, decoded, decode_error);
  if (ok != decoded_ok || load_error != decode_error) fail("the file loader and the decoder disagree");
  if (!ok) {
    if (load_error.empty()) fail("failed without an error text");
    return 0;
  }
  if (loaded.input_events != decoded.input_events || loaded.total_frames != decoded.total_frames ||
      loaded.final_state_hash != decoded.final_state_hash) {
    fail("the file loader and the decoder read different documents");
  }
  if (replay::encodeReplay(loaded) != canonicalBytes(bytes, loaded.input_events.size())) {
    fail("a loaded replay does not encode back to its bytes");
  }
  play(loaded);
  return 0;
}

#pragma once

// The diagnostic files of a networked match: text dumps of one arena's state under debug_dumps/, and
// the names of screenshots, both named by a local time stamp.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// The wall clock's current local time as "%Y%m%d_%H%M%S" (15 characters).
std::string dumpTimestampString();

struct DumpFileResult {
  std::filesystem::path path;
  // Empty when the file was written; else why it was not.
  std::string error;
};

// Writes "<stamp>_<prefix>_arena<id>_frame<simulation frame>.txt" into `directory` (created with its
// parents): the header line "arena_id=<id> source=<source>", the arena's state dump and a line feed.
// The dump goes to a new file beside that name, which takes the name only once written and closed
// whole: a dump that could not be leaves nothing of its own, and a file of that name stays as it was
// (one it replaces hands its permissions on). The dump is not synced to the disk. What a dump killed
// before its rename left in `directory` goes first.
DumpFileResult writeStateDumpFile(const std::filesystem::path& directory, std::string_view stamp,
                                  std::string_view prefix, std::uint32_t arena_id, const LiveGameState& sim,
                                  std::string_view source);

// "<stamp>.png" in `directory`, or, when a file of that name already exists (a second screenshot within
// the same second), "<stamp>_2.png", "<stamp>_3.png" and so on: a screenshot never replaces another.
// What a screenshot killed before its rename left in `directory` goes first.
std::filesystem::path freshScreenshotPath(const std::filesystem::path& directory, std::string_view stamp);

}  // namespace quorvantile

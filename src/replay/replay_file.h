#pragma once

// The replay file: little-endian, packed, 48 + 8 x N bytes for N events.
//
//   0  magic "QVRPL" 00 01 00      8  schema (2)              10 fixed_fps (4)
//   14 random_seed (8)             22 initial_rank (4)        26 pattern preset (1)
//   27 primary shot (1)            28 three abilities (1 each) 31 reserved (1, 0)
//   32 total_frames (4)            36 event count N (4)
//   40 N events: frame_index (4), input_id (1), pressed (1), value (2; 0 in the original format)
//   40 + 8N final_state_hash (8)
//
// Every failure is a false result with an error text; nothing is logged or thrown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "replay/replay_records.h"

namespace quorvantile::replay {

inline constexpr std::array<char, 8> kReplayMagic = {'Q', 'V', 'R', 'P', 'L', '\0', '\x01', '\0'};
inline constexpr std::size_t kReplayHeaderSize = 40;
inline constexpr std::size_t kReplayEventSize = 8;
inline constexpr std::size_t kReplayFooterSize = 8;

// The longest replay: four hours of 60 fps play at 16 input events a frame. Play records far fewer:
// both players moving analogue sticks on both axes every frame make 8 events a frame, keyboard play a
// few a second. A load refuses anything longer before it reads the events, and a recording ends there.
inline constexpr std::uint32_t kMaxReplayHours = 4;
inline constexpr std::uint32_t kMaxReplayEventsPerFrame = 16;
inline constexpr std::uint32_t kMaxReplayEvents =
    kMaxReplayHours * 60 * 60 * LiveGameState::kFixedFps * kMaxReplayEventsPerFrame;  // 13,824,000
inline constexpr std::uint64_t kMaxReplayFileSize =
    kReplayHeaderSize + std::uint64_t{kReplayEventSize} * kMaxReplayEvents + kReplayFooterSize;  // 110,592,048

// The file's bytes for a document; the schema written is always 2, whatever the document says.
std::string encodeReplay(const ReplayDocument& document);

// Reads a document from a file's bytes, failing with the text of the first field that cannot be read.
// An event count beyond the longest replay fails with "replay file is too long: ..." before any event
// is read. The event list never reserves more than the bytes that are there could hold. Bytes after the
// footer are ignored; on failure the document may hold part of the file.
bool decodeReplay(std::string_view bytes, ReplayDocument& document, std::string& error);

// Writes through a temporary file and a rename: a failed save leaves any previous file untouched, and
// no directory it created on the way.
bool saveReplayToFile(const std::filesystem::path& path, const ReplayDocument& document, std::string& error);
// Refuses what is not a regular file ("replay file is not a regular file") without waiting on it, reads
// the header first, then no more than the header's event count says the file holds. A file larger than
// the longest replay is refused after the header, before its events are read; memory the system cannot
// give fails the load ("not enough memory to load replay file"), never the program.
bool loadReplayFromFile(const std::filesystem::path& path, ReplayDocument& document, std::string& error);

}  // namespace quorvantile::replay

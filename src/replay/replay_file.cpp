#include "replay/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

#include "file_replace.h"

namespace quorvantile::replay {
namespace {

template <typename T>
void appendLittleEndian(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out.push_back(static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i) & 0xFF));
  }
}

template <typename E>
void appendByte(std::string& out, E value) {
  out.push_back(static_cast<char>(static_cast<std::uint8_t>(value)));
}

// Reads little-endian fields off the front of the bytes; a read past the end fails and reads nothing.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  template <typename T>
  bool read(T& value) {
    if (bytes_.size() - offset_ < sizeof(T)) {
      return false;
    }
    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      raw |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[offset_ + i])) << (8 * i);
    }
    offset_ += sizeof(T);
    value = static_cast<T>(raw);
    return true;
  }

  template <typename E>
  bool readEnumByte(E& value) {
    std::uint8_t raw = 0;
    if (!read(raw)) {
      return false;
    }
    value = static_cast<E>(raw);
    return true;
  }

  std::size_t remaining() const { return bytes_.size() - offset_; }

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

bool fail(std::string& error, const char* text) {
  error = text;
  return false;
}

// "replay file is too long: " + which bound + how long a play it is.
bool failTooLong(std::string& error, const std::string& bound) {
  error = "replay file is too long: " + bound + " (" + std::to_string(kMaxReplayHours) + " hours of play)";
  return false;
}

// Reads until `limit` bytes, the end of the file or an error, whichever comes first.
std::string readUpTo(int descriptor, std::uint64_t limit) {
  std::string bytes;
  char buffer[64 * 1024];
  while (bytes.size() < limit) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - bytes.size()));
    const ssize_t got = read(descriptor, buffer, wanted);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

std::string encodeReplay(const ReplayDocument& document) {
  std::string out;
  out.reserve(kReplayHeaderSize + kReplayEventSize * document.input_events.size() + kReplayFooterSize);
  out.append(kReplayMagic.data(), kReplayMagic.size());
  appendLittleEndian<std::uint16_t>(out, kSchemaVersion);
  const ReplaySessionConfig& session = document.session;
  appendLittleEndian<std::uint32_t>(out, session.fixed_fps);
  appendLittleEndian<std::uint64_t>(out, session.random_seed);
  appendLittleEndian<std::uint32_t>(out, session.initial_rank);
  appendByte(out, session.enemy_pattern_preset);
  appendByte(out, session.equipped_primary_shot);
  for (PlayerAbilityKind ability : session.equipped_player_abilities) {
    appendByte(out, ability);
  }
  appendByte(out, 0);
  appendLittleEndian<std::uint32_t>(out, document.total_frames);
  appendLittleEndian<std::uint32_t>(out, static_cast<std::uint32_t>(document.input_events.size()));
  for (const ReplayInputEvent& event : document.input_events) {
    appendLittleEndian<std::uint32_t>(out, event.frame_index);
    appendByte(out, event.input_id);
    appendByte(out, event.pressed ? 1 : 0);
    appendLittleEndian<std::uint16_t>(out, event.value);
  }
  appendLittleEndian<std::uint64_t>(out, document.final_state_hash);
  return out;
}

namespace {

// The fields up to and including the event count, from the start of `bytes`; `reader` is left at the
// first event.
bool readReplayHeader(ByteReader& reader, std::string_view bytes, ReplayDocument& document, std::uint32_t& event_count,
                      std::string& error) {
  if (bytes.size() < kReplayMagic.size()) {
    return fail(error, "failed to read replay header");
  }
  if (!std::equal(kReplayMagic.begin(), kReplayMagic.end(), bytes.begin())) {
    return fail(error, "invalid replay magic");
  }
  reader = ByteReader(bytes.substr(kReplayMagic.size()));
  std::uint16_t schema = 0;
  if (!reader.read(schema)) {
    return fail(error, "failed to read replay schema");
  }
  if (schema != kSchemaVersion) {
    return fail(error, "unsupported replay schema version");
  }

  document = ReplayDocument{};
  ReplaySessionConfig& session = document.session;
  if (!reader.read(session.fixed_fps) || !reader.read(session.random_seed) || !reader.read(session.initial_rank)) {
    return fail(error, "failed to read replay session fields");
  }
  if (!reader.readEnumByte(session.enemy_pattern_preset)) {
    return fail(error, "failed to read replay pattern preset");
  }
  if (!reader.readEnumByte(session.equipped_primary_shot)) {
    return fail(error, "failed to read replay primary shot");
  }
  for (PlayerAbilityKind& ability : session.equipped_player_abilities) {
    if (!reader.readEnumByte(ability)) {
      return fail(error, "failed to read replay loadout");
    }
  }
  std::uint8_t reserved = 0;
  if (!reader.read(reserved) || !reader.read(document.total_frames)) {
    return fail(error, "failed to read replay header payload");
  }
  if (!reader.read(event_count)) {
    return fail(error, "failed to read replay event count");
  }
  if (event_count > kMaxReplayEvents) {
    return failTooLong(error, "a replay holds at most " + std::to_string(kMaxReplayEvents) + " input events");
  }
  return true;
}

}  // namespace

bool decodeReplay(std::string_view bytes, ReplayDocument& document, std::string& error) {
  ByteReader reader(bytes);
  std::uint32_t event_count = 0;
  if (!readReplayHeader(reader, bytes, document, event_count, error)) {
    return false;
  }

  // A corrupt count must not ask for more memory than the rest of the file could hold.
  document.input_events.reserve(std::min<std::size_t>(event_count, reader.remaining() / kReplayEventSize));
  for (std::uint32_t i = 0; i < event_count; ++i) {
    ReplayInputEvent event;
    std::uint8_t pressed = 0;
    if (!reader.read(event.frame_index) || !reader.readEnumByte(event.input_id) || !reader.read(pressed) ||
        !reader.read(event.value)) {
      return fail(error, "failed to read replay input event");
    }
    event.pressed = pressed != 0;
    document.input_events.push_back(event);
  }
  if (!reader.read(document.final_state_hash)) {
    return fail(error, "failed to read replay footer");
  }
  return true;
}

bool saveReplayToFile(const std::filesystem::path& path, const ReplayDocument& document, std::string& error) {
  std::error_code directory_error;
  const FileReplaceError result = replaceFileContents(path, encodeReplay(document), &directory_error);
  switch (result) {
    case FileReplaceError::None:
      return true;
    case FileReplaceError::CreateDirectory:
      error = directory_error.message();
      return false;
    case FileReplaceError::Open:
      return fail(error, "failed to open replay file for writing");
    case FileReplaceError::Write:
      return fail(error, "failed to write replay file");
  }
  return fail(error, "failed to write replay file");
}

namespace {

// The load of an open file.
bool loadOpenReplay(int descriptor, ReplayDocument& document, std::string& error) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    return fail(error, "replay file is not a regular file");
  }
  // The header first: a file that is no replay is refused before anything more is read, and the rest is
  // read only as far as the header's event count says the file goes. That count, and the file's size,
  // are within the longest replay before anything is allocated for the events.
  std::string bytes = readUpTo(descriptor, kReplayHeaderSize);
  std::uint32_t event_count = 0;
  ByteReader header(bytes);
  if (!readReplayHeader(header, bytes, document, event_count, error)) {
    return false;
  }
  if (static_cast<std::uint64_t>(status.st_size) > kMaxReplayFileSize) {
    return failTooLong(error, "a replay file holds at most " + std::to_string(kMaxReplayFileSize) + " bytes");
  }
  // Up to twice the longest replay's size in memory: a system that cannot give it fails this load only.
  try {
    bytes += readUpTo(descriptor, std::uint64_t{kReplayEventSize} * event_count + kReplayFooterSize);
    return decodeReplay(bytes, document, error);
  } catch (const std::bad_alloc&) {
    // Both: the memory was not there.
  } catch (const std::length_error&) {
  }
  document.input_events = {};
  return fail(error, "not enough memory to load replay file");
}

}  // namespace

bool loadReplayFromFile(const std::filesystem::path& path, ReplayDocument& document, std::string& error) {
  // Opening does not wait for a writer (a named pipe); what it opened must be a regular file.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return fail(error, "failed to open replay file");
  }
  const bool loaded = loadOpenReplay(descriptor, document, error);
  close(descriptor);
  return loaded;
}

}  // namespace quorvantile::replay

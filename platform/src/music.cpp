// Streamed music: WAV files decoded a piece at a time on the main thread (UpdateMusicStream)
// into a ring buffer in the device format, which the mixing thread drains into the device's
// mix (audio.cpp). Looping seeks back to the start of the sample data while filling,
// so the loop point has no gap; a stream that is not updated simply runs dry into silence.
#include "audio_internal.h"
#include "platform_internal.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace quorvantile::platform {
namespace {

constexpr int kMusicContextWav = 1;
constexpr size_t kRingSeconds = 1;  // how far ahead UpdateMusicStream decodes
constexpr size_t kReadBytes = 16384;

struct WavSource {
  SDL_RWops* file = nullptr;
  Sint64 data_start = 0;
  Uint32 data_bytes = 0;
  Uint32 read_bytes = 0;  // into the data chunk
  SDL_AudioFormat format = 0;
  int channels = 0;
  int frequency = 0;
  int frame_bytes = 0;
  bool packed_24 = false;  // 24-bit samples, widened to 32 bits before conversion
};

struct MusicStream {
  WavSource source;
  SDL_AudioStream* converter = nullptr;
  // Filled by the main thread, drained by the mixing thread; guarded by `mutex`.
  std::mutex mutex;
  std::vector<Sint16> ring;
  size_t ring_read = 0;
  size_t ring_count = 0;
  bool source_finished = false;  // non-looping stream decoded to its end
  bool playing = false;
  float volume = 1.0f;
  unsigned long long frames_played = 0;  // device frames handed to the mixer since the start
  unsigned int frame_count = 0;          // length of the track in device frames
  // Scratch buffers of UpdateMusicStream (main thread only), kept so refills allocate nothing.
  std::vector<Uint8> raw = std::vector<Uint8>(kReadBytes);
  std::vector<Uint8> widened;
  std::vector<Sint16> converted;
};

// The registry of streams the mixing thread drains; never destroyed (see audio_internal.h).
std::mutex& registryMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::vector<MusicStream*>& activeStreams() {
  static auto* streams = new std::vector<MusicStream*>;
  return *streams;
}

Uint32 readLe32(const Uint8* p) {
  return static_cast<Uint32>(p[0]) | (static_cast<Uint32>(p[1]) << 8) | (static_cast<Uint32>(p[2]) << 16) |
         (static_cast<Uint32>(p[3]) << 24);
}

Uint16 readLe16(const Uint8* p) { return static_cast<Uint16>(p[0] | (p[1] << 8)); }

// Reads the RIFF/WAVE header up to the start of the sample data. PCM 8/16/24/32-bit and 32-bit
// float, 1 to 8 channels.
bool openWav(const char* fileName, WavSource& out) {
  SDL_RWops* file = SDL_RWFromFile(fileName, "rb");
  if (file == nullptr) return false;
  Uint8 header[12];
  if (SDL_RWread(file, header, 1, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0) {
    SDL_RWclose(file);
    return false;
  }
  bool have_format = false;
  for (;;) {
    Uint8 chunk[8];
    if (SDL_RWread(file, chunk, 1, 8) != 8) break;
    const Uint32 size = readLe32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > 1024) break;
      std::vector<Uint8> fmt(size);
      if (SDL_RWread(file, fmt.data(), 1, size) != size) break;
      Uint16 tag = readLe16(fmt.data());
      if (tag == 0xFFFE && size >= 26) tag = readLe16(fmt.data() + 24);  // extensible: sub-format
      out.channels = readLe16(fmt.data() + 2);
      out.frequency = static_cast<int>(readLe32(fmt.data() + 4));
      const int bits = readLe16(fmt.data() + 14);
      if (tag == 1 && bits == 8)
        out.format = AUDIO_U8;
      else if (tag == 1 && bits == 16)
        out.format = AUDIO_S16LSB;
      else if (tag == 1 && bits == 24)
        out.format = AUDIO_S32LSB;
      else if (tag == 1 && bits == 32)
        out.format = AUDIO_S32LSB;
      else if (tag == 3 && bits == 32)
        out.format = AUDIO_F32LSB;
      else
        break;
      if (out.channels < 1 || out.channels > 8 || out.frequency <= 0) break;
      out.frame_bytes = out.channels * bits / 8;
      out.packed_24 = bits == 24;
      have_format = true;
      if (size % 2 == 1) SDL_RWseek(file, 1, RW_SEEK_CUR);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) break;
      out.file = file;
      out.data_start = SDL_RWtell(file);
      const Sint64 file_size = SDL_RWsize(file);
      // A header that claims more data than the file holds is trimmed to what is there.
      const Sint64 available = file_size > out.data_start ? file_size - out.data_start : 0;
      out.data_bytes = static_cast<Uint32>(std::min<Sint64>(size, available));
      out.data_bytes -= out.data_bytes % static_cast<Uint32>(out.frame_bytes);
      out.read_bytes = 0;
      return out.data_bytes > 0;
    } else {
      if (SDL_RWseek(file, size + (size % 2), RW_SEEK_CUR) < 0) break;
    }
  }
  SDL_RWclose(file);
  out = WavSource{};
  return false;
}

MusicStream* streamOf(const Music& music) {
  if (music.ctxType != kMusicContextWav) return nullptr;
  return static_cast<MusicStream*>(music.ctxData);
}

void rewind(MusicStream& stream) {
  SDL_RWseek(stream.source.file, stream.source.data_start, RW_SEEK_SET);
  stream.source.read_bytes = 0;
  SDL_AudioStreamClear(stream.converter);
  std::lock_guard<std::mutex> lock(stream.mutex);
  stream.ring_read = 0;
  stream.ring_count = 0;
  stream.frames_played = 0;
  stream.source_finished = false;
}

// Copies `count` samples (no more than the free space) behind the ring's contents: one block up to
// the end of the ring and the rest from its start. The caller holds the stream's mutex.
void appendToRing(MusicStream& stream, const Sint16* samples, size_t count) {
  const size_t capacity = stream.ring.size();
  const size_t write = (stream.ring_read + stream.ring_count) % capacity;
  const size_t before_end = std::min(count, capacity - write);
  std::memcpy(stream.ring.data() + write, samples, before_end * sizeof(Sint16));
  std::memcpy(stream.ring.data(), samples + before_end, (count - before_end) * sizeof(Sint16));
  stream.ring_count += count;
}

}  // namespace

// Adds the playing streams, each at its own volume, to the device's mix.
void mixMusicInto(float* mix, size_t samples) {
  const int channels = std::max(audioDevice().channels, 1);
  std::lock_guard<std::mutex> registry(registryMutex());
  for (MusicStream* stream : activeStreams()) {
    std::lock_guard<std::mutex> lock(stream->mutex);
    if (!stream->playing) continue;
    const size_t take = std::min(samples, stream->ring_count);
    const size_t capacity = stream->ring.size();
    size_t read = stream->ring_read;
    for (size_t i = 0; i < take; ++i) {
      mix[i] += static_cast<float>(stream->ring[read]) * stream->volume;
      if (++read == capacity) read = 0;
    }
    stream->ring_read = read;
    stream->ring_count -= take;
    stream->frames_played += take / static_cast<size_t>(channels);
  }
}

}  // namespace quorvantile::platform

using namespace quorvantile::platform;

extern "C" {

Music LoadMusicStream(const char* fileName) {
  Music music{};
  const AudioDevice& device = audioDevice();
  if (!device.ready || fileName == nullptr || device.format != AUDIO_S16SYS) return music;
  WavSource source;
  if (!openWav(fileName, source)) {
    TraceLog(LOG_WARNING, "MUSIC: failed to open %s as a WAV stream", fileName);
    return music;
  }
  SDL_AudioStream* converter = SDL_NewAudioStream(source.format, static_cast<Uint8>(source.channels), source.frequency,
                                                  AUDIO_S16SYS, static_cast<Uint8>(device.channels), device.frequency);
  if (converter == nullptr) {
    TraceLog(LOG_WARNING, "MUSIC: cannot convert %s to the device format: %s", fileName, SDL_GetError());
    SDL_RWclose(source.file);
    return music;
  }
  auto* stream = new MusicStream{};
  stream->source = source;
  stream->converter = converter;
  stream->ring.assign(static_cast<size_t>(device.frequency) * static_cast<size_t>(device.channels) * kRingSeconds, 0);
  const double source_frames = static_cast<double>(source.data_bytes / static_cast<Uint32>(source.frame_bytes));
  stream->frame_count = static_cast<unsigned int>(
      std::llround(source_frames * static_cast<double>(device.frequency) / static_cast<double>(source.frequency)));
  {
    std::lock_guard<std::mutex> registry(registryMutex());
    activeStreams().push_back(stream);
  }
  music.stream.sampleRate = static_cast<unsigned int>(device.frequency);
  music.stream.sampleSize = 16;
  music.stream.channels = static_cast<unsigned int>(device.channels);
  music.frameCount = stream->frame_count;
  music.looping = true;
  music.ctxType = kMusicContextWav;
  music.ctxData = stream;
  return music;
}

bool IsMusicValid(Music music) {
  return streamOf(music) != nullptr && music.frameCount > 0 && music.stream.sampleRate > 0 && music.stream.channels > 0;
}

void UnloadMusicStream(Music music) {
  MusicStream* stream = streamOf(music);
  if (stream == nullptr) return;
  {
    std::lock_guard<std::mutex> registry(registryMutex());
    auto& streams = activeStreams();
    streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
  }
  SDL_FreeAudioStream(stream->converter);
  SDL_RWclose(stream->source.file);
  delete stream;
}

void PlayMusicStream(Music music) {
  MusicStream* stream = streamOf(music);
  if (stream == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(stream->mutex);
    if (stream->playing) return;
  }
  rewind(*stream);
  UpdateMusicStream(music);  // have sound ready before the mixer asks for it
  std::lock_guard<std::mutex> lock(stream->mutex);
  stream->playing = true;
}

bool IsMusicStreamPlaying(Music music) {
  MusicStream* stream = streamOf(music);
  if (stream == nullptr) return false;
  std::lock_guard<std::mutex> lock(stream->mutex);
  return stream->playing;
}

// Decodes ahead until the ring is full. At the end of the data a looping stream (Music.looping
// as passed now) continues from the start; a non-looping one stops once its last samples
// have been mixed.
void UpdateMusicStream(Music music) {
  MusicStream* stream = streamOf(music);
  if (stream == nullptr) return;
  WavSource& source = stream->source;
  std::vector<Uint8>& raw = stream->raw;
  std::vector<Uint8>& widened = stream->widened;
  std::vector<Sint16>& converted = stream->converted;
  for (;;) {
    size_t space = 0;
    {
      std::lock_guard<std::mutex> lock(stream->mutex);
      if (stream->source_finished && stream->ring_count == 0 && SDL_AudioStreamAvailable(stream->converter) == 0) {
        if (stream->playing) {
          stream->playing = false;
          stream->frames_played = 0;
        }
        return;
      }
      space = stream->ring.size() - stream->ring_count;
    }
    // Move whatever the converter has ready into the ring.
    const int available = SDL_AudioStreamAvailable(stream->converter);
    if (available > 0) {
      const size_t want = std::min(space, static_cast<size_t>(available) / sizeof(Sint16));
      if (want == 0) return;  // ring full
      converted.resize(want);
      const int got = SDL_AudioStreamGet(stream->converter, converted.data(), static_cast<int>(want * sizeof(Sint16)));
      if (got <= 0) return;
      std::lock_guard<std::mutex> lock(stream->mutex);
      appendToRing(*stream, converted.data(), static_cast<size_t>(got) / sizeof(Sint16));
      continue;
    }
    if (space == 0 || stream->source_finished) return;
    // Feed the converter from the file.
    if (source.read_bytes >= source.data_bytes) {
      if (music.looping) {
        SDL_RWseek(source.file, source.data_start, RW_SEEK_SET);
        source.read_bytes = 0;
      } else {
        SDL_AudioStreamFlush(stream->converter);
        std::lock_guard<std::mutex> lock(stream->mutex);
        stream->source_finished = true;
        continue;
      }
    }
    // Whole frames only, so a 24-bit sample is never split between two reads.
    const size_t whole_frames = raw.size() - raw.size() % static_cast<size_t>(source.frame_bytes);
    const size_t chunk = std::min<size_t>(whole_frames, source.data_bytes - source.read_bytes);
    size_t read = SDL_RWread(source.file, raw.data(), 1, chunk);
    const size_t partial = read % static_cast<size_t>(source.frame_bytes);
    if (partial != 0) {
      SDL_RWseek(source.file, -static_cast<Sint64>(partial), RW_SEEK_CUR);
      read -= partial;
    }
    if (read == 0) {
      // The file ended early: treat it as the end of the data.
      source.data_bytes = source.read_bytes;
      if (source.data_bytes == 0) return;
      continue;
    }
    source.read_bytes += static_cast<Uint32>(read);
    if (source.packed_24) {
      // Each little-endian 24-bit sample becomes the top three bytes of a 32-bit one.
      const size_t samples = read / 3;
      widened.resize(samples * 4);
      for (size_t i = 0; i < samples; ++i) {
        widened[i * 4] = 0;
        std::memcpy(&widened[i * 4 + 1], &raw[i * 3], 3);
      }
      SDL_AudioStreamPut(stream->converter, widened.data(), static_cast<int>(widened.size()));
    } else {
      SDL_AudioStreamPut(stream->converter, raw.data(), static_cast<int>(read));
    }
  }
}

void StopMusicStream(Music music) {
  MusicStream* stream = streamOf(music);
  if (stream == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(stream->mutex);
    stream->playing = false;
  }
  rewind(*stream);
}

void SetMusicVolume(Music music, float volume) {
  MusicStream* stream = streamOf(music);
  if (stream == nullptr) return;
  std::lock_guard<std::mutex> lock(stream->mutex);
  stream->volume = std::clamp(volume, 0.0f, 1.0f);
}

float GetMusicTimeLength(Music music) {
  if (music.stream.sampleRate == 0) return 0.0f;
  return static_cast<float>(music.frameCount) / static_cast<float>(music.stream.sampleRate);
}

// Position within the track, wrapping at the loop point.
float GetMusicTimePlayed(Music music) {
  MusicStream* stream = streamOf(music);
  if (stream == nullptr || stream->frame_count == 0 || music.stream.sampleRate == 0) return 0.0f;
  std::lock_guard<std::mutex> lock(stream->mutex);
  const unsigned long long position = stream->frames_played % stream->frame_count;
  return static_cast<float>(position) / static_cast<float>(music.stream.sampleRate);
}

}  // extern "C"

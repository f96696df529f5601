// Audio device and one-shot sounds. SDL2_mixer opens the device and decodes sound files into
// the device format; the mixing itself is this layer's own, in one callback on SDL_mixer's
// music hook: every playing sound and music stream is summed in floating point and handed to
// the master bus, which applies the master volume and limits the sum below full scale, so loud
// moments turn down instead of clipping.
//
// Every loaded sound is one voice, so playing a sound that is already playing restarts it
// instead of layering a second copy (raylib's behaviour).
#include "audio_internal.h"
#include "master_bus.h"
#include "platform_internal.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

// The record behind Sound.stream.buffer.
struct rAudioBuffer {
  Mix_Chunk* chunk = nullptr;
  Mix_Chunk* pitched = nullptr;  // the chunk resampled for `pitched_for`, when the pitch is not 1
  float pitched_for = 1.0f;
  float pitch = 1.0f;
  // Shared with the mixing thread, under voicesMutex().
  float volume = 1.0f;
  const Mix_Chunk* playing = nullptr;  // the chunk being played, null while silent
  size_t position = 0;                 // samples of it already mixed
};

namespace quorvantile::platform {

AudioDevice& audioDevice() {
  static AudioDevice device;
  return device;
}

namespace {

constexpr int kDeviceFrequency = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceChunkFrames = 1024;

// The voices of the loaded sounds, and what the mixing thread reads of them, are guarded by one
// mutex: the main thread holds it only to add, start, stop, set the volume of or drop a voice.
// Never destroyed, like everything the mixing thread reads (see audio_internal.h).
std::mutex& voicesMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::vector<rAudioBuffer*>& loadedSounds() {
  static auto* sounds = new std::vector<rAudioBuffer*>;
  return *sounds;
}

// Touched by the mixing thread only (and by the device code while no mixing runs).
struct DeviceMix {
  std::vector<float> sum;
  MasterBus master_bus;
};

DeviceMix& deviceMix() {
  static auto* mix = new DeviceMix;
  return *mix;
}

void mixSoundsInto(float* mix, size_t samples) {
  std::lock_guard<std::mutex> lock(voicesMutex());
  for (rAudioBuffer* sound : loadedSounds()) {
    if (sound->playing == nullptr) continue;
    const auto* source = reinterpret_cast<const Sint16*>(sound->playing->abuf);
    const size_t length = sound->playing->alen / sizeof(Sint16);
    const size_t take = std::min(samples, length - sound->position);
    for (size_t i = 0; i < take; ++i) mix[i] += static_cast<float>(source[sound->position + i]) * sound->volume;
    sound->position += take;
    if (sound->position >= length) sound->playing = nullptr;
  }
}

// The device's callback (on SDL_mixer's music hook, which has the whole output buffer to itself
// since no SDL_mixer channel is allocated).
void mixDevice(void*, Uint8* output, int length) {
  DeviceMix& mix = deviceMix();
  const size_t samples = static_cast<size_t>(length) / sizeof(Sint16);
  mix.sum.assign(samples, 0.0f);
  mixSoundsInto(mix.sum.data(), samples);
  mixMusicInto(mix.sum.data(), samples);
  const float master = std::clamp(audioDevice().master_volume.load(std::memory_order_relaxed), 0.0f, 1.0f);
  mix.master_bus.finish(mix.sum.data(), reinterpret_cast<Sint16*>(output), samples, master);
}

void silenceEverySound() {
  std::lock_guard<std::mutex> lock(voicesMutex());
  for (rAudioBuffer* sound : loadedSounds()) sound->playing = nullptr;
}

// Points a sound's voice at `chunk` from its start, or silences it with null.
void setVoice(rAudioBuffer& sound, const Mix_Chunk* chunk) {
  std::lock_guard<std::mutex> lock(voicesMutex());
  sound.playing = chunk;
  sound.position = 0;
}

// Resamples a chunk in the device format by linear interpolation so it plays `pitch` times
// faster (and higher). Returns null when the format is not one this layer opens.
Mix_Chunk* resampleChunk(const Mix_Chunk* source, float pitch) {
  const AudioDevice& device = audioDevice();
  if (device.format != AUDIO_S16SYS || pitch <= 0.0f) return nullptr;
  const int channels = device.channels;
  const auto* in = reinterpret_cast<const Sint16*>(source->abuf);
  const size_t in_frames = source->alen / (sizeof(Sint16) * static_cast<size_t>(channels));
  if (in_frames == 0) return nullptr;
  const auto out_frames = static_cast<size_t>(std::max(1.0, std::floor(static_cast<double>(in_frames) / pitch)));
  const size_t bytes = out_frames * static_cast<size_t>(channels) * sizeof(Sint16);
  auto* out = static_cast<Sint16*>(SDL_malloc(bytes));
  if (out == nullptr) return nullptr;
  for (size_t f = 0; f < out_frames; ++f) {
    const double position = static_cast<double>(f) * pitch;
    const auto i0 = std::min(static_cast<size_t>(position), in_frames - 1);
    const size_t i1 = std::min(i0 + 1, in_frames - 1);
    const double t = position - static_cast<double>(i0);
    for (int c = 0; c < channels; ++c) {
      const double a = in[i0 * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      const double b = in[i1 * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<Sint16>(a + (b - a) * t);
    }
  }
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out), static_cast<Uint32>(bytes));
  if (chunk == nullptr) {
    SDL_free(out);
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk releases the samples too
  return chunk;
}

}  // namespace
}  // namespace quorvantile::platform

using namespace quorvantile::platform;

extern "C" {

void InitAudioDevice(void) {
  AudioDevice& device = audioDevice();
  if (device.ready) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    TraceLog(LOG_WARNING, "AUDIO: failed to initialise SDL audio: %s", SDL_GetError());
    return;
  }
  if (Mix_OpenAudioDevice(kDeviceFrequency, AUDIO_S16SYS, kDeviceChannels, kDeviceChunkFrames, nullptr, 0) != 0) {
    TraceLog(LOG_WARNING, "AUDIO: failed to open the audio device: %s", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  device.ready = true;
  device.frequency = frequency;
  device.format = format;
  device.channels = channels;
  Mix_AllocateChannels(0);
  deviceMix().master_bus.reset(channels, frequency);
  Mix_HookMusic(mixDevice, nullptr);
  TraceLog(LOG_INFO, "AUDIO: device opened (%d Hz, %d channels)", frequency, channels);
}

void CloseAudioDevice(void) {
  AudioDevice& device = audioDevice();
  if (!device.ready) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  silenceEverySound();
  device.ready = false;
}

bool IsAudioDeviceReady(void) { return audioDevice().ready; }

void SetMasterVolume(float volume) {
  AudioDevice& device = audioDevice();
  device.master_volume.store(std::max(volume, 0.0f));
}

float GetMasterVolume(void) { return audioDevice().master_volume.load(); }

Sound LoadSound(const char* fileName) {
  Sound sound{};
  const AudioDevice& device = audioDevice();
  if (!device.ready || fileName == nullptr) return sound;
  Mix_Chunk* chunk = Mix_LoadWAV(fileName);
  if (chunk == nullptr) {
    TraceLog(LOG_WARNING, "SOUND: failed to load %s: %s", fileName, Mix_GetError());
    return sound;
  }
  const unsigned int frame_bytes = static_cast<unsigned int>(device.channels) * (SDL_AUDIO_BITSIZE(device.format) / 8);
  const unsigned int frames = frame_bytes > 0 ? chunk->alen / frame_bytes : 0;
  if (frames == 0) {
    // A file without samples gives an empty sound that owns nothing, so a caller that
    // unloads only valid sounds leaks no chunk and no channel.
    TraceLog(LOG_WARNING, "SOUND: %s holds no samples", fileName);
    Mix_FreeChunk(chunk);
    return sound;
  }
  auto* buffer = new rAudioBuffer{};
  buffer->chunk = chunk;
  {
    std::lock_guard<std::mutex> lock(voicesMutex());
    loadedSounds().push_back(buffer);
  }
  sound.stream.buffer = buffer;
  sound.stream.sampleRate = static_cast<unsigned int>(device.frequency);
  sound.stream.sampleSize = SDL_AUDIO_BITSIZE(device.format);
  sound.stream.channels = static_cast<unsigned int>(device.channels);
  sound.frameCount = frames;
  return sound;
}

bool IsSoundValid(Sound sound) {
  return sound.stream.buffer != nullptr && sound.frameCount > 0 && sound.stream.sampleRate > 0 &&
         sound.stream.sampleSize > 0 && sound.stream.channels > 0;
}

void UnloadSound(Sound sound) {
  rAudioBuffer* buffer = sound.stream.buffer;
  if (buffer == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(voicesMutex());
    auto& sounds = loadedSounds();
    sounds.erase(std::remove(sounds.begin(), sounds.end(), buffer), sounds.end());
  }
  if (buffer->pitched != nullptr) Mix_FreeChunk(buffer->pitched);
  if (buffer->chunk != nullptr) Mix_FreeChunk(buffer->chunk);
  delete buffer;
}

void PlaySound(Sound sound) {
  rAudioBuffer* buffer = sound.stream.buffer;
  if (buffer == nullptr || !audioDevice().ready || buffer->chunk == nullptr) return;
  Mix_Chunk* chunk = buffer->chunk;
  if (buffer->pitch != 1.0f) {
    if (buffer->pitched == nullptr || buffer->pitched_for != buffer->pitch) {
      // The voice may be playing the old resampled chunk: stop it before freeing.
      setVoice(*buffer, nullptr);
      if (buffer->pitched != nullptr) Mix_FreeChunk(buffer->pitched);
      buffer->pitched = resampleChunk(buffer->chunk, buffer->pitch);
      buffer->pitched_for = buffer->pitch;
    }
    if (buffer->pitched != nullptr) chunk = buffer->pitched;
  }
  // The sound's one voice starts over: a restart, not a second copy.
  setVoice(*buffer, chunk);
}

void StopSound(Sound sound) {
  rAudioBuffer* buffer = sound.stream.buffer;
  if (buffer != nullptr) setVoice(*buffer, nullptr);
}

bool IsSoundPlaying(Sound sound) {
  rAudioBuffer* buffer = sound.stream.buffer;
  if (buffer == nullptr || !audioDevice().ready) return false;
  std::lock_guard<std::mutex> lock(voicesMutex());
  return buffer->playing != nullptr;
}

void SetSoundVolume(Sound sound, float volume) {
  rAudioBuffer* buffer = sound.stream.buffer;
  if (buffer == nullptr) return;
  std::lock_guard<std::mutex> lock(voicesMutex());
  buffer->volume = std::clamp(volume, 0.0f, 1.0f);
}

// Takes effect from the next PlaySound.
void SetSoundPitch(Sound sound, float pitch) {
  rAudioBuffer* buffer = sound.stream.buffer;
  if (buffer == nullptr || !(pitch > 0.0f)) return;
  buffer->pitch = pitch;
}

}  // extern "C"

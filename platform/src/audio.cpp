// Audio device and one-shot sounds on SDL2_mixer.
//
// Every loaded sound owns one mixer channel, so playing a sound that is already playing
// restarts it instead of layering a second copy (raylib's behaviour). Volume and pitch are
// applied through SDL_mixer calls that lock the mixing thread out while they change state.
#include "audio_internal.h"
#include "platform_internal.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The record behind Sound.stream.buffer.
struct rAudioBuffer {
    Mix_Chunk *chunk = nullptr;
    Mix_Chunk *pitched = nullptr;  // the chunk resampled for `pitched_for`, when the pitch is not 1
    float pitched_for = 1.0f;
    int channel = -1;
    float volume = 1.0f;
    float pitch = 1.0f;
};

namespace quorvantile::platform {

AudioDevice &audioDevice() {
    static AudioDevice device;
    return device;
}

namespace {

constexpr int kDeviceFrequency = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceChunkFrames = 1024;

std::vector<bool> &channelsInUse() {
    static std::vector<bool> in_use;
    return in_use;
}

int claimChannel() {
    std::vector<bool> &in_use = channelsInUse();
    for (size_t i = 0; i < in_use.size(); ++i) {
        if (!in_use[i]) {
            in_use[i] = true;
            return static_cast<int>(i);
        }
    }
    in_use.push_back(true);
    Mix_AllocateChannels(static_cast<int>(in_use.size()));
    return static_cast<int>(in_use.size()) - 1;
}

void releaseChannel(int channel) {
    std::vector<bool> &in_use = channelsInUse();
    if (channel >= 0 && static_cast<size_t>(channel) < in_use.size()) in_use[static_cast<size_t>(channel)] = false;
}

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Resamples a chunk in the device format by linear interpolation so it plays `pitch` times
// faster (and higher). Returns null when the format is not one this layer opens.
Mix_Chunk *resampleChunk(const Mix_Chunk *source, float pitch) {
    const AudioDevice &device = audioDevice();
    if (device.format != AUDIO_S16SYS || pitch <= 0.0f) return nullptr;
    const int channels = device.channels;
    const auto *in = reinterpret_cast<const Sint16 *>(source->abuf);
    const size_t in_frames = source->alen / (sizeof(Sint16) * static_cast<size_t>(channels));
    if (in_frames == 0) return nullptr;
    const auto out_frames = static_cast<size_t>(std::max(1.0, std::floor(static_cast<double>(in_frames) / pitch)));
    const size_t bytes = out_frames * static_cast<size_t>(channels) * sizeof(Sint16);
    auto *out = static_cast<Sint16 *>(SDL_malloc(bytes));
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
    Mix_Chunk *chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8 *>(out), static_cast<Uint32>(bytes));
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
    AudioDevice &device = audioDevice();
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
    channelsInUse().clear();
    Mix_AllocateChannels(0);
    Mix_MasterVolume(mixVolume(device.master_volume.load()));
    musicAttachToDevice();
    TraceLog(LOG_INFO, "AUDIO: device opened (%d Hz, %d channels)", frequency, channels);
}

void CloseAudioDevice(void) {
    AudioDevice &device = audioDevice();
    if (!device.ready) return;
    musicDetachFromDevice();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    channelsInUse().clear();
    device.ready = false;
}

bool IsAudioDeviceReady(void) {
    return audioDevice().ready;
}

void SetMasterVolume(float volume) {
    AudioDevice &device = audioDevice();
    device.master_volume.store(std::max(volume, 0.0f));
    if (device.ready) Mix_MasterVolume(mixVolume(device.master_volume.load()));
}

float GetMasterVolume(void) {
    return audioDevice().master_volume.load();
}

Sound LoadSound(const char *fileName) {
    Sound sound{};
    const AudioDevice &device = audioDevice();
    if (!device.ready || fileName == nullptr) return sound;
    Mix_Chunk *chunk = Mix_LoadWAV(fileName);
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
    auto *buffer = new rAudioBuffer{};
    buffer->chunk = chunk;
    buffer->channel = claimChannel();
    Mix_Volume(buffer->channel, MIX_MAX_VOLUME);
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
    rAudioBuffer *buffer = sound.stream.buffer;
    if (buffer == nullptr) return;
    if (audioDevice().ready && buffer->channel >= 0) {
        Mix_HaltChannel(buffer->channel);
        releaseChannel(buffer->channel);
    }
    if (buffer->pitched != nullptr) Mix_FreeChunk(buffer->pitched);
    if (buffer->chunk != nullptr) Mix_FreeChunk(buffer->chunk);
    delete buffer;
}

void PlaySound(Sound sound) {
    rAudioBuffer *buffer = sound.stream.buffer;
    if (buffer == nullptr || !audioDevice().ready || buffer->chunk == nullptr) return;
    Mix_Chunk *chunk = buffer->chunk;
    if (buffer->pitch != 1.0f) {
        if (buffer->pitched == nullptr || buffer->pitched_for != buffer->pitch) {
            // The channel may be playing the old resampled chunk: stop it before freeing.
            Mix_HaltChannel(buffer->channel);
            if (buffer->pitched != nullptr) Mix_FreeChunk(buffer->pitched);
            buffer->pitched = resampleChunk(buffer->chunk, buffer->pitch);
            buffer->pitched_for = buffer->pitch;
        }
        if (buffer->pitched != nullptr) chunk = buffer->pitched;
    }
    // Playing on the sound's own channel cuts off the previous playback: a restart.
    Mix_PlayChannel(buffer->channel, chunk, 0);
}

void StopSound(Sound sound) {
    rAudioBuffer *buffer = sound.stream.buffer;
    if (buffer != nullptr && audioDevice().ready) Mix_HaltChannel(buffer->channel);
}

bool IsSoundPlaying(Sound sound) {
    rAudioBuffer *buffer = sound.stream.buffer;
    return buffer != nullptr && audioDevice().ready && Mix_Playing(buffer->channel) != 0;
}

void SetSoundVolume(Sound sound, float volume) {
    rAudioBuffer *buffer = sound.stream.buffer;
    if (buffer == nullptr) return;
    buffer->volume = std::clamp(volume, 0.0f, 1.0f);
    if (audioDevice().ready) Mix_Volume(buffer->channel, mixVolume(buffer->volume));
}

// Takes effect from the next PlaySound.
void SetSoundPitch(Sound sound, float pitch) {
    rAudioBuffer *buffer = sound.stream.buffer;
    if (buffer == nullptr || !(pitch > 0.0f)) return;
    buffer->pitch = pitch;
}

}  // extern "C"

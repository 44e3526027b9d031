/*
 * Plays voices through SDL_mixer, giving each voice its own mixing channel and caching a resampled
 * chunk for each clip name and rounded pitch. Start opens the device on first use, gets the chunk,
 * finds or claims a channel, then plays. Stop silences a voice but leaves it its channel, while
 * Release hands the channel back. Until the device opens no voice has a channel, so the other
 * per-voice calls do nothing.
 */
#include "platform/audio/sdl_mixer_backend.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/resample.h"
#include "platform/base/log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

namespace {

constexpr int kBufferFrames = 1024;
constexpr int kFirstChannelCount = 16;

}  // namespace

void SdlMixerBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);  // the samples belong to the PitchedCopy, SDL_mixer does not free them
}

SdlMixerBackend::SdlMixerBackend(Log& log) : log(log) {}

SdlMixerBackend::~SdlMixerBackend() {
    // EnsureOpen undoes its own partial work on failure, so only the Open state has anything to
    // close.
    if (state != DeviceState::Open) return;
    Mix_HaltChannel(-1);
    copies.clear();  // chunks go before the device closes
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerBackend::EnsureOpen() {
    // A failed attempt is final: Unavailable returns false here without a retry, which keeps the
    // log to one line.
    if (state != DeviceState::Closed) return state == DeviceState::Open;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.Info(std::string("audio: no audio device (") + SDL_GetError() + "); sound is off");
        state = DeviceState::Unavailable;
        return false;
    }
    // No format changes allowed: SDL converts to the device, so clips play at their own rate.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, kBufferFrames, nullptr, 0) !=
        0) {
        log.Info(std::string("audio: no audio device could be opened (") + Mix_GetError() + "); sound is off");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state = DeviceState::Unavailable;
        return false;
    }
    allocatedChannels = Mix_AllocateChannels(kFirstChannelCount);
    // Pushed highest first, so pop_back hands out channel 0, then 1, and so on.
    for (int channel = allocatedChannels - 1; channel >= 0; --channel)
        freeChannels.push_back(channel);
    state = DeviceState::Open;
    return true;
}

Mix_Chunk* SdlMixerBackend::ChunkFor(const AudioClip& clip, float pitch, bool loop) {
    // Rounding lets close pitches share a copy: 1.004 and 1.0 both give 100.
    const int hundredths = static_cast<int>(std::lround(pitch * 100.0f));
    auto& copy = copies[{clip.Name(), hundredths}];
    if (!copy.chunk) {
        copy.samples = ResampleStereo(clip.Samples(), static_cast<float>(hundredths) / 100.0f, loop);
        const size_t bytes = copy.samples.size() * sizeof(int16_t);
        if (copy.samples.empty() || bytes > std::numeric_limits<Uint32>::max()) return nullptr;
        // The chunk plays straight from copy.samples, so that vector must not change while the
        // chunk lives. Map entries stay in place as others are added.
        copy.chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(copy.samples.data()), static_cast<Uint32>(bytes)));
    }
    return copy.chunk.get();
}

int SdlMixerBackend::ChannelFor(VoiceId voice) {
    if (const auto it = channels.find(voice); it != channels.end()) return it->second;
    if (freeChannels.empty()) {
        // Every channel is taken, so the count doubles, say from 16 to 32. Only the new numbers,
        // 16 to 31, become free; the older ones still belong to voices.
        const int grown = Mix_AllocateChannels(allocatedChannels * 2);
        for (int channel = grown - 1; channel >= allocatedChannels; --channel)
            freeChannels.push_back(channel);
        allocatedChannels = grown;
        if (freeChannels.empty()) return -1;
    }
    const int channel = freeChannels.back();
    freeChannels.pop_back();
    channels[voice] = channel;
    return channel;
}

void SdlMixerBackend::Start(VoiceId voice, const AudioClip& clip, float pitch, bool loop, float gain) {
    if (!EnsureOpen()) return;
    Mix_Chunk* chunk = ChunkFor(clip, pitch, loop);
    const int channel = ChannelFor(voice);
    if (!chunk || channel < 0) return;
    // A restarted voice keeps its channel, so its old sound ends before the volume changes.
    Mix_HaltChannel(channel);
    SetGain(voice, gain);
    Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
}

void SdlMixerBackend::Stop(VoiceId voice) {
    if (const auto it = channels.find(voice); it != channels.end()) Mix_HaltChannel(it->second);
}

void SdlMixerBackend::SetGain(VoiceId voice, float gain) {
    const auto it = channels.find(voice);
    if (it == channels.end()) return;
    // SDL_mixer takes whole volume steps up to 128, so a gain of 0.5 becomes 64.
    Mix_Volume(it->second, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlMixerBackend::Release(VoiceId voice) {
    const auto it = channels.find(voice);
    if (it == channels.end()) return;
    Mix_HaltChannel(it->second);
    // Halted first, because ChannelFor gives out the last channel pushed and the next voice may
    // get this one.
    freeChannels.push_back(it->second);
    channels.erase(it);
}

std::string_view SdlMixerBackend::Name() const {
    return state == DeviceState::Unavailable ? "silent (no audio device)" : "sdl_mixer";
}

int SdlMixerBackend::SoundingChannels() const {
    return state == DeviceState::Open ? Mix_Playing(-1) : 0;
}

}  // namespace rt
